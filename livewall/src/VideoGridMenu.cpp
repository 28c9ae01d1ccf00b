// The grid's context menu and what its entries do beyond the interface calls.
#include "VideoGrid.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>

#include <stdexcept>

#include "Snapshot.h"

namespace livevideo {

namespace {

QAction* addNamed(QMenu& menu, const QString& text, const char* name)
{
    QAction* action = menu.addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

std::string VideoGrid::snapshotBytes(int window) const
{
    if (window < 1 || window > kWindowCount || pane(window).Bytes.empty())
        throw std::runtime_error("The selected window shows no picture");
    const Pane& p = pane(window);
    const qint64 age = p.FrameTime.msecsTo(QDateTime::currentDateTime());
    if (age > kStaleAfterMs)
        throw std::runtime_error(QStringLiteral("The last frame of window %1 is %2 s old: a snapshot is taken only "
                                                "of a live picture")
                                     .arg(window)
                                     .arg(age / 1000)
                                     .toStdString());
    return p.Bytes;
}

void VideoGrid::saveSnapshotAs(int window)
{
    // The frame of the moment the operator asked, whatever arrives while the dialog is open.
    std::string bytes;
    try {
        bytes = snapshotBytes(window);
    } catch (const std::exception& e) {
        QMessageBox::warning(this, QStringLiteral("Snapshot"), QString::fromUtf8(e.what()));
        return;
    }
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save snapshot"), QDir(folder).filePath(snapshotFileName(nameOf(window), pane(window).FrameTime)),
        QStringLiteral("JPEG pictures (*.jpg *.jpeg)"));
    if (path.isEmpty())
        return;
    try {
        writeSnapshot(bytes, path);
    } catch (const std::exception& e) {
        QMessageBox::warning(this, QStringLiteral("Snapshot"), QString::fromUtf8(e.what()));
    }
}

void VideoGrid::contextMenuEvent(QContextMenuEvent* event)
{
    const int w = m_view.windowAt(event->pos(), size());
    if (!w)
        return;
    select(w);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("CellMenu"));
    fillMenu(menu, w);
    menu.exec(event->globalPos());
}

void VideoGrid::fillMenu(QMenu& menu, int window)
{
    const bool playing = m_settings.PlayingWindows.count(window) != 0;
    const QString own = m_settings.Sources[static_cast<std::size_t>(window - 1)];

    QMenu* sources = menu.addMenu(QStringLiteral("Source"));
    sources->setObjectName(QStringLiteral("SourceMenu"));
    auto* choice = new QActionGroup(sources);
    QAction* automatic = addNamed(*sources, QStringLiteral("Next free source of the server"), "AutomaticSource");
    automatic->setCheckable(true);
    automatic->setChecked(own.isEmpty());
    choice->addAction(automatic);
    connect(automatic, &QAction::triggered, this, [this, window] {
        setSource(window, QString());
        openWindow(window);
    });
    sources->addSeparator();
    if (!m_catalogRead) {
        sources->addAction(QStringLiteral("Reading the server's sources ..."))->setEnabled(false);
        if (!m_catalogReader)
            restartCatalog();
    }
    for (const CatalogSource& s : m_catalog) {
        QAction* pick = sources->addAction(s.NeedsLogin ? s.Name + QStringLiteral(" (login)") : s.Name);
        pick->setCheckable(true);
        pick->setChecked(!own.isEmpty() && own == s.Moniker);
        choice->addAction(pick);
        connect(pick, &QAction::triggered, this, [this, window, moniker = s.Moniker] {
            setSource(window, moniker);
            openWindow(window);
        });
    }

    if (playing)
        connect(addNamed(menu, QStringLiteral("Stop"), "StopAction"), &QAction::triggered, this,
                [this, window] { closeWindow(window); });
    else
        connect(addNamed(menu, QStringLiteral("Play"), "PlayAction"), &QAction::triggered, this,
                [this, window] { openWindow(window); });
    QAction* snapshot = addNamed(menu, QStringLiteral("Snapshot..."), "SnapshotAction");
    snapshot->setEnabled(!pane(window).Bytes.empty());
    connect(snapshot, &QAction::triggered, this, [this, window] { saveSnapshotAs(window); });
    QAction* maximise = addNamed(menu, m_view.Maximised ? QStringLiteral("Restore") : QStringLiteral("Maximise"),
                                 "MaximiseAction");
    maximise->setShortcut(Qt::Key_Return); // shown in the menu; the grid itself takes the key
    connect(maximise, &QAction::triggered, this, [this, window] { setMaximised(m_view.Maximised ? 0 : window); });

    QMenu* layouts = menu.addMenu(QStringLiteral("Layout"));
    layouts->setObjectName(QStringLiteral("LayoutMenu"));
    auto* layoutChoice = new QActionGroup(layouts);
    for (const auto& [cells, text] : {std::pair{1, "1 cell"}, std::pair{4, "2 x 2"}, std::pair{9, "3 x 3"},
                                      std::pair{16, "4 x 4"}}) {
        QAction* pick = layouts->addAction(QString::fromLatin1(text));
        pick->setObjectName(QStringLiteral("Layout%1").arg(cells));
        pick->setCheckable(true);
        pick->setChecked(m_view.Layout == cells);
        layoutChoice->addAction(pick);
        connect(pick, &QAction::triggered, this, [this, cells = cells] { setLayout(cells); });
    }
    menu.addSeparator();
    connect(addNamed(menu, QStringLiteral("Log in to %1 ...").arg(serverText()), "LoginAction"), &QAction::triggered,
            this, [this] { askLogin(true); });
}

} // namespace livevideo
