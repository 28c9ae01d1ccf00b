#pragma once
#include <QSize>

#include <atomic>
#include <cstdint>

namespace orvane::qt {

// A size that the UI thread publishes (a picture widget's area, on every resize) and a worker
// reads whenever it likes, both halves always from the same store.
class SharedSize final {
public:
    void store(QSize size)
    {
        m_packed.store(pack(size.width()) << 32 | pack(size.height()), std::memory_order_relaxed);
    }
    QSize load() const
    {
        const std::uint64_t packed = m_packed.load(std::memory_order_relaxed);
        return {static_cast<int>(packed >> 32), static_cast<int>(packed & 0xffffffffU)};
    }

private:
    static std::uint64_t pack(int value) { return static_cast<std::uint32_t>(value < 0 ? 0 : value); }
    std::atomic<std::uint64_t> m_packed{0};
};

} // namespace orvane::qt
