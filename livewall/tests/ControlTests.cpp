/*
 * Drives the live video control through its COM interfaces as a host does, and checks what comes
 * back: result codes with their messages, dynamic properties of the control's window such as
 * playingWindows and server, and the files it writes. A restart is played by two harness controls
 * in turn that share nothing but a settings file. SetSource and Snapshot take no window number and
 * work on the selected window, so tests call OpenWindow first to select one. Tests of pictures,
 * recording and release run against a simulated server, are compiled only with LIVEVIDEO_WITH_SIM,
 * and wait with QTest::qWaitFor, which keeps the event loop turning.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orvane/com/ClassRegistry.h"
#include "orvane/com/ErrorInfo.h"
#include "orvane/com/LiveVideoAx.h"
#include "orvane/com/OleControl.h"
#include "ControlHarness.h"
#include "ControlSettings.h"

#ifdef LIVEVIDEO_WITH_SIM
#include "orvane/sim/SimProcess.h"
#endif

using namespace orvane::com;
using namespace livevideo::testing;

namespace {

// The macro has to expand to a string literal, because QStringLiteral builds its data at compile
// time. Tests append names such as "/good.ini", so the folder is given without needing a slash at
// its end.
const QString kData = QStringLiteral(LIVEVIDEO_TEST_DATA);

// One row of the table: a call on a control that has its window but plays nothing yet, with the
// code and the text expected from it. The call is a plain function pointer, so the lambdas in the
// table cannot capture anything; they build their argument themselves.
struct CallCase {
    const char* name;
    HRESULT (*call)(ILiveVideoAx*);
    HRESULT code;
    // An empty text stands for success, since that is what the harness's check returns when
    // checkCall does not throw.
    const char* message;
};

class Calls : public testing::TestWithParam<CallCase> {};

TEST_P(Calls, ResultAndDescription)
{
    Control control;
    control.window();
    const CallCase& c = GetParam();
    // The code is compared as returned first, and then the same code goes through check, which
    // turns it into the message a host would get. The name is streamed into both checks so that a
    // failure tells which row it was.
    const HRESULT hr = c.call(control.operator->());
    EXPECT_EQ(hr, c.code) << c.name;
    EXPECT_EQ(control.check(hr), c.message) << c.name;
}

// The rows go by limits and kinds: 1 and 16 are the accepted ends of the window range, 0 and 17
// the first refused values on either side, while CloseWindow takes 0. The text "16" would be in
// range if it were converted, so its type mismatch shows that it is not. A wrong type gives
// DISP_E_TYPEMISMATCH, a wrong value E_INVALIDARG. The snapshot row fails for want of a picture,
// before its impossible path matters.
INSTANTIATE_TEST_SUITE_P(
    Cases, Calls,
    testing::Values(
        CallCase{"open 1", [](ILiveVideoAx* c) { return c->OpenWindow(number(1).get()); }, S_OK, ""},
        CallCase{"open 16", [](ILiveVideoAx* c) { return c->OpenWindow(number(16).get()); }, S_OK, ""},
        CallCase{"open 0", [](ILiveVideoAx* c) { return c->OpenWindow(number(0).get()); }, E_INVALIDARG,
                 "There is no video window 0: windows are numbered 1 to 16"},
        CallCase{"open 17", [](ILiveVideoAx* c) { return c->OpenWindow(number(17).get()); }, E_INVALIDARG,
                 "There is no video window 17: windows are numbered 1 to 16"},
        CallCase{"open text", [](ILiveVideoAx* c) { return c->OpenWindow(text("16").get()); },
                 DISP_E_TYPEMISMATCH, "OpenWindow expects a window number (VT_I4)"},
        CallCase{"close all", [](ILiveVideoAx* c) { return c->CloseWindow(number(0).get()); }, S_OK, ""},
        CallCase{"server", [](ILiveVideoAx* c) { return c->SetServer(text("192.0.2.1:4000").get()); }, S_OK, ""},
        CallCase{"bad server", [](ILiveVideoAx* c) { return c->SetServer(text("h:0").get()); }, E_INVALIDARG,
                 "'h:0' is not a server address"},
        CallCase{"server path", [](ILiveVideoAx* c) { return c->SetServer(text("h/x:80").get()); },
                 E_INVALIDARG, "'h/x:80' is not a server address"},
        CallCase{"snapshot", [](ILiveVideoAx* c) { return c->Snapshot(text("/nonexistent/x.jpg").get()); },
                 E_FAIL, "The selected window shows no picture"},
        CallCase{"archive", [](ILiveVideoAx* c) { return c->ShowArchive(number(0).get()); }, E_NOTIMPL,
                 "This control shows live video only"},
        CallCase{"setup", [](ILiveVideoAx* c) { return c->ShowSetupDialog(number(0).get()); }, E_NOTIMPL,
                 "This control has no setup dialog; use its settings file"},
        CallCase{"load number", [](ILiveVideoAx* c) { return c->LoadSettings(number(1).get()); },
                 DISP_E_TYPEMISMATCH, "LoadSettings expects a file path (VT_BSTR)"},
        CallCase{"load missing", [](ILiveVideoAx* c) { return c->LoadSettings(text("/nonexistent/s.ini").get()); },
                 STG_E_FILENOTFOUND, "The settings file /nonexistent/s.ini does not exist"},
        CallCase{"save nowhere", [](ILiveVideoAx* c) { return c->SaveSettings(text("/nonexistent/s.ini").get()); },
                 STG_E_WRITEFAULT, "Cannot write the settings file /nonexistent/s.ini: No such file or directory"}));

TEST(Control, OpenWindowSelectsAndPlaysIt)
{
    Control control;
    QWidget* window = control.window();
    ASSERT_EQ(control->OpenWindow(number(5).get()), S_OK);
    // Opening window 5 a second time must succeed and still leave it in playingWindows once.
    ASSERT_EQ(control->OpenWindow(number(5).get()), S_OK);
    ASSERT_EQ(control->OpenWindow(number(12).get()), S_OK);
    EXPECT_EQ(window->property("selectedWindow").toInt(), 12);
    // Opening 12 moves the selection but does not stop 5. No picture is needed for this: the
    // harness's default address is used, and the list holds windows told to play.
    EXPECT_EQ(window->property("playingWindows").toList(), QVariantList({5, 12}));
    ASSERT_EQ(control->CloseWindow(number(5).get()), S_OK);
    EXPECT_EQ(window->property("playingWindows").toList(), QVariantList({12}));
}

TEST(Control, PersistedStateSetsTheStartingSize)
{
    Control control;
    // The sizes are 32-bit little-endian numbers: C5 3F 00 00 is 0x3FC5 = 16325 and F4 32 00 00 is
    // 0x32F4 = 13044, the extents checked below.
    const std::uint8_t state[12] = {0x00, 0x08, 0, 0, 0xC5, 0x3F, 0, 0, 0xF4, 0x32, 0, 0};
    // One byte short of the 12 the block needs. The refused loads come before the good one, so
    // they also show that a refusal does not spoil a later Load.
    EXPECT_EQ(control.persist()->Load(state, 11), E_INVALIDARG);
    // Differs from the accepted block in its first byte alone, which is enough for a refusal.
    const std::uint8_t otherFormat[12] = {0x01, 0x08, 0, 0, 0xC5, 0x3F, 0, 0, 0xF4, 0x32, 0, 0};
    EXPECT_EQ(control.persist()->Load(otherFormat, 12), E_INVALIDARG);
    // The width bytes are all FF, which is -1 as a signed number; the height is still good.
    const std::uint8_t negative[12] = {0x00, 0x08, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xF4, 0x32, 0, 0};
    EXPECT_EQ(control.persist()->Load(negative, 12), E_INVALIDARG);
    ASSERT_EQ(control.persist()->Load(state, 12), S_OK);
    SIZEL extent;
    control.ole()->GetExtent(&extent);
    EXPECT_EQ(extent.cx, 16325);
    EXPECT_EQ(extent.cy, 13044);
    // Extents are in hundredths of a millimetre, 2540 to the inch. At 96 pixels to the inch, 16325
    // * 96 / 2540 is about 617 and 13044 * 96 / 2540 about 493. The window is first made here,
    // after the Load, so this is its starting size.
    EXPECT_EQ(control.window()->size(), QSize(617, 493));
    std::uint8_t saved[12] = {};
    ASSERT_EQ(control.persist()->Save(saved, 1, 12), S_OK);
    EXPECT_EQ(std::memcmp(saved, state, 12), 0);
}

// Helpers for the two boolean properties through IDispatch, as a host's script reaches them.
HRESULT putBool(Control& control, DISPID id, bool on)
{
    return putBoolProperty(*control.operator->(), id, on);
}

// VT_BOOL's true, false, or -1 when the get fails or gives another type.
int getBool(Control& control, DISPID id)
{
    DISPPARAMS none;
    UniqueVariant result;
    // The type is looked at only after a successful get. A failure gives -1 and not 0, so a test
    // that expects false cannot pass because the call failed.
    if (control->Invoke(id, IID_IUnknown, 0, DISPATCH_PROPERTYGET, &none, result.receive(), nullptr, nullptr) != S_OK
        || result.get().vt != VT_BOOL)
        return -1;
    return result.get().boolVal == VARIANT_TRUE ? 1 : 0;
}

TEST(Control, RecordAndMotionDetectorAreBooleanProperties)
{
    Control control;
    // The window is never made in this test: the properties have to work on a control without one.
    ASSERT_EQ(putBool(control, DISPID_MotionDetector, true), S_OK);
    EXPECT_EQ(getBool(control, DISPID_MotionDetector), 1);
    // Record reads true while a window records: with none playing, none does.
    ASSERT_EQ(putBool(control, DISPID_Record, true), S_OK);
    EXPECT_EQ(getBool(control, DISPID_Record), 0);
    DISPPARAMS none;
    // 77 is an id the control does not have, and a get of it must be refused with the code for an
    // unknown member.
    EXPECT_EQ(control->Invoke(77, IID_IUnknown, 0, DISPATCH_PROPERTYGET, &none, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
}

TEST(Control, SettingsRoundTripWithoutCredentials)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    {
        // The first control lives in a block of its own, so it is closed before the second one
        // reads the file.
        Control first;
        first.window();
        ASSERT_EQ(first->SetServer(text("192.0.2.1:4000").get()), S_OK);
        ASSERT_EQ(first->OpenWindow(number(3).get()), S_OK);
        // The name holds a semicolon, a line break and an equals sign, which have a meaning in an
        // INI file, and letters outside ASCII. Written without escaping, it would come back cut or
        // split.
        ASSERT_EQ(first->SetSource(text(QStringLiteral("Камера 1;\n=x")).get()), S_OK);
        // The window is closed before the save, so the checks below also show that a stopped
        // window keeps its source and stays selected.
        ASSERT_EQ(first->CloseWindow(number(3).get()), S_OK);
        ASSERT_EQ(first->SaveSettings(text(path).get()), S_OK);
    }
    Control second;
    // Loaded before the window exists; the window made afterwards must take up the server and the
    // selection.
    ASSERT_EQ(second->LoadSettings(text(path).get()), S_OK);
    QWidget* window = second.window();
    EXPECT_EQ(window->property("server").toString(), QStringLiteral("192.0.2.1:4000"));
    EXPECT_EQ(window->property("selectedWindow").toInt(), 3);
    const QString again = dir.filePath(QStringLiteral("again.ini"));
    ASSERT_EQ(second->SaveSettings(text(again).get()), S_OK);
    EXPECT_EQ(livevideo::readSettingsFile(again).Sources, livevideo::readSettingsFile(path).Sources);
    // Sources counts from 0, so window 3 is at index 2. Comparing the two files alone would not
    // notice a name damaged in the first save and then kept as it was.
    EXPECT_EQ(livevideo::readSettingsFile(again).Sources.at(2), QStringLiteral("Камера 1;\n=x"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The text is put in lower case first, so that the word is found in any spelling of capitals.
    EXPECT_FALSE(file.readAll().toLower().contains("password"));
}

// Opens the context menu of window `cell` (4 x 4 layout) and hands it to `act`; false when no
// menu came.
bool withCellMenu(QWidget* window, int cell, const std::function<void(QMenu&)>& act)
{
    bool seen = false;
    // Queued before the event is sent, because sendEvent does not return until the event is
    // handled: the menu can only be met by something that runs during that time. The locals are
    // captured by reference and `seen` is read right after sendEvent.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            seen = true;
            act(*menu);
            menu->close();
        }
    });
    const int column = (cell - 1) % 4;
    const int row = (cell - 1) / 4;
    // The middle of the cell, in eighths of the window. Cell 7 has column 2 and row 1; in a window
    // of 617 x 493 that is 5 * 617 / 8 = 385 and 3 * 493 / 8 = 184.
    const QPoint at((2 * column + 1) * window->width() / 8, (2 * row + 1) * window->height() / 8);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, window->mapToGlobal(at));
    QApplication::sendEvent(window, &click);
    return seen;
}

// The sensitivity chosen in a cell's menu belongs to the source and survives a restart through
// the settings file, shown in whichever window plays that source next; the menu's detector
// switch is the property's.
TEST(Control, MotionSettingsFromTheMenuSurviveARestart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    const QString source = QStringLiteral("Камера 2;=[x]");
    {
        Control first;
        QWidget* window = first.window();
        window->resize(617, 493);
        ASSERT_EQ(first->OpenWindow(number(2).get()), S_OK);
        ASSERT_EQ(first->SetSource(text(source).get()), S_OK);
        ASSERT_TRUE(withCellMenu(window, 2, [](QMenu& menu) {
            menu.findChild<QAction*>(QStringLiteral("Sensitivity9"))->trigger();
        }));
        // The menu is closed after each action, so the second choice needs a menu of its own.
        ASSERT_TRUE(withCellMenu(window, 2, [](QMenu& menu) {
            menu.findChild<QAction*>(QStringLiteral("MotionDetectorAction"))->trigger();
        }));
        EXPECT_EQ(getBool(first, DISPID_MotionDetector), 1);
        ASSERT_EQ(first->SaveSettings(text(path).get()), S_OK);
    }
    Control second;
    ASSERT_EQ(second->LoadSettings(text(path).get()), S_OK);
    EXPECT_EQ(getBool(second, DISPID_MotionDetector), 1);
    QWidget* window = second.window();
    window->resize(617, 493);
    // Window 7 in place of window 2: a sensitivity stored by window would not be found here.
    ASSERT_EQ(second->OpenWindow(number(7).get()), S_OK);
    ASSERT_EQ(second->SetSource(text(source).get()), S_OK);
    std::vector<int> checked;
    bool detector = false;
    ASSERT_TRUE(withCellMenu(window, 7, [&](QMenu& menu) {
        // Goes through the ten levels and collects the checked ones, so comparing with {9} also
        // proves that no other level is checked beside it.
        for (int level = 1; level <= 10; ++level) {
            if (menu.findChild<QAction*>(QStringLiteral("Sensitivity%1").arg(level))->isChecked())
                checked.push_back(level);
        }
        detector = menu.findChild<QAction*>(QStringLiteral("MotionDetectorAction"))->isChecked();
    }));
    EXPECT_EQ(checked, std::vector<int>{9});
    EXPECT_TRUE(detector);
    ASSERT_EQ(second->SetSource(text(QStringLiteral("another")).get()), S_OK);
    // Without this the 9 from the first menu would stay in the list and the comparison with {5}
    // would fail.
    checked.clear();
    ASSERT_TRUE(withCellMenu(window, 7, [&](QMenu& menu) {
        for (int level = 1; level <= 10; ++level) {
            if (menu.findChild<QAction*>(QStringLiteral("Sensitivity%1").arg(level))->isChecked())
                checked.push_back(level);
        }
    }));
    EXPECT_EQ(checked, std::vector<int>{5}) << "another source has the default";
}

TEST(Control, HandWrittenSettingsFileIsRead)
{
    Control control;
    ASSERT_EQ(control->LoadSettings(text(kData + QStringLiteral("/good.ini")).get()), S_OK);
    QWidget* window = control.window();
    EXPECT_EQ(window->property("server").toString(), QStringLiteral("192.0.2.7:4000"));
    EXPECT_EQ(window->property("selectedWindow").toInt(), 3);
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("saved.ini"));
    ASSERT_EQ(control->SaveSettings(text(saved).get()), S_OK);
    // The sources are read from a fresh save, so this covers reading the hand-written file and
    // writing it again. Index 2 is window 3 and index 15 the last window, 16.
    const auto sources = livevideo::readSettingsFile(saved).Sources;
    EXPECT_EQ(sources.at(2), QStringLiteral("cam 1"));
    EXPECT_EQ(sources.at(15), QStringLiteral("Камера"));
}

class BadSettings : public testing::TestWithParam<const char*> {};

TEST_P(BadSettings, AreRefusedAndChangeNothing)
{
    Control control;
    QWidget* window = control.window();
    // An address that differs from the harness's default, so that the check at the end can tell an
    // untouched server from one that was reset or taken from the refused file.
    ASSERT_EQ(control->SetServer(text("192.0.2.9:81").get()), S_OK);
    const QString path = kData + u'/' + QString::fromLatin1(GetParam());
    const HRESULT hr = control->LoadSettings(text(path).get());
    EXPECT_EQ(hr, STG_E_READFAULT);
    EXPECT_NE(control.check(hr).find(path.toStdString()), std::string::npos) << control.check(hr);
    EXPECT_EQ(window->property("server").toString(), QStringLiteral("192.0.2.9:81"));
}

// These files have to exist in the test data: a missing one gives STG_E_FILENOTFOUND, as the table
// of calls shows, and not the STG_E_READFAULT expected for bad content.
INSTANTIATE_TEST_SUITE_P(Files, BadSettings,
                         testing::Values("bad-port.ini", "bad-selected.ini", "bad-playing.ini",
                                         "bad-record.ini", "bad-host.ini", "binary.ini"));

#ifdef LIVEVIDEO_WITH_SIM
TEST(Control, ShowsLiveFramesFromTheServer)
{
    // Declared before the control and therefore destroyed after it, so the server still runs while
    // the control shuts down.
    orvane::sim::SimProcess sim({"--site", QString(kData + QStringLiteral("/one-camera.xml")).toStdString()});
    Control control;
    QWidget* window = control.window();
    window->resize(320, 240);
    const QString address = QString::fromStdString(sim.host() + ":" + sim.port());
    ASSERT_EQ(control->SetServer(text(address).get()), S_OK);
    // No source configured: the control finds "cam 1" itself and shows its frames.
    ASSERT_EQ(control->OpenWindow(number(1).get()), S_OK);
    // The site's one camera, "cam 1", is the only source there is to show.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->property("framesShown").toInt() >= 3; }, 20000));
    // Releasing the control ends its workers (the destructor waits for them).
}

// Record=1 in the settings records the playing window; the property turns it off and on again;
// releasing the control closes the file, hashed and described.
TEST(Control, RecordPropertyRecordsThePlayingWindows)
{
    orvane::sim::SimProcess sim({"--site", QString(kData + QStringLiteral("/one-camera.xml")).toStdString()});
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("settings.ini"));
    {
        // The block closes the file, which writes out its buffer, before the control loads it.
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // arg also sees a place marker in the %20 of "cam%201". It fills the lowest numbers first,
        // so the three arguments go to %1, %2 and %3 and %20 stays as text, the escaped space of
        // "cam 1". A fourth argument would land in it.
        file.write(QStringLiteral("[Server]\nHost=%1\nPort=%2\n[Windows]\nPlaying=1\nRecord=1\nRecordFolder=%3\n"
                                  "[Sources]\nWindow1=cam%201\n")
                       .arg(QString::fromStdString(sim.host()), QString::fromStdString(sim.port()),
                            dir.filePath(QStringLiteral("videos")))
                       .toUtf8());
    }
    auto control = std::make_unique<Control>();
    QWidget* window = control->window();
    window->resize(320, 240);
    ASSERT_EQ(control->check((*control)->LoadSettings(text(settings).get())), "");
    // The property reads true at once after the load, whereas recordingWindows has to be waited
    // for. The same holds after turning it on again below; turning it off shows in both without a
    // wait.
    EXPECT_EQ(getBool(*control, DISPID_Record), 1);
    const auto recording = [&] { return window->property("recordingWindows").toList() == QVariantList{1}; };
    ASSERT_TRUE(QTest::qWaitFor(recording, 20000));

    ASSERT_EQ(putBool(*control, DISPID_Record, false), S_OK);
    EXPECT_EQ(getBool(*control, DISPID_Record), 0);
    EXPECT_TRUE(window->property("recordingWindows").toList().isEmpty());
    ASSERT_EQ(putBool(*control, DISPID_Record, true), S_OK);
    EXPECT_EQ(getBool(*control, DISPID_Record), 1);
    ASSERT_TRUE(QTest::qWaitFor(recording, 20000));
    const QString saved = dir.filePath(QStringLiteral("saved.ini"));
    ASSERT_EQ(control->check((*control)->SaveSettings(text(saved).get())), "");
    EXPECT_TRUE(livevideo::readSettingsFile(saved).Record);

    // The second recording is still running here. Only the release finishes its file, so the
    // folder must not be searched earlier.
    control.reset();
    QStringList closed;
    QDirIterator it(dir.filePath(QStringLiteral("videos")), {QStringLiteral("*.mkv")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // A video counts only when both its hash and its description lie beside it, so one left
        // unfinished would make the count too small.
        if (QFile::exists(file + QStringLiteral(".sha256")) && QFile::exists(file + QStringLiteral(".json")))
            closed << file;
    }
    EXPECT_EQ(closed.size(), 2) << closed.join(u',').toStdString(); // one before the turn off, one after
}

// Frames with stray bytes before a marker (common from cameras) are shown, and saved as received.
TEST(Control, SnapshotSavesTheFrameAsReceived)
{
    orvane::sim::SimProcess sim({"--site", QString(kData + QStringLiteral("/one-camera.xml")).toStdString(), "--fault",
                                 "extraneous-jpeg@video"});
    Control control;
    QWidget* window = control.window();
    window->resize(160, 120); // each pane far smaller than the frame
    ASSERT_EQ(control->SetServer(text(QString::fromStdString(sim.host() + ":" + sim.port())).get()), S_OK);
    ASSERT_EQ(control->OpenWindow(number(1).get()), S_OK);
    // Snapshot fails with "The selected window shows no picture" until a frame has come, so one is
    // waited for first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->property("framesShown").toInt() >= 1; }, 20000));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shot.jpg"));
    ASSERT_EQ(control.check(control->Snapshot(text(file).get())), "");
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // FF D8 opens a JPEG image and FF D9 ends it, so the file holds one frame from start to end
    // with nothing around it.
    EXPECT_TRUE(bytes.startsWith("\xFF\xD8"));
    EXPECT_TRUE(bytes.endsWith("\xFF\xD9"));
    // FF DA is the marker that starts the scan, here with the four stray bytes still in front of
    // it. Decoding and encoding again would have dropped them.
    EXPECT_TRUE(bytes.contains(QByteArray("\x01\x02\x03\x04\xFF\xDA", 6))); // not encoded again
    // With four panes to a side, a pane of this window is 40 x 30, so a picture taken from the
    // screen would have that size.
    EXPECT_EQ(QImage::fromData(bytes).size(), QSize(160, 120)); // the camera's own size
}

// Releasing the control ends every worker within a second whatever the server does; the bound
// leaves room for a loaded machine and lies far below the workers' read time-out.
TEST(Control, ReleaseIsBoundedAgainstATricklingServer)
{
    orvane::sim::SimProcess sim({"--site", QString(kData + QStringLiteral("/one-camera.xml")).toStdString(), "--fault",
                                 "trickle:1000@video"});
    auto control = std::make_unique<Control>();
    QWidget* window = control->window();
    window->resize(320, 240);
    ASSERT_EQ((*control)->SetServer(text(QString::fromStdString(sim.host() + ":" + sim.port())).get()), S_OK);
    // OpenWindow selects the window that SetSource then works on, so the two calls stay together
    // in this order. All 16 windows are busy with the slow server when the control is released.
    for (int w = 1; w <= 16; ++w) {
        ASSERT_EQ((*control)->OpenWindow(number(w).get()), S_OK);
        ASSERT_EQ((*control)->SetSource(text(QStringLiteral("cam 1")).get()), S_OK);
    }
    QTest::qWait(500); // into the answers (the test holds as well if some have not begun)
    // The steady clock does not jump when the system time is set. Only the release lies between
    // the two readings.
    const auto start = std::chrono::steady_clock::now();
    control.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
}
#endif

} // namespace

int main(int argc, char** argv)
{
    // Set before the QApplication is made, since its constructor picks the platform; offscreen
    // lets the tests run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The harness makes a QWidget for every control, and widgets need a living QApplication, so it
    // is made before the tests and outlives them.
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
