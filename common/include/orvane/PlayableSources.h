#pragma once
#include <string>
#include <vector>

#include "orvane/HttpClient.h"
#include "orvane/ServerUrl.h"

namespace orvane {

// One source a live view can play (IsPlayable), or one that would be once a login is given.
struct PlayableSource {
    std::string Name;        // display name, ANSI: the path of descriptions down the object tree
    std::string Moniker;     // ANSI, as it goes into a request
    std::string MonikerText; // the moniker as the document has it (UTF-8)
    std::string Description; // the object's own description as the document has it (UTF-8)
    bool NeedsLogin = false; // its scripts list answered 401
};

// Reads a server's playable sources through the caller's client (so one kept-alive connection
// carries the tree and every probe, with the client's time-out and login): each described
// object with a video signal and a moniker is asked for its scripts list. A 401 lists the
// source as needing a login; another refusal or a scripts list that does not parse drops it.
// Sorted by CompareDisplayNames, stable. Throws Error when the tree cannot be read (also when
// it is not XML) or a request gets no answer at all; the thread that owns the client calls it.
std::vector<PlayableSource> ListPlayableSources(HttpClient& client, const ServerEndpoint& endpoint);

} // namespace orvane
