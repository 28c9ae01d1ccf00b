#include "SiteProbe.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "ScriptsList.h"
#include "SourceProbe.h"
#include "orvane/CodePage.h"
#include "orvane/Error.h"

namespace orvaneprobe {

namespace {

// What the walk found of one source, before any probe.
struct FoundSource {
    std::string Moniker; // ANSI, as it goes into the request
    bool Signal = true;
};

// The probe as OrvaneVideo's search makes it, timed, keeping the failure's text.
bool timedProbe(const orvanevideo::SearchSettings& settings, const std::string& moniker,
                bool (*verdict)(const orvanevideo::ProbeOutcome&), std::optional<ProbeRun>& run, bool& failed)
{
    const auto start = std::chrono::steady_clock::now();
    const orvanevideo::ProbeOutcome outcome =
        orvanevideo::ProbeScriptsList(settings.Endpoint, settings.Login, settings.Password, moniker);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    failed = outcome.Failed;
    run = ProbeRun{took.count(), outcome.Failed, orvane::fromAnsi(outcome.Message)};
    return verdict(outcome);
}

void probeSource(const orvanevideo::SearchSettings& settings, const FoundSource& found, SourceReport& report)
{
    report.State = orvanevideo::DecideSourceState(
        found.Signal,
        [&](bool& failed) {
            return timedProbe(settings, found.Moniker, orvanevideo::IsArchiveOutcome, report.Archive, failed);
        },
        [&](bool& failed) {
            return timedProbe(settings, found.Moniker, orvanevideo::IsRealtimeOutcome, report.Realtime, failed);
        });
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

SiteReport ProbeSite(const orvanevideo::SearchSettings& settings, int jobs)
{
    // The tree is read whole before any probe: a tree that cannot be read is reported as such,
    // not as a list cut short.
    std::vector<FoundSource> found;
    SiteReport site;
    orvane::ServerResponse answer = orvanevideo::RequestObjectTree(settings);
    const std::string contentType = answer.ContentType;
    const bool walked = orvanevideo::WalkSources(std::move(answer), [&](const std::string& displayName,
                                                                         const orvane::XmlNode& node) {
        FoundSource& source = found.emplace_back();
        source.Moniker = orvanevideo::ReadMoniker(node);
        source.Signal = orvanevideo::HasVideoSignal(node);
        SourceReport& report = site.Sources.emplace_back();
        report.Name = orvane::fromAnsi(displayName);
        report.Moniker = orvane::fromAnsi(source.Moniker);
    });
    if (!walked)
        throw orvane::Error("the answer is not an XML document (Content-Type \"" + contentType + "\")");

    ForEachInParallel(found.size(), jobs, [&](std::size_t i) {
        try {
            probeSource(settings, found[i], site.Sources[i]);
        } catch (const std::exception&) { // out of memory: this source alone is lost
            site.Sources[i].State = orvanevideo::SourceState::Error;
        }
    });
    std::stable_sort(site.Sources.begin(), site.Sources.end(),
                     [](const SourceReport& a, const SourceReport& b) { return a.Name < b.Name; });
    return site;
}

} // namespace orvaneprobe
