/*
 * Searches one site for its video sources and checks them on a bounded number of threads.
 * SearchSite reads the object tree on the calling thread, publishes it through SearchProgress,
 * then lets ForEachInParallel run checkSource and file each report under its tree index. Apart
 * from the atomic stop flag, the shared state sits behind one mutex, so a snapshot can be taken
 * while the search runs. treeRead must come before the first sourceChecked, because it makes the
 * slots the reports go into, and finish comes last. ProbeSite runs the same sequence to its end
 * for a single caller.
 */
#include "SiteProbe.h"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <thread>

#include "orvane/CodePage.h"
#include "orvane/DisplayNameOrder.h"
#include "orvane/Error.h"
#include "orvane/VideoServer.h"

namespace orvaneprobe {

namespace {

using Clock = std::chrono::steady_clock;

// An absent outcome stays absent, so a probe that was not needed differs from one that took 0 ms.
std::optional<ProbeRun> runOf(const std::optional<orvane::ProbeOutcome>& outcome)
{
    if (!outcome)
        return std::nullopt;
    return ProbeRun{outcome->Ms, outcome->Failed, orvane::fromAnsi(outcome->Message)};
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A throw becomes Failed with the error's text and leaves Bytes at 0, so a picture that cannot be
// fetched does not change the source's state. Ms is taken after the try block and so covers failed
// fetches too.
FrameRun fetchFrame(const orvane::SearchSettings& settings, const std::string& moniker)
{
    FrameRun run;
    const auto start = Clock::now();
    try {
        run.Bytes = orvane::VideoServer(settings).liveFrame(moniker).size();
    } catch (const std::exception& error) {
        run.Failed = true;
        run.Message = orvane::fromAnsi(error.what());
    }
    run.Ms = msSince(start);
    return run;
}

SourceReport checkSource(const orvane::SearchSettings& settings, const SearchOptions& options,
                         const orvane::FoundSource& found)
{
    SourceReport report;
    try {
        report.Name = orvane::fromAnsi(found.Name);
        report.Moniker = orvane::fromAnsi(found.Moniker);
        const orvane::SourceCheck check = orvane::CheckSourceState(settings, found.Signal, found.Moniker);
        report.State = check.State;
        report.Reason = orvane::fromAnsi(check.Reason);
        report.Archive = runOf(check.Archive);
        report.Realtime = runOf(check.Realtime);
        if (options.FetchFrame &&
            (report.State == orvane::SourceState::Realtime || report.State == orvane::SourceState::Archive))
            report.Frame = fetchFrame(settings, found.Moniker);
    } catch (const std::exception&) { // out of memory: this source alone is lost
        // Fields filled before the throw keep their values; only the state is forced to Error.
        report.State = orvane::SourceState::Error;
    }
    return report;
}

} // namespace

void ForEachInParallel(std::size_t count, int jobs, const std::function<void(std::size_t)>& work)
{
    // Workers draw indices from one shared counter, so a slow item holds up only its own thread.
    // With count 3 and two threads, 0 to 2 are handed out once each, and the draws of 3 and 4 end
    // the two loops.
    std::atomic<std::size_t> next{0};
    const auto loop = [&] {
        for (std::size_t i = next++; i < count; i = next++)
            work(i);
    };
    // The max comes before the cast, since a negative int would become a huge size_t. Count 3 with
    // jobs 8 gives 3 threads, jobs 0 gives one, and count 0 gives none.
    const std::size_t threads = std::min(count, static_cast<std::size_t>(std::max(jobs, 1)));
    // Declared after next, which the threads use by reference, so the pool is destroyed, and its
    // threads joined, before next is.
    std::vector<std::jthread> pool;
    pool.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t)
        pool.emplace_back(loop);
    // The threads join as the pool goes.
}

void SearchProgress::treeRead(std::vector<orvane::FoundSource> found)
{
    const std::lock_guard lock(m_mutex);
    m_treeRead = true;
    // One empty slot for each source; a slot that stays empty marks a source not checked yet.
    m_reports.assign(found.size(), std::nullopt);
    m_found = std::move(found);
}

void SearchProgress::sourceChecked(std::size_t index, SourceReport report)
{
    const std::lock_guard lock(m_mutex);
    // An index without a slot is dropped, as every index is before the tree has been read.
    if (index < m_reports.size())
        m_reports[index] = std::move(report);
}

void SearchProgress::treeFailed(std::string message)
{
    const std::lock_guard lock(m_mutex);
    // An empty TreeError means no error to the reader, so a failure without a text gets a default
    // one.
    m_treeError = message.empty() ? std::string("the object tree cannot be read") : std::move(message);
}

void SearchProgress::finish()
{
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_changed.notify_all();
}

bool SearchProgress::waitUntilFinished(Clock::time_point deadline) const
{
    std::unique_lock lock(m_mutex);
    // The predicate covers spurious wake-ups and a finish that came before the wait began.
    return m_changed.wait_until(lock, deadline, [&] { return m_finished; });
}

bool SearchProgress::finished() const
{
    const std::lock_guard lock(m_mutex);
    return m_finished;
}

SearchProgress::Snapshot SearchProgress::snapshot() const
{
    Snapshot shot;
    std::vector<std::size_t> order;
    const std::lock_guard lock(m_mutex);
    shot.TreeRead = m_treeRead;
    shot.TreeError = m_treeError;
    // Collected by ascending tree index, the order the stable sort below keeps for equal names.
    for (std::size_t i = 0; i < m_reports.size(); ++i) {
        if (m_reports[i])
            order.push_back(i);
    }
    // A stopped search also finishes, but may leave empty slots, so m_finished alone is not
    // enough. A tree without sources is complete: 0 reports for 0 slots.
    shot.Complete = m_finished && m_treeRead && order.size() == m_reports.size();
    // Sorted by the names as the server sends them (ANSI), which the display-name order reads.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return orvane::DisplayNameLess(m_found[a].Name, m_found[b].Name);
    });
    shot.Site.Sources.reserve(order.size());
    // Copied, not moved, because later snapshots need the reports again.
    for (const std::size_t i : order)
        shot.Site.Sources.push_back(*m_reports[i]);
    return shot;
}

void SearchSite(const orvane::SearchSettings& settings, const SearchOptions& options, SearchProgress& progress)
{
    // The tree is read whole before any probe: a tree that cannot be read is reported as such,
    // not as a list cut short.
    std::vector<orvane::FoundSource> found;
    try {
        found = orvane::FindSources(settings);
    } catch (const std::exception& error) {
        progress.treeFailed(orvane::fromAnsi(error.what()));
        progress.finish();
        return;
    }
    // The workers read this copy without a lock, since found itself is moved into progress next.
    const std::vector<orvane::FoundSource> sources = found;
    progress.treeRead(std::move(found));
    ForEachInParallel(sources.size(), options.Jobs, [&](std::size_t i) {
        // After a stop request the remaining indices are still drawn but passed over, which leaves
        // their slots empty.
        if (progress.stopRequested())
            return;
        progress.sourceChecked(i, checkSource(settings, options, sources[i]));
    });
    progress.finish();
}

SiteReport ProbeSite(const orvane::SearchSettings& settings, const SearchOptions& options)
{
    SearchProgress progress;
    SearchSite(settings, options, progress);
    SearchProgress::Snapshot shot = progress.snapshot();
    // SearchSite reports an unreadable tree through progress and does not throw it, so the
    // exception is raised here.
    if (!shot.TreeRead)
        throw orvane::Error(orvane::toAnsi(shot.TreeError));
    return std::move(shot.Site);
}

} // namespace orvaneprobe
