// The Windows-font stand-ins and the shutdown signals of the window programs.
#include <QFontInfo>
#include <QFontMetrics>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <utility>
#include <stdexcept>
#include <vector>

#include "orvane/qt/InfoOptions.h"
#include "orvane/qt/ShutdownCloser.h"
#include "orvane/qt/ShutdownSignals.h"
#include "orvane/qt/WindowsFonts.h"

using orvane::qt::FittingWindowsFont;
using orvane::qt::FixedCaption;
using orvane::qt::WindowsFont;
using orvane::qt::WindowsFontStandIns;

namespace {

const QString kLong = QStringLiteral("Компонент Live Video ActiveX добавляется в среду разработки через меню "
                                     "импорта компонентов ActiveX");

// Measures as the fitting code does, with bold set on a copy, so that widths found here can be
// compared with a caption's limit.
int widthOf(const QFont& font, const QString& text, bool bold)
{
    QFont drawn = font;
    drawn.setBold(bold);
    return QFontMetrics(drawn).horizontalAdvance(text);
}

TEST(WindowsFonts, EachFaceIsDrawnWithItselfOrAnInstalledStandIn)
{
    for (const QString& face : {QStringLiteral("MS Sans Serif"), QStringLiteral("Times New Roman")}) {
        const QStringList named = QStringList{face} + WindowsFontStandIns(face);
        // QFontInfo tells the family the system really picked, where QFont would just repeat the
        // one asked for.
        const QString drawn = QFontInfo(WindowsFont(face)).family();
        EXPECT_TRUE(named.contains(drawn)) << face.toStdString() << " drawn with " << drawn.toStdString();
        EXPECT_TRUE(WindowsFont(face).families().contains(face)) << face.toStdString();
    }
    EXPECT_TRUE(WindowsFontStandIns(QStringLiteral("Wingdings 9")).isEmpty());
}

TEST(WindowsFonts, FittingFontKeepsTheDesignedSizeWhenEverythingFits)
{
    const QFont font = FittingWindowsFont(QStringLiteral("MS Sans Serif"), 11, {{QStringLiteral("Открыть"), 169, false}});
    EXPECT_EQ(font.pixelSize(), 11);
    // The search tries the faces in order at 11 before any smaller size, so with room to spare the
    // first installed face must lead, the same one WindowsFont picks.
    EXPECT_EQ(font.families().value(0), QFontInfo(WindowsFont(QStringLiteral("MS Sans Serif"))).family());
}

TEST(WindowsFonts, FittingFontShrinksUntilEveryCaptionFits)
{
    const QFont designed = WindowsFont(QStringLiteral("MS Sans Serif"));
    QFont at11 = designed;
    at11.setPixelSize(11);
    // A width the first face misses by a few pixels at the designed size.
    const int width = widthOf(at11, kLong, true) - 4;
    const std::vector<FixedCaption> captions{{kLong, width, true}, {QStringLiteral("Показать окно №"), 106, true}};
    const QFont font = FittingWindowsFont(QStringLiteral("MS Sans Serif"), 11, captions);
    EXPECT_GE(font.pixelSize(), 8);
    EXPECT_LE(font.pixelSize(), 11);
    for (const FixedCaption& caption : captions)
        EXPECT_LE(widthOf(font, caption.Text, caption.Bold), caption.Width) << caption.Text.toStdString();
    EXPECT_TRUE(font.families().contains(QStringLiteral("MS Sans Serif")));
}

TEST(WindowsFonts, NothingFitsGivesTheDesignedFont)
{
    // At 10 pixels wide the caption fails at 11, 10, 9 and 8; the font then goes back to the
    // designed 11 instead of staying at the smallest size tried.
    const QFont font = FittingWindowsFont(QStringLiteral("MS Sans Serif"), 11, {{kLong, 10, false}});
    EXPECT_EQ(font.pixelSize(), 11);
}

// The parameter is the number of the signal to raise.
class ShutdownSignal : public ::testing::TestWithParam<int> {};

TEST_P(ShutdownSignal, ArrivesOnTheEventLoopAndTheOldHandlerComesBack)
{
    struct sigaction before {};
    // With a null new action, sigaction only reads the handler in place, to be compared once the
    // object is gone.
    ASSERT_EQ(::sigaction(GetParam(), nullptr, &before), 0);
    std::vector<int> seen;
    {
        orvane::qt::ShutdownSignals shutdown;
        QObject::connect(&shutdown, &orvane::qt::ShutdownSignals::requested, [&](int number) { seen.push_back(number); });
        // One object at a time may hold the signals; the failed second one must leave the first
        // working, which the raises below show.
        EXPECT_THROW(orvane::qt::ShutdownSignals second, std::runtime_error);
        ASSERT_EQ(::raise(GetParam()), 0);
        ASSERT_EQ(::raise(GetParam()), 0);
        // Two raises must give two notices, not one merged notice, and they reach the slot while
        // events are served.
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, 10000));
    }
    EXPECT_EQ(seen, std::vector<int>({GetParam(), GetParam()}));
    struct sigaction after {};
    ASSERT_EQ(::sigaction(GetParam(), nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

INSTANTIATE_TEST_SUITE_P(Signals, ShutdownSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) {
                             // The suffix names each run by its signal, so a failure reads as
                             // Term, Int or Hup instead of an index.
                             return std::string(info.param == SIGTERM ? "Term" : info.param == SIGINT ? "Int" : "Hup");
                         });

// A signal that arrives while a modal dialog is up ends the dialog, then closes the main window.
TEST(ShutdownCloser, RejectsTheModalDialogThenClosesTheWindow)
{
    QWidget window;
    window.show();
    orvane::qt::ShutdownCloser closer;
    closer.setMainWindow(&window);
    EXPECT_FALSE(closer.shutdownRequested());
    QDialog dialog(&window);
    // The timer fires once exec() below serves events, so the signal arrives with the dialog
    // already modal.
    QTimer::singleShot(0, &dialog, [] { ::raise(SIGTERM); });
    QTimer guard; // a dialog nobody ends would hang the suite
    guard.setSingleShot(true);
    // 42 differs from QDialog::Rejected, so a dialog ended by the guard fails the check on
    // exec()'s result.
    QObject::connect(&guard, &QTimer::timeout, &dialog, [&] { dialog.done(42); });
    guard.start(10000);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(closer.shutdownRequested());
    // No events are served after exec() returns, so the window must be closed by then.
    EXPECT_FALSE(window.isVisible());
}

TEST(InfoOption, OnlyAFirstHelpOrVersionIsAnswered)
{
    // Takes the arguments by value, as argv needs writable characters that outlive the call.
    // Returns the status together with what was printed.
    const auto answer = [](std::vector<std::string> args) {
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        // The closing null is part of argv, as in main(), but is not counted in the size passed
        // on.
        argv.push_back(nullptr);
        ::testing::internal::CaptureStdout();
        const std::optional<int> status =
            orvane::qt::AnswerInfoOption(static_cast<int>(args.size()), argv.data(), "Prog", "Usage: Prog\n");
        return std::pair(status, ::testing::internal::GetCapturedStdout());
    };
    EXPECT_EQ(answer({"Prog", "--help"}), std::pair(std::optional(0), std::string("Usage: Prog\n")));
    EXPECT_EQ(answer({"Prog", "--version"}), std::pair(std::optional(0), std::string("Prog " ORVANE_VERSION "\n")));
    // An empty status with nothing printed means the option was not answered: "--helpx" shows that
    // a prefix is not enough, and "-x --help" that a later argument does not count.
    for (const auto& other : std::vector<std::vector<std::string>>{
             {"Prog"}, {"Prog", "-platform", "offscreen"}, {"Prog", "--helpx"}, {"Prog", "-x", "--help"}}) {
        EXPECT_EQ(answer(other), std::pair(std::optional<int>(), std::string())) << other.size();
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which loads its platform plugin when constructed;
    // offscreen lets the windows show without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
