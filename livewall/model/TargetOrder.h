#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

namespace livevideo {

// The hand-over of what the UI thread asks of one cell's worker (what to record, how to detect
// motion): set() on the UI thread, the rest on the worker's. A version counter lets the worker copy
// the target only when it changed, so a running worker takes new settings without a restart.
// `Target` is a plain value with an `On` flag and ==.
template <class Target>
class TargetOrder final {
public:
    void set(const Target& target)
    {
        std::lock_guard lock(m_mutex);
        if (target == m_target)
            return;
        m_target = target;
        m_on.store(target.On);
        m_version.fetch_add(1);
    }
    // Whether the target is on, without a copy (a hidden cell that records keeps fetching).
    bool wanted() const { return m_on.load(); }
    std::uint64_t version() const { return m_version.load(); }
    Target get() const
    {
        std::lock_guard lock(m_mutex);
        return m_target;
    }

private:
    mutable std::mutex m_mutex;
    Target m_target; // under m_mutex
    std::atomic<bool> m_on{false};
    std::atomic<std::uint64_t> m_version{0};
};

} // namespace livevideo
