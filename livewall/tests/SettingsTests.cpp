// The control's settings file: its format through readSettingsFile/writeSettingsFile, and what
// the control does with it through its interface.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "TestFiles.h"
#include "ControlSettings.h"
#include "orvane/com/ClassRegistry.h"
#include "orvane/com/ErrorInfo.h"
#include "orvane/com/LiveVideoAx.h"
#include "orvane/com/OleControl.h"
#include "ControlHarness.h"

using namespace orvane::com;
using livevideo::ControlSettings;
using namespace livevideo::testing;

namespace {

using namespace livevideo::testing_files;

const QString kData = QStringLiteral(LIVEVIDEO_TEST_DATA);
const char kSaveLoopArgument[] = "--save-settings-in-a-loop";

TEST(SettingsFile, LayoutTextsAndNumbers)
{
    for (int cells : livevideo::kLayouts)
        EXPECT_EQ(livevideo::parseLayout(livevideo::layoutText(cells)), cells) << cells;
    EXPECT_EQ(livevideo::layoutText(16), QStringLiteral("4x4"));
    EXPECT_TRUE(livevideo::layoutText(2).isEmpty());
    for (const char* refused : {"4", "16", "2X2", "2x3", " 2x2", ""})
        EXPECT_FALSE(livevideo::parseLayout(QString::fromLatin1(refused))) << refused;
}

struct ValueCase {
    const char* name;
    const char* windows; // lines of [Windows]
    int layout;
    bool maximised;
    const char* error; // the part of the message naming the value, "" when read
};

class SettingsValues : public testing::TestWithParam<ValueCase> {};

TEST_P(SettingsValues, AreReadOrRefused)
{
    const ValueCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    writeText(path, QByteArray("[Windows]\n") + c.windows);
    try {
        const ControlSettings s = livevideo::readSettingsFile(path);
        EXPECT_STREQ(c.error, "") << c.name;
        EXPECT_EQ(s.Layout, c.layout) << c.name;
        EXPECT_EQ(s.Maximised, c.maximised) << c.name;
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), std::string(c.error) + " in " + path.toStdString()) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsValues,
    testing::Values(ValueCase{"missing keys", "Selected=1\n", 16, false, ""},
                    ValueCase{"one", "Layout=1\n", 1, false, ""},
                    ValueCase{"2x2", "Layout=2x2\n", 4, false, ""},
                    ValueCase{"3x3 maximised", "Layout=3x3\nMaximised=1\n", 9, true, ""},
                    ValueCase{"4x4, spaces around", "Layout = 4x4 \nMaximised=0\n", 16, false, ""},
                    ValueCase{"later line wins", "Layout=5x5\nLayout=1\n", 1, false, ""},
                    ValueCase{"cell count", "Layout=4\n", 0, false, "Bad value '4' of Windows/Layout"},
                    ValueCase{"capital X", "Layout=2X2\n", 0, false, "Bad value '2X2' of Windows/Layout"},
                    ValueCase{"5x5", "Layout=5x5\n", 0, false, "Bad value '5x5' of Windows/Layout"},
                    ValueCase{"empty", "Layout=\n", 0, false, "Bad value '' of Windows/Layout"},
                    ValueCase{"maximised yes", "Maximised=yes\n", 0, false,
                              "Bad value 'yes' of Windows/Maximised"}));

// The recording's keys: the folder (absolute; empty or missing: the user's videos folder) and
// the minutes a file runs.
TEST(SettingsFile, RecordingKeys)
{
    const struct {
        const char* windows;
        const char* folder;
        int minutes;
        const char* error; // "" when read
    } cases[] = {
        {"Record=1\n", "", 15, ""},
        {"RecordFolder=/srv/video %1\nRecordMinutes=1\n", "/srv/video %1", 1, ""},
        {"RecordFolder=\nRecordMinutes=1440\n", "", 1440, ""},
        {"RecordFolder=video\n", "", 0, "Bad value 'video' of Windows/RecordFolder"},
        {"RecordMinutes=0\n", "", 0, "Bad value '0' of Windows/RecordMinutes"},
        {"RecordMinutes=1441\n", "", 0, "Bad value '1441' of Windows/RecordMinutes"},
        {"RecordMinutes=15m\n", "", 0, "Bad value '15m' of Windows/RecordMinutes"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    for (const auto& c : cases) {
        writeText(path, QByteArray("[Windows]\n") + c.windows);
        try {
            const ControlSettings s = livevideo::readSettingsFile(path);
            EXPECT_STREQ(c.error, "") << c.windows;
            EXPECT_EQ(s.RecordFolder, QString::fromUtf8(c.folder)) << c.windows;
            EXPECT_EQ(s.RecordMinutes, c.minutes) << c.windows;
            // Written and read again, the same.
            const QString again = dir.filePath(QStringLiteral("again.ini"));
            livevideo::writeSettingsFile(s, again);
            EXPECT_EQ(livevideo::readSettingsFile(again), s) << c.windows;
        } catch (const std::exception& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(c.error) && *c.error) << c.windows << ": " << e.what();
        }
    }
    ControlSettings defaults;
    EXPECT_TRUE(QDir::isAbsolutePath(livevideo::recordFolderOf(defaults)));
    defaults.RecordFolder = QStringLiteral("/srv/video");
    EXPECT_EQ(livevideo::recordFolderOf(defaults), QStringLiteral("/srv/video"));
}

// Other programs' keys, comments and sections come back in their sections and order; a
// password someone wrote into the file does not.
TEST(SettingsFile, ForeignLinesAreWrittenBackWithoutCredentials)
{
    const ControlSettings read = livevideo::readSettingsFile(kData + QStringLiteral("/foreign.ini"));
    EXPECT_EQ(read.Host, QStringLiteral("192.0.2.7"));
    EXPECT_EQ(read.Layout, 4);
    EXPECT_TRUE(read.Maximised);
    EXPECT_EQ(read.Sources[0], QString()); // "Window01" is someone else's key
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    livevideo::writeSettingsFile(read, path);
    EXPECT_EQ(QString::fromUtf8(contentsOf(path)),
              QString::fromUtf8(contentsOf(kData + QStringLiteral("/foreign-saved.ini"))));
    EXPECT_EQ(livevideo::readSettingsFile(path), read);
}

// The longest sources the control accepts fit in a file it reads again; a file that would not
// is refused before anything is written.
TEST(SettingsFile, SizeLimitHoldsForWritingAsForReading)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    ControlSettings longest;
    for (QString& source : longest.Sources)
        source = QString(1024, QChar(0x8996)); // three bytes of UTF-8, nine characters encoded
    livevideo::writeSettingsFile(longest, path);
    EXPECT_EQ(livevideo::readSettingsFile(path), longest);

    ControlSettings tooLarge;
    tooLarge.Extra.push_back({QStringLiteral("Other"), QStringList(300, QString(1000, u'x'))});
    try {
        livevideo::writeSettingsFile(tooLarge, path);
        ADD_FAILURE() << "written";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot save the settings to " + path.toStdString() + ": they would be larger than 256 KiB");
    }
    EXPECT_EQ(livevideo::readSettingsFile(path), longest);
}

// The two versions that the child process below saves in turn: one large, so that a save takes a
// while and a torn one would show, one small.
ControlSettings version(int n)
{
    ControlSettings s;
    s.Host = n == 0 ? QStringLiteral("192.0.2.10") : QStringLiteral("192.0.2.11");
    s.Layout = n == 0 ? 1 : 9;
    s.SelectedWindow = n + 1;
    if (n == 0)
        s.Extra.push_back({QStringLiteral("Other"), QStringList(150, QString(1000, u'a'))});
    return s;
}

// Run in a child process: saves the two versions in turn, reports the first save on its standard
// output and goes on until it is killed. Bounded, in case the test that started it is gone.
int saveInALoop(const QString& path)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    try {
        for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
            livevideo::writeSettingsFile(version(i % 2), path);
            if (i == 0) {
                std::fputs("saved\n", stdout);
                std::fflush(stdout);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}

// A process killed while it saves leaves one of the complete versions, never a part of one.
TEST(SettingsFile, HalfWrittenFileNeverAppears)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    for (int round = 0; round < 12; ++round) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kSaveLoopArgument), path});
        ASSERT_TRUE(child.waitForStarted(10000));
        ASSERT_TRUE(child.waitForReadyRead(10000)) << "round " << round; // the first save is done
        // Not a wait for anything: the kill must fall at a point of the loop that has nothing
        // to do with its report (killing right after one would always hit the same step), so
        // each round kills a little later, over a few saves' time. Any delay makes a valid run.
        std::this_thread::sleep_for(std::chrono::microseconds(250 + 1900 * round));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "round " << round;
        const ControlSettings left = livevideo::readSettingsFile(path);
        EXPECT_TRUE(left == version(0) || left == version(1)) << "round " << round;
    }
}

TEST(ControlSettingsFile, LoadAndSaveKeepForeignLinesAndLayout)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    const QString foreign = kData + QStringLiteral("/foreign.ini");
    Control control;
    ASSERT_EQ(control.check(control->LoadSettings(text(foreign).get())), "");
    ASSERT_EQ(control.check(control->SaveSettings(text(path).get())), "");
    EXPECT_EQ(livevideo::readSettingsFile(path), livevideo::readSettingsFile(foreign));
    EXPECT_FALSE(contentsOf(path).toLower().contains("password"));
}

TEST(ControlSettingsFile, ResetKeepsForeignLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    const QString foreign = kData + QStringLiteral("/foreign.ini");
    Control control;
    ASSERT_EQ(control.check(control->LoadSettings(text(foreign).get())), "");
    UniqueVariant none;
    ASSERT_EQ(control.check(control->ResetSettings(none.get())), "");
    ASSERT_EQ(control.check(control->SaveSettings(text(path).get())), "");
    ControlSettings expected;
    expected.Extra = livevideo::readSettingsFile(foreign).Extra;
    ASSERT_FALSE(expected.Extra.empty());
    EXPECT_EQ(livevideo::readSettingsFile(path), expected);
}

TEST(ControlSettingsFile, BadLayoutChangesNothing)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.ini"));
    writeText(bad, "[Windows]\nLayout=5x5\n");
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    const QString foreign = kData + QStringLiteral("/foreign.ini");
    Control control;
    ASSERT_EQ(control.check(control->LoadSettings(text(foreign).get())), "");
    const HRESULT hr = control->LoadSettings(text(bad).get());
    EXPECT_EQ(hr, STG_E_READFAULT);
    EXPECT_EQ(control.check(hr), "Bad value '5x5' of Windows/Layout in " + bad.toStdString());
    ASSERT_EQ(control.check(control->SaveSettings(text(path).get())), "");
    EXPECT_EQ(livevideo::readSettingsFile(path), livevideo::readSettingsFile(foreign));
}

struct FolderCase {
    const char* name;
    HRESULT (ILiveVideoAx::*call)(VARIANT);
    HRESULT code;
    const char* before; // the message is before + path + after
    const char* after;
};

class SettingsFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(SettingsFolder, IsRefusedByName)
{
    const FolderCase& c = GetParam();
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("settings.ini"));
    ASSERT_TRUE(QDir().mkdir(folder));
    Control control;
    const HRESULT hr = (control.operator->()->*c.call)(text(folder).get());
    EXPECT_EQ(hr, c.code) << c.name;
    EXPECT_EQ(control.check(hr), c.before + folder.toStdString() + c.after) << c.name;
    EXPECT_TRUE(QFileInfo(folder).isDir()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Calls, SettingsFolder,
                         testing::Values(FolderCase{"load", &ILiveVideoAx::LoadSettings, STG_E_READFAULT,
                                                    "The settings path ", " is a folder, not a file"},
                                         FolderCase{"save", &ILiveVideoAx::SaveSettings, STG_E_WRITEFAULT,
                                                    "Cannot save the settings to ", ": it is a folder"}));

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == kSaveLoopArgument)
        return saveInALoop(QString::fromLocal8Bit(argv[2]));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
