// The motion test camera: its scenario as the site file gives it, and its frames, in-process and
// over the wire, judged against that scenario.
#include <gtest/gtest.h>

#include <turbojpeg.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "MotionScene.h"
#include "RawHttp.h"
#include "TestSupport.h"
#include "orvane/sim/SimProcess.h"

namespace orvane::sim::test {
namespace {

using Attributes = std::map<std::string, std::string>;

// Absent names come back as nullopt, so a test lists just the attributes it is about. The tests
// below that count 320 * 240 pixels rely on the default size.
std::shared_ptr<const MotionScene> sceneOf(const Attributes& a, int width = 320, int height = 240) {
    return MotionScene::fromAttributes(
        [&](const char* name) -> std::optional<std::string> {
            const auto it = a.find(name);
            return it == a.end() ? std::nullopt : std::optional(it->second);
        },
        width, height);
}

// A grey picture of either source: a rendered frame or a decoded JPEG.
struct Grey {
    // Rows lie one after another without padding, so the pixel (x, y) is at y * width + x. There
    // is no range check: callers keep inside the picture.
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Reads three bytes per pixel. The weights add up to 256, so the shift by 8 divides by their sum
// and the full range is kept: 255 in all three gives 255 * 256 >> 8 = 255.
Grey greyOf(const Picture& p) {
    Grey g{p.width(), p.height(), {}};
    for (int i = 0; i < p.width() * p.height(); ++i) {
        const std::uint8_t* px = p.data() + i * 3;
        g.pixels.push_back(static_cast<unsigned char>((77 * px[0] + 150 * px[1] + 29 * px[2]) >> 8));
    }
    return g;
}

// Decodes straight to one grey byte per pixel; the pitch of 0 means rows without padding, which is
// what at() expects. A bad header leaves the pixels empty and a failed decode clears them, so both
// end in the same exception.
Grey greyOf(const std::string& jpeg) {
    tjhandle h = tjInitDecompress();
    Grey g;
    int sub = 0, cs = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.data());
    const auto size = static_cast<unsigned long>(jpeg.size());
    if (tjDecompressHeader3(h, bytes, size, &g.width, &g.height, &sub, &cs) == 0) {
        g.pixels.resize(static_cast<std::size_t>(g.width * g.height));
        if (tjDecompress2(h, bytes, size, g.pixels.data(), g.width, 0, g.height, TJPF_GRAY, 0) != 0)
            g.pixels.clear();
    }
    // Released before the check below, so that a frame that does not decode leaks no handle.
    tjDestroy(h);
    if (g.pixels.empty())
        throw std::runtime_error("frame does not decode");
    return g;
}

// The rectangle is half-open: x1 and y1 are not part of it. It must hold at least one pixel,
// because an empty one divides by zero, and it must lie inside the picture.
double meanIn(const Grey& g, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            sum += g.at(x, y);
    return sum / ((x1 - x0) * (y1 - y0));
}

// The largest mean difference of two pictures over tiles of 16 x 16 pixels that lie wholly
// outside `exclude` (grown by one tile), and the largest over tiles wholly inside it.
struct TileDifference {
    double outside = 0, inside = 0;
};
// Both pictures must have the same size, as only the first one bounds the loops. Tiles that would
// stick out at the right or bottom are skipped; 320 x 240 divides into 20 x 15 with nothing left
// over. Without `exclude` each tile counts as outside and `inside` stays 0.
TileDifference tileDifference(const Grey& a, const Grey& b, std::optional<MotionScene::Box> exclude) {
    TileDifference d;
    const int t = 16;
    for (int ty = 0; ty + t <= a.height; ty += t)
        for (int tx = 0; tx + t <= a.width; tx += t) {
            double sum = 0;
            for (int y = ty; y < ty + t; ++y)
                for (int x = tx; x < tx + t; ++x)
                    sum += std::abs(a.at(x, y) - b.at(x, y));
            // The differences are absolute, so noise in both directions adds up here instead of
            // cancelling out. Limits on this mean must therefore leave room for it.
            const double mean = sum / (t * t);
            // A tile may be near without being within, and then counts for neither result. For a
            // box at x = 100 of width 40, the columns starting at 80 to 144 are near, but only the
            // one at 112 (112 to 128) is within, if the rows fit as well. This keeps the object's
            // edges out of both figures.
            const bool near = exclude && tx + t > exclude->x - t && tx < exclude->x + exclude->width + t &&
                              ty + t > exclude->y - t && ty < exclude->y + exclude->height + t;
            const bool within = exclude && tx >= exclude->x && tx + t <= exclude->x + exclude->width &&
                                ty >= exclude->y && ty + t <= exclude->y + exclude->height;
            if (!near)
                d.outside = std::max(d.outside, mean);
            if (within)
                d.inside = std::max(d.inside, mean);
        }
    return d;
}

TEST(SimMotionScene, ScenarioFromTheSiteAttributes) {
    const auto own = sceneOf({{"scene", "motion"}});
    ASSERT_TRUE(own);
    // With nothing but the scene given, a crossing at 2 s and a light change at 6 s repeat every
    // 10 s. The next light change would be at 26 s, past the limit asked for.
    EXPECT_EQ(own->crossingsBefore(25000), (std::vector<std::int64_t>{2000, 12000, 22000}));
    EXPECT_EQ(own->lightChangesBefore(25000), (std::vector<std::int64_t>{6000, 16000}));

    // Times are in seconds, may be separated by commas or blanks and need not be sorted; they come
    // back ascending in milliseconds. Without a period they happen once, so a limit of 100 s adds
    // nothing, and after the single change at 4 s the lights stay off.
    const auto given = sceneOf({{"scene", "motion"}, {"crossings", "7.5, 1.25"}, {"lights", "4"}, {"crossingTime", "2"}});
    EXPECT_EQ(given->crossingsBefore(100000), (std::vector<std::int64_t>{1250, 7500}));
    EXPECT_EQ(given->lightChangesBefore(100000), std::vector<std::int64_t>{4000});
    EXPECT_TRUE(given->lightsOn(3999));
    EXPECT_FALSE(given->lightsOn(4000));
    EXPECT_FALSE(given->lightsOn(1000000));

    // Both lists repeat every 4 s. Each light time toggles, so the lights are off from 2 to 3 s of
    // a period: 6500 is 2.5 s into the second one and dark, 7000 is the moment they return.
    const auto repeating = sceneOf({{"scene", "motion"}, {"crossings", "1"}, {"lights", "2 3"}, {"every", "4"}});
    EXPECT_EQ(repeating->crossingsBefore(9001), (std::vector<std::int64_t>{1000, 5000, 9000}));
    EXPECT_EQ(repeating->lightChangesBefore(8000), (std::vector<std::int64_t>{2000, 3000, 6000, 7000}));
    EXPECT_FALSE(repeating->lightsOn(6500));
    EXPECT_TRUE(repeating->lightsOn(7000));

    // No scene at all is not an error: the result is a null pointer.
    EXPECT_EQ(sceneOf({}), nullptr);
}

TEST(SimMotionScene, BadScenariosAreRefusedWithTheirFault) {
    // Each text is a fragment the message must contain. The two overlap cases differ: 2 and 2.5
    // collide within one list, while 3.5 with a period of 4 collides with the repeat of 0.5 at 4.5
    // s, only 1 s later.
    const std::vector<std::pair<Attributes, std::string>> cases = {
        {{{"scene", "rain"}}, "unknown scene 'rain'"},
        {{{"crossings", "2"}}, "'crossings' needs scene=\"motion\""},
        {{{"scene", "motion"}, {"crossings", "2 x"}}, "crossings 'x' is not a number of seconds"},
        {{{"scene", "motion"}, {"crossings", "-1"}}, "crossings '-1'"},
        {{{"scene", "motion"}, {"crossings", "2 2.5"}}, "the crossings at 2 s and 2.500 s overlap"},
        {{{"scene", "motion"}, {"crossings", "0.5 3.5"}, {"every", "4"}}, "overlaps the next period's first"},
        {{{"scene", "motion"}, {"lights", "5"}, {"every", "4"}}, "time 5 s lies outside the repeating period"},
        {{{"scene", "motion"}, {"every", "0"}}, "a repeating period must be positive"},
        {{{"scene", "motion"}, {"crossingTime", "0.1"}}, "a crossing takes from 0.2 to 60 seconds"},
        {{{"scene", "motion"}, {"noise", "41"}}, "noise '41' is not a whole number from 0 to 40"},
        {{{"scene", "motion"}, {"drift", "1.5"}}, "drift '1.5'"},
    };
    for (const auto& [attributes, message] : cases) {
        try {
            sceneOf(attributes);
            // Records the failure and goes on, so one wrongly accepted scenario does not hide the
            // cases after it.
            ADD_FAILURE() << "accepted, expected: " << message;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    // A site with such a camera does not load, and says which camera it is.
    try {
        Site::fromXml("<site><servers><s><clsid>c</clsid><children><c><grandchildren><g><moniker>m1</moniker>"
                      "<videosignal>true</videosignal><sim scene=\"motion\" noise=\"-2\"/></g></grandchildren></c>"
                      "</children></s></servers></site>");
        ADD_FAILURE() << "site loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("object 'm1': motion scene: noise '-2'"), std::string::npos) << e.what();
    }
}

TEST(SimMotionScene, FramesBetweenCrossingsDifferOnlyByNoiseAndDrift) {
    const auto scene = sceneOf({{"scene", "motion"}, {"crossings", "3"}, {"lights", ""}, {"noise", "4"}, {"drift", "12"}});
    // The same frame twice is the same picture, byte for byte.
    const Picture a = scene->render(10, "Room"), again = scene->render(10, "Room");
    ASSERT_EQ(std::vector<std::uint8_t>(a.data(), a.data() + 320 * 240 * 3),
              std::vector<std::uint8_t>(again.data(), again.data() + 320 * 240 * 3));
    const Picture b = scene->render(50, "Room"); // 2 s, before the crossing at 3 s
    // A frame lasts 40 ms, so frames 10 and 50 stand at 400 and 2000 ms.
    const int drift = std::abs(scene->driftAt(2000) - scene->driftAt(400));
    // Makes sure the brightness really moved between the two frames; otherwise the limit below
    // would not test drift.
    EXPECT_GT(drift, 0);
    int most = 0, differing = 0;
    for (int i = 0; i < 320 * 240 * 3; ++i) {
        const int d = std::abs(a.data()[i] - b.data()[i]);
        most = std::max(most, d);
        differing += d != 0;
    }
    // Noise of 4 can push one frame up and the other down, 8 apart, and the drift comes on top.
    // With a drift of 5 the limit would be 13.
    EXPECT_LE(most, 2 * 4 + drift);
    EXPECT_GT(differing, 320 * 240); // the noise is everywhere
}

TEST(SimMotionScene, ObjectCrossesAtTheConfiguredTimesAndLightsSwitch) {
    const auto scene = sceneOf({{"scene", "motion"}, {"crossings", "1"}, {"crossingTime", "1.2"}, {"lights", "3"}, {"drift", "0"}});
    // At the very start of its crossing the object is still out of sight. One frame later, at
    // 1040, a part of it shows at the left edge, and at 2200, after the full 1.2 s, it is gone
    // again.
    EXPECT_FALSE(scene->objectAt(1000));
    const auto entering = scene->objectAt(1040);
    ASSERT_TRUE(entering);
    EXPECT_EQ(entering->x, 0);
    EXPECT_GT(entering->width, 0);
    // Halfway through the crossing the object is wholly in the picture, so its box has the full
    // width of 40 pixels.
    const auto middle = scene->objectAt(1600);
    ASSERT_TRUE(middle);
    EXPECT_EQ(middle->width, 320 / 8);
    EXPECT_FALSE(scene->objectAt(2200));

    const Grey empty = greyOf(scene->render(20, "Room")); // 0.8 s
    const Grey crossed = greyOf(scene->render(40, "Room")); // 1.6 s: the middle box
    const auto box = *middle;
    // The margin of 2 pixels keeps the box's border out of the mean.
    EXPECT_LT(meanIn(crossed, box.x + 2, box.y + 2, box.x + box.width - 2, box.y + box.height - 2), 60);
    const TileDifference d = tileDifference(empty, crossed, box);
    // With no drift and no light change between 0.8 and 1.6 s, the object is the only thing
    // besides noise that can tell the two frames apart.
    EXPECT_LE(d.outside, 6);
    EXPECT_GE(d.inside, 50);

    const Grey dark = greyOf(scene->render(80, "Room")); // 3.2 s: lights off
    // The crossing ended at 2.2 s, so the darkening comes from the lights and not from the object.
    // The limit is relative to the lit frame, over the same rows.
    EXPECT_LT(meanIn(dark, 0, 40, 320, 240), 0.6 * meanIn(empty, 0, 40, 320, 240));
}

// Over the wire: the multipart answer tells the frame number, so each decoded frame can be
// judged against the scenario at that frame's time.
TEST(SimMotionScene, ServedFramesFollowTheScenario) {
    // The child process and this test load the same site file, so the scene held here predicts
    // what the server draws.
    SimProcess sim({"--site", dataPath("motion-site.xml")});
    const auto site = Site::fromFile(dataPath("motion-site.xml"));
    const SimObject* room = site->find("room");
    ASSERT_TRUE(room && room->motion);
    const MotionScene& truth = *room->motion;

    RawConnection connection(sim.host(), sim.port());
    std::map<std::uint64_t, Grey> inSight, empty;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The scenario repeats every 1.2 s: a few periods give frames of both kinds.
    while ((inSight.size() < 3 || empty.size() < 3) && std::chrono::steady_clock::now() < deadline) {
        connection.send(getRequest("/room/video?info"));
        const RawResponse r = connection.read();
        ASSERT_EQ(r.status, 200);
        const auto parts = splitMultipart(r.body);
        ASSERT_EQ(parts.size(), 2u);
        const auto open = parts[1].body.find("<frame>");
        ASSERT_NE(open, std::string::npos);
        // Skips the 7 characters of the tag; the conversion stops by itself at the first character
        // that is not a digit.
        const std::uint64_t n = std::stoull(parts[1].body.substr(open + 7));
        const auto box = truth.objectAt(static_cast<std::int64_t>(n) * MotionScene::kTickMs);
        // Frames where the object is only partly in sight have a box of less than full width and
        // go into neither map. The count check saves decoding a frame again when two requests
        // return the same one.
        if (box && box->width == room->width / 8 && !inSight.count(n))
            inSight.emplace(n, greyOf(parts[0].body));
        else if (!box && !empty.count(n))
            empty.emplace(n, greyOf(parts[0].body));
    }
    // Running into the deadline shows up here. These must be fatal, since the code below takes the
    // first empty frame as its reference.
    ASSERT_GE(inSight.size(), 3u);
    ASSERT_GE(empty.size(), 3u);

    const Grey& still = empty.begin()->second;
    for (auto it = std::next(empty.begin()); it != empty.end(); ++it)
        EXPECT_LE(tileDifference(still, it->second, std::nullopt).outside, 6) << "frame " << it->first;
    for (const auto& [n, frame] : inSight) {
        // Has a value for certain: only frames with a box were put into this map.
        const auto box = *truth.objectAt(static_cast<std::int64_t>(n) * MotionScene::kTickMs);
        const TileDifference d = tileDifference(still, frame, box);
        EXPECT_LE(d.outside, 6) << "frame " << n;
        EXPECT_GE(d.inside, 50) << "frame " << n;
        // Margin and limit are a little wider than in the in-process test, because lossy JPEG
        // coding blurs the object's edges.
        EXPECT_LT(meanIn(frame, box.x + 3, box.y + 3, box.x + box.width - 3, box.y + box.height - 3), 70) << "frame " << n;
    }
}

} // namespace
} // namespace orvane::sim::test
