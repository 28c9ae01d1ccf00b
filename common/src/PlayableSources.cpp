/*
 * Lists the objects of a server that can be played, sorted by display name. It collects candidates
 * from the object tree, then asks for the scripts list of each over the same client and keeps
 * those that prove playable or answer 401. The requests run one after another, so the time needed
 * grows with the number of candidates.
 */
#include "orvane/PlayableSources.h"

#include <algorithm>

#include "orvane/CodePage.h"
#include "orvane/DisplayNameOrder.h"
#include "orvane/Error.h"
#include "orvane/Escape.h"
#include "orvane/ScriptsList.h"
#include "orvane/SourceSearch.h"

namespace orvane {

std::vector<PlayableSource> ListPlayableSources(HttpClient& client, const ServerEndpoint& endpoint)
{
    std::vector<PlayableSource> candidates;
    const bool xml = WalkSources(client.Get(BuildServerUrl(endpoint, "/enum/all")),
                                 [&](const std::string& name, const XmlNode& node) {
                                     if (!HasVideoSignal(node))
                                         return;
                                     std::string moniker = node.childText("moniker");
                                     if (moniker.empty())
                                         return;
                                     PlayableSource& source = candidates.emplace_back();
                                     source.Name = name;
                                     // Convert before the move below empties moniker. The ANSI
                                     // form is the one that goes into the request URL.
                                     source.Moniker = toAnsi(moniker);
                                     source.MonikerText = std::move(moniker);
                                     source.Description = node.childText("description");
                                 });
    if (!xml)
        throw Error("The server's object tree is not an XML document");

    std::vector<PlayableSource> playable;
    ServerResponse scripts;
    for (PlayableSource& source : candidates) {
        try {
            // Only a refusal by HTTP status is handled per object; any other exception from this
            // request ends the whole listing.
            client.Get(BuildObjectUrl(endpoint, EscapeObjectId(source.Moniker), "/"), scripts);
        } catch (const HttpStatusError& refused) {
            // One object's refusal says nothing about the others; a login makes it playable.
            if (refused.status() == 401) {
                source.NeedsLogin = true;
                playable.push_back(std::move(source));
            }
            continue;
        }
        try {
            if (IsPlayable(ReadScriptsList(scripts)))
                playable.push_back(std::move(source));
        } catch (const Error&) {
            // A scripts list that does not parse: this object plays nothing we can tell.
        }
    }
    // Being stable, the sort leaves sources whose names compare equal in the order of the tree.
    std::stable_sort(playable.begin(), playable.end(), [](const PlayableSource& a, const PlayableSource& b) {
        return DisplayNameLess(a.Name, b.Name);
    });
    return playable;
}

} // namespace orvane
