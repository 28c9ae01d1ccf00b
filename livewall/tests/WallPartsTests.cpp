// The live wall's pure parts: where cells go, how long a cell waits after a failure, how a cell's
// state moves, which window gets which source, and what a snapshot is called.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegion>

#include <chrono>
#include <set>

#include "CellMachine.h"
#include "GridLayout.h"
#include "Retry.h"
#include "Snapshot.h"
#include "SourceAssignment.h"
#include "orvane/Error.h"

using namespace livevideo;

// An overload in the namespace of QString is found by argument-dependent lookup, so a failed
// comparison prints readable text in quotes. The macros open and close a namespace only in a Qt
// built with one; otherwise QString and this overload are both global.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE
using namespace std::chrono_literals;

namespace {

// One view of the wall and the windows it must show. The visible windows are listed in ascending
// order, since the whole list is compared and not just its members.
struct ViewCase {
    int layout;
    // Number of the window in the page's first cell, counted from 1. A page may run past the last
    // window: 9 cells from window 10 show only 10 to 16 and leave two cells without a window.
    int pageStart;
    // 0 when no window is maximised; otherwise that window is the only visible one, whatever the
    // layout.
    int maximised;
    std::vector<int> visible;
};

class Views : public testing::TestWithParam<ViewCase> {};

// Every visible window has a cell inside the grid, no two cells meet, and a point of a cell finds
// its window; a window out of sight has no cell.
TEST_P(Views, CellsTileTheGridWithoutOverlap)
{
    const ViewCase& c = GetParam();
    const GridView view{c.layout, c.pageStart, c.maximised};
    EXPECT_EQ(view.visibleWindows(), c.visible);
    // 617, 493, 1921 and 1081 divide evenly by neither 3 nor 4, and 64 not by 3, so a rounding
    // mistake in the cell edges would show as an overlap or a cell outside the grid.
    for (const QSize size : {QSize(617, 493), QSize(64, 64), QSize(1921, 1081)}) {
        QRegion covered;
        // Goes through all sixteen windows, not just the expected ones, so that a hidden window
        // which still gets a cell is noticed.
        for (int w = 1; w <= 16; ++w) {
            const QRect cell = view.cellRect(w, size);
            if (std::find(c.visible.begin(), c.visible.end(), w) == c.visible.end()) {
                EXPECT_TRUE(cell.isEmpty()) << w;
                continue;
            }
            // Ends the test for this view at once, because the checks below, the centre point
            // above all, mean nothing for an empty rectangle.
            ASSERT_FALSE(cell.isEmpty()) << w;
            EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(cell)) << w;
            // The region holds only the cells of earlier windows, so each pair is compared once.
            // The cell is added after this check, or it would meet itself.
            EXPECT_FALSE(covered.intersects(cell)) << "window " << w << " covers another";
            covered += cell;
            EXPECT_EQ(view.windowAt(cell.center(), size), w);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, Views,
                         testing::Values(ViewCase{16, 1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
                                         ViewCase{9, 1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                                         ViewCase{9, 10, 0, {10, 11, 12, 13, 14, 15, 16}},
                                         ViewCase{4, 13, 0, {13, 14, 15, 16}},
                                         ViewCase{1, 7, 0, {7}},
                                         ViewCase{16, 1, 6, {6}}));

TEST(GridView, PageOfAWindowShowsIt)
{
    for (int layout : {1, 4, 9, 16}) {
        for (int w = 1; w <= 16; ++w) {
            GridView view{layout, 1, 0};
            // The page depends on the layout: with 4 cells window 6 belongs to the page starting
            // at 5, which shows 5 to 8.
            view.PageStart = view.pageOf(w);
            EXPECT_TRUE(view.isVisible(w)) << layout << " " << w;
        }
    }
    // A maximised window fills the grid alone.
    const GridView maximised{16, 1, 6};
    // The single cell is two pixels smaller than the grid each way: 617 - 2 = 615 and 493 - 2 =
    // 491.
    EXPECT_EQ(maximised.cellRect(6, QSize(617, 493)).size(), QSize(615, 491));
}

struct WaitCase {
    Failure failure;
    // Passing failures that came before this one, so 0 is the first. A negative count waits like
    // 0, and a large one such as 9 stays at the 2 s limit.
    int inRow;
    // Share of the fifth to take off, from 0 to 1. Values outside are held to that range: 7.0
    // gives the same 8000 ms as 1.0, and -3.0 the same 10000 ms as 0.
    double spread;
    std::chrono::milliseconds expected;
};

class RetryWaits : public testing::TestWithParam<WaitCase> {};

// Passing failures back off from 250 ms to 2 s, refusals wait 10 s, and the spread takes up to a
// fifth off, never more, so sixteen cells that failed together come back spread over that fifth.
TEST_P(RetryWaits, BackOffWithAFifthOfSpread)
{
    const WaitCase& c = GetParam();
    EXPECT_EQ(retryWait(c.failure, c.inRow, c.spread), c.expected);
}

// For example, the fourth failure in a row waits 2000 ms; a spread of 0.5 takes off half of its
// fifth, 200 ms, leaving 1800 ms. A refusal ignores the count: 5 in a row still wait 10 s.
INSTANTIATE_TEST_SUITE_P(
    Table, RetryWaits,
    testing::Values(WaitCase{Failure::Transient, 0, 0.0, 250ms}, WaitCase{Failure::Transient, 1, 0.0, 500ms},
                    WaitCase{Failure::Unreachable, 2, 0.0, 1000ms}, WaitCase{Failure::Unreachable, 3, 0.0, 2000ms},
                    WaitCase{Failure::Transient, 9, 0.0, 2000ms}, WaitCase{Failure::Transient, -1, 0.0, 250ms},
                    WaitCase{Failure::Transient, 0, 1.0, 200ms}, WaitCase{Failure::Unreachable, 3, 0.5, 1800ms},
                    WaitCase{Failure::Unreachable, 3, 1.0, 1600ms}, WaitCase{Failure::Permanent, 5, 0.0, 10000ms},
                    WaitCase{Failure::LoginRequired, 0, 1.0, 8000ms}, WaitCase{Failure::Permanent, 0, 7.0, 8000ms},
                    WaitCase{Failure::Permanent, 0, -3.0, 10000ms}));

TEST(RetryDelay, CountsPassingFailuresInARowAndSpreadsItsWaits)
{
    // One object is used down to the reset and beyond, because it carries the count from call to
    // call; the order of the calls below is part of the test.
    RetryDelay delay;
    std::vector<std::chrono::milliseconds> waits;
    for (int i = 0; i < 5; ++i)
        waits.push_back(delay.after(Failure::Unreachable, 0.0));
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{250ms, 500ms, 1000ms, 2000ms, 2000ms}));
    EXPECT_EQ(delay.after(Failure::Permanent, 0.0), 10s);
    // A refusal in between, or a success, starts the passing waits over.
    EXPECT_EQ(delay.after(Failure::Transient, 0.0), 250ms);
    // The failure just above has already been counted, so without this reset the next wait would
    // be 500 ms.
    delay.reset();
    EXPECT_EQ(delay.after(Failure::Transient, 0.0), 250ms);
    // Drawn spreads: every wait within its fifth, and not all the same.
    std::set<long long> drawn;
    for (int i = 0; i < 32; ++i) {
        // A new object for each draw keeps every wait the first in its row, 250 ms less at most
        // 50; a shared one would climb to 2 s.
        RetryDelay fresh;
        const std::chrono::milliseconds wait = fresh.after(Failure::Unreachable);
        EXPECT_GE(wait, 200ms);
        EXPECT_LE(wait, 250ms);
        drawn.insert(wait.count());
    }
    // Whole milliseconds from 200 to 250 allow 51 values; asking for only five different ones
    // among 32 draws leaves ample room for repeats.
    EXPECT_GT(drawn.size(), 4u);
}

TEST(ClassifyFailure, ByWhatTheServerSaid)
{
    // The 4xx answers are not all alike: 401 can be cured by a login, 408 and 429 may pass by
    // themselves, and the others listed count as refusals.
    const struct {
        int status;
        Failure expected;
    } answers[] = {{401, Failure::LoginRequired}, {403, Failure::Permanent}, {404, Failure::Permanent},
                   {400, Failure::Permanent},     {408, Failure::Transient}, {429, Failure::Transient},
                   {500, Failure::Transient},     {503, Failure::Transient}};
    for (const auto& a : answers)
        EXPECT_EQ(classifyFailure(orvane::HttpStatusError(a.status, "HTTP/1.1 " + std::to_string(a.status) + " X")),
                  a.expected)
            << a.status;
    // No answer at all: the server is out of reach.
    EXPECT_EQ(classifyFailure(orvane::Error("Connect timed out.")), Failure::Unreachable);
    EXPECT_EQ(classifyFailure(orvane::Error("Connection refused")), Failure::Unreachable);
}

struct StepCase {
    CellPhase now;
    CellEvent event;
    CellPhase next;
};

class CellSteps : public testing::TestWithParam<StepCase> {};

// Each row stands alone: the next phase follows from the current phase and the event, with no
// earlier steps to set up.
TEST_P(CellSteps, FollowTheTable)
{
    const StepCase& c = GetParam();
    EXPECT_EQ(nextPhase(c.now, c.event), c.next);
}

using P = CellPhase;
using E = CellEvent;
// The five phases and five events used here meet in all 25 pairs. A frame brings a failed cell
// straight back to live, without a new start.
INSTANTIATE_TEST_SUITE_P(
    Table, CellSteps,
    testing::Values(
        // A worker started: connecting, from anywhere (a new source, server or login).
        StepCase{P::Stopped, E::Start, P::Connecting}, StepCase{P::NoSource, E::Start, P::Connecting},
        StepCase{P::Connecting, E::Start, P::Connecting}, StepCase{P::Live, E::Start, P::Connecting},
        StepCase{P::Failed, E::Start, P::Connecting},
        // Playing without a source, and stopped.
        StepCase{P::Stopped, E::Wait, P::NoSource}, StepCase{P::Live, E::Wait, P::NoSource},
        StepCase{P::Failed, E::Wait, P::NoSource}, StepCase{P::NoSource, E::Wait, P::NoSource},
        StepCase{P::Connecting, E::Wait, P::NoSource}, StepCase{P::Stopped, E::Stop, P::Stopped},
        StepCase{P::NoSource, E::Stop, P::Stopped}, StepCase{P::Connecting, E::Stop, P::Stopped},
        StepCase{P::Live, E::Stop, P::Stopped}, StepCase{P::Failed, E::Stop, P::Stopped},
        // What a worker reports.
        StepCase{P::Connecting, E::Frame, P::Live}, StepCase{P::Live, E::Frame, P::Live},
        StepCase{P::Failed, E::Frame, P::Live}, StepCase{P::Connecting, E::Fail, P::Failed},
        StepCase{P::Live, E::Fail, P::Failed}, StepCase{P::Failed, E::Fail, P::Failed},
        // A late report of a worker let go changes nothing.
        StepCase{P::Stopped, E::Frame, P::Stopped}, StepCase{P::Stopped, E::Fail, P::Stopped},
        StepCase{P::NoSource, E::Frame, P::NoSource}, StepCase{P::NoSource, E::Fail, P::NoSource}));

// Fills the windows from window 1, which is entry 0, and leaves the rest empty, so a row needs to
// spell out only its leading windows.
WindowTexts texts(std::initializer_list<const char*> first)
{
    WindowTexts t;
    std::size_t i = 0;
    for (const char* s : first)
        t[i++] = QString::fromLatin1(s);
    return t;
}

struct AssignCase {
    const char* what;
    // Sources chosen by hand; an empty entry means the window takes its source from the list.
    WindowTexts own;
    // What the list gave each window last time, which a window keeps as long as that source is
    // still playable and the window has no choice of its own.
    WindowTexts before;
    std::vector<QString> playable;
    // Only what the list gives. A window with its own source stays empty here: own "b" in window 2
    // yields "a", "", "c".
    WindowTexts expected;
};

class Assignments : public testing::TestWithParam<AssignCase> {};

TEST_P(Assignments, NeverMoveAnotherWindowsSource)
{
    const AssignCase& c = GetParam();
    EXPECT_EQ(assignSources(c.own, c.before, c.playable), c.expected) << c.what;
}

// When "b" leaves the list, windows 1 and 3 keep "a" and "c", and window 2 gets "d", the first
// source nobody holds. When window 9 chooses "b", its former "i" becomes free and goes to window
// 10, the next one without a source.
INSTANTIATE_TEST_SUITE_P(
    Table, Assignments,
    testing::Values(
        AssignCase{"first read: in order, each once", {}, {}, {"a", "b", "c"}, texts({"a", "b", "c"})},
        AssignCase{"own sources are not given again", texts({"", "b"}), {}, {"a", "b", "c"}, texts({"a", "", "c"})},
        // Window 9 takes window 2's source by hand: windows 2-8 keep theirs, nobody shifts.
        AssignCase{"a choice for window 9",
                   texts({"", "", "", "", "", "", "", "", "b"}),
                   texts({"a", "b", "c", "d", "e", "f", "g", "h", "i"}),
                   {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
                   texts({"a", "b", "c", "d", "e", "f", "g", "h", "", "i", "j"})},
        AssignCase{"window 9 back to the list takes the next free",
                   {},
                   texts({"a", "b", "c", "d", "e", "f", "g", "h", ""}),
                   {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
                   texts({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"})},
        AssignCase{"a source gone from the list frees its window only",
                   {},
                   texts({"a", "b", "c"}),
                   {"a", "c", "d"},
                   texts({"a", "d", "c"})},
        AssignCase{"more windows than sources", {}, {}, {"a"}, texts({"a"})}));

TEST(SnapshotFileName, NamesTheSourceAndTheFramesTime)
{
    const QDateTime time(QDate(2026, 12, 17), QTime(13, 5, 42, 120));
    // Characters that file names cannot hold become one underscore each, a line break becomes a
    // space, and blanks at the ends go. A name that is empty or only dots falls back to
    // "Snapshot". The time is written with hyphens, as a colon is not allowed in Windows file
    // names.
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"Entrance", "Entrance 2026-12-17 13-05-42.120.jpg"},
        {"Back door / loading bay", "Back door _ loading bay 2026-12-17 13-05-42.120.jpg"},
        {"Lobby <east>: \"1\"|*?\\", "Lobby _east__ _1_____ 2026-12-17 13-05-42.120.jpg"},
        {"  two\nlines ", "two lines 2026-12-17 13-05-42.120.jpg"},
        {"..", "Snapshot 2026-12-17 13-05-42.120.jpg"},
        {"", "Snapshot 2026-12-17 13-05-42.120.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(snapshotFileName(QString::fromUtf8(c.source), time).toStdString(), c.expected) << c.source;
    // Letters outside ASCII pass through unchanged.
    EXPECT_EQ(snapshotFileName(QStringLiteral("Камера склада"), time),
              QStringLiteral("Камера склада 2026-12-17 13-05-42.120.jpg"));
}

} // namespace
