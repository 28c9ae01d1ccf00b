// The live wall's pure parts: where cells go, how long a cell waits after a failure, and what a
// snapshot is called.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegion>

#include <chrono>

#include "GridLayout.h"
#include "Retry.h"
#include "Snapshot.h"
#include "orvane/Error.h"

using namespace livevideo;
using namespace std::chrono_literals;

namespace {

struct ViewCase {
    int layout;
    int pageStart;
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
    for (const QSize size : {QSize(617, 493), QSize(64, 64), QSize(1921, 1081)}) {
        QRegion covered;
        for (int w = 1; w <= 16; ++w) {
            const QRect cell = view.cellRect(w, size);
            if (std::find(c.visible.begin(), c.visible.end(), w) == c.visible.end()) {
                EXPECT_TRUE(cell.isEmpty()) << w;
                continue;
            }
            ASSERT_FALSE(cell.isEmpty()) << w;
            EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(cell)) << w;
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
            view.PageStart = view.pageOf(w);
            EXPECT_TRUE(view.isVisible(w)) << layout << " " << w;
        }
    }
    // A maximised window fills the grid alone.
    const GridView maximised{16, 1, 6};
    EXPECT_EQ(maximised.cellRect(6, QSize(617, 493)).size(), QSize(615, 491));
}

TEST(RetryDelay, TransientFailuresBackOffToTwoSecondsRefusalsWaitTen)
{
    RetryDelay delay;
    std::vector<std::chrono::milliseconds> waits;
    for (int i = 0; i < 6; ++i)
        waits.push_back(delay.after(Failure::Transient));
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{250ms, 500ms, 1000ms, 2000ms, 2000ms, 2000ms}));
    EXPECT_EQ(delay.after(Failure::Permanent), 10s);
    EXPECT_EQ(delay.after(Failure::LoginRequired), 10s);
    // A refusal in between, or a success, starts the transient waits over.
    EXPECT_EQ(delay.after(Failure::Transient), 250ms);
    EXPECT_EQ(delay.after(Failure::Transient), 500ms);
    delay.reset();
    EXPECT_EQ(delay.after(Failure::Transient), 250ms);
}

TEST(ClassifyFailure, ByWhatTheServerSaid)
{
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
    EXPECT_EQ(classifyFailure(orvane::Error("Connect timed out.")), Failure::Transient);
    EXPECT_EQ(classifyFailure(orvane::Error("Connection refused")), Failure::Transient);
}

TEST(SnapshotFileName, NamesTheSourceAndTheFramesTime)
{
    const QDateTime time(QDate(2026, 12, 17), QTime(13, 5, 42, 120));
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
    EXPECT_EQ(snapshotFileName(QStringLiteral("Камера склада"), time),
              QStringLiteral("Камера склада 2026-12-17 13-05-42.120.jpg"));
}

} // namespace
