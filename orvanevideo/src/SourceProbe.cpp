/*
 * Asks the server for one object's scripts list and folds the answer, or the exception, into a
 * ProbeOutcome. The reply goes straight to ReadScriptsList, so a reply that is not XML ends as a
 * success with both flags false, not as Failed.
 */
#include "SourceProbe.h"

#include <exception>

#include "orvane/Escape.h"
#include "orvane/HttpClient.h"

namespace orvanevideo {

namespace {
constexpr int kProbeTimeoutMs = 2500;
}

ProbeOutcome ProbeScriptsList(const orvane::ServerEndpoint& endpoint, const std::string& login,
                              const std::string& password, const std::string& moniker)
{
    ProbeOutcome outcome;
    try {
        orvane::RequestSettings settings;
        settings.ReadTimeoutMs = kProbeTimeoutMs;
        settings.Login = login;
        settings.Password = password;
        orvane::HttpClient http(std::move(settings));
        const std::string url =
            orvane::BuildObjectUrl(endpoint, orvane::EscapeObjectId(moniker), "/");
        const ScriptsList scripts = ReadScriptsList(http.Get(url));
        outcome.Video = scripts.Video;
        outcome.Ranges = scripts.Ranges;
    } catch (const std::exception& error) {
        // Starts again from the defaults, so a failed outcome holds no flag from the attempt.
        outcome = ProbeOutcome{};
        outcome.Failed = true;
        outcome.Message = error.what();
    }
    return outcome;
}

} // namespace orvanevideo
