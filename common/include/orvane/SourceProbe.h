#pragma once
#include <string>

#include "orvane/Cancellation.h"
#include "orvane/ScriptsList.h"
#include "orvane/ServerUrl.h"

namespace orvane {

// Outcome of one scripts-list request. Failed is set when the request or the parse failed;
// Video and Ranges are then false, Message holds the failure's text and Status the refusing
// status when the server answered outside 200-299 (0 for any other failure).
struct ProbeOutcome {
    bool Failed = false;
    bool Video = false;
    bool Ranges = false;
    int Status = 0;
    std::string Message;
    double Ms = 0; // how long the request and the parse took
};

// GET "/" + EscapeObjectId(moniker) + "/" with a client of its own (2500 ms read time-out,
// Basic authentication) and reads the answer. Texts are ANSI. Never throws (bar bad_alloc):
// every failure lands in Failed, a cancelled request too ("Cancelled"). Any thread; each call
// has its own client, watched by `cancel` when one is given.
ProbeOutcome ProbeScriptsList(const ServerEndpoint& endpoint, const std::string& login,
                              const std::string& password, const std::string& moniker,
                              Cancellation* cancel = nullptr);

// What the archive and the realtime probe make of one outcome. Never throw; any thread.
inline bool IsArchiveOutcome(const ProbeOutcome& outcome)
{
    return !outcome.Failed && outcome.Video && outcome.Ranges;
}
inline bool IsRealtimeOutcome(const ProbeOutcome& outcome)
{
    return !outcome.Failed && IsPlayable(ScriptsList{outcome.Video, outcome.Ranges});
}

// The text a source's "Error" shows for a failed outcome: "401 Unauthorized: the source asks
// for a login" for a 401, the failure's own text otherwise. Never throws; any thread.
std::string FailureReason(const ProbeOutcome& outcome);

} // namespace orvane
