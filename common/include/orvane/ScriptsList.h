#pragma once
#include "orvane/HttpClient.h"
#include "orvane/XmlDocument.h"

namespace orvane {

// What an object's scripts list names: "video" (live frames) and "ranges" (a recorded archive).
struct ScriptsList {
    bool Video = false;
    bool Ranges = false;
};

// Reads an object's scripts list. An answer whose content type lacks "text/xml" names nothing
// (no error); a body that is not well-formed XML throws Error. Any thread.
ScriptsList ReadScriptsList(const ServerResponse& response);

// The one rule of what a live view can play: live video and no archive (a "Realtime" source).
// Never throws; any thread.
inline bool IsPlayable(const ScriptsList& scripts) { return scripts.Video && !scripts.Ranges; }

// The video-signal rule of the source search: only a "videosignal" child holding exactly one
// piece of text that is not exactly "true" means no signal. Missing, empty or otherwise
// structured elements count as a signal. Never throws; any thread.
bool HasVideoSignal(const XmlNode& grandchild);

} // namespace orvane
