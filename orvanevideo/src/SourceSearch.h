#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "orvane/HttpClient.h"
#include "orvane/ServerUrl.h"
#include "orvane/XmlDocument.h"

namespace orvanevideo {

// The search for video sources without a window, shared by OrvaneVideo's main window (which runs
// it on its UI thread, one source after the other) and by orvane-probe (which runs the probes on
// several threads). Plain functions holding no state: any thread may call them.

// What a search is told: host, port, credentials and the object tree's read time-out, as ANSI
// texts taken at the moment the search starts. The probes keep their own fixed time-out.
struct SearchSettings {
    orvane::ServerEndpoint Endpoint;
    std::string Login;
    std::string Password;
    std::int32_t ReadTimeoutMs = 60000;
};

// GET "/enum/all" with the search's time-out and credentials. Throws orvane::Error.
orvane::ServerResponse RequestObjectTree(const SearchSettings& settings);

// Walks an object tree answer for sources. An answer whose content type lacks "text/xml" gives
// false and visits nothing. Otherwise the body is parsed (and freed: only the document is kept)
// and every "grandchild" with a "description" is handed over in walk order with its display
// name (ANSI). Throws orvane::Error when the body is not well-formed or a node cannot be read;
// a visitor's exception also ends the walk; sources visited before stay visited.
using SourceVisitor = std::function<void(const std::string& displayName, const orvane::XmlNode& node)>;
bool WalkSources(orvane::ServerResponse&& answer, const SourceVisitor& visitor);

// A source node's moniker as ANSI text, "" when it has none. Throws orvane::Error when the
// "moniker" element holds anything but one piece of text.
std::string ReadMoniker(const orvane::XmlNode& node);

enum class SourceState { Realtime, Archive, NoSignal, NotVideoSource, Error };

// The state as the source list shows it: "Realtime", "Archive", "No signal",
// "Not video source", "Error".
const char* StateText(SourceState state);

// The two probes of one source. Each sets failed first and asks the scripts list itself, so a
// realtime source costs two requests.
bool IsArchiveSource(const SearchSettings& settings, const std::string& moniker, bool& failed);
bool IsRealtimeSource(const SearchSettings& settings, const std::string& moniker, bool& failed);

// The state rule, first match wins: no signal; the archive probe says yes (Archive) or fails
// (Error, and the realtime probe is not tried); the realtime probe says yes (Realtime) or fails
// (Error); otherwise not a video source. Each probe is called at most once, archive first.
using Probe = std::function<bool(bool& failed)>;
SourceState DecideSourceState(bool signal, const Probe& isArchive, const Probe& isRealtime);

} // namespace orvanevideo
