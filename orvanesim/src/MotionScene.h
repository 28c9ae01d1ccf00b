#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Picture.h"

namespace orvane::sim {

// What happens in front of a motion test camera. Times are milliseconds of the server's clock
// (since it started; frame n shows the scene at n * 40 ms).
struct MotionScenario {
    std::vector<std::int64_t> crossings; // when the object enters the picture (its front at the left edge)
    std::vector<std::int64_t> lights;    // when the lights switch (off at the first, on at the next, ...)
    std::int64_t every = 0;              // > 0: both lists repeat with this period
    std::int64_t crossingTime = 1200;    // from entering on the left to gone on the right
    int noise = 4;                       // sensor noise, +- grey levels per pixel
    int drift = 12;                      // slow brightness drift, +- grey levels over a minute
};

// A camera looking at a still room: sensor noise, a slow drift of brightness, an object that
// crosses from left to right at the scenario's times and lights that switch. Every frame is a
// function of its number alone, so tests and benchmarks can judge a detector against the
// scenario. Immutable after construction; any thread.
class MotionScene final {
public:
    struct Box {
        int x, y, width, height;
    };

    // Throws std::runtime_error with one message for a scenario that cannot be played: negative
    // times, crossings that overlap, times beyond the period, values out of range.
    MotionScene(MotionScenario scenario, int width, int height);

    // The scene of a site object's <sim> attributes (scene="motion" and its own ones, see the
    // README), or nothing when `scene` is absent. Throws std::runtime_error as above, also for
    // a value that does not parse or a scenario attribute without scene="motion".
    static std::shared_ptr<const MotionScene> fromAttributes(
        const std::function<std::optional<std::string>(const char*)>& attribute, int width, int height);

    const MotionScenario& scenario() const { return m_scenario; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Where the object is at `ms` (the part inside the picture), if it is in sight.
    std::optional<Box> objectAt(std::int64_t ms) const;
    bool lightsOn(std::int64_t ms) const;
    // The truth up to a time: entries of the object and switches of the lights in [0, untilMs).
    std::vector<std::int64_t> crossingsBefore(std::int64_t untilMs) const;
    std::vector<std::int64_t> lightChangesBefore(std::int64_t untilMs) const;
    // The drift's brightness offset at `ms`, in grey levels.
    int driftAt(std::int64_t ms) const;

    // Frame `tick` (40 ms each) with `caption` written in a corner.
    Picture render(std::uint64_t tick, std::string_view caption) const;

    static constexpr std::int64_t kTickMs = 40;

private:
    std::vector<std::int64_t> occurrences(const std::vector<std::int64_t>& times, std::int64_t untilMs) const;

    MotionScenario m_scenario;
    int m_width;
    int m_height;
    Picture m_room; // the room with the lights on, no noise
};

} // namespace orvane::sim
