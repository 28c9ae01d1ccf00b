// The wall's context menu and the boxes its entries open.
#include "VideoGrid.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>

#include <stdexcept>

#include "ServerDialog.h"
#include "Snapshot.h"

namespace livevideo {

namespace {

// The action belongs to the menu and goes with it. The object name is fixed while the visible text
// may vary: "MaximiseAction" reads "Maximise" or "Restore", and code that looks the action up by
// name finds it either way.
QAction* addNamed(QMenu& menu, const QString& text, const char* name)
{
    QAction* action = menu.addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

// Works in two guarded steps, taking the bytes and writing them, and either one reports its
// exception in a message box. The file dialog sits between them and runs its own event loop, so
// new frames can reach the cell before the write.
void VideoGrid::saveSnapshotAs(int window)
{
    // The frame of the moment the operator asked, whatever arrives while the dialog is open.
    std::string bytes;
    try {
        bytes = m_model.snapshotBytes(window);
    } catch (const std::exception& e) {
        QMessageBox::warning(this, QStringLiteral("Snapshot"), QString::fromUtf8(e.what()));
        return;
    }
    // writableLocation() gives an empty string when the platform has no such folder, and the home
    // folder then takes its place.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    // The suggested name is built before the dialog opens, so its time is that of the frame just
    // taken and not of a later one.
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save snapshot"),
        QDir(folder).filePath(snapshotFileName(m_model.nameOf(window), m_model.cell(window).FrameTime.toLocalTime())),
        QStringLiteral("JPEG pictures (*.jpg *.jpeg)"));
    // An empty path means the operator cancelled: nothing is written and no message is shown.
    if (path.isEmpty())
        return;
    try {
        writeSnapshot(bytes, path);
    } catch (const std::exception& e) {
        QMessageBox::warning(this, QStringLiteral("Snapshot"), QString::fromUtf8(e.what()));
    }
}

// One box at a time: m_serverBox is a QPointer, so it turns null by itself once the closed box is
// deleted and the next call makes a new one.
void VideoGrid::askServer()
{
    if (m_serverBox) {
        m_serverBox->raise();
        return;
    }
    const ControlSettings& s = m_model.settings();
    auto* box = new ServerDialog(s.Host, s.Port, this);
    m_serverBox = box;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    // Host and port are read while the box still exists, as accepted() is emitted before the
    // deferred deletion. A cancelled box changes nothing.
    connect(box, &QDialog::accepted, this, [this, box] { m_model.setServer(box->host(), box->port()); });
    box->show();
}

// The menu lives on the stack and exec() blocks until it closes, so its actions and their
// connections end with this call. Each action carries the window number it was built for, so it
// acts on that cell even if the selection moves meanwhile.
void VideoGrid::contextMenuEvent(QContextMenuEvent* event)
{
    const int w = m_model.grid().windowAt(event->pos(), size());
    // A click between cells gives 0, which must not reach fillMenu(): it indexes the sources with
    // window - 1.
    if (!w)
        return;
    m_model.select(w);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("CellMenu"));
    fillMenu(menu, w);
    menu.exec(event->globalPos());
}

// Needs a window from 1 to kWindowCount. The checks, labels and enabled states are those of the
// moment the menu is built; nothing here refreshes them while it is open. The handlers hang on
// triggered, which setChecked() does not emit, so setting the marks starts nothing.
void VideoGrid::fillMenu(QMenu& menu, int window)
{
    const bool playing = m_model.settings().PlayingWindows.count(window) != 0;
    // Windows count from 1 and the array from 0: window 1 has Sources[0]. An empty entry means no
    // source was chosen for the window, which is what the automatic entry stands for.
    const QString own = m_model.settings().Sources[static_cast<std::size_t>(window - 1)];

    QMenu* sources = menu.addMenu(QStringLiteral("Source"));
    sources->setObjectName(QStringLiteral("SourceMenu"));
    // An action group is exclusive by default: the automatic entry and the sources share one check
    // mark.
    auto* choice = new QActionGroup(sources);
    QAction* automatic = addNamed(*sources, QStringLiteral("Next free source of the server"), "AutomaticSource");
    automatic->setCheckable(true);
    automatic->setChecked(own.isEmpty());
    choice->addAction(automatic);
    connect(automatic, &QAction::triggered, this, [this, window] {
        // The empty moniker clears the window's own choice; opening the window afterwards makes
        // the entry also play a window that was stopped.
        m_model.setSource(window, QString());
        m_model.openWindow(window);
    });
    sources->addSeparator();
    if (!m_model.catalogRead()) {
        // A disabled line stands in while the catalog has not been read, and opening the menu is
        // what asks for it.
        sources->addAction(QStringLiteral("Reading the server's sources ..."))->setEnabled(false);
        m_model.readCatalog();
    }
    for (const CatalogSource& s : m_model.catalog()) {
        QAction* pick = sources->addAction(s.NeedsLogin ? s.Name + QStringLiteral(" (login)") : s.Name);
        pick->setCheckable(true);
        // The test for an empty choice keeps a source with an empty moniker from taking the mark
        // from the automatic entry.
        pick->setChecked(!own.isEmpty() && own == s.Moniker);
        choice->addAction(pick);
        // The moniker is copied into the handler: s refers to an element of the model's catalog,
        // which may be replaced before the operator picks.
        connect(pick, &QAction::triggered, this, [this, window, moniker = s.Moniker] {
            m_model.setSource(window, moniker);
            m_model.openWindow(window);
        });
    }

    if (playing)
        connect(addNamed(menu, QStringLiteral("Stop"), "StopAction"), &QAction::triggered, this,
                [this, window] { m_model.closeWindow(window); });
    else
        connect(addNamed(menu, QStringLiteral("Play"), "PlayAction"), &QAction::triggered, this,
                [this, window] { m_model.openWindow(window); });
    // One window: plays it when it does not play yet, and records it.
    QAction* record = addNamed(menu, QStringLiteral("Record"), "RecordAction");
    record->setCheckable(true);
    record->setChecked(m_model.cell(window).Record);
    // Opening comes before the record flag is set. Switching the flag off leaves the window
    // playing.
    connect(record, &QAction::triggered, this, [this, window](bool on) {
        if (on && !m_model.settings().PlayingWindows.count(window))
            m_model.openWindow(window);
        m_model.setWindowRecord(window, on);
    });
    QAction* snapshot = addNamed(menu, QStringLiteral("Snapshot..."), "SnapshotAction");
    // Without received bytes there is no picture to save. saveSnapshotAs() still catches a
    // failure, since the cell can change while the menu is open.
    snapshot->setEnabled(!m_model.cell(window).Bytes.empty());
    connect(snapshot, &QAction::triggered, this, [this, window] { saveSnapshotAs(window); });
    addMotionEntries(menu, window);
    const bool maximised = m_model.grid().Maximised != 0;
    QAction* maximise = addNamed(menu, maximised ? QStringLiteral("Restore") : QStringLiteral("Maximise"),
                                 "MaximiseAction");
    maximise->setShortcut(Qt::Key_Return); // shown in the menu; the grid itself takes the key
    // The captured flag keeps the action true to its label: an entry that read "Restore" restores,
    // whatever the wall did since.
    connect(maximise, &QAction::triggered, this, [this, window, maximised] { m_model.setMaximised(maximised ? 0 : window); });

    QMenu* layouts = menu.addMenu(QStringLiteral("Layout"));
    layouts->setObjectName(QStringLiteral("LayoutMenu"));
    auto* layoutChoice = new QActionGroup(layouts);
    // The number is both the cell count given to setLayout() and the end of the object name, so 9
    // gives "Layout9". The init capture below is needed because C++17 does not let a lambda
    // capture a structured binding directly.
    for (const auto& [cells, text] : {std::pair{1, "1 cell"}, std::pair{4, "2 x 2"}, std::pair{9, "3 x 3"},
                                      std::pair{16, "4 x 4"}}) {
        QAction* pick = layouts->addAction(QString::fromLatin1(text));
        pick->setObjectName(QStringLiteral("Layout%1").arg(cells));
        pick->setCheckable(true);
        pick->setChecked(m_model.grid().Layout == cells);
        layoutChoice->addAction(pick);
        connect(pick, &QAction::triggered, this, [this, cells = cells] { m_model.setLayout(cells); });
    }
    QAction* previous = addNamed(*layouts, QStringLiteral("Previous page"), "PreviousPageAction");
    // As with Return above, the key is only shown here: keyPressEvent() turns the page with the
    // same call.
    previous->setShortcut(Qt::Key_PageUp);
    connect(previous, &QAction::triggered, this, [this] { m_model.turnPage(-1); });
    QAction* next = addNamed(*layouts, QStringLiteral("Next page"), "NextPageAction");
    next->setShortcut(Qt::Key_PageDown);
    connect(next, &QAction::triggered, this, [this] { m_model.turnPage(1); });
    menu.addSeparator();
    addDetectorEntries(menu);
    // Offered whether or not the server has asked for a login, so one can be given beforehand or
    // replaced.
    connect(addNamed(menu, QStringLiteral("Log in to %1 ...").arg(m_model.serverText()), "LoginAction"),
            &QAction::triggered, this, [this] { askLogin(); });
    connect(addNamed(menu, QStringLiteral("Server..."), "ServerAction"), &QAction::triggered, this,
            [this] { askServer(); });
}

} // namespace livevideo
