#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvane/Cancellation.h"
#include "orvane/HttpClient.h"
#include "orvane/ServerUrl.h"
#include "orvane/SourceProbe.h"
#include "orvane/XmlDocument.h"

namespace orvane {

// The search for video sources: the object tree read and walk, the scripts-list probes and the
// rule that turns them into a source's state. Plain functions holding no state: any thread may
// call them; each request has a client of its own.

// What a search is told: host, port, credentials and the object tree's read time-out, as ANSI
// texts taken at the moment the search starts. The probes keep their own fixed time-out.
// Cancel, when set, ends every request of the search (tree, probes, frames) from outside.
struct SearchSettings {
    ServerEndpoint Endpoint;
    std::string Login;
    std::string Password;
    std::int32_t ReadTimeoutMs = 60000;
    std::shared_ptr<Cancellation> Cancel;
};

// GET "/enum/all" with the search's time-out and credentials. Throws Error.
ServerResponse RequestObjectTree(const SearchSettings& settings);

// Walks an object tree answer for sources. An answer whose content type lacks "text/xml" gives
// false and visits nothing. Otherwise the body is parsed (and freed: only the document is kept)
// and every "grandchild" with a "description" is handed over in walk order with its display
// name (ANSI). Throws Error when the body is not well-formed or a node cannot be read; a
// visitor's exception also ends the walk; sources visited before stay visited.
using SourceVisitor = std::function<void(const std::string& displayName, const XmlNode& node)>;
bool WalkSources(ServerResponse&& answer, const SourceVisitor& visitor);

// A source node's moniker as ANSI text, "" when it has none. Throws Error when the "moniker"
// element holds anything but one piece of text.
std::string ReadMoniker(const XmlNode& node);

enum class SourceState { Realtime, Archive, NoSignal, NotVideoSource, Error };

// The state as a source list shows it: "Realtime", "Archive", "No signal", "Not video source",
// "Error". Never throws.
const char* StateText(SourceState state);

// The reason a source without a video signal shows.
inline constexpr const char* kNoSignalReason = "the object tree reports no video signal for this source";

// What the check of one source found: its state; for "Error" and "No signal" the reason (ANSI,
// empty otherwise); and the probes it made, in the order made.
struct SourceCheck {
    SourceState State = SourceState::Error;
    std::string Reason;
    std::optional<ProbeOutcome> Archive;
    std::optional<ProbeOutcome> Realtime;
};

// The state rule, first match wins: no signal; the archive probe says yes (Archive) or fails
// (Error, and the realtime probe is not made); the realtime probe says yes (Realtime: the
// playable rule of IsPlayable) or fails (Error); otherwise not a video source. Each probe is
// called at most once, archive first; their exceptions pass through.
using Probe = std::function<ProbeOutcome()>;
SourceCheck DecideSourceState(bool signal, const Probe& archiveProbe, const Probe& realtimeProbe);

// The rule with the real probes (ProbeScriptsList with the settings' endpoint and credentials):
// a realtime source costs two requests. Never throws (bar bad_alloc).
SourceCheck CheckSourceState(const SearchSettings& settings, bool signal, const std::string& moniker);

// One source the walk found, before any probe. Texts are ANSI.
struct FoundSource {
    std::string Name;        // display name
    std::string Description; // the object's own description
    std::string Moniker;
    bool Signal = true;
};

// Reads the object tree and lists its sources in walk order. Throws Error when the tree cannot
// be read: the request fails, the answer is not XML, the body is not well-formed or a source's
// node cannot be read.
std::vector<FoundSource> FindSources(const SearchSettings& settings);

} // namespace orvane
