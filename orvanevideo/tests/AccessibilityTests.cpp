// What a screen reader reads from OrvaneVideo's windows: status lines and the captions set at
// run time are read as they stand; fixed captions stay the controls' names.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include "AccessibleText.h"
#include "TestJpeg.h"
#include "TestServer.h"
#include "UArchiveForm.h"
#include "UCaptureForm.h"
#include "UMainForm.h"
#include "WindowLookup.h"

using namespace orvanevideo;
using orvanevideo::testkit::TestReply;
using orvanevideo::testkit::TestServer;

// Takes the main, live and archive windows one after another through the step that fills their
// status lines, and hands each to expectShownTextsRead once its texts are in place. One in-process
// server answers for all three, and the paths it is asked for decide how each step ends.
// Accessible names are compared last, a window's with its source's caption and a button's with
// fixed wording.
TEST(Accessibility, EveryWindowReadsItsStatusAndCaptionAsShown)
{
    const std::string jpeg = orvanevideo::testkit::MakeJpeg(64, 48);
    // The handler holds jpeg by reference, so the picture is declared before the server; the
    // windows come after both and are gone before either.
    TestServer server([&jpeg](const std::string& target) -> TestReply {
        if (target == "/cam/video?jpeg")
            return {200, "image/jpeg", jpeg};
        // rfind from position 0 matches only a prefix, so whatever follows the question mark is
        // accepted. An empty list is enough for the build to end in "Done!".
        if (target.rfind("/cam/ranges?", 0) == 0)
            return {200, "text/xml", "<ranges></ranges>"};
        return {404, "text/plain", ""};
    });

    TMainForm main(false);
    control<QLineEdit>(&main, "HostPortEdit")->setText(QString::fromStdString(server.port()));
    QTest::mouseClick(control<QPushButton>(&main, "StartButton"), Qt::LeftButton);
    orvane::testing::expectShownTextsRead(&main, true);
    EXPECT_EQ(orvane::testing::accessibleName(control<QPushButton>(&main, "StartButton")), "Search for video sources");

    TCaptureForm live(nullptr);
    live.show();
    live.SetSource(makeSource("127.0.0.1", server.port(), "cam", TTandrilSource::kRealtime, "Video\\Cameras\\Lobby"));
    // Frames arrive in the background, so this status is waited for, while the archive's below is
    // complete as soon as the click returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusOf(&live).contains("Done!"); }, 10000)) << statusOf(&live).toStdString();
    orvane::testing::expectShownTextsRead(&live, true);
    EXPECT_EQ(orvane::testing::accessibleName(&live), "Video\\Cameras\\Lobby");

    TArchiveForm archive(nullptr);
    archive.show();
    archive.SetSource(makeSource("127.0.0.1", server.port(), "cam", TTandrilSource::kArchive, "Video\\Archive\\Yard"));
    QTest::mouseClick(control<QPushButton>(&archive, "BuildButton"), Qt::LeftButton);
    EXPECT_TRUE(statusOf(&archive).startsWith("Building Ranges ... Done!")) << statusOf(&archive).toStdString();
    orvane::testing::expectShownTextsRead(&archive, true);
    EXPECT_EQ(orvane::testing::accessibleName(&archive), "Video\\Archive\\Yard");
    EXPECT_EQ(orvane::testing::accessibleName(control<QPushButton>(&archive, "BuildButton")), "Build");
}
