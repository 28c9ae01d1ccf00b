// orvane-screens-host HOST PORT OUTDIR: LiveHost's window with the live-video control as a wall of
// the server's sources, then one cell maximised, then a cell in motion (the demo's motion camera)
// and the motion events box, then the wall during an outage of a server of its own (started here
// and stopped), and the wall recording every cell into a folder of its own.
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "Screens.h"
#include "TandrilLiveVideoAx.h"
#include "UMain.h"
#include "orvane/com/ClassRegistry.h"
#include "orvane/com/LiveVideoAx.h"
#include "orvane/com/Variant.h"
#include "orvane/sim/SimProcess.h"

using namespace screens;

namespace {

orvane::com::UniqueVariant textOf(const QString& text)
{
    return orvane::com::UniqueVariant::fromText(text.toStdU16String());
}

// Clicks each cell of the 4 x 4 wall once; true as soon as one of them opened the login box.
bool clickCellsUntilLoginBox(QWidget* grid)
{
    for (int cell = 0; cell < 16; ++cell) {
        const QPoint centre((2 * (cell % 4) + 1) * grid->width() / 8, (2 * (cell / 4) + 1) * grid->height() / 8);
        QTest::mouseClick(grid, Qt::LeftButton, {}, centre);
        if (grid->findChild<QDialog*>(QStringLiteral("LiveVideoLoginDialog")) != nullptr)
            return true;
    }
    return false;
}

void hostWindow(const Target& target)
{
    using namespace orvane::com;
    QTemporaryDir settings;
    // Recordings go to the folder of this run, never to the user's videos folder.
    {
        QFile file(settings.filePath(QStringLiteral("settings.ini")));
        require(file.open(QIODevice::WriteOnly), "settings file");
        file.write("[Windows]\nRecordFolder=" + QFile::encodeName(settings.filePath(QStringLiteral("videos"))) + '\n');
    }
    TForm1 form(settings.filePath(QStringLiteral("settings.ini")), ClassRegistry::programControlsDir());
    form.show();
    ComPtr<ILiveVideoAx> ax;
    form.control()->OleObject()->QueryInterface(IID_ILiveVideoAx, ax.receive());
    require(static_cast<bool>(ax), "live-video control");
    require(ax->SetServer(textOf(target.host + QLatin1Char(':') + target.port).get()) == S_OK, "control's server");
    auto* combo = control<QComboBox>(&form, "ComboBox1");
    auto* open = control<QPushButton>(&form, "Button1");
    for (int index = 0; index < 16; ++index) {
        combo->setCurrentIndex(index);
        QTest::mouseClick(open, Qt::LeftButton);
    }
    // The demo site's server-room camera asks for a login: its cell says so, and a click on it
    // opens the login box.
    QWidget* grid = form.control()->findChild<QWidget*>(QStringLiteral("LiveVideoAxWindow"));
    require(grid != nullptr, "the control's window");
    waitFor([&] { return clickCellsUntilLoginBox(grid); }, "login dialog");
    auto* login = grid->findChild<QDialog*>(QStringLiteral("LiveVideoLoginDialog"));
    control<QLineEdit>(login, "UserEdit")->setText(QStringLiteral("operator"));
    control<QLineEdit>(login, "PasswordEdit")->setText(QStringLiteral("secret"));
    login->accept();
    QTest::qWait(3000); // the cells show their frames on their own; give them a few dozen
    shoot(&form, target, "livehost");

    // Every playing cell records (the Record property), its strip marked "REC" with the length.
    ComPtr<IDispatch> dispatch;
    ax->QueryInterface(IID_IDispatch, dispatch.receive());
    require(static_cast<bool>(dispatch), "the control's IDispatch");
    require(putBoolProperty(*dispatch.get(), DISPID_Record, true) == S_OK, "Record");
    QTest::qWait(4000);
    shoot(&form, target, "livehost-recording");
    require(putBoolProperty(*dispatch.get(), DISPID_Record, false) == S_OK, "Record off");

    combo->setCurrentIndex(2);
    QTest::mouseClick(open, Qt::LeftButton);
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::qWait(1500);
    shoot(&form, target, "livehost-maximised");
    QTest::keyClick(grid, Qt::Key_Escape);

    // The motion detector on, the selected cell on the demo's motion camera: shot as soon as the
    // crossing object starts an event, so its blocks are outlined beside the amber "MOTION".
    require(ax->SetSource(textOf(QStringLiteral("cam-motion")).get()) == S_OK, "motion camera");
    require(putBoolProperty(*dispatch.get(), DISPID_MotionDetector, true) == S_OK, "MotionDetector");
    // (The demo's other cameras move all the time: their cells are marked too, as they should be.)
    const auto selectedMoves = [&] {
        return grid->property("motionWindows").toList().contains(grid->property("selectedWindow"));
    };
    waitFor([&] { return !selectedMoves(); }, "no motion before the crossing");
    waitFor(selectedMoves, "the motion camera's cell in motion");
    shoot(&form, target, "livehost-motion");
    // The events found meanwhile in the control's box, once the crossing's event has ended (the
    // demo's other cameras go on moving), opened as the menu's "Motion events..." opens it (a popup
    // menu is not reliably driven under a bare X server).
    waitFor([&] { return !selectedMoves(); }, "the crossing's event ended");
    require(QMetaObject::invokeMethod(grid, "showMotionEvents"), "Motion events...");
    auto* eventsBox = grid->findChild<QDialog*>(QStringLiteral("MotionEventsDialog"));
    require(eventsBox != nullptr, "the motion events box");
    auto* table = eventsBox->findChild<QAbstractItemView*>(QStringLiteral("MotionEventsTable"));
    require(table != nullptr && table->model() != nullptr, "the motion events table");
    waitFor([&] { return table->model()->rowCount() >= 6; }, "motion events listed");
    eventsBox->resize(720, 460);
    shoot(eventsBox, target, "livehost-motion-events");
    eventsBox->close();
    require(putBoolProperty(*dispatch.get(), DISPID_MotionDetector, false) == S_OK, "MotionDetector off");

    // An outage: a server of our own, stopped while the wall plays it.
    orvane::sim::SimProcess own;
    require(ax->SetServer(textOf(QString::fromStdString(own.host() + ":" + own.port())).get()) == S_OK, "own server");
    QTest::qWait(3000);
    own.stop();
    QTest::qWait(4000);
    shoot(&form, target, "livehost-outage");
}

} // namespace

int main(int argc, char** argv)
{
    return run(argc, argv, "LiveHost", hostWindow);
}
