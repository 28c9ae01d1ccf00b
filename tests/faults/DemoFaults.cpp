// The fault matrix, OrvaneDemo's columns: Connect in the service tree window, and the capture
// window's worker. The capture worker does not retry: a failure ends it (the window keeps its
// last picture); a response it cannot use but that is no failure leaves it polling.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <regex>
#include <string>

#include "FaultMatrix.h"
#include "UCaptureForm.h"
#include "orvane/sim/SimProcess.h"
#include "support/GuiHelpers.h"

using orvane::faults::FaultRow;
using orvane::faults::kDemoTimeoutMs;
using orvane::faults::kSlackMs;
using orvane::sim::SimProcess;

namespace {

constexpr int kSetupMs = 15000;

bool matches(const QString& text, const char* pattern)
{
    return std::regex_match(text.toStdString(), std::regex(pattern));
}

bool isFailure(const char* pattern) { return std::string(pattern).find("Failed!") != std::string::npos; }

class DemoFaults : public ::testing::TestWithParam<FaultRow> {
protected:
    const FaultRow& row = GetParam();
    const orvane::faults::SiteFile healthy{nullptr};
    const orvane::faults::SiteFile faulted{row.fault};
};

class DemoConnectFaults : public DemoFaults {};
class DemoCaptureFaults : public DemoFaults {};

TEST_P(DemoConnectFaults, StatusShowsTheFault)
{
    SimProcess sim(orvane::faults::TreeFaultArgs(row, healthy));
    if (!row.fault)
        sim.stop();
    orvane::demo::testing::MainFormFixture f;
    f.control<QLineEdit>("HostEdit")->setText(QString::fromStdString(sim.host()));
    f.control<QLineEdit>("PortEdit")->setText(QString::fromStdString(sim.port()));
    QElapsedTimer elapsed;
    elapsed.start();
    f.control<QPushButton>("ConnectButton")->click();
    EXPECT_LT(elapsed.elapsed(), kDemoTimeoutMs + kSlackMs);
    const QString status = f.form->statusBar()->currentMessage();
    EXPECT_TRUE(matches(status, row.demoConnect)) << status.toStdString();
    EXPECT_TRUE(f.control<QPushButton>("ConnectButton")->isEnabled());
}

TEST_P(DemoCaptureFaults, StatusShowsTheFault)
{
    SimProcess sim(orvane::faults::ObjectFaultArgs(row.fault ? faulted : healthy));
    QTemporaryDir dir;
    TCaptureForm form(nullptr, std::make_shared<orvane::demo::ProxyTexts>(), dir.path());
    int shown = 0;
    QObject::connect(&form, &TCaptureForm::responseShown, &form, [&] { ++shown; });
    form.show();
    form.Capture("http://" + sim.host() + ":" + sim.port() + "/cam" + row.captureTail);
    if (!row.fault) {
        // The server goes away while the window polls it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown > 0; }, kSetupMs)) << form.StatusText().toStdString();
        sim.stop();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return matches(form.StatusText(), row.demoCapture); },
                                kDemoTimeoutMs + kSlackMs))
        << form.StatusText().toStdString() << "\nexpected: " << row.demoCapture;
    ASSERT_NE(form.Thread(), nullptr);
    if (isFailure(row.demoCapture)) {
        // The worker has ended and stays ended; its failure text stays.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.Thread()->isFinished(); }, kSetupMs));
        EXPECT_TRUE(matches(form.StatusText(), row.demoCapture)) << form.StatusText().toStdString();
        // Capture again with the window open re-addresses the ended worker and does not revive it.
        const TCaptureThread* ended = form.Thread();
        form.Capture("http://" + sim.host() + ":" + sim.port() + "/cam/video?jpeg");
        EXPECT_EQ(form.Thread(), ended);
        EXPECT_TRUE(form.Thread()->isFinished());
    } else {
        // Polling goes on.
        const int before = shown;
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown > before; }, kDemoTimeoutMs + kSlackMs));
        EXPECT_FALSE(form.Thread()->isFinished());
        EXPECT_TRUE(matches(form.StatusText(), row.demoCapture)) << form.StatusText().toStdString();
    }
    // Closing waits for the worker: at most the request under way.
    QElapsedTimer elapsed;
    elapsed.start();
    form.close();
    EXPECT_LT(elapsed.elapsed(), kDemoTimeoutMs + kSlackMs);
    EXPECT_EQ(form.Thread(), nullptr);
}

std::string rowName(const ::testing::TestParamInfo<FaultRow>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Matrix, DemoConnectFaults,
                         ::testing::ValuesIn(orvane::faults::RowsWith([](const FaultRow& r) { return r.demoConnect; })),
                         rowName);
INSTANTIATE_TEST_SUITE_P(Matrix, DemoCaptureFaults,
                         ::testing::ValuesIn(orvane::faults::RowsWith([](const FaultRow& r) { return r.demoCapture; })),
                         rowName);

} // namespace
