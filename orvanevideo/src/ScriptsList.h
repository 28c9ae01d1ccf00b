#pragma once
#include "orvane/HttpClient.h"
#include "orvane/XmlDocument.h"

namespace orvanevideo {

// What a scripts list names: "video" (live frames) and "ranges" (a recorded archive).
struct ScriptsList {
    bool Video = false;
    bool Ranges = false;
};

// Reads an object's scripts list. An answer whose content type lacks "text/xml" names nothing
// (no error); a body that is not well-formed XML throws orvane::Error.
ScriptsList ReadScriptsList(const orvane::ServerResponse& response);

// The video-signal rule of the source list: only a "videosignal" child holding exactly one piece
// of text that is not exactly "true" means no signal. Missing, empty or otherwise structured
// elements count as a signal. Never throws.
bool HasVideoSignal(const orvane::XmlNode& grandchild);

} // namespace orvanevideo
