// The fault matrix, StateFlip's columns: the console program run as a process against the tree's
// fault and against the sensor configuration's fault.
#include <chrono>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "FaultMatrix.h"
#include "RunStateFlip.h"
#include "orvane/sim/SimProcess.h"

using orvane::faults::FaultRow;
using orvane::sim::SimProcess;

namespace {

class StateFlipFaults : public ::testing::TestWithParam<FaultRow> {
protected:
    // Runs StateFlip for the sensor "Door" and checks its whole output. Its read time-out is a
    // fixed 150 s, which none of the rows that run it comes near; the bound below catches a
    // program that waits for a server that has already given up.
    static void expectOutput(const SimProcess& sim, const char* expected)
    {
        const auto start = std::chrono::steady_clock::now();
        const std::string output = runStateFlip({sim.host(), sim.port(), "Door", "1"});
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(std::regex_match(output, std::regex(expected))) << output;
        EXPECT_LT(elapsed, std::chrono::seconds(10));
    }
};

TEST_P(StateFlipFaults, ConsoleShowsTheFault)
{
    const FaultRow& row = GetParam();
    const orvane::faults::SiteFile healthy(nullptr);
    const orvane::faults::SiteFile faulted(row.fault);
    if (row.stateFlipTree) {
        SCOPED_TRACE("tree");
        SimProcess sim(orvane::faults::TreeFaultArgs(row, healthy));
        if (!row.fault)
            sim.stop();
        expectOutput(sim, row.stateFlipTree);
    }
    if (row.stateFlipSensor) {
        SCOPED_TRACE("sensor");
        SimProcess sim(orvane::faults::ObjectFaultArgs(faulted));
        expectOutput(sim, row.stateFlipSensor);
    }
}

INSTANTIATE_TEST_SUITE_P(Matrix, StateFlipFaults, ::testing::ValuesIn(orvane::faults::RowsWith([](const FaultRow& row) {
                             return row.stateFlipTree || row.stateFlipSensor;
                         })),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
