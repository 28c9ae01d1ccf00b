#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Site.h"

namespace orvane::sim {

// Makes the pictures the server sends. Live frames move on a 40 ms tick: a request that finds its
// camera's frame older than the current tick gets that frame at once and has the render thread
// make the next one, so a request never waits for an encoder (except for a camera's very first
// frame) and any number of clients costs at most 25 encodes a second per camera. Compressed
// frames are encoded once per object. Thread-safe; encoding errors throw std::runtime_error.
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
    void renderLoop();
    std::shared_ptr<const std::string> renderLive(const SimObject& object, std::uint64_t tick) const;

    const Site& m_site;
    std::chrono::steady_clock::time_point m_start;
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::mutex m_queueMutex;
    std::condition_variable m_queueReady;
    std::deque<std::size_t> m_queue;
    bool m_stopping = false;
    std::thread m_renderer; // last: starts after everything it uses
};

// Zones of the motion detector for a frame: x, y, width, height each.
struct Zone {
    int x, y, width, height;
};
std::vector<Zone> motionZones(int width, int height, std::uint64_t frameNumber);

} // namespace orvane::sim
