// Site files, the built-in demo site and generated sites.
#include <gtest/gtest.h>

#include <set>

#include "MotionScene.h"
#include "Site.h"

namespace orvane::sim {
namespace {

// The flags are gathered with |= over the whole demo site, so one object showing a state is enough
// and different objects may supply different states. Taking away the last object that shows one
// makes the closing checks fail.
TEST(SimSite, DemoSiteCoversEveryStateTheClientsShow) {
    const auto site = Site::demo();
    std::set<std::string> clsids;
    std::set<std::pair<int, int>> sizes;
    std::set<std::string> codecs;
    bool archive = false, noSignal = false, door = false, nonVideo = false, locked = false, failing = false;
    bool motion = false;
    for (const SimObject& o : site->objects()) {
        // Level 1 objects count only through their namePath, of which at least two different ones
        // must exist; everything after the next test looks at level 3 alone.
        if (o.level == 1)
            clsids.insert(o.namePath);
        if (o.level != 3)
            continue;
        if (o.hasScript("video"))
            sizes.insert({o.width, o.height});
        archive |= o.hasScript("video") && o.hasScript("ranges");
        noSignal |= !o.videoSignal && o.hasScript("video");
        // A door needs a bool state in its config, while a plain non-video object must have no
        // <state element at all, so one object cannot set both flags.
        door |= o.description == "Door" && site->config(o).find("<state type=\"bool\" ") != std::string::npos;
        nonVideo |= o.scripts.empty() && o.codec.empty() && site->config(o).find("<state") == std::string::npos;
        locked |= o.login.has_value();
        failing |= !o.faults.empty();
        // The motion camera crosses and switches its lights within its period, again and again.
        motion |= o.motion && o.hasScript("video") && o.motion->scenario().every > 0 &&
                  !o.motion->crossingsBefore(o.motion->scenario().every).empty() &&
                  !o.motion->lightChangesBefore(o.motion->scenario().every).empty();
        // An object with a codec must not have the "video" script as well.
        if (!o.codec.empty()) {
            codecs.insert(o.codec);
            EXPECT_FALSE(o.hasScript("video")) << o.moniker;
        }
    }
    EXPECT_GE(clsids.size(), 2u);
    EXPECT_TRUE(sizes.count({640, 480}) && sizes.count({1280, 720}) && sizes.count({1920, 1080}));
    // The codec set must match exactly, so a codec added to the demo site has to be added here
    // too; the sizes above may include others.
    EXPECT_EQ(codecs, (std::set<std::string>{"MJPG", "cvid", "CRAM", "FMP4", "XVID", "DIV3", "H264"}));
    EXPECT_TRUE(archive && noSignal && door && nonVideo && locked && failing && motion);
    EXPECT_NE(site->treeDocument().find("encoding=\"windows-1251\""), std::string::npos);
    ASSERT_NE(site->find("sensor-door"), nullptr);
}

TEST(SimSite, GeneratedSiteHasTheAskedNumberOfCameras) {
    for (int n : {0, 1, 51, 300}) {
        const auto site = Site::generated(n);
        int cameras = 0;
        // Each level 3 object with the "video" script adds 1 and everything else adds 0, so parent
        // objects do not disturb the count.
        for (const SimObject& o : site->objects())
            cameras += o.level == 3 && o.hasScript("video");
        EXPECT_EQ(cameras, n);
    }
}

// Within the loop a text passes if it is refused with a non-empty message, or if it loads without
// "root:" in its tree. The EXPECT_THROW lines after it demand the refusal itself.
TEST(SimSite, BadSitesAreRefusedWithAMessage) {
    for (const char* bad :
         {"<site><servers>", "not xml at all",
          "<site><servers><s><moniker>a</moniker><sim size=\"big\"/></s></servers></site>",
          "<site><servers><s><moniker>a</moniker><sim codec=\"XYZ1\"/></s></servers></site>",
          "<site><servers><s><moniker>a</moniker><sim fault=\"explode\"/></s></servers></site>",
          "<site><servers><s><moniker>a</moniker><sim fault=\"drop\" faultOn=\"nowhere\"/></s></servers></site>",
          "<?xml version=\"1.0\"?><!DOCTYPE s [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><site><name>&e;</name></site>"}) {
        try {
            const auto site = Site::fromXml(bad);
            // An external entity is never loaded: the caption stays empty.
            EXPECT_EQ(site->treeDocument().find("root:"), std::string::npos) << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_STRNE(e.what(), "") << bad;
        }
    }
    EXPECT_THROW(Site::fromXml("<site><servers>"), std::runtime_error);
    EXPECT_THROW(Site::fromXml("<site><servers><s><sim size=\"big\"/></s></servers></site>"), std::runtime_error);
    EXPECT_THROW(Site::fromFile("/nonexistent/site.xml"), std::runtime_error);
}

} // namespace
} // namespace orvane::sim
