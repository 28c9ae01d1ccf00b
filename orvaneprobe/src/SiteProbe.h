#pragma once
#include <cstddef>
#include <functional>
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

// One source as the search left it. Texts are UTF-8.
struct SourceReport {
    std::string Name;    // display name, as OrvaneVideo lists it
    std::string Moniker;
    orvane::SourceState State = orvane::SourceState::Error;
    std::optional<ProbeRun> Archive;  // none when the state needed no archive probe
    std::optional<ProbeRun> Realtime; // none when the state needed no realtime probe
    std::string Reason; // why the state is "Error" or "No signal"; empty otherwise
};

// Every source of the site, in display-name order (orvane::CompareDisplayNames, as the live-video
// control lists them; sources of the same name keep the order of the object tree).
struct SiteReport {
    std::vector<SourceReport> Sources;
};

// Runs work(i) once for every i below count, on at most `jobs` threads at once, and returns
// when all have ended. work runs on those threads and must not throw.
void ForEachInParallel(std::size_t count, int jobs, const std::function<void(std::size_t)>& work);

// The whole search: the object tree request and walk on the calling thread, then every source's
// probes, `jobs` sources at a time, each with the client library's probes and state rule.
// Throws orvane::Error when the object tree cannot be read: the request fails, the answer is
// not XML, the body is not well-formed or a source's node cannot be read.
SiteReport ProbeSite(const orvane::SearchSettings& settings, int jobs);

} // namespace orvaneprobe
