/*
 * Finds the sources of a server and decides the state of a single one. The tree is fetched, parsed
 * and walked, and FindSources gathers its grandchildren into a list without probing them. The
 * state is settled separately, by up to two requests for the source's scripts list.
 */
#include "orvane/SourceSearch.h"

#include "orvane/CodePage.h"
#include "orvane/ContentType.h"
#include "orvane/Error.h"
#include "orvane/ObjectTree.h"

namespace orvane {

ServerResponse RequestObjectTree(const SearchSettings& settings)
{
    RequestSettings request;
    request.ReadTimeoutMs = settings.ReadTimeoutMs;
    request.Login = settings.Login;
    request.Password = settings.Password;
    HttpClient http(std::move(request));
    const Cancellation::Watch watch(settings.Cancel.get(), http);
    return http.Get(BuildServerUrl(settings.Endpoint, "/enum/all"));
}

// Takes the answer as an rvalue because it empties it after parsing. A content type other than XML
// returns false before the answer is changed or the visitor called.
bool WalkSources(ServerResponse&& answer, const SourceVisitor& visitor)
{
    if (!IsXmlResponse(answer.ContentType))
        return false;
    const XmlDocument document = ParseObjectTree(answer.Body);
    // A large tree's body is not needed once parsed; the probes that follow may take long.
    answer = ServerResponse{};
    WalkGrandchildren(document.documentElement(),
                      [&visitor](const XmlNode& node, const std::string&, const std::string& displayName) {
                          visitor(displayName, node);
                      });
    return true;
}

std::string ReadMoniker(const XmlNode& node)
{
    return toAnsi(node.childText("moniker"));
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
    // Reached only by a value that matches no enumerator. Without a default label, compilers can
    // warn when a new state lacks its case.
    return "Error";
}

// The order of the checks sets the result. No signal means no probe at all; an archive outcome
// wins without a realtime probe, and a failed archive probe ends as Error without trying realtime.
// Archive and Realtime are filled only for probes that ran.
SourceCheck DecideSourceState(bool signal, const Probe& archiveProbe, const Probe& realtimeProbe)
{
    SourceCheck check;
    if (!signal) {
        check.State = SourceState::NoSignal;
        check.Reason = kNoSignalReason;
        return check;
    }
    const ProbeOutcome& archive = check.Archive.emplace(archiveProbe());
    if (IsArchiveOutcome(archive)) {
        check.State = SourceState::Archive;
        return check;
    }
    if (archive.Failed) {
        check.State = SourceState::Error;
        check.Reason = FailureReason(archive);
        return check;
    }
    const ProbeOutcome& realtime = check.Realtime.emplace(realtimeProbe());
    if (IsRealtimeOutcome(realtime)) {
        check.State = SourceState::Realtime;
        return check;
    }
    if (realtime.Failed) {
        check.State = SourceState::Error;
        check.Reason = FailureReason(realtime);
        return check;
    }
    // Both probes got an answer, but neither counts as archive or realtime.
    check.State = SourceState::NotVideoSource;
    return check;
}

SourceCheck CheckSourceState(const SearchSettings& settings, bool signal, const std::string& moniker)
{
    // Capturing by reference is enough, as the probe is called only before this function returns.
    const Probe probe = [&] {
        return ProbeScriptsList(settings.Endpoint, settings.Login, settings.Password, moniker, settings.Cancel.get());
    };
    // The same probe serves both questions, so a source that is not an archive is asked for its
    // list a second time, with a timeout of its own.
    return DecideSourceState(signal, probe, probe);
}

std::vector<FoundSource> FindSources(const SearchSettings& settings)
{
    std::vector<FoundSource> found;
    ServerResponse answer = RequestObjectTree(settings);
    // Copied first, because WalkSources empties the answer and the error text below needs the
    // type.
    const std::string contentType = answer.ContentType;
    const bool walked = WalkSources(std::move(answer), [&](const std::string& displayName, const XmlNode& node) {
        FoundSource& source = found.emplace_back();
        source.Name = displayName;
        source.Description = toAnsi(node.childText("description"));
        source.Moniker = ReadMoniker(node);
        source.Signal = HasVideoSignal(node);
    });
    if (!walked)
        throw Error("the answer is not an XML document (Content-Type \"" + contentType + "\")");
    return found;
}

} // namespace orvane
