#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "orvane/SourceSearch.h"

namespace orvaneprobe {

// One scripts-list probe as it went: how long it took and, when it failed, the failure's text.
struct ProbeRun {
    double Ms = 0;
    bool Failed = false;
    std::string Message;
};

// One live picture asked of a source: its size (0 when the fetch failed), how long it took and
// the failure's text.
struct FrameRun {
    std::size_t Bytes = 0;
    double Ms = 0;
    bool Failed = false;
    std::string Message;
};

// One source as the search left it. Texts are UTF-8.
struct SourceReport {
    std::string Name;    // display name, as OrvaneVideo lists it
    std::string Moniker;
    orvane::SourceState State = orvane::SourceState::Error;
    std::optional<ProbeRun> Archive;  // none when the state needed no archive probe
    std::optional<ProbeRun> Realtime; // none when the state needed no realtime probe
    std::string Reason; // why the state is "Error" or "No signal"; empty otherwise
    std::optional<FrameRun> Frame; // only when frames were asked for and the source plays
};

// Every source of the site, in display-name order (orvane::CompareDisplayNames, as the live-video
// control lists them; sources of the same name keep the order of the object tree).
struct SiteReport {
    std::vector<SourceReport> Sources;
};

// How a search goes beyond its settings.
struct SearchOptions {
    int Jobs = 8;            // sources probed at once
    bool FetchFrame = false; // one live picture of every source that plays
};

// Runs work(i) once for every i below count, on at most `jobs` threads at once, and returns
// when all have ended. work runs on those threads and must not throw.
void ForEachInParallel(std::size_t count, int jobs, const std::function<void(std::size_t)>& work);

// What one search has found so far, shared by the thread that runs it and any thread that waits
// for it or reads it; every member is safe from any thread. A stop request lets the probes under
// way end (each has its own time-out) and starts no new one.
class SearchProgress final {
public:
    // A view of the search at one moment: the sources already checked, in display-name order.
    struct Snapshot {
        bool TreeRead = false;
        bool Complete = false;  // ended, with every source checked
        std::string TreeError;  // why the tree could not be read (UTF-8); empty otherwise
        SiteReport Site;
    };

    void requestStop() noexcept { m_stop = true; }
    bool stopRequested() const noexcept { return m_stop; }

    // The search's side.
    void treeRead(std::vector<orvane::FoundSource> found);
    void sourceChecked(std::size_t index, SourceReport report);
    void treeFailed(std::string message);
    void finish();

    // Waits until the search has ended (true) or the time has come (false).
    bool waitUntilFinished(std::chrono::steady_clock::time_point deadline) const;
    bool finished() const;
    Snapshot snapshot() const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::atomic<bool> m_stop{false};
    bool m_treeRead = false;
    bool m_finished = false;
    std::string m_treeError;
    std::vector<orvane::FoundSource> m_found;
    std::vector<std::optional<SourceReport>> m_reports;
};

// The whole search: the object tree request and walk on the calling thread, then every source's
// probes, `options.Jobs` sources at a time, each with the client library's probes and state
// rule, and with FetchFrame one live picture of each source that plays. Everything found lands in
// `progress`, which ends finished on every path; never throws (bar running out of memory).
void SearchSite(const orvane::SearchSettings& settings, const SearchOptions& options, SearchProgress& progress);

// The same search to its end, for one run of the command. Throws orvane::Error when the object
// tree cannot be read: the request fails, the answer is not XML, the body is not well-formed or
// a source's node cannot be read.
SiteReport ProbeSite(const orvane::SearchSettings& settings, const SearchOptions& options);

} // namespace orvaneprobe
