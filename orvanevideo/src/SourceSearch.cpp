/*
 * Fetches the server's object tree, walks it for sources and works out each source's state. The
 * answer of RequestObjectTree is moved into WalkSources, whose visitor receives the nodes;
 * ReadMoniker then gives the id that the two probes ask about. DecideSourceState takes the probes
 * as callbacks with only the failure flag, so its caller binds settings and moniker to them.
 */
#include "SourceSearch.h"

#include "SourceProbe.h"
#include "orvane/CodePage.h"
#include "orvane/ContentType.h"
#include "orvane/ObjectTree.h"

namespace orvanevideo {

orvane::ServerResponse RequestObjectTree(const SearchSettings& settings)
{
    orvane::RequestSettings request;
    request.ReadTimeoutMs = settings.ReadTimeoutMs;
    request.Login = settings.Login;
    request.Password = settings.Password;
    orvane::HttpClient http(std::move(request));
    return http.Get(orvane::BuildServerUrl(settings.Endpoint, "/enum/all"));
}

bool WalkSources(orvane::ServerResponse&& answer, const SourceVisitor& visitor)
{
    if (!orvane::IsXmlResponse(answer.ContentType))
        return false;
    const orvane::XmlDocument document = orvane::ParseObjectTree(answer.Body);
    // A large tree's body is not needed once parsed; the probes that follow may take long.
    answer = orvane::ServerResponse{};
    orvane::WalkGrandchildren(document.documentElement(),
                              [&visitor](const orvane::XmlNode& node, const std::string&,
                                         const std::string& displayName) { visitor(displayName, node); });
    return true;
}

std::string ReadMoniker(const orvane::XmlNode& node)
{
    return orvane::toAnsi(node.childText("moniker"));
}

const char* StateText(SourceState state)
{
    switch (state) {
    case SourceState::Realtime: return "Realtime";
    case SourceState::Archive: return "Archive";
    case SourceState::NoSignal: return "No signal";
    case SourceState::NotVideoSource: return "Not video source";
    case SourceState::Error: return "Error";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "Error";
}

bool IsArchiveSource(const SearchSettings& settings, const std::string& moniker, bool& failed)
{
    failed = false;
    const ProbeOutcome outcome = ProbeScriptsList(settings.Endpoint, settings.Login, settings.Password, moniker);
    // Handed out beside the result, because false alone cannot tell "not an archive" from "could
    // not ask".
    failed = outcome.Failed;
    return IsArchiveOutcome(outcome);
}

bool IsRealtimeSource(const SearchSettings& settings, const std::string& moniker, bool& failed)
{
    failed = false;
    const ProbeOutcome outcome = ProbeScriptsList(settings.Endpoint, settings.Login, settings.Password, moniker);
    failed = outcome.Failed;
    return IsRealtimeOutcome(outcome);
}

SourceState DecideSourceState(bool signal, const Probe& isArchive, const Probe& isRealtime)
{
    if (!signal)
        return SourceState::NoSignal;
    // One flag serves both probes, so it must be tested right after each call. With video but no
    // ranges, isArchive gives false without failing and isRealtime gives true: Realtime. With
    // ranges but no video both say no: NotVideoSource.
    bool failed = false;
    if (isArchive(failed))
        return SourceState::Archive;
    if (failed)
        return SourceState::Error;
    if (isRealtime(failed))
        return SourceState::Realtime;
    if (failed)
        return SourceState::Error;
    return SourceState::NotVideoSource;
}

} // namespace orvanevideo
