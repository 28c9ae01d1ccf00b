// What a screen reader reads from OrvaneVideo's windows: status lines and the captions set at
// run time are read as they stand; fixed captions stay the controls' names.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include "TestJpeg.h"
#include "TestServer.h"
#include "UArchiveForm.h"
#include "UCaptureForm.h"
#include "UMainForm.h"
#include "WindowLookup.h"

using namespace orvanevideo;
using orvanevideo::testkit::TestReply;
using orvanevideo::testkit::TestServer;

namespace {

QString accessibleName(QObject* object)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face != nullptr ? face->text(QAccessible::Name) : QStringLiteral("<no accessible interface>");
}

// The window's title, every status line and every group caption reach the reader as shown.
void expectShownTextsRead(QWidget* window)
{
    EXPECT_EQ(accessibleName(window), window->windowTitle());
    const QList<QStatusBar*> bars = window->findChildren<QStatusBar*>();
    EXPECT_FALSE(bars.isEmpty());
    for (QStatusBar* bar : bars) {
        EXPECT_FALSE(bar->currentMessage().isEmpty());
        EXPECT_EQ(accessibleName(bar), bar->currentMessage()) << bar->objectName().toStdString();
    }
    for (QGroupBox* box : window->findChildren<QGroupBox*>())
        EXPECT_EQ(accessibleName(box), box->title()) << box->objectName().toStdString();
}

} // namespace

TEST(Accessibility, EveryWindowReadsItsStatusAndCaptionAsShown)
{
    const std::string jpeg = orvanevideo::testkit::MakeJpeg(64, 48);
    TestServer server([&jpeg](const std::string& target) -> TestReply {
        if (target == "/cam/video?jpeg")
            return {200, "image/jpeg", jpeg};
        if (target.rfind("/cam/ranges?", 0) == 0)
            return {200, "text/xml", "<ranges></ranges>"};
        return {404, "text/plain", ""};
    });

    TMainForm main(false);
    control<QLineEdit>(&main, "HostPortEdit")->setText(QString::fromStdString(server.port()));
    QTest::mouseClick(control<QPushButton>(&main, "StartButton"), Qt::LeftButton);
    expectShownTextsRead(&main);
    EXPECT_EQ(accessibleName(control<QPushButton>(&main, "StartButton")), "Search for video sources");

    TCaptureForm live(nullptr);
    live.show();
    live.SetSource(makeSource("127.0.0.1", server.port(), "cam", TTandrilSource::kRealtime, "Video\\Cameras\\Lobby"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusOf(&live).contains("Done!"); }, 10000)) << statusOf(&live).toStdString();
    expectShownTextsRead(&live);
    EXPECT_EQ(accessibleName(&live), "Video\\Cameras\\Lobby");

    TArchiveForm archive(nullptr);
    archive.show();
    archive.SetSource(makeSource("127.0.0.1", server.port(), "cam", TTandrilSource::kArchive, "Video\\Archive\\Yard"));
    QTest::mouseClick(control<QPushButton>(&archive, "BuildButton"), Qt::LeftButton);
    EXPECT_TRUE(statusOf(&archive).startsWith("Building Ranges ... Done!")) << statusOf(&archive).toStdString();
    expectShownTextsRead(&archive);
    EXPECT_EQ(accessibleName(&archive), "Video\\Archive\\Yard");
    EXPECT_EQ(accessibleName(control<QPushButton>(&archive, "BuildButton")), "Build");
}
