// The fault matrix, OrvaneVideo's columns: the search (tree and scripts-list probe), the ranges
// build, and the two polling windows (live view, archive playback), which must also pick up
// again once a healthy server answers on the same port.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <optional>
#include <regex>
#include <string>

#include "FaultMatrix.h"
#include "UArchiveForm.h"
#include "UCaptureForm.h"
#include "UMainForm.h"
#include "VideoFrame.h"
#include "WindowLookup.h"
#include "orvane/sim/SimProcess.h"

using namespace orvanevideo;
using orvane::faults::FaultRow;
using orvane::faults::kSlackMs;
using orvane::sim::SimProcess;

namespace {

// Bound for the steps that no fault touches (a healthy request, a server starting).
constexpr int kSetupMs = 15000;
const char* const kLiveDone = "Connecting to video source \\.\\.\\.\\. Done! \\d+ bytes recived\\.";
const char* const kPlayDone = "Connecting to video source \\.\\.\\.\\. Done! \\d+ bytes recived\\. Frame \\d+\\.";

bool matches(const QString& text, const char* pattern)
{
    return std::regex_match(text.toStdString(), std::regex(pattern));
}

bool isFailure(const char* pattern) { return std::string(pattern).find("Failed!") != std::string::npos; }

void waitForStatus(QWidget* window, const char* pattern, int boundMs)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return matches(statusOf(window), pattern); }, boundMs))
        << "after " << boundMs << " ms: " << statusOf(window).toStdString() << "\nexpected: " << pattern;
}

void search(TMainForm& form, const SimProcess& sim)
{
    control<QLineEdit>(&form, "HostIPEdit")->setText(QString::fromStdString(sim.host()));
    control<QLineEdit>(&form, "HostPortEdit")->setText(QString::fromStdString(sim.port()));
    control<QLineEdit>(&form, "TimeoutEdit")->setText(QString::number(orvane::faults::kSearchTimeoutMs));
    form.StartButtonClick();
    EXPECT_TRUE(control<QPushButton>(&form, "StartButton")->isEnabled());
}

QString stateOf(TMainForm& form, const QString& name)
{
    auto* list = control<QTreeWidget>(&form, "SourcesListView");
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(0) == name)
            return list->topLevelItem(i)->text(1);
    }
    return QStringLiteral("(no row)");
}

class VideoFaults : public ::testing::TestWithParam<FaultRow> {
protected:
    const FaultRow& row = GetParam();
    const orvane::faults::SiteFile healthy{nullptr};
    const orvane::faults::SiteFile faulted{row.fault};

    TTandrilSource source(const SimProcess& sim, const char* moniker, std::int32_t kind) const
    {
        return makeSource(sim.host(), sim.port(), moniker, kind, "Video\\Cameras\\Fault");
    }
};

// One fixture per action, each instantiated with the rows of its own column.
class VideoSearchFaults : public VideoFaults {};
class VideoProbeFaults : public VideoFaults {};
class VideoRangesFaults : public VideoFaults {};
class VideoPollingFaults : public VideoFaults {};

TEST_P(VideoSearchFaults, ShowsTheTreeFault)
{
    SimProcess sim(orvane::faults::TreeFaultArgs(row, healthy));
    if (!row.fault)
        sim.stop();
    TMainForm form(false);
    QElapsedTimer elapsed;
    elapsed.start();
    search(form, sim);
    EXPECT_LT(elapsed.elapsed(), orvane::faults::kSearchTimeoutMs + kSlackMs);
    EXPECT_TRUE(matches(statusOf(&form), row.videoSearch)) << statusOf(&form).toStdString();
    if (!std::string(row.videoSearch).starts_with("Checking")) {
        EXPECT_EQ(control<QTreeWidget>(&form, "SourcesListView")->topLevelItemCount(), 0);
    }
}

TEST_P(VideoProbeFaults, GivesTheSourceState)
{
    SimProcess sim(orvane::faults::ObjectFaultArgs(faulted));
    TMainForm form(false);
    QElapsedTimer elapsed;
    elapsed.start();
    search(form, sim);
    // Two probes at most for the faulted source, the healthy ones answer at once.
    EXPECT_LT(elapsed.elapsed(), 2 * orvane::faults::kProbeTimeoutMs + kSlackMs);
    EXPECT_EQ(stateOf(form, QStringLiteral("Video\\Cameras\\Probe")).toStdString(), row.videoProbe);
    EXPECT_EQ(stateOf(form, QStringLiteral("Video\\Cameras\\Cam")), QStringLiteral("Realtime"));
}

TEST_P(VideoRangesFaults, ShowTheFault)
{
    SimProcess sim(orvane::faults::ObjectFaultArgs(row.fault ? faulted : healthy));
    TArchiveForm window(nullptr);
    window.show();
    window.SetSource(source(sim, "arc", TTandrilSource::kArchive));
    control<QLineEdit>(&window, "TimeoutEdit")->setText(QString::number(orvane::faults::kRangesTimeoutMs));
    if (!row.fault)
        sim.stop();
    QElapsedTimer elapsed;
    elapsed.start();
    window.BuildButtonClick();
    EXPECT_LT(elapsed.elapsed(), orvane::faults::kRangesTimeoutMs + kSlackMs);
    EXPECT_TRUE(matches(statusOf(&window), row.videoRanges)) << statusOf(&window).toStdString();
    const int rows = control<QTreeWidget>(&window, "RangesListView")->topLevelItemCount();
    if (std::string(row.name) == "stallShort") {
        EXPECT_GT(rows, 0);
    } else {
        EXPECT_EQ(rows, 0);
    }
    EXPECT_TRUE(control<QPushButton>(&window, "BuildButton")->isEnabled());
}

// Live view and playback side by side on one server: each shows the fault's text within its
// read time-out, keeps retrying, and shows frames again once a healthy server answers on the
// same port (for the server-down row: the same server started again).
TEST_P(VideoPollingFaults, ShowTheFaultAndRecover)
{
    std::optional<SimProcess> sim;
    sim.emplace(orvane::faults::ObjectFaultArgs(row.fault ? faulted : healthy));
    TCaptureForm live(nullptr);
    live.show();
    TArchiveForm archive(nullptr);
    archive.show();
    // The "play" archive's ranges are healthy; only its frames carry the fault.
    archive.SetSource(source(*sim, "play", TTandrilSource::kArchive));
    archive.BuildButtonClick();
    auto* ranges = control<QTreeWidget>(&archive, "RangesListView");
    ASSERT_GT(ranges->topLevelItemCount(), 0) << statusOf(&archive).toStdString();
    ranges->setCurrentItem(ranges->topLevelItem(0));

    live.SetSource(source(*sim, "cam", TTandrilSource::kRealtime));
    archive.ShowButtonClick();
    if (!row.fault) {
        waitForStatus(&live, kLiveDone, kSetupMs);
        waitForStatus(&archive, kPlayDone, kSetupMs);
        sim->stop();
    }
    waitForStatus(&live, row.videoLive, orvane::faults::kLiveTimeoutMs + kSlackMs);
    waitForStatus(&archive, row.videoPlayback, orvane::faults::kPlaybackTimeoutMs + kSlackMs);
    if (!isFailure(row.videoLive)) {
        EXPECT_FALSE(control<TVideoFrame>(&live, "VideoFrame")->Picture().isNull());
        EXPECT_FALSE(control<TVideoFrame>(&archive, "VideoFrame")->Picture().isNull());
        return;
    }

    if (row.fault) {
        const std::string port = sim->port();
        sim.reset();
        sim.emplace(orvane::faults::HealthyArgsOnPort(healthy, port));
    } else {
        sim->start();
    }
    // A request under way may still have to time out on the server that went away.
    waitForStatus(&live, kLiveDone, orvane::faults::kLiveTimeoutMs + kSlackMs);
    waitForStatus(&archive, kPlayDone, orvane::faults::kPlaybackTimeoutMs + kSlackMs);
    EXPECT_FALSE(control<TVideoFrame>(&live, "VideoFrame")->Picture().isNull());
    EXPECT_FALSE(control<TVideoFrame>(&archive, "VideoFrame")->Picture().isNull());
}

std::string rowName(const ::testing::TestParamInfo<FaultRow>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Matrix, VideoSearchFaults,
                         ::testing::ValuesIn(orvane::faults::RowsWith([](const FaultRow& r) { return r.videoSearch; })),
                         rowName);
INSTANTIATE_TEST_SUITE_P(Matrix, VideoProbeFaults,
                         ::testing::ValuesIn(orvane::faults::RowsWith([](const FaultRow& r) { return r.videoProbe; })),
                         rowName);
INSTANTIATE_TEST_SUITE_P(Matrix, VideoRangesFaults,
                         ::testing::ValuesIn(orvane::faults::RowsWith([](const FaultRow& r) { return r.videoRanges; })),
                         rowName);
INSTANTIATE_TEST_SUITE_P(Matrix, VideoPollingFaults, ::testing::ValuesIn(orvane::faults::RowsWith([](const FaultRow& r) {
                             return r.videoLive && r.videoPlayback;
                         })),
                         rowName);

} // namespace
