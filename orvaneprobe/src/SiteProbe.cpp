#include "SiteProbe.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>

#include "orvane/CodePage.h"
#include "orvane/DisplayNameOrder.h"

namespace orvaneprobe {

namespace {

std::optional<ProbeRun> runOf(const std::optional<orvane::ProbeOutcome>& outcome)
{
    if (!outcome)
        return std::nullopt;
    return ProbeRun{outcome->Ms, outcome->Failed, orvane::fromAnsi(outcome->Message)};
}

} // namespace

void ForEachInParallel(std::size_t count, int jobs, const std::function<void(std::size_t)>& work)
{
    std::atomic<std::size_t> next{0};
    const auto loop = [&] {
        for (std::size_t i = next++; i < count; i = next++)
            work(i);
    };
    const std::size_t threads = std::min(count, static_cast<std::size_t>(std::max(jobs, 1)));
    std::vector<std::jthread> pool;
    pool.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t)
        pool.emplace_back(loop);
    // The threads join as the pool goes.
}

SiteReport ProbeSite(const orvane::SearchSettings& settings, int jobs)
{
    // The tree is read whole before any probe: a tree that cannot be read is reported as such,
    // not as a list cut short.
    const std::vector<orvane::FoundSource> found = orvane::FindSources(settings);
    std::vector<SourceReport> reports(found.size());
    ForEachInParallel(found.size(), jobs, [&](std::size_t i) {
        SourceReport& report = reports[i];
        try {
            report.Name = orvane::fromAnsi(found[i].Name);
            report.Moniker = orvane::fromAnsi(found[i].Moniker);
            const orvane::SourceCheck check = orvane::CheckSourceState(settings, found[i].Signal, found[i].Moniker);
            report.State = check.State;
            report.Reason = orvane::fromAnsi(check.Reason);
            report.Archive = runOf(check.Archive);
            report.Realtime = runOf(check.Realtime);
        } catch (const std::exception&) { // out of memory: this source alone is lost
            report.State = orvane::SourceState::Error;
        }
    });

    // Sorted by the names as the server sends them (ANSI), which the display-name order reads.
    std::vector<std::size_t> order(found.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return orvane::DisplayNameLess(found[a].Name, found[b].Name);
    });
    SiteReport site;
    site.Sources.reserve(found.size());
    for (const std::size_t i : order)
        site.Sources.push_back(std::move(reports[i]));
    return site;
}

} // namespace orvaneprobe
