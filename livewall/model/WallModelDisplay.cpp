/*
 * Keeps the layout, page, selection and maximised window in step between m_grid and m_settings,
 * and builds the state and problem texts of each cell. A change to what is in sight ends in
 * gridChanged(), which tells the workers' slots before the view. A change of selection alone goes
 * through select(), which signals just the cells concerned. Windows count from 1, and 0 stands for
 * no selection or nothing maximised. The text methods change nothing and measure age and waiting
 * time against the caller's clock value.
 */
#include "WallModel.h"

#include <algorithm>
#include <cmath>

#include "FrameWorker.h"

// The model's side that faces the view: what is in sight (layout, page, selection, maximised cell)
// and the texts each cell shows.
namespace livevideo {

namespace {

// Both branches round up, so the text never promises a retry too early: 1001 ms gives "2 s", 250
// ms gives "0.3 s".
QString waitText(std::chrono::milliseconds wait)
{
    if (wait.count() <= 0)
        return QStringLiteral("Trying again now");
    // Whole seconds counting down; a short wait in tenths, so it never reads "0 s".
    const QString amount = wait.count() >= 1000
                               ? QString::number((wait.count() + 999) / 1000)
                               : QString::number(std::ceil(static_cast<double>(wait.count()) / 100.0) / 10.0);
    return QStringLiteral("Trying again in %1 s").arg(amount);
}

} // namespace

// What is in sight ------------------------------------------------------------------------------

void WallModel::bringIntoView(int window)
{
    // Changes m_grid alone; workers and view learn of it when gridChanged() runs.
    if (m_grid.Maximised)
        m_grid.Maximised = window; // stays maximised, on the window asked for
    else if (!m_grid.isVisible(window))
        m_grid.PageStart = m_grid.pageOf(window);
}

void WallModel::gridChanged()
{
    m_settings.Maximised = m_grid.Maximised != 0;
    publishVisibility();
    emit wallChanged();
}

void WallModel::publishVisibility()
{
    for (int w = 1; w <= kWindowCount; ++w) {
        Slot& slot = m_slots[index(w)];
        const bool shown = m_grid.isVisible(w);
        // The flag is stored before the wake, so a woken worker finds its cell shown. Only the
        // step from hidden to shown wakes it.
        if (slot.Shown->exchange(shown) != shown && shown && slot.Worker)
            slot.Worker->wakeBody();
    }
}

void WallModel::select(int window)
{
    const int before = m_settings.SelectedWindow;
    if (window == before)
        return;
    // Stored before the signals, so a slot that reads the selection sees the new one.
    m_settings.SelectedWindow = window;
    if (before)
        emit cellChanged(before);
    emit cellChanged(window);
}

void WallModel::setLayout(int cells)
{
    // An empty text marks a cell count that is no known layout; nothing changes then.
    if (layoutText(cells).isEmpty())
        return;
    m_settings.Layout = cells;
    m_grid.Layout = cells;
    m_grid.Maximised = 0;
    m_grid.PageStart = m_grid.pageOf(m_settings.SelectedWindow ? m_settings.SelectedWindow : 1);
    gridChanged();
}

void WallModel::setMaximised(int window)
{
    m_grid.Maximised = window;
    // PageStart is not touched while a window is maximised, so on the way back (window 0) it is
    // worked out again from the selection, which may have moved to another page.
    if (window)
        m_settings.SelectedWindow = window;
    else
        m_grid.PageStart = m_grid.pageOf(m_settings.SelectedWindow ? m_settings.SelectedWindow : m_grid.PageStart);
    gridChanged();
}

void WallModel::turnPage(int pages)
{
    if (m_grid.Maximised)
        return;
    const int cells = m_grid.columns() * m_grid.columns();
    const int last = m_grid.pageOf(kWindowCount);
    // Clamping to the first and last page start makes a turn past either end a no-op through the
    // check below.
    const int start = std::clamp(m_grid.PageStart + pages * cells, 1, last);
    if (start == m_grid.PageStart)
        return;
    // The selection keeps its place on the page, as far as the last page has one.
    const int selected = m_settings.SelectedWindow ? m_settings.SelectedWindow : m_grid.PageStart;
    // Must run before PageStart changes, as it needs the old start. With 2 columns, page start 1
    // and window 3 selected, one page on gives start 5 and selection 7.
    m_settings.SelectedWindow = std::min(start + (selected - m_grid.PageStart), kWindowCount);
    m_grid.PageStart = start;
    gridChanged();
}

void WallModel::moveSelection(int step)
{
    if (m_grid.Maximised)
        return;
    // With nothing selected the step counts from the page's first window, so a step of 1 selects
    // its second.
    const int from = m_settings.SelectedWindow ? m_settings.SelectedWindow : m_grid.PageStart;
    const int next = from + step;
    if (next < 1 || next > kWindowCount)
        return;
    // On the same page two cells change at most; beyond it the page turns and the whole wall is
    // told.
    if (m_grid.isVisible(next)) {
        select(next);
        return;
    }
    m_settings.SelectedWindow = next;
    m_grid.PageStart = m_grid.pageOf(next);
    gridChanged();
}

void WallModel::setCellArea(int window, QSize devicePixels)
{
    m_slots[index(window)].Area->store(devicePixels);
}

// What the cells say -------------------------------------------------------------------------

bool WallModel::isStale(int window, SteadyTime now) const
{
    const Cell& c = cell(window);
    // A cell that has no picture is never stale, however long it waits.
    return !c.Frame.isNull() && now - c.Received > kStaleAfter;
}

QString WallModel::stateText(int window, SteadyTime now) const
{
    const Cell& c = cell(window);
    const auto age = [&] {
        // Cut to whole seconds: 7.9 s reads "7 s ago".
        const auto s = std::chrono::duration_cast<std::chrono::seconds>(now - c.Received).count();
        return QStringLiteral("%1 s ago").arg(s);
    };
    switch (c.Phase) {
    case CellPhase::Stopped: return QStringLiteral("stopped");
    case CellPhase::NoSource: return QStringLiteral("no source");
    // While reconnecting, an old picture still on screen makes its age matter more than the phase.
    case CellPhase::Connecting: return isStale(window, now) ? age() : QStringLiteral("connecting");
    case CellPhase::Live: return isStale(window, now) ? age() : QStringLiteral("live");
    case CellPhase::Failed:
        switch (c.Kind) {
        case Failure::Transient:
        case Failure::Unreachable: return QStringLiteral("offline");
        case Failure::Permanent: return QStringLiteral("not playable");
        case Failure::LoginRequired: return QStringLiteral("login needed");
        }
    }
    return {};
}

QString WallModel::problemText(int window, SteadyTime now) const
{
    const QString& recordProblem = cell(window).RecordProblem;
    if (recordProblem.isEmpty())
        return sourceProblemText(window, now);
    // Both troubles can hold at once; the source's comes first, the recording's on its own line.
    const QString source = sourceProblemText(window, now);
    const QString stopped = QStringLiteral("Recording stopped: ") + recordProblem;
    return source.isEmpty() ? stopped : source + u'\n' + stopped;
}

QString WallModel::sourceProblemText(int window, SteadyTime now) const
{
    const Cell& c = cell(window);
    if (c.Phase != CellPhase::NoSource && c.Phase != CellPhase::Failed)
        return {}; // asked for every frame drawn: nothing built for a cell without trouble
    const QString server = serverText();
    if (c.Phase == CellPhase::NoSource) {
        // Asked before the plain problem text, which would otherwise win and hide the offer to log
        // in.
        if (m_catalogNeedsLogin)
            return QStringLiteral("%1 asks for a login to list its sources (%2). Click to log in")
                .arg(server, m_catalogProblem);
        if (!m_catalogProblem.isEmpty())
            return QStringLiteral("Cannot read the sources of %1: %2").arg(server, m_catalogProblem);
        if (!m_catalogRead)
            return QStringLiteral("Reading the sources of %1 ...").arg(server);
        return {}; // every playable source has its window: the strip's "no source" says it all
    }
    if (c.Phase != CellPhase::Failed)
        return {};
    // A retry time already past gives a negative wait, which reads "Trying again now".
    const QString retry = waitText(std::chrono::duration_cast<std::chrono::milliseconds>(c.RetryAt - now));
    switch (c.Kind) {
    case Failure::Transient:
    // All texts go into one arg() call, so a "%1" inside the message is not taken for a
    // placeholder.
    case Failure::Unreachable: return QStringLiteral("%1: %2. %3").arg(server, c.Message, retry);
    // Lower case because the retry text continues the sentence after the semicolon.
    case Failure::Permanent: return QStringLiteral("%1: %2. Not playable; %3").arg(server, c.Message, retry.toLower());
    case Failure::LoginRequired:
        return QStringLiteral("%1 asks for a login (%2). Click to log in. %3").arg(server, c.Message, retry);
    }
    return {};
}

} // namespace livevideo
