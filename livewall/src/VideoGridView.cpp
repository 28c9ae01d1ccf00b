// The grid's view: which cells are shown where, what each cell says, and the mouse and keys.
#include "VideoGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <QVariantList>

#include <algorithm>

#include "CellPainter.h"

namespace livevideo {

namespace {

// The default number format drops trailing zeros: 1500 ms reads "1.5 s" and 2000 ms reads "2 s".
QString seconds(std::chrono::milliseconds wait)
{
    return QString::number(static_cast<double>(wait.count()) / 1000.0) + QStringLiteral(" s");
}

} // namespace

// View ------------------------------------------------------------------------------------

void VideoGrid::bringIntoView(int window)
{
    if (m_view.Maximised)
        m_view.Maximised = window; // stays maximised, on the window asked for
    else if (!m_view.isVisible(window))
        m_view.PageStart = m_view.pageOf(window);
}

// The common end of setMaximised() and setLayout(), to be run after m_view has its new values. The
// settings keep only whether a window is maximised, while m_view keeps which one. The whole widget
// is repainted because cells move and change size.
void VideoGrid::viewChanged()
{
    m_settings.Maximised = m_view.Maximised != 0;
    publishVisibility();
    publishAreas();
    publishState();
    update();
}

// Goes through all windows, not just the visible ones, since those that left the view must be told
// too.
void VideoGrid::publishVisibility()
{
    for (int w = 1; w <= kWindowCount; ++w) {
        Pane& p = pane(w);
        const bool shown = m_view.isVisible(w);
        // exchange() stands first so that the flag is stored in every case, worker or not. Only a
        // change from hidden to shown wakes the worker: on a turn from windows 1-4 to 5-8, windows
        // 5-8 are woken, while 1-4 merely get false.
        if (p.Shown->exchange(shown) != shown && shown && p.Worker)
            p.Worker->wakeBody();
    }
}

// Areas are in device pixels: a cell of 400 x 300 at a ratio of 1.5 is stored as 600 x 450. Hidden
// windows keep the area they last had.
void VideoGrid::publishAreas()
{
    for (int w : m_view.visibleWindows())
        pane(w).Area->store(cellRect(w).size() * devicePixelRatio());
}

// Moves the selection without turning the page. Only the cells that lose and gain the mark are
// drawn again.
void VideoGrid::select(int window)
{
    if (window == m_settings.SelectedWindow)
        return;
    const int before = m_settings.SelectedWindow;
    m_settings.SelectedWindow = window;
    // 0 means that nothing was selected, so there is no old cell to redraw.
    if (before)
        update(cellRect(before));
    update(cellRect(window));
    publishState();
}

// Takes a window number, or 0 to go back to the grid. Maximising also selects the window, so the
// later restore lands on the page that holds it; with no selection the page stays where it was.
void VideoGrid::setMaximised(int window)
{
    m_view.Maximised = window;
    if (window)
        m_settings.SelectedWindow = window;
    else
        m_view.PageStart = m_view.pageOf(m_settings.SelectedWindow ? m_settings.SelectedWindow : m_view.PageStart);
    viewChanged();
}

// Also ends a maximised view and shows the page of the selected window, or that of window 1 when
// none is selected.
void VideoGrid::setLayout(int cells)
{
    // layoutText() serves as the check here: a cell count it has no text for is ignored and the
    // view stays unchanged.
    if (layoutText(cells).isEmpty())
        return;
    m_settings.Layout = cells;
    // Set before pageOf() is asked, so that the page is worked out for the new number of cells.
    m_view.Layout = cells;
    m_view.Maximised = 0;
    m_view.PageStart = m_view.pageOf(m_settings.SelectedWindow ? m_settings.SelectedWindow : 1);
    viewChanged();
}

// Cell sizes follow the widget's size, so the stored areas must be renewed. Qt itself schedules
// the repaint after a resize.
void VideoGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    publishAreas();
}

// Finds the playing windows whose last frame is too old, hidden ones included, and redraws visible
// cells whose text would change. It relies on StaleDrawn and AgeDrawn, which paintEvent() leaves
// behind.
void VideoGrid::checkAges()
{
    const QDateTime now = QDateTime::currentDateTime();
    QVariantList stale;
    for (int w = 1; w <= kWindowCount; ++w) {
        Pane& p = pane(w);
        if (p.Frame.isNull() || !m_settings.PlayingWindows.count(w))
            continue;
        const qint64 age = p.FrameTime.msecsTo(now);
        // Must stay the same strict comparison as in paintEvent(). If the two disagreed, a cell at
        // the limit would be redrawn on each check.
        const bool old = age > kStaleAfterMs;
        if (old)
            stale << w;
        // Two cases need a repaint: the stale mark comes or goes, or an old frame's age reaches
        // another whole second. With 7 drawn, an age of 7400 ms changes nothing and 8010 ms
        // redraws. A fresh cell shows no age and is left alone.
        if (m_view.isVisible(w) && (old != p.StaleDrawn || (old && age / 1000 != p.AgeDrawn)))
            update(cellRect(w));
    }
    // The loop fills the list in window order, so comparing the lists tells whether the set of
    // stale windows changed.
    if (property("staleWindows").toList() != stale)
        setProperty("staleWindows", stale);
}

// An old picture's age replaces "connecting" and "live" only; a failure or a missing source keeps
// its own words. ageSeconds is used only when stale is true, for instance 12 gives "12 s ago".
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
    // Reached only with a value that no case above names.
    return {};
}

// Gives the longer explanation for a cell without a source or with a failure, and an empty string
// in the other phases. The wait is printed as stored in RetryIn; it does not count down here.
QString VideoGrid::problemText(const Pane& p) const
{
    const QString server = serverText();
    if (p.State == Phase::NoSource) {
        // The problem is looked at before m_catalogRead, so a failed read shows its reason instead
        // of "Reading". Both values go into one arg() call, which replaces in a single pass: a
        // "%1" inside the problem text stays as it is.
        if (!m_catalogProblem.isEmpty())
            return QStringLiteral("Cannot read the sources of %1: %2").arg(server, m_catalogProblem);
        if (!m_catalogRead)
            return QStringLiteral("Reading the sources of %1 ...").arg(server);
        return {}; // every playable source has its window: the strip's "no source" says it all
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

// Draws from the panes' current values and notes what it showed, for checkAges() to compare with.
// Ages in one paint share a single "now", so the cells agree with each other.
void VideoGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The widget is set to paint opaquely, so Qt does not clear it first: the gaps between cells
    // have to be filled here.
    painter.fillRect(event->rect(), QColor(24, 24, 24));
    const QDateTime now = QDateTime::currentDateTime();
    for (int window : m_view.visibleWindows()) {
        Pane& p = pane(window);
        const QRect r = cellRect(window);
        if (!r.intersects(event->rect()))
            continue;
        painter.fillRect(r, Qt::black);
        if (!p.Frame.isNull()) {
            const QSize size = p.Frame.size().scaled(r.size(), Qt::KeepAspectRatio);
            const QRect target(r.center() - QPoint(size.width() / 2, size.height() / 2), size);
            const QSize device = size * devicePixelRatio();
            // Frames come decoded at the cell's size; only one that does not fit is scaled, once.
            if (p.Frame.size() == device) {
                painter.drawImage(target, p.Frame);
            } else {
                // The scaled copy is kept until another frame arrives, seen by its cacheKey, or
                // the target size changes. Repaints for the selection or the age then reuse it.
                if (p.ScaledKey != p.Frame.cacheKey() || p.Scaled.size() != device) {
                    // The target size already has the frame's proportions, so the ratio need not
                    // be kept a second time.
                    p.Scaled = p.Frame.scaled(device, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                    p.ScaledKey = p.Frame.cacheKey();
                }
                painter.drawImage(target, p.Scaled);
            }
        }
        // Without a frame the age is 0 and the cell is never stale, whatever FrameTime holds.
        const qint64 age = p.Frame.isNull() ? 0 : p.FrameTime.msecsTo(now);
        const bool stale = !p.Frame.isNull() && age > kStaleAfterMs;
        CellLook look;
        look.Window = window;
        look.Name = nameOf(window);
        look.State = stateText(p, stale, age / 1000);
        // The order decides: a failure outranks an old picture, and an old picture outranks the
        // phase. A connecting cell that still shows an old frame is therefore drawn as stale, not
        // as waiting.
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
        // Stored after drawing. Without these two values checkAges() could not tell a cell that is
        // up to date from one that needs a repaint.
        p.StaleDrawn = stale;
        p.AgeDrawn = age / 1000;
    }
}

// Builds the tool tip when Qt asks for it, so its text is that of the moment and does not follow
// later changes. Other events go to QWidget.
bool VideoGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int w = m_view.windowAt(help->pos(), size());
        // Between cells a tip left from a cell is hidden, and the event counts as handled.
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
        // The rectangle ties the tip to its cell: Qt hides it when the mouse leaves that area.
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

// Toggles: with a window maximised, a double click goes back to the grid; otherwise it enlarges
// the cell under the mouse, opening it first if it does not play. Qt sends a normal press before
// the double click, so the cell is already selected by then.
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
        // Return is consumed even when nothing is selected, while Escape goes on to QWidget unless
        // it had a maximised view to end.
        return;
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
        // A maximised view has no neighbours to move to, so the arrow keys go on to QWidget.
        if (m_view.Maximised)
            break;
        const std::vector<int> shown = m_view.visibleWindows();
        const int columns = m_view.columns();
        const int step = event->key() == Qt::Key_Left    ? -1
                         : event->key() == Qt::Key_Right ? 1
                         : event->key() == Qt::Key_Up    ? -columns
                                                         : columns;
        // Steps by window number. With three columns, from 5 Up gives 2 and Down gives 8, and
        // Right from 3 gives 4 at the start of the next row. With no selection the step counts
        // from the first window shown.
        const int next = (selected ? selected : shown.front()) + step;
        // A step that leaves the page is dropped: the arrows neither turn the page nor wrap round.
        if (m_view.isVisible(next))
            select(next);
        return;
    }
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

// Rebuilds its values from the current state on each call, so callers need not say what changed.
// select() and viewChanged() end with it.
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
    // Each list gets one entry per window, empty or not, so window w is at index w - 1 in all
    // four.
    for (int w = 1; w <= kWindowCount; ++w) {
        sources << sourceOf(w);
        names << nameOf(w);
        // Stated as not stale with an age of 0, so the text gives the phase itself and does not go
        // out of date as time passes.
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
    // A list of its own, as the visible windows depend on the page and the maximised window
    // together.
    for (int w : m_view.visibleWindows())
        visible << w;
    setProperty("visibleWindows", visible);
    QStringList catalog;
    for (const CatalogSource& s : m_catalog)
        catalog << s.Name;
    setProperty("catalog", catalog);
}

} // namespace livevideo
