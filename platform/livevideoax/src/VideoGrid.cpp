/*
 * Shows up to sixteen live windows in one widget, the playing ones each fed by a worker thread,
 * and keeps the settings behind them. startWorker hands a worker the server, source and login;
 * what it brings arrives in takeDelivery on the widget's thread, which stores it in the window's
 * pane and asks for a repaint. Windows without a source of their own wait for the catalog reader,
 * whose list takeCatalog passes to assignSources. View changes go through m_view and are published
 * to the workers as visibility and size. Window numbers run from 1 to 16, with 0 for none.
 */
#include "VideoGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <QVariantList>

#include <set>
#include <stdexcept>

#include "CellPainter.h"
#include "LoginDialog.h"
#include "Logins.h"
#include "orvane/qt/AnsiText.h"

namespace livevideo {

namespace {

// Often enough that the age a cell shows never lags by more than a quarter of a second.
constexpr int kAgeCheckMs = 250;

// Whole milliseconds to seconds without trailing zeros: 2000 gives "2 s" and 250 gives "0.25 s".
QString seconds(std::chrono::milliseconds wait)
{
    return QString::number(static_cast<double>(wait.count()) / 1000.0) + QStringLiteral(" s");
}

bool validLayout(int cells)
{
    return cells == 1 || cells == 4 || cells == 9 || cells == 16;
}

} // namespace

VideoGrid::VideoGrid()
{
    setObjectName(QStringLiteral("LiveVideoAxWindow"));
    setAccessibleName(QStringLiteral("Live video windows"));
    // paintEvent fills every exposed pixel itself, so Qt need not erase the background first,
    // which would flicker under live pictures.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(64, 64);
    m_ageTimer.setInterval(kAgeCheckMs);
    connect(&m_ageTimer, &QTimer::timeout, this, &VideoGrid::checkAges);
    m_ageTimer.start();
    publishVisibility();
    publishState();
}

// The workers and the catalog reader call back into this object, so they have to end before its
// members go.
VideoGrid::~VideoGrid()
{
    stopAll();
}

// Sources and workers ---------------------------------------------------------------------

QString VideoGrid::serverText() const
{
    return m_settings.Port.isEmpty() ? m_settings.Host : m_settings.Host + u':' + m_settings.Port;
}

// A source given by hand wins over the one assigned from the server's list. Windows count from 1
// and the array from 0, so window 1 reads Sources[0]; a window of 0 must not get here.
QString VideoGrid::sourceOf(int window) const
{
    const QString& own = m_settings.Sources[static_cast<std::size_t>(window - 1)];
    return own.isEmpty() ? pane(window).Assigned : own;
}

QString VideoGrid::nameOf(int window) const
{
    const QString source = sourceOf(window);
    for (const CatalogSource& s : m_catalog) {
        if (s.Moniker == source)
            return s.Short.isEmpty() ? s.Name : s.Short;
    }
    return source; // a source the server's list does not name (yet)
}

QString VideoGrid::fullNameOf(int window) const
{
    const QString source = sourceOf(window);
    for (const CatalogSource& s : m_catalog) {
        if (s.Moniker == source)
            return s.Name;
    }
    return source;
}

void VideoGrid::stopAll()
{
    // Abort all first, then wait, so the waits overlap. Nothing a stopped worker still brings
    // is shown, so there is no answer worth waiting for.
    if (m_catalogReader)
        m_catalogReader->abortRequest();
    for (Pane& p : m_panes) {
        if (p.Worker)
            p.Worker->abortRequest();
    }
    for (int w = 1; w <= kWindowCount; ++w)
        stopWorker(w);
    dropCatalogReader();
}

// Expects the window to have no worker, or one the caller has just stopped. Without a source it
// starts nothing: takeCatalog and assignSources come back here once the list offers one. The login
// is looked up at each start, so a newly typed one takes effect only through a restart.
void VideoGrid::startWorker(int window)
{
    Pane& p = pane(window);
    const QString source = sourceOf(window);
    if (source.isEmpty()) {
        p.State = Phase::NoSource; // until the server's list gives it one
        return;
    }
    FrameSource from;
    from.Host = orvane::qt::toAnsi(m_settings.Host);
    from.Port = orvane::qt::toAnsi(m_settings.Port);
    from.Moniker = orvane::qt::toAnsi(source);
    if (const auto login = findLogin(serverText())) {
        from.User = login->User;
        from.Password = login->Password;
    }
    p.State = Phase::Connecting;
    p.Worker = std::make_unique<FrameWorker>(
        std::move(from), this, [this, window](const std::shared_ptr<FrameSlot>& slot) { takeDelivery(window, slot); },
        p.Area, p.Shown);
}

// Destroying the worker waits for its thread, and the abort before it keeps that wait short. The
// pane keeps its last picture; a caller that wants it gone calls clearPicture as well. Harmless on
// a window that has no worker.
void VideoGrid::stopWorker(int window)
{
    Pane& p = pane(window);
    if (p.Worker)
        p.Worker->abortRequest();
    p.Worker.reset();
    p.State = Phase::Idle;
}

// Reconnects every playing window but leaves the pictures in place, so a cell shows its last frame
// and that frame's age until a new one arrives. All requests are aborted before the first wait, as
// in stopAll.
void VideoGrid::restartPlaying()
{
    for (Pane& p : m_panes) {
        if (p.Worker)
            p.Worker->abortRequest();
    }
    for (int w = 1; w <= kWindowCount; ++w)
        stopWorker(w);
    for (int window : m_settings.PlayingWindows)
        startWorker(window);
    needCatalog();
    publishState();
    update();
}

// ScaledKey may stay as it is: a null Scaled has no size that fits a cell, so paintEvent scales
// again for the next frame.
void VideoGrid::clearPicture(int window)
{
    Pane& p = pane(window);
    p.Frame = QImage();
    p.Bytes.clear();
    p.Scaled = QImage();
    p.FrameTime = QDateTime();
}

void VideoGrid::applySettings(const ControlSettings& settings)
{
    // Compared before m_settings is overwritten; afterwards the old address is lost. With the same
    // server the list already read stays valid and is assigned again below without another
    // request.
    const bool otherServer = settings.Host != m_settings.Host || settings.Port != m_settings.Port;
    stopAll();
    m_settings = settings;
    if (!validLayout(m_settings.Layout))
        m_settings.Layout = 16;
    if (otherServer) {
        m_catalog.clear();
        m_catalogRead = false;
    }
    m_catalogProblem.clear();
    for (int w = 1; w <= kWindowCount; ++w) {
        clearPicture(w);
        pane(w).Assigned.clear();
    }
    m_view.Layout = m_settings.Layout;
    m_view.PageStart = m_view.pageOf(m_settings.SelectedWindow ? m_settings.SelectedWindow : 1);
    // Maximised needs a window to apply to. Settings that ask for it with no window selected fall
    // back to the grid, and the next line corrects the stored flag to match.
    m_view.Maximised = m_settings.Maximised ? m_settings.SelectedWindow : 0;
    m_settings.Maximised = m_view.Maximised != 0;
    assignSources();
    publishVisibility();
    publishAreas();
    for (int window : m_settings.PlayingWindows)
        startWorker(window);
    needCatalog();
    publishState();
    update();
}

// The view is changed and published before the worker starts, so its first request already knows
// whether the window is shown and at what size. A window that is already playing keeps its worker
// and is only selected and brought into view.
void VideoGrid::openWindow(int window)
{
    m_settings.SelectedWindow = window;
    m_settings.PlayingWindows.insert(window);
    bringIntoView(window);
    publishVisibility();
    publishAreas();
    if (!pane(window).Worker)
        startWorker(window);
    needCatalog();
    viewChanged();
}

void VideoGrid::closeWindow(int window)
{
    stopWorker(window);
    m_settings.PlayingWindows.erase(window);
    clearPicture(window);
    publishState();
    update();
}

void VideoGrid::closeAllWindows()
{
    for (int w = 1; w <= kWindowCount; ++w)
        closeWindow(w);
}

// Even with an unchanged address the playing windows reconnect, so the call also serves as a
// reconnect. For another server, everything learned from the old one goes first: a list request
// under way, the list, the assigned sources and the pictures. Sources given by hand stay.
void VideoGrid::setServer(const QString& host, const QString& port)
{
    if (host != m_settings.Host || port != m_settings.Port) {
        dropCatalogReader();
        m_catalog.clear();
        m_catalogRead = false;
        m_catalogProblem.clear();
        m_settings.Host = host;
        m_settings.Port = port;
        for (int w = 1; w <= kWindowCount; ++w) {
            pane(w).Assigned.clear();
            clearPicture(w); // another server's pictures
        }
    }
    restartPlaying();
}

// An empty moniker hands the window back to the server's list. A playing window may then pass
// through NoSource for a moment, until assignSources below finds it a source and starts it.
void VideoGrid::setSource(int window, const QString& moniker)
{
    m_settings.Sources[static_cast<std::size_t>(window - 1)] = moniker;
    if (m_settings.PlayingWindows.count(window)) {
        stopWorker(window);
        clearPicture(window);
        startWorker(window);
    }
    // Sources given by hand are no longer free for the windows that take the server's list.
    assignSources();
    needCatalog();
    publishState();
    update();
}

void VideoGrid::setSourceOfSelected(const QString& moniker)
{
    setSource(m_settings.SelectedWindow ? m_settings.SelectedWindow : 1, moniker);
}

void VideoGrid::setRecord(bool on)
{
    // Kept and saved for the host; this control records nothing, so no cell claims it does.
    m_settings.Record = on;
}

void VideoGrid::setMotionDetector(bool on)
{
    m_settings.MotionDetector = on;
}

void VideoGrid::takeDelivery(int window, const std::shared_ptr<FrameSlot>& slot)
{
    Pane& p = pane(window);
    const Phase before = p.State;
    const Failure kindBefore = p.Kind;
    bool framed = false;
    {
        std::lock_guard lock(slot->Mutex);
        // Cleared even for a call that is then dropped, and under the same lock as the data: the
        // worker queues a new call only when it finds Pending false, so whatever it writes after
        // this brings another call.
        slot->Pending = false;
        if (!p.Worker || p.Worker->slot() != slot)
            return; // a late call from a worker that was stopped since
        if (slot->HasFrame) {
            p.Frame = std::move(slot->Frame);
            slot->Frame = QImage();
            // The pane takes the new bytes and the slot gets the pane's old buffer back for reuse,
            // without copying a picture under the lock.
            p.Bytes.swap(slot->Bytes);
            p.FrameTime = slot->FrameTime;
            p.Scaled = QImage();
            slot->HasFrame = false;
            p.State = Phase::Live;
            ++p.Frames;
            ++m_framesShown;
            framed = true;
        }
        // Taken after the frame on purpose of order: when one call carries both, the pane keeps
        // the new picture but ends in Failed.
        if (slot->Failed) {
            p.State = Phase::Failed;
            p.Message = slot->Message;
            p.Kind = slot->Kind;
            p.RetryIn = slot->RetryIn;
            slot->Failed = false;
        }
    }
    setProperty("framesShown", m_framesShown);
    update(cellRect(window));
    // Steady live frames stop here, so the full set of properties is not rebuilt for each picture.
    // A failure goes on even when the state was Failed before, because its message, kind or
    // waiting time may differ.
    if (p.State == before && !(p.State == Phase::Failed))
        return;
    if (p.State == Phase::Failed && p.Kind == Failure::Transient)
        m_outage = true;
    if (p.State == Phase::Failed && p.Kind == Failure::LoginRequired)
        askLogin(false);
    // A server back after an outage may have changed what it offers.
    if (framed && before == Phase::Failed && kindBefore == Failure::Transient && m_outage && !m_catalogReader) {
        m_outage = false;
        restartCatalog();
    }
    publishState();
}

// Starts a reader only when a window plays, no list has been read and no reader exists, so callers
// may call it after any change without starting a second one.
void VideoGrid::needCatalog()
{
    if (!m_catalogRead && !m_catalogReader && !m_settings.PlayingWindows.empty())
        restartCatalog();
}

void VideoGrid::dropCatalogReader()
{
    if (m_catalogReader)
        m_catalogReader->abortRequest();
    m_catalogReader.reset();
    ++m_catalogGeneration; // a report still on its way from it finds another generation here
}

// The callback captures the generation after dropCatalogReader has raised it. If it was 4, the new
// reader reports with 5, and a late report carrying 4 is ignored. m_catalogRead is left alone, so
// a list already held stays in use while the new one is read.
void VideoGrid::restartCatalog()
{
    dropCatalogReader();
    CatalogServer server;
    server.Host = orvane::qt::toAnsi(m_settings.Host);
    server.Port = orvane::qt::toAnsi(m_settings.Port);
    if (const auto login = findLogin(serverText())) {
        server.User = login->User;
        server.Password = login->Password;
    }
    m_catalogReader = std::make_unique<SourceCatalog>(
        std::move(server), this, [this, generation = m_catalogGeneration](const CatalogResult& r) {
            if (generation == m_catalogGeneration)
                takeCatalog(r);
        });
}

// A report that is not Done only updates the problem text; the list held so far and the windows
// playing from it are untouched. A finished one replaces the list, and assignSources restarts the
// windows whose source has changed.
void VideoGrid::takeCatalog(const CatalogResult& result)
{
    if (!result.Done) {
        m_catalogProblem = result.Message;
        if (result.LoginRequired) {
            dropCatalogReader(); // it has ended: asked again once a login is typed
            askLogin(false);
        }
        publishState();
        update();
        return;
    }
    dropCatalogReader();
    m_catalog = result.Sources;
    m_catalogRead = true;
    m_catalogProblem.clear();
    assignSources();
    // Catches playing windows that still have no worker, leaving those assignSources has just
    // started, and those whose source did not change, to run on.
    for (int window : m_settings.PlayingWindows) {
        if (!pane(window).Worker)
            startWorker(window);
    }
    publishState();
    update();
}

void VideoGrid::assignSources()
{
    // Windows without a source of their own take the server's playable sources in order of their
    // names, each one once, leaving out those some window was given by hand.
    std::set<QString> taken;
    for (const QString& own : m_settings.Sources) {
        if (!own.isEmpty())
            taken.insert(own);
    }
    std::size_t next = 0;
    // With the list A, B, C, D and window 2 set to B by hand, window 1 takes A, window 3 skips B
    // and takes C, window 4 takes D, and the rest get nothing. Closed windows take their share
    // too, so opening or closing one never shifts the sources of the others.
    for (int w = 1; w <= kWindowCount; ++w) {
        Pane& p = pane(w);
        QString assigned;
        if (m_settings.Sources[static_cast<std::size_t>(w - 1)].isEmpty()) {
            while (next < m_catalog.size() && taken.count(m_catalog[next].Moniker))
                ++next;
            if (next < m_catalog.size())
                assigned = m_catalog[next++].Moniker;
        }
        // An unchanged window is left alone; otherwise each new list would interrupt every stream.
        if (assigned == p.Assigned)
            continue;
        p.Assigned = assigned;
        if (m_settings.PlayingWindows.count(w)) {
            stopWorker(w);
            clearPicture(w);
            startWorker(w);
        }
    }
}

// Several windows can report the same missing login at once, so one dialog is open at a time, and
// each server is asked about once unless `again` is true. Cancelling counts as asked, which keeps
// the next failed retry from opening the dialog again.
void VideoGrid::askLogin(bool again)
{
    const QString server = serverText();
    if (m_loginOpen || (!again && m_loginAsked.contains(server)))
        return;
    m_loginAsked.insert(server);
    m_loginOpen = true;
    auto* dialog = new LoginDialog(server, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::finished, this, [this, dialog, server](int result) {
        m_loginOpen = false;
        if (result != QDialog::Accepted)
            return;
        rememberLogin(server, Login{orvane::qt::toAnsi(dialog->user()), orvane::qt::toAnsi(dialog->password())});
        // The login is already stored under the server it was typed for, so it is found if the
        // control returns there.
        if (server != serverText())
            return; // the control moved to another server meanwhile
        // Every cell of this server asks again, with the login.
        if (!m_catalogRead)
            restartCatalog();
        // Comes after restartCatalog: needCatalog inside it then finds a reader under way and does
        // not start another.
        restartPlaying();
    });
    dialog->open();
}

// View ------------------------------------------------------------------------------------

void VideoGrid::bringIntoView(int window)
{
    if (m_view.Maximised)
        m_view.Maximised = window; // stays maximised, on the window asked for
    else if (!m_view.isVisible(window))
        m_view.PageStart = m_view.pageOf(window);
}

// Common end of every change to the layout, page or maximised window: it copies the flag into the
// settings, tells the workers and repaints.
void VideoGrid::viewChanged()
{
    m_settings.Maximised = m_view.Maximised != 0;
    publishVisibility();
    publishAreas();
    publishState();
    update();
}

void VideoGrid::publishVisibility()
{
    for (int w = 1; w <= kWindowCount; ++w) {
        Pane& p = pane(w);
        const bool shown = m_view.isVisible(w);
        // exchange stores the new flag and returns the old one, so a worker is woken only when its
        // window goes from hidden to shown, and by then the flag is already set for it to read.
        if (p.Shown->exchange(shown) != shown && shown && p.Worker)
            p.Worker->wakeBody();
    }
}

// Sizes are in device pixels, matching what paintEvent compares against: a 320 by 180 cell at a
// ratio of 1.5 asks for 480 by 270. Hidden windows keep their last size.
void VideoGrid::publishAreas()
{
    for (int w : m_view.visibleWindows())
        pane(w).Area->store(cellRect(w).size() * devicePixelRatio());
}

// Repaints only the cell that loses the selection and the one that gains it. It does not move the
// view; bringIntoView does that for openWindow.
void VideoGrid::select(int window)
{
    if (window == m_settings.SelectedWindow)
        return;
    const int before = m_settings.SelectedWindow;
    m_settings.SelectedWindow = window;
    if (before)
        update(cellRect(before));
    update(cellRect(window));
    publishState();
}

// Maximising a window also selects it. Passing 0 returns to the grid, on the page that holds the
// selected window, so the one just viewed large stays in sight.
void VideoGrid::setMaximised(int window)
{
    m_view.Maximised = window;
    if (window)
        m_settings.SelectedWindow = window;
    else
        m_view.PageStart = m_view.pageOf(m_settings.SelectedWindow ? m_settings.SelectedWindow : m_view.PageStart);
    viewChanged();
}

void VideoGrid::setLayout(int cells)
{
    if (!validLayout(cells))
        return;
    m_settings.Layout = cells;
    m_view.Layout = cells;
    m_view.Maximised = 0;
    m_view.PageStart = m_view.pageOf(m_settings.SelectedWindow ? m_settings.SelectedWindow : 1);
    viewChanged();
}

void VideoGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    publishAreas();
}

// Needed because a stalled window brings no frames and so nothing else would repaint it. The
// staleWindows property covers hidden windows too, while repaints are kept to visible ones.
void VideoGrid::checkAges()
{
    const QDateTime now = QDateTime::currentDateTime();
    QVariantList stale;
    for (int w = 1; w <= kWindowCount; ++w) {
        Pane& p = pane(w);
        if (p.Frame.isNull() || !m_settings.PlayingWindows.count(w))
            continue;
        const qint64 age = p.FrameTime.msecsTo(now);
        const bool old = age > kStaleAfterMs;
        if (old)
            stale << w;
        // Compared with what paintEvent last drew, in whole seconds: for a stale picture, ages of
        // 20100 and 20350 ms both read 20 and cost no repaint, while 21050 ms reads 21 and does.
        if (m_view.isVisible(w) && (old != p.StaleDrawn || (old && age / 1000 != p.AgeDrawn)))
            update(cellRect(w));
    }
    if (property("staleWindows").toList() != stale)
        setProperty("staleWindows", stale);
}

// While connecting, an old picture's age is more useful than the word "connecting", so it takes
// precedence. A failure hides the age here; the cell still gets its stale mark.
QString VideoGrid::stateText(const Pane& p, bool stale, qint64 ageSeconds) const
{
    switch (p.State) {
    case Phase::Idle: return {};
    case Phase::NoSource: return QStringLiteral("no source");
    case Phase::Connecting: return stale ? QStringLiteral("%1 s ago").arg(ageSeconds) : QStringLiteral("connecting");
    case Phase::Live: return stale ? QStringLiteral("%1 s ago").arg(ageSeconds) : QStringLiteral("live");
    case Phase::Failed:
        switch (p.Kind) {
        case Failure::Transient: return QStringLiteral("offline");
        case Failure::Permanent: return QStringLiteral("not playable");
        case Failure::LoginRequired: return QStringLiteral("login needed");
        }
    }
    return {};
}

// Empty when there is nothing to report. For a window without a source, a failed reading of the
// list is named before the plain waiting text, since m_catalogRead is false in both cases.
QString VideoGrid::problemText(const Pane& p) const
{
    const QString server = serverText();
    if (p.State == Phase::NoSource) {
        if (!m_catalogProblem.isEmpty())
            return QStringLiteral("Cannot read the sources of %1: %2").arg(server, m_catalogProblem);
        if (!m_catalogRead)
            return QStringLiteral("Reading the sources of %1 ...").arg(server);
        return QStringLiteral("%1 has no playable source left for this window").arg(server);
    }
    if (p.State != Phase::Failed)
        return {};
    switch (p.Kind) {
    case Failure::Transient:
        return QStringLiteral("%1: %2. Trying again in %3").arg(server, p.Message, seconds(p.RetryIn));
    case Failure::Permanent:
        return QStringLiteral("%1: %2. Not playable; trying again in %3").arg(server, p.Message, seconds(p.RetryIn));
    case Failure::LoginRequired:
        return QStringLiteral("%1 asks for a login (%2). Trying again in %3").arg(server, p.Message, seconds(p.RetryIn));
    }
    return {};
}

void VideoGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(24, 24, 24));
    const QDateTime now = QDateTime::currentDateTime();
    for (int window : m_view.visibleWindows()) {
        Pane& p = pane(window);
        const QRect r = cellRect(window);
        if (!r.intersects(event->rect()))
            continue;
        painter.fillRect(r, Qt::black);
        if (!p.Frame.isNull()) {
            // The picture keeps its proportions inside the cell: a 640 by 480 frame in a 320 by
            // 180 cell becomes 240 by 180, with black left at the sides.
            const QSize size = p.Frame.size().scaled(r.size(), Qt::KeepAspectRatio);
            const QRect target(r.center() - QPoint(size.width() / 2, size.height() / 2), size);
            const QSize device = size * devicePixelRatio();
            // Frames come decoded at the cell's size; only one that does not fit is scaled, once.
            if (p.Frame.size() == device) {
                painter.drawImage(target, p.Frame);
            } else {
                // The scaled copy is reused until the frame or the target size changes. cacheKey
                // identifies the image's content, so repaints caused by selection or age cost no
                // new scaling.
                if (p.ScaledKey != p.Frame.cacheKey() || p.Scaled.size() != device) {
                    p.Scaled = p.Frame.scaled(device, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                    p.ScaledKey = p.Frame.cacheKey();
                }
                painter.drawImage(target, p.Scaled);
            }
        }
        const qint64 age = p.Frame.isNull() ? 0 : p.FrameTime.msecsTo(now);
        const bool stale = !p.Frame.isNull() && age > kStaleAfterMs;
        CellLook look;
        look.Window = window;
        look.Name = nameOf(window);
        look.State = stateText(p, stale, age / 1000);
        // The order decides: a failure outranks a stale picture, and a stale picture outranks Live
        // and Connecting.
        look.StateTone = p.State == Phase::Failed  ? CellLook::Tone::Failed
                         : stale                   ? CellLook::Tone::Stale
                         : p.State == Phase::Live  ? CellLook::Tone::Live
                         : p.State == Phase::Idle  ? CellLook::Tone::Quiet
                                                   : CellLook::Tone::Waiting;
        look.Problem = problemText(p);
        look.Selected = window == m_settings.SelectedWindow;
        look.Stale = stale;
        look.StaleMark = QStringLiteral("Last frame %1").arg(p.FrameTime.toString(QStringLiteral("HH:mm:ss")));
        paintCellOverlay(painter, r, look);
        // Remembered for checkAges, which repaints the cell once these no longer hold. A cell
        // skipped above keeps its old values, as it was not redrawn.
        p.StaleDrawn = stale;
        p.AgeDrawn = age / 1000;
    }
}

bool VideoGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int w = m_view.windowAt(help->pos(), size());
        if (!w) {
            QToolTip::hideText();
            return true;
        }
        const Pane& p = pane(w);
        QString text = QStringLiteral("%1  %2").arg(w).arg(fullNameOf(w));
        const QString problem = problemText(p);
        if (!problem.isEmpty())
            text += u'\n' + problem;
        if (!p.Frame.isNull())
            text += QStringLiteral("\nLast frame %1").arg(p.FrameTime.toString(QStringLiteral("HH:mm:ss.zzz")));
        QToolTip::showText(help->globalPos(), text, this, cellRect(w));
        return true;
    }
    return QWidget::event(event);
}

void VideoGrid::mousePressEvent(QMouseEvent* event)
{
    if (const int w = m_view.windowAt(event->position().toPoint(), size()))
        select(w);
    QWidget::mousePressEvent(event);
}

// A closed window is opened first. openWindow never turns the grid into a maximised view by
// itself, so the toggle below still sees the state the user double-clicked in.
void VideoGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int w = m_view.windowAt(event->position().toPoint(), size());
    if (!w)
        return;
    if (!m_settings.PlayingWindows.count(w))
        openWindow(w);
    setMaximised(m_view.Maximised ? 0 : w);
}

void VideoGrid::keyPressEvent(QKeyEvent* event)
{
    const int selected = m_settings.SelectedWindow;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selected)
            setMaximised(m_view.Maximised ? 0 : selected);
        return;
    // Handled only while a window is maximised; otherwise the key goes on to the base class, which
    // leaves it to the parent.
    case Qt::Key_Escape:
        if (m_view.Maximised) {
            setMaximised(0);
            return;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (m_view.Maximised)
            break;
        const std::vector<int> shown = m_view.visibleWindows();
        // Up and Down move by one row of the square grid: with nine cells, Down from window 2 goes
        // to 5. Left and Right follow the numbers, so Right from 3 also goes to 4 in the next row.
        // A step to a window outside the view is dropped, so the arrows never turn the page.
        const int columns = m_view.Layout == 1 ? 1 : m_view.Layout == 4 ? 2 : m_view.Layout == 9 ? 3 : 4;
        const int step = event->key() == Qt::Key_Left    ? -1
                         : event->key() == Qt::Key_Right ? 1
                         : event->key() == Qt::Key_Up    ? -columns
                                                         : columns;
        const int next = (selected ? selected : shown.front()) + step;
        if (m_view.isVisible(next))
            select(next);
        return;
    }
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

// Mirrors the whole state into properties that can be read from outside the class. The lists
// sources, names, states and problems have one entry per window, window 1 at index 0.
void VideoGrid::publishState()
{
    setProperty("server", serverText());
    setProperty("selectedWindow", m_settings.SelectedWindow);
    QVariantList playing;
    for (int w : m_settings.PlayingWindows)
        playing << w;
    setProperty("playingWindows", playing);
    QStringList sources;
    QStringList names;
    QStringList states;
    QStringList problems;
    for (int w = 1; w <= kWindowCount; ++w) {
        sources << sourceOf(w);
        names << nameOf(w);
        // Passed as not stale, so the property holds the plain state and no age that would be
        // outdated a second later; checkAges publishes staleness on its own.
        states << stateText(pane(w), false, 0);
        problems << problemText(pane(w));
    }
    setProperty("problems", problems);
    setProperty("sources", sources);
    setProperty("names", names);
    setProperty("states", states);
    setProperty("framesShown", m_framesShown);
    setProperty("layout", m_view.Layout);
    setProperty("maximisedWindow", m_view.Maximised);
    QVariantList visible;
    for (int w : m_view.visibleWindows())
        visible << w;
    setProperty("visibleWindows", visible);
    QStringList catalog;
    for (const CatalogSource& s : m_catalog)
        catalog << s.Name;
    setProperty("catalog", catalog);
}

} // namespace livevideo
