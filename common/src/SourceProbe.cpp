/*
 * Asks one object for its scripts list and turns success or failure into a ProbeOutcome with the
 * time taken. Standard exceptions raised by the request are caught and recorded, so callers look
 * at Failed instead of catching.
 */
#include "orvane/SourceProbe.h"

#include <chrono>
#include <exception>

#include "orvane/Error.h"
#include "orvane/Escape.h"
#include "orvane/HttpClient.h"

namespace orvane {

namespace {
constexpr int kProbeTimeoutMs = 2500;
}

ProbeOutcome ProbeScriptsList(const ServerEndpoint& endpoint, const std::string& login,
                              const std::string& password, const std::string& moniker, Cancellation* cancel)
{
    const auto start = std::chrono::steady_clock::now();
    ProbeOutcome outcome;
    try {
        RequestSettings settings;
        settings.ReadTimeoutMs = kProbeTimeoutMs;
        settings.Login = login;
        settings.Password = password;
        HttpClient http(std::move(settings));
        // Declared after http and therefore destroyed before it, so the watch does not outlive the
        // client it was given.
        const Cancellation::Watch watch(cancel, http);
        const ScriptsList scripts = ReadScriptsList(http.Get(BuildObjectUrl(endpoint, EscapeObjectId(moniker), "/")));
        outcome.Video = scripts.Video;
        outcome.Ranges = scripts.Ranges;
    } catch (const std::exception& error) {
        // Starts afresh so that a failure carries no partial result.
        outcome = ProbeOutcome{};
        outcome.Failed = true;
        outcome.Message = error.what();
        // Other failures leave Status at its default, and the message alone tells the reason.
        if (const auto* refused = dynamic_cast<const HttpStatusError*>(&error))
            outcome.Status = refused->status();
    }
    outcome.Ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return outcome;
}

std::string FailureReason(const ProbeOutcome& outcome)
{
    if (outcome.Status == 401)
        return "401 Unauthorized: the source asks for a login";
    return outcome.Message;
}

} // namespace orvane
