/*
 * Plays a repeatable scene in which an object crosses a room and the lights switch at set times.
 * fromAttributes parses the settings and the constructor sorts and checks them; the scene is
 * constant from then on. render copies the stored room and applies the object, light, drift and
 * noise for one tick. crossingsBefore and lightChangesBefore list events from the same scenario
 * that objectAt and lightsOn read, so the lists describe what the frames show.
 */
#include "MotionScene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <stdexcept>

namespace orvane::sim {
namespace {

constexpr std::int64_t kLongestTimeMs = 10'000'000'000; // some 115 days
constexpr std::size_t kMostTimes = 10000;
constexpr int kDarkGain = 115; // of 256: the room with the lights off
constexpr std::int64_t kDriftPeriodMs = 60000;

// "2.5" gives 2500. The whole text must be a number, and isfinite is needed because NaN would pass
// both comparisons after it.
std::int64_t secondsToMs(const std::string& text, const char* what) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const double seconds = std::strtod(begin, &end);
    if (end == begin || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds * 1000 > kLongestTimeMs)
        throw std::runtime_error(std::string("motion scene: ") + what + " '" + text + "' is not a number of seconds");
    return std::llround(seconds * 1000);
}

// Splits at blanks and commas in any mix, so "2, 8" gives 2000 and 8000, and an empty text gives
// an empty list. The count is checked inside the loop to stop an overlong list early.
std::vector<std::int64_t> timesOf(const std::string& text, const char* what) {
    std::vector<std::int64_t> times;
    std::size_t pos = 0;
    while ((pos = text.find_first_not_of(" \t\r\n,", pos)) != std::string::npos) {
        const std::size_t end = std::min(text.find_first_of(" \t\r\n,", pos), text.size());
        times.push_back(secondsToMs(text.substr(pos, end - pos), what));
        if (times.size() > kMostTimes)
            throw std::runtime_error(std::string("motion scene: more than 10000 ") + what);
        pos = end;
    }
    std::sort(times.begin(), times.end());
    return times;
}

// Empty text needs its own test because strtol would return 0 for it with nothing left over. A
// number too big for long comes back as the type's limit and fails the range check.
int levelOf(const std::string& text, const char* what, int most) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < 0 || v > most)
        throw std::runtime_error(std::string("motion scene: ") + what + " '" + text + "' is not a whole number from 0 to " +
                                 std::to_string(most));
    return static_cast<int>(v);
}

// Adding 1000 and cutting the first digit keeps leading zeros: 2050 ms gives "2.050 s".
std::string secondsText(std::int64_t ms) {
    std::string s = std::to_string(ms / 1000);
    if (ms % 1000)
        s += "." + std::to_string(1000 + ms % 1000).substr(1);
    return s + " s";
}

// Coordinates are fractions of the picture. Sizes come from the rounded edges, so neighbours that
// share a fraction meet without a gap.
void fill(Picture& p, double x0, double y0, double x1, double y1, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const int w = p.width(), h = p.height();
    const int left = static_cast<int>(x0 * w), top = static_cast<int>(y0 * h);
    p.fillRect(left, top, static_cast<int>(x1 * w) - left, static_cast<int>(y1 * h) - top, r, g, b);
}

// The room: a wall with panels, a door and a window, and a tiled floor; greys and browns of
// middle brightness, so that switching the lights changes every part of it.
Picture drawRoom(int width, int height) {
    Picture p(width, height);
    // Painted from back to front: the panels, door and window go over the wall, and the window
    // bars over the pane.
    fill(p, 0, 0, 1, 0.62, 150, 145, 132);
    for (int i = 1; i < 8; ++i)
        fill(p, i / 8.0, 0, i / 8.0 + 0.006, 0.62, 112, 108, 100);
    fill(p, 0.12, 0.15, 0.24, 0.62, 122, 92, 70);
    fill(p, 0.60, 0.10, 0.85, 0.36, 196, 206, 214);
    fill(p, 0.72, 0.10, 0.73, 0.36, 90, 90, 96);
    fill(p, 0.60, 0.225, 0.85, 0.235, 90, 90, 96);
    const int tilesX = 10, tilesY = 5;
    for (int ty = 0; ty < tilesY; ++ty)
        for (int tx = 0; tx < tilesX; ++tx) {
            const bool light = (tx + ty) % 2 == 0;
            fill(p, tx / double(tilesX), 0.62 + ty * 0.38 / tilesY, (tx + 1) / double(tilesX),
                 0.62 + (ty + 1) * 0.38 / tilesY, light ? 134 : 100, light ? 132 : 100, light ? 128 : 104);
        }
    return p;
}

} // namespace

// The room is drawn from m_width and m_height, so the class must declare those two before m_room.
// The checks here also cover a scenario that did not come through fromAttributes.
MotionScene::MotionScene(MotionScenario s, int width, int height)
    : m_scenario(std::move(s)), m_width(std::max(width, 16)), m_height(std::max(height, 16)),
      m_room(drawRoom(m_width, m_height)) {
    MotionScenario& sc = m_scenario;
    // Sorting comes first: the overlap checks compare neighbours, and lightsOn searches the list
    // by halves.
    std::sort(sc.crossings.begin(), sc.crossings.end());
    std::sort(sc.lights.begin(), sc.lights.end());
    if (sc.crossingTime < 200 || sc.crossingTime > 60000)
        throw std::runtime_error("motion scene: a crossing takes from 0.2 to 60 seconds, not " + secondsText(sc.crossingTime));
    if (sc.noise < 0 || sc.noise > 40 || sc.drift < 0 || sc.drift > 60)
        throw std::runtime_error("motion scene: noise goes up to 40 and drift up to 60 grey levels");
    if (sc.every < 0 || sc.every > kLongestTimeMs)
        throw std::runtime_error("motion scene: a repeating period must be positive");
    for (const auto* list : {&sc.crossings, &sc.lights}) {
        if (list->size() > kMostTimes)
            throw std::runtime_error("motion scene: more than 10000 times in a list");
        // With a period, a time has to be below it: for 15000, a time of 15000 is refused because
        // it belongs to the next round.
        for (std::int64_t t : *list)
            if (t < 0 || t > kLongestTimeMs || (sc.every > 0 && t >= sc.every))
                throw std::runtime_error("motion scene: time " + secondsText(t) +
                                         (sc.every > 0 ? " lies outside the repeating period" : " is out of range"));
    }
    // In a sorted list checking neighbours is enough. A gap of exactly crossingTime is allowed.
    for (std::size_t i = 1; i < sc.crossings.size(); ++i)
        if (sc.crossings[i] - sc.crossings[i - 1] < sc.crossingTime)
            throw std::runtime_error("motion scene: the crossings at " + secondsText(sc.crossings[i - 1]) + " and " +
                                     secondsText(sc.crossings[i]) + " overlap (a crossing takes " +
                                     secondsText(sc.crossingTime) + ")");
    // The gap across the period's end: crossings at 2000 and 8000 with a period of 15000 leave
    // 2000 + 15000 - 8000 = 9000. For a single crossing the gap is the period itself, so the
    // crossing has to fit into it.
    if (sc.every > 0 && !sc.crossings.empty() && sc.crossings.front() + sc.every - sc.crossings.back() < sc.crossingTime)
        throw std::runtime_error("motion scene: the crossing at " + secondsText(sc.crossings.back()) +
                                 " overlaps the next period's first");
}

// Returns null when no scene is asked for. A scene setting without the scene attribute is an
// error, so that it does not go unnoticed.
std::shared_ptr<const MotionScene> MotionScene::fromAttributes(
    const std::function<std::optional<std::string>(const char*)>& attribute, int width, int height) {
    const auto scene = attribute("scene");
    static const char* const kOwn[] = {"crossings", "lights", "every", "crossingTime", "noise", "drift"};
    if (!scene) {
        for (const char* name : kOwn)
            if (attribute(name))
                throw std::runtime_error(std::string("motion scene: '") + name + "' needs scene=\"motion\"");
        return nullptr;
    }
    if (*scene != "motion")
        throw std::runtime_error("unknown scene '" + *scene + "' (motion)");
    MotionScenario s;
    const auto crossings = attribute("crossings"), lights = attribute("lights"), every = attribute("every");
    // Giving any of these three drops the whole default timetable; crossingTime, noise and drift
    // can be set along with it.
    if (!crossings && !lights && !every) {
        // The scene on its own: a crossing at 2 s and a switch of the lights at 6 s, every 10 s.
        s.crossings = {2000};
        s.lights = {6000};
        s.every = 10000;
    } else {
        s.crossings = timesOf(crossings.value_or(""), "crossings");
        s.lights = timesOf(lights.value_or(""), "lights");
        // Tested after rounding, so "0.0004" is refused as well. A stored 0 would mean a scene
        // that does not repeat.
        if (every && (s.every = secondsToMs(*every, "every")) == 0)
            throw std::runtime_error("motion scene: a repeating period must be positive");
    }
    if (auto v = attribute("crossingTime"))
        s.crossingTime = secondsToMs(*v, "crossingTime");
    if (auto v = attribute("noise"))
        s.noise = levelOf(*v, "noise", 40);
    if (auto v = attribute("drift"))
        s.drift = levelOf(*v, "drift", 60);
    return std::make_shared<const MotionScene>(std::move(s), width, height);
}

// Lists times strictly before untilMs, in rising order. With times 5000 and 12000, a period of
// 15000 and a limit of 21000 it gives 5000, 12000 and 20000.
std::vector<std::int64_t> MotionScene::occurrences(const std::vector<std::int64_t>& times, std::int64_t untilMs) const {
    std::vector<std::int64_t> out;
    if (m_scenario.every <= 0) {
        for (std::int64_t t : times)
            if (t < untilMs)
                out.push_back(t);
        return out;
    }
    for (std::int64_t base = 0; base < untilMs; base += m_scenario.every)
        for (std::int64_t t : times)
            if (base + t < untilMs)
                out.push_back(base + t);
    return out;
}

std::vector<std::int64_t> MotionScene::crossingsBefore(std::int64_t untilMs) const {
    return occurrences(m_scenario.crossings, untilMs);
}

std::vector<std::int64_t> MotionScene::lightChangesBefore(std::int64_t untilMs) const {
    return occurrences(m_scenario.lights, untilMs);
}

std::optional<MotionScene::Box> MotionScene::objectAt(std::int64_t ms) const {
    const std::int64_t period = m_scenario.every;
    const std::int64_t k = period > 0 ? ms / period : 0;
    // The previous round is tried too, because a crossing that starts late in a period may run on
    // into the next. One round back is enough, since a crossing is no longer than the period.
    for (std::int64_t round = k; round >= std::max<std::int64_t>(k - 1, 0); --round)
        for (std::int64_t entry : m_scenario.crossings) {
            const std::int64_t e = entry + round * period;
            if (ms <= e || ms >= e + m_scenario.crossingTime)
                continue;
            // Its front enters at the left edge and its back leaves at the right one.
            const int w = std::max(m_width / 8, 4), h = m_height * 45 / 100;
            // The path is the picture's width plus the object's own. At width 640 the object is 80
            // wide, so halfway through the front is at 360 and the box spans 280 to 360.
            const std::int64_t travelled = (ms - e) * (m_width + w) / m_scenario.crossingTime;
            const int front = static_cast<int>(travelled);
            // Clipped to the picture: at width 640 a front at 40 shows 0 to 40, and one at 700
            // shows 620 to 640.
            const int left = std::max(front - w, 0), right = std::min(front, m_width);
            // Just after entry the distance can round down to 0. No other crossing needs a look,
            // as they do not overlap.
            if (right <= left)
                return std::nullopt;
            return Box{left, m_height * 40 / 100, right - left, h};
        }
    return std::nullopt;
}

// The lights start on and each switch flips them, counting from its own millisecond. With switches
// at 5000 and 12000 and a period of 15000, 20000 counts 2 + 1 = 3, so they are off. An odd number
// per period makes successive periods opposite.
bool MotionScene::lightsOn(std::int64_t ms) const {
    const auto& l = m_scenario.lights;
    std::int64_t switches = 0;
    std::int64_t within = ms;
    if (m_scenario.every > 0) {
        switches = (ms / m_scenario.every) * static_cast<std::int64_t>(l.size());
        within = ms % m_scenario.every;
    }
    switches += std::upper_bound(l.begin(), l.end(), within) - l.begin();
    return switches % 2 == 0;
}

// One sine wave a minute: a drift of 20 gives +20 at 15 s and -20 at 45 s.
int MotionScene::driftAt(std::int64_t ms) const {
    const double phase = 2 * std::numbers::pi * static_cast<double>(ms % kDriftPeriodMs) / kDriftPeriodMs;
    return static_cast<int>(std::lround(m_scenario.drift * std::sin(phase)));
}

Picture MotionScene::render(std::uint64_t tick, std::string_view caption) const {
    const auto ms = static_cast<std::int64_t>(tick) * kTickMs;
    Picture p = m_room;
    // Drawn before the light is applied, so the object darkens along with the room.
    if (const auto box = objectAt(ms))
        p.fillRect(box->x, box->y, box->width, box->height, 34, 40, 70);
    const int gain = lightsOn(ms) ? 256 : kDarkGain;
    const int offset = driftAt(ms);
    const int noise = m_scenario.noise;
    // The noise is seeded by the frame number alone, so a frame is the same whoever asks for it.
    std::uint32_t state = static_cast<std::uint32_t>(tick * 2654435761u) ^ 0x9E3779B9u;
    std::uint8_t* px = p.data();
    const std::size_t pixels = static_cast<std::size_t>(p.width()) * p.height();
    for (std::size_t i = 0; i < pixels; ++i, px += 3) {
        // The generator runs on from pixel to pixel, so the order of this loop is part of what
        // makes a frame repeatable.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // A noise of 4 takes the remainder by 9, 0 to 8, and shifts it to -4 to 4. The three
        // channels share one value, so the grain is grey.
        const int n = noise ? static_cast<int>(state % static_cast<std::uint32_t>(2 * noise + 1)) - noise : 0;
        // A wall value of 150 becomes 150 * 115 >> 8 = 67 in the dark and stays 150 in the light.
        // The sum may leave 0 to 255 and would wrap in the cast without the clamp.
        for (int c = 0; c < 3; ++c)
            px[c] = static_cast<std::uint8_t>(std::clamp((px[c] * gain >> 8) + offset + n, 0, 255));
    }
    // The caption goes on last, so darkness and noise leave it readable.
    const int scale = std::max(2, p.height() / 160);
    p.drawText(scale * 4, scale * 4, scale, caption);
    return p;
}

} // namespace orvane::sim
