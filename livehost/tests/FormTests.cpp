/*
 * Tests the host window against two controls: a recording double, whose log tells which calls
 * arrived and in what order, and the real control from the folder beside the program. Tests with
 * the double take its recorder interface from the form first; that counted reference keeps the log
 * readable after the form is destroyed. Modal boxes are answered from a timer, because an open box
 * would otherwise block the test. Two disabled tests run only in child processes, started by the
 * tests that need a signal or another environment.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "CallRecorder.h"
#include "TandrilLiveVideoAx.h"
#include "UMain.h"

using namespace orvane::com;
namespace fs = std::filesystem;

namespace {

// The build sets this folder. It holds the library of the test double, which plantControl copies
// from here under another name.
const fs::path kTestControls = LIVEHOST_TEST_CONTROLS;

// Answers every modal box that comes up (by its OK button) and keeps its text.
class BoxAnswerer final {
public:
    BoxAnswerer()
    {
        // A modal box runs its own event loop, and this timer fires inside it. That is how a box
        // gets answered while the code that opened it still waits.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The text is taken before the click, because the click ends the box and its owner may
            // then destroy it.
            m_texts << box->text();
            box->button(QMessageBox::Ok)->click();
        });
        m_timer.start(5);
    }
    const QStringList& texts() const { return m_texts; }

private:
    QTimer m_timer;
    QStringList m_texts;
};

// A registration of the control's class and a library of the test double, in dir and in its
// controls folder: what an attacker would plant where the program might look.
void plantControl(const fs::path& dir)
{
    fs::create_directory(dir / "controls");
    // The text of the .clsid file names the library by its bare file name, so each folder gets
    // both files and is complete by itself.
    for (const fs::path& d : {dir, dir / "controls"}) {
        fs::copy_file(kTestControls / LIVEHOST_TEST_DOUBLE_FILE, d / "libplanted.so");
        std::ofstream(d / "{B3AFA03F-910B-42CC-BC5B-5DFDDEF78E03}.clsid") << "libplanted.so\n";
    }
}

// Creates the control through the registry of the program's own controls folder, as the host
// does; the planted test double must not be what comes back. No control built beside the
// program is refused just as well.
void createControlAsTheHostDoes()
{
    try {
        ClassRegistry registry(ClassRegistry::programControlsDir());
        auto object = registry.createInstance(CLSID_LiveVideoAx, IID_IUnknown);
        // The double answers for this interface, so a non-null result would mean that the planted
        // library had supplied the object.
        EXPECT_FALSE(object.as<ICallRecorder>(IID_ICallRecorder));
        ComPtr<IOleObject> ole = object.as<IOleObject>(IID_IOleObject);
        if (ole)
            ole->Close();
    } catch (const ComError&) {
    }
}

// The files mapped into this process, one line each.
QByteArray mappedFiles()
{
    // Linux lists the mapped libraries here with their full paths, so a search for a folder's path
    // finds a library loaded from it.
    QFile maps(QStringLiteral("/proc/self/maps"));
    EXPECT_TRUE(maps.open(QIODevice::ReadOnly));
    return maps.readAll();
}

// The returned pointer holds its own reference to the control's object, so a test can read the log
// after the form has released the control. It is null when the object does not offer the
// interface, as a control other than the double would not.
ComPtr<ICallRecorder> recorderOf(const TForm1& form)
{
    ComPtr<ICallRecorder> recorder;
    form.control()->OleObject()->QueryInterface(IID_ICallRecorder, recorder.receive());
    return recorder;
}

// The double ends each line with a line break, so a plain split would leave an empty last entry.
// Skipping empty parts makes last() the last call.
QStringList logOf(const ComPtr<ICallRecorder>& recorder)
{
    UniqueBstr log;
    recorder->GetLog(log.receive());
    return QString::fromStdU16String(std::u16string(log.view())).split(u'\n', Qt::SkipEmptyParts);
}

// An empty description makes the double return the bare code without error info, so the box must
// take its text from the code: E_ACCESSDENIED gives "Access is denied". The double copies both
// strings, so they may be freed on return.
void scriptFailure(const ComPtr<ICallRecorder>& recorder, const char16_t* method, HRESULT code,
                   const char16_t* description)
{
    UniqueBstr name(method);
    UniqueBstr text(description);
    recorder->SetFailure(name.get(), code, text.get());
}

// Each test gets its own empty folder, so it starts as a first run unless it creates the settings
// file itself. Forms from makeForm use the recording double.
class FormTest : public testing::Test {
protected:
    QString settingsPath() const { return m_dir.filePath(QStringLiteral("settings.ini")); }
    std::unique_ptr<TForm1> makeForm()
    {
        return std::make_unique<TForm1>(settingsPath(), kTestControls);
    }
    // The index counts from 0 and the captions from 1: index 15 selects "16" and the double logs
    // "OpenWindow VT_I4 16". The click is handled before mouseClick returns, so the log can be
    // read at once.
    void press(TForm1& form, int index)
    {
        form.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentIndex(index);
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    }

    // Lives longer than the local objects of a test body, so a form that saves in its destructor
    // still finds the folder.
    QTemporaryDir m_dir;
};

// The whole log is compared, so an extra call fails too, and the absence of a LoadSettings line
// shows that a missing file is not loaded. SaveSettings has to come before Close, while the
// control still holds its settings.
TEST_F(FormTest, FirstRunLoadsNothingAndSavesOnDestructionBeforeRelease)
{
    auto form = makeForm();
    form->show();
    auto recorder = recorderOf(*form);
    ASSERT_TRUE(recorder);
    form.reset();
    EXPECT_EQ(logOf(recorder),
              QStringList({QStringLiteral("Load 00 08 00 00 c5 3f 00 00 f4 32 00 00"),
                           QStringLiteral("CreateControlWindow"),
                           QStringLiteral("SaveSettings VT_BSTR ") + settingsPath(),
                           QStringLiteral("Close")}));
}

TEST_F(FormTest, ExistingSettingsFileIsLoadedWhenShown)
{
    // Opening for writing creates an empty file. That is enough here, as the double logs the path
    // without reading the file.
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    auto form = makeForm();
    auto recorder = recorderOf(*form);
    // Checked before show() as well, which ties the load to showing the window and not to
    // constructing it.
    EXPECT_FALSE(logOf(recorder).contains(QStringLiteral("LoadSettings VT_BSTR ") + settingsPath()));
    form->show();
    EXPECT_TRUE(logOf(recorder).contains(QStringLiteral("LoadSettings VT_BSTR ") + settingsPath()));
}

TEST(SettingsPath, IsTheFixedFileInTheUsersHome)
{
    const QString path = TForm1::defaultSettingsPath();
    EXPECT_TRUE(QDir::isAbsolutePath(path)) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/settings.ini"))) << path.toStdString();
    EXPECT_EQ(TForm1::defaultSettingsPath(), path);
}

TEST_F(FormTest, ProgramSavesWhenItsWindowIsClosedAndEnds)
{
    BoxAnswerer answerer;
    ComPtr<ICallRecorder> recorder;
    const int code = RunLiveHost([&] {
        // Allocated with new because RunLiveHost destroys the window when it is closed; a delete
        // here would be a second one.
        auto* form = new TForm1(settingsPath(), kTestControls);
        recorder = recorderOf(*form);
        scriptFailure(recorder, u"SaveSettings", E_ACCESSDENIED, u"");
        // A zero timer waits for the event loop, so the window is not closed inside this factory
        // but after RunLiveHost has received it.
        QTimer::singleShot(0, form, &QWidget::close);
        return form;
    });
    EXPECT_EQ(code, 0);
    // mid(2) skips the Load and CreateControlWindow lines from construction. Close still follows
    // the refused save, and the exit code above stays 0.
    EXPECT_EQ(logOf(recorder).mid(2), QStringList({QStringLiteral("SaveSettings VT_BSTR ") + settingsPath(),
                                                  QStringLiteral("Close")}));
    EXPECT_EQ(answerer.texts(), QStringList({QStringLiteral("Access is denied")}));
}

TEST_F(FormTest, ProgramWhoseControlCannotBeCreatedShowsWhyAndEnds)
{
    BoxAnswerer answerer;
    // With no registration in the folder the constructor throws, so the factory returns no window
    // and RunLiveHost ends with 1 after one box.
    QTemporaryDir emptyControls;
    const int code = RunLiveHost([&] { return new TForm1(settingsPath(), emptyControls.path().toStdString()); });
    EXPECT_EQ(code, 1);
    ASSERT_EQ(answerer.texts().size(), 1);
    EXPECT_TRUE(answerer.texts().front().startsWith(QStringLiteral("Class not registered"))) << answerer.texts().front().toStdString();
}

TEST_F(FormTest, WindowAndControlsAsDesigned)
{
    auto form = makeForm();
    auto* combo = form->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    ASSERT_EQ(combo->count(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(combo->itemText(i), QString::number(i + 1));
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(form->findChild<QPushButton*>(QStringLiteral("Button1"))->text(), QStringLiteral("Открыть"));
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("Показать окно №"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Form1"));
    // "MS Sans Serif" 11 pixels where it is installed; else a stand-in that keeps every caption whole.
    EXPECT_TRUE(form->font().families().contains(QStringLiteral("MS Sans Serif")));
    EXPECT_GE(form->font().pixelSize(), 8);
    EXPECT_LE(form->font().pixelSize(), 11);
    for (const char* name : {"Label1", "Label2"}) {
        auto* label = form->findChild<QLabel*>(QString::fromLatin1(name));
        // Measured with the label's own font, so the check holds for whichever font was found. A
        // text wider than its label would be cut off.
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width()) << name;
    }
}

TEST_F(FormTest, SettingsPathThatIsAFolderIsNotLoadedAndItsSaveFailsClearly)
{
    // Makes a folder with the name of the settings file: the path exists, yet it is not a file
    // that can be loaded.
    ASSERT_TRUE(QDir().mkpath(settingsPath()));
    {
        // This answerer ends with the block, before the second one starts, so their texts stay
        // apart. The double accepts the save, hence no box is expected.
        BoxAnswerer answerer;
        auto form = makeForm();
        auto recorder = recorderOf(*form);
        form->show();
        form.reset();
        EXPECT_FALSE(logOf(recorder).join(u'\n').contains(QStringLiteral("LoadSettings")));
        EXPECT_TRUE(answerer.texts().isEmpty()) << answerer.texts().join(u'\n').toStdString();
    }
    // The real control refuses to write over a folder; its message names the path.
    BoxAnswerer answerer;
    {
        // The save happens in the form's destructor, at the end of this block. The answerer is
        // declared outside the block so that it is still there to answer the box.
        TForm1 form(settingsPath(), ClassRegistry::programControlsDir());
        form.show();
    }
    ASSERT_EQ(answerer.texts().size(), 1) << answerer.texts().join(u'\n').toStdString();
    EXPECT_TRUE(answerer.texts().front().contains(settingsPath())) << answerer.texts().front().toStdString();
    EXPECT_TRUE(QFileInfo(settingsPath()).isDir());
}

// Run only as the child of the next test: the program's loop until a signal ends it, then the
// calls the control saw.
TEST_F(FormTest, DISABLED_ProgramRunsUntilSignalled)
{
    ComPtr<ICallRecorder> recorder;
    const int code = RunLiveHost([&] {
        auto* form = new TForm1(settingsPath(), kTestControls);
        recorder = recorderOf(*form);
        // Printed from the event loop, so the parent sends its signal only when the loop is
        // already running.
        QTimer::singleShot(0, form, [] {
            std::fputs("shown\n", stdout);
            // Standard output is a pipe here and therefore buffered; without the flush the parent
            // would wait for a line that is still in the child.
            std::fflush(stdout);
        });
        return form;
    });
    std::printf("exit %d\n%s\n", code, logOf(recorder).join(u'\n').toUtf8().constData());
}

// The parameter is the number of the signal sent to the child.
class EndedBySignal : public FormTest, public testing::WithParamInterface<int> {};

TEST_P(EndedBySignal, ClosesTheWindowSoTheSettingsAreSaved)
{
    QProcess child;
    // Starts this same test program again, limited to the one disabled test, so that the signal
    // hits a separate process and not the test run.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=FormTest.DISABLED_ProgramRunsUntilSignalled")});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray output;
    // The wait keeps processing events, which lets QProcess collect output. The pieces are
    // appended because the marker may arrive split over two reads.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            output += child.readAllStandardOutput();
            return output.contains("shown\n");
        },
        30000))
        << output.toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), GetParam()), 0);
    const bool ended = child.waitForFinished(30000);
    // A child that ignores the signal is killed before the assertion below leaves the test, so
    // none is left running.
    if (!ended)
        child.kill();
    ASSERT_TRUE(ended);
    output += child.readAllStandardOutput();
    // The default action of these signals would end the process as a crash exit with nothing
    // saved, so a normal exit shows that the signal was turned into an orderly close.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("exit 0\n")) << output.toStdString();
    EXPECT_TRUE(output.contains("SaveSettings VT_BSTR ")) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedBySignal, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) {
                             // Gives readable test names: SIGINT ends in "/Int" where the default
                             // would be the index, "/1".
                             return std::string(info.param == SIGTERM ? "Term" : info.param == SIGINT ? "Int" : "Hup");
                         });

TEST_F(FormTest, ScreenReaderReadsEachCaptionAsShown)
{
    auto form = makeForm();
    form->show();
    // An object without an accessible interface yields an empty name, so the comparison fails
    // instead of following a null pointer.
    const auto nameOf = [](QObject* object) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
        return face != nullptr ? face->text(QAccessible::Name) : QString();
    };
    EXPECT_EQ(nameOf(form.get()), form->windowTitle());
    for (const char* name : {"Label1", "Label2"}) {
        auto* label = form->findChild<QLabel*>(QString::fromLatin1(name));
        EXPECT_EQ(nameOf(label), label->text()) << name;
    }
    // The drop-down list is read by its value; its label is read through the label relation.
    QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(form->findChild<QComboBox*>(QStringLiteral("ComboBox1")));
    ASSERT_NE(combo, nullptr);
    bool labelled = false;
    // The argument limits the result to label relations; one of them must lead back to Label2.
    for (const auto& [label, relation] : combo->relations(QAccessible::Label))
        labelled = labelled || label->object() == form->findChild<QLabel*>(QStringLiteral("Label2"));
    EXPECT_TRUE(labelled);
    EXPECT_EQ(nameOf(form->findChild<QPushButton*>(QStringLiteral("Button1"))), QStringLiteral("Открыть"));
    for (QGroupBox* box : form->findChildren<QGroupBox*>()) {
        if (!box->title().isEmpty()) {
            EXPECT_EQ(nameOf(box), box->title()) << box->objectName().toStdString();
        }
    }
}

TEST_F(FormTest, EachPressPassesTheNumberAsInteger)
{
    auto form = makeForm();
    form->show();
    auto recorder = recorderOf(*form);
    press(*form, 15);
    // The selection does not change between these two presses, so the second call shows that the
    // press opens the window and not the change of number.
    press(*form, 15);
    press(*form, 0);
    const QStringList log = logOf(recorder);
    // count() compares whole lines, so the "VT_I4 1" check below does not also count the "VT_I4
    // 16" lines.
    EXPECT_EQ(log.count(QStringLiteral("OpenWindow VT_I4 16")), 2);
    EXPECT_EQ(log.count(QStringLiteral("OpenWindow VT_I4 1")), 1);
}

// One scripted failure: the method that fails, its error description (empty for a bare code) and
// the text expected in the box, as UTF-8.
struct FailureCase {
    const char16_t* method;
    const char16_t* description;
    const char* shown;
};

class FailureTest : public FormTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, IsShownAndTheProgramGoesOn)
{
    const FailureCase& c = GetParam();
    // The file must exist, otherwise LoadSettings would not be called and its case would show no
    // box.
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    BoxAnswerer answerer;
    auto form = makeForm();
    auto recorder = recorderOf(*form);
    // Scripted before show(), because LoadSettings is called while the window is being shown.
    scriptFailure(recorder, c.method, E_INVALIDARG, c.description);
    form->show();
    EXPECT_TRUE(form->isVisible());
    press(*form, 4);
    press(*form, 4);
    // Destroyed here, while the answerer lives, because the SaveSettings case shows its box during
    // destruction.
    form.reset();

    // One box per failed call; the window worked on and closed in order.
    const int expectedBoxes = std::u16string_view(c.method) == u"OpenWindow" ? 2 : 1;
    ASSERT_EQ(answerer.texts().size(), expectedBoxes);
    EXPECT_EQ(answerer.texts().first(), QString::fromUtf8(c.shown));
    const QStringList log = logOf(recorder);
    EXPECT_EQ(log.count(QStringLiteral("OpenWindow VT_I4 5")), 2);
    EXPECT_EQ(log.last(), QStringLiteral("Close"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureTest,
    testing::Values(FailureCase{u"OpenWindow", u"Окно 5 недоступно", "Окно 5 недоступно"},
                    FailureCase{u"OpenWindow", u"", "The parameter is incorrect"},
                    FailureCase{u"LoadSettings", u"Bad settings file", "Bad settings file"},
                    FailureCase{u"SaveSettings", u"", "The parameter is incorrect"}));

TEST_F(FormTest, ControlWithoutItsInterfaceFailsTheFirstCall)
{
    BoxAnswerer answerer;
    auto form = makeForm();
    // Hidden only after construction, so the window itself is created normally and the refusal
    // meets the first later call.
    recorderOf(*form)->HideDefaultInterface();
    form->show();
    // There is no settings file, so show() loads nothing and this press is the first call that
    // needs the interface. The form is still alive at the check, so its save on destruction is not
    // counted.
    press(*form, 0);
    EXPECT_EQ(answerer.texts(), QStringList({QStringLiteral("Interface not supported")}));
}

TEST_F(FormTest, ResizingTheWindowResizesTheControl)
{
    auto form = makeForm();
    form->show();
    auto* group = form->findChild<QGroupBox*>(QStringLiteral("GroupBox1"));
    // The double gives its window this name. Finding it below the form also shows that it was
    // created inside the form.
    QWidget* window = form->findChild<QWidget*>(QStringLiteral("TestDoubleWindow"));
    ASSERT_TRUE(window);
    EXPECT_EQ(group->geometry(), QRect(8, 56, 621, 510));
    EXPECT_EQ(form->control()->geometry(), QRect(2, 15, 617, 493));
    const QSize before = window->size();
    form->resize(form->width() + 100, form->height() + 80);
    // The control's window must grow by as much as the form, 100 by 80. The wait allows for a
    // resize that arrives through later events.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->size() == before + QSize(100, 80); }, 5000));
    // The group box keeps its corner and takes up the growth: 621 + 100 = 721 and 510 + 80 = 590.
    EXPECT_EQ(group->geometry(), QRect(8, 56, 721, 590));
}

TEST_F(FormTest, ControlLibraryInTheWorkingDirectoryIsNeverLoaded)
{
    // A registration and a library planted where the program is started from.
    QTemporaryDir planted;
    const fs::path dir = planted.path().toStdString();
    plantControl(dir);
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    createControlAsTheHostDoes();
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow.
    fs::current_path(previous);
    EXPECT_FALSE(mappedFiles().contains(planted.path().toUtf8()));
}

// Run only as the child of the next test: creates the control as the host does and prints the
// files mapped into the process.
TEST_F(FormTest, DISABLED_ControlCreatedUnderTheGivenEnvironment)
{
    createControlAsTheHostDoes();
    std::fputs(mappedFiles().constData(), stdout);
}

TEST_F(FormTest, ControlLibraryNamedByTheEnvironmentIsNeverLoaded)
{
    // The library search path names a folder holding a registration and a library of its own;
    // the process starts there too.
    QTemporaryDir planted;
    const fs::path dir = planted.path().toStdString();
    plantControl(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The dynamic loader reads this variable when a process starts, so changing it in the running
    // test would have no effect; hence the child. The rest of the environment is passed on
    // unchanged.
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), planted.path() + QStringLiteral("/controls:") + planted.path());
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(planted.path());
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=FormTest.DISABLED_ControlCreatedUnderTheGivenEnvironment")});
    ASSERT_TRUE(child.waitForFinished(30000));
    const QByteArray output = child.readAllStandardOutput();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // By default a filter that matches no test also ends with exit code 0, so this line proves
    // that the child's test really ran.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    EXPECT_FALSE(output.contains(planted.path().toUtf8())) << output.toStdString();
}

TEST_F(FormTest, SettingsWrittenByOneRunAreReadByTheNext)
{
    // The real control, from the controls folder beside this test program.
    const fs::path controls = ClassRegistry::programControlsDir();
    {
        TForm1 first(settingsPath(), controls);
        first.show();
        ComPtr<ILiveVideoAx> control;
        first.control()->OleObject()->QueryInterface(IID_ILiveVideoAx, control.receive());
        ASSERT_TRUE(control);
        // A port where nothing listens: the opened window fails fast instead of waiting.
        ASSERT_EQ(control->SetServer(UniqueVariant::fromText(u"127.0.0.1:1").get()), S_OK);
        press(first, 15);
        // Still absent after the press: the file is written only when the form is destroyed at the
        // end of this block.
        ASSERT_FALSE(QFile::exists(settingsPath()));
    }
    ASSERT_TRUE(QFile::exists(settingsPath()));

    TForm1 second(settingsPath(), controls);
    auto* window = second.findChild<QWidget*>(QStringLiteral("LiveVideoAxWindow"));
    ASSERT_TRUE(window);
    // 0 before show() and 16 after it, so the number comes from the loaded file and not from
    // construction.
    EXPECT_EQ(window->property("selectedWindow").toInt(), 0);
    second.show();
    EXPECT_EQ(window->property("selectedWindow").toInt(), 16);
    EXPECT_EQ(window->property("server").toString(), QStringLiteral("127.0.0.1:1"));
    EXPECT_EQ(window->property("playingWindows").toList(), QVariantList({16}));
}

} // namespace

int main(int argc, char** argv)
{
    // QApplication picks its platform when constructed, so this must come first. The child
    // processes inherit it and need no display either.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
