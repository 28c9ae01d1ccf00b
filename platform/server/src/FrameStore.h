#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Site.h"

namespace orvane::sim {

// Makes the pictures the server sends. Live frames move on a 40 ms tick: the first request of a
// tick renders and encodes the frame, every other request of that tick gets the same bytes (a
// request arriving while another thread renders gets the previous frame rather than waiting), so
// any number of clients costs at most 25 encodes a second per camera. Compressed frames are
// encoded once per object. Thread-safe; encoding errors throw std::runtime_error.
class FrameStore final {
public:
    explicit FrameStore(const Site& site);
    ~FrameStore();

    struct LiveFrame {
        std::shared_ptr<const std::string> jpeg;
        std::uint64_t number = 0;
    };
    LiveFrame liveJpeg(const SimObject& object);
    // The motion detector document that goes with a live frame: its zones move with the frame.
    std::string motionXml(const SimObject& object, std::uint64_t frameNumber) const;
    std::shared_ptr<const std::string> compressedFrame(const SimObject& object);
    std::string archiveJpeg(const SimObject& object, std::int64_t atLocalMs, std::int64_t skip) const;

    static constexpr int kTickMs = 40;

private:
    struct Slot;
    std::uint64_t currentTick() const;
    std::shared_ptr<const std::string> renderLive(const SimObject& object, std::uint64_t tick) const;

    const Site& m_site;
    std::chrono::steady_clock::time_point m_start;
    std::vector<std::unique_ptr<Slot>> m_slots;
};

// Zones of the motion detector for a frame: x, y, width, height each.
struct Zone {
    int x, y, width, height;
};
std::vector<Zone> motionZones(int width, int height, std::uint64_t frameNumber);

} // namespace orvane::sim
