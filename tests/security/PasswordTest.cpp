// A source's password never shows in the live view's status bar, whether the server takes it,
// refuses it or cannot be reached.
#include <QApplication>
#include <QStatusBar>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "UCaptureForm.h"
#include "orvane/sim/SimProcess.h"

namespace {

constexpr int kWaitMs = 20000;

struct PasswordCase {
    const char* name;
    const char* password;
    bool serverUp;
    const char* expected; // what the status must come to contain
};

void PrintTo(const PasswordCase& c, std::ostream* os) { *os << c.name; }

class PasswordTest : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(PasswordTest, NeverInAStatusText)
{
    const PasswordCase& c = GetParam();
    orvane::sim::SimProcess sim({"--site", REL_TEST_DATA "/site.xml"});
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

    QStringList texts;
    {
        orvanevideo::TCaptureForm window(nullptr);
        auto* status = window.findChild<QStatusBar*>(QStringLiteral("StatusBar"));
        ASSERT_NE(status, nullptr);
        QObject::connect(status, &QStatusBar::messageChanged, [&](const QString& text) { texts << text; });
        window.show();
        window.SetSource(source);
        EXPECT_TRUE(QTest::qWaitFor([&] { return texts.join('\n').contains(QLatin1String(c.expected)); }, kWaitMs))
            << texts.join('\n').toStdString();
        texts << window.windowTitle();
        window.close();
    }
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(QLatin1String(c.password))) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, PasswordTest,
                         ::testing::Values(PasswordCase{"Accepted", "Pw-Secret-7", true, "Done!"},
                                           PasswordCase{"Refused", "Wrong-Secret-9", true, "Failed!"},
                                           PasswordCase{"ServerDown", "Pw-Secret-7", false, "Failed!"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
