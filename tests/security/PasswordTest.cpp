// A source's password never shows in what the video client displays: the live view's status bar,
// whether the server takes the password, refuses it or cannot be reached; the search window's
// status and list; the archive window's status and ranges, through a build and a playback.
#include <QStatusBar>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <QLineEdit>
#include <QTreeWidget>

#include "UArchiveForm.h"
#include "UCaptureForm.h"
#include "UMainForm.h"
#include "orvane/sim/SimProcess.h"

namespace {

// Opens the client's windows against a simulated server process, gathers the text they display and
// then searches that text for the password. Status messages are recorded through messageChanged
// from before the source is set or the search started, so short-lived ones count too. The tests
// also demand a message or rows proving that the operation got far enough, since finding no
// password in an empty record would mean nothing. This constant limits each wait for such a
// message, in milliseconds.
constexpr int kWaitMs = 20000;

// One login attempt and the outcome it must reach. The expected text keeps the test from passing
// on a window that reported nothing.
struct PasswordCase {
    const char* name;
    const char* password;
    bool serverUp;
    const char* expected; // what the status must come to contain
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const PasswordCase& c, std::ostream* os) { *os << c.name; }

class PasswordTest : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(PasswordTest, NeverInAStatusText)
{
    const PasswordCase& c = GetParam();
    orvane::sim::SimProcess sim({"--site", REL_TEST_DATA "/site.xml"});
    // Read before the server may be stopped, so that the ServerDown case still has a port to aim
    // at.
    const std::string port = sim.port();
    if (!c.serverUp)
        sim.stop();

    TTandrilSource source;
    source.Kind = TTandrilSource::kRealtime;
    source.Name = "Video\\Cameras\\Locked";
    source.Moniker = "locked";
    source.Host = sim.host();
    source.Port = port;
    source.Login = "op";
    source.Password = c.password;

    // Declared outside the window's block, because the window may still send messages while it is
    // being destroyed and the lambda below writes them here.
    QStringList texts;
    {
        orvanevideo::TCaptureForm window(nullptr);
        auto* status = window.findChild<QStatusBar*>(QStringLiteral("StatusBar"));
        ASSERT_NE(status, nullptr);
        QObject::connect(status, &QStatusBar::messageChanged, [&](const QString& text) { texts << text; });
        window.show();
        window.SetSource(source);
        // Searches all messages so far, so an outcome that was quickly replaced by another message
        // still counts. A timeout is recorded as a failure, but the password checks below still
        // run.
        EXPECT_TRUE(QTest::qWaitFor([&] { return texts.join('\n').contains(QLatin1String(c.expected)); }, kWaitMs))
            << texts.join('\n').toStdString();
        texts << window.windowTitle();
        window.close();
    }
    // Runs after the window is gone, so messages sent during closing and destruction are covered
    // as well.
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(QLatin1String(c.password))) << text.toStdString();
}

// Accepted and ServerDown use the same password and differ only in whether the server runs;
// Refused reaches a running server with a different password. The last argument turns the case
// name into the test name's suffix.
INSTANTIATE_TEST_SUITE_P(Cases, PasswordTest,
                         ::testing::Values(PasswordCase{"Accepted", "Pw-Secret-7", true, "Done!"},
                                           PasswordCase{"Refused", "Wrong-Secret-9", true, "Failed!"},
                                           PasswordCase{"ServerDown", "Pw-Secret-7", false, "Failed!"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every text a window shows in its status bar from now on, and its title at the end.
// The connection ends with this object: a window that outlives it (its workers report while it
// is being destroyed) must not write into a freed list.
struct ShownTexts {
    QStringList texts;
    // Context object of the connection. Members are destroyed in reverse order, so it goes before
    // texts and the connection is cut while the list still exists; keep it declared after texts.
    QObject receiver;
    explicit ShownTexts(QWidget* window)
    {
        auto* status = window->findChild<QStatusBar*>(QStringLiteral("StatusBar"));
        // The fatal ASSERT macros cannot be used in a constructor, hence EXPECT followed by a null
        // check.
        EXPECT_NE(status, nullptr);
        if (status)
            QObject::connect(status, &QStatusBar::messageChanged, &receiver,
                             [this](const QString& text) { texts << text; });
    }
    // Looks through everything recorded so far, not just the message now showing.
    bool contains(const char* text) const { return texts.join('\n').contains(QLatin1String(text)); }
};

// Flattens the top-level rows, one cell after another: two rows of three columns give six texts.
// Child rows are not visited, and an empty list gives an empty result.
QStringList rows(QTreeWidget* list)
{
    QStringList all;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        for (int column = 0; column < list->columnCount(); ++column)
            all << list->topLevelItem(i)->text(column);
    return all;
}

TEST(PasswordElsewhere, NeitherInTheSearchNorInTheArchiveWindow)
{
    constexpr const char* kPassword = "Pw-Secret-7";
    orvane::sim::SimProcess sim({"--site", REL_TEST_DATA "/site.xml"});
    QStringList seen;

    orvanevideo::TMainForm search(false);
    ShownTexts searchTexts(&search);
    search.findChild<QLineEdit*>(QStringLiteral("HostIPEdit"))->setText(QString::fromStdString(sim.host()));
    search.findChild<QLineEdit*>(QStringLiteral("HostPortEdit"))->setText(QString::fromStdString(sim.port()));
    search.findChild<QLineEdit*>(QStringLiteral("LoginEdit"))->setText(QStringLiteral("op"));
    auto* list = search.findChild<QTreeWidget*>(QStringLiteral("SourcesListView"));
    ASSERT_NE(list, nullptr);
    // The rows are copied after each attempt, so what the list shows after the first password is
    // kept even if the second search replaces it.
    for (const char* typed : {"Wrong-Secret-9", kPassword}) {
        search.findChild<QLineEdit*>(QStringLiteral("PasswordEdit"))->setText(QLatin1String(typed));
        search.StartButtonClick();
        seen << rows(list);
    }
    EXPECT_TRUE(searchTexts.contains("Done.")) << searchTexts.texts.join('\n').toStdString();
    seen << searchTexts.texts << search.windowTitle();

    TTandrilSource source;
    source.Kind = TTandrilSource::kArchive;
    source.Name = "Video\\Cameras\\Vault";
    source.Moniker = "locked-arch";
    source.Host = sim.host();
    source.Port = sim.port();
    source.Login = "op";
    source.Password = kPassword;
    {
        orvanevideo::TArchiveForm archive(nullptr);
        // Declared after the window, so it is destroyed first and stops recording before the
        // window goes.
        ShownTexts archiveTexts(&archive);
        archive.show();
        archive.SetSource(source);
        archive.BuildButtonClick();
        auto* ranges = archive.findChild<QTreeWidget*>(QStringLiteral("RangesListView"));
        ASSERT_NE(ranges, nullptr);
        ASSERT_GT(ranges->topLevelItemCount(), 0) << archiveTexts.texts.join('\n').toStdString();
        // Makes the first range current before the show handler is called, as a user would select
        // it.
        ranges->setCurrentItem(ranges->topLevelItem(0));
        archive.ShowButtonClick();
        // Waiting for the second frame means the recorded messages include some from a playback in
        // progress, not only from its start.
        EXPECT_TRUE(QTest::qWaitFor([&] { return archiveTexts.contains("Frame 2."); }, kWaitMs))
            << archiveTexts.texts.join('\n').toStdString();
        seen << archiveTexts.texts << rows(ranges) << archive.windowTitle();
        archive.close();
    }
    for (const QString& text : seen)
        EXPECT_FALSE(text.contains(QLatin1String(kPassword))) << text.toStdString();
}

} // namespace
