#pragma once
#include <string>

#include "ScriptsList.h"
#include "orvane/ServerUrl.h"

namespace orvanevideo {

// Outcome of one probe request. Failed is set when the request or the parse failed; Video and
// Ranges are then false and Message holds the failure's text.
struct ProbeOutcome {
    bool Failed = false;
    bool Video = false;
    bool Ranges = false;
    std::string Message;
};

// GET "/" + EscapeObjectId(moniker) + "/" with a client of its own (2500 ms read time-out,
// Basic authentication) and reads the answer. moniker is ANSI. Never throws (bar bad_alloc):
// every failure lands in Failed. Any thread; each call has its own client.
ProbeOutcome ProbeScriptsList(const orvane::ServerEndpoint& endpoint, const std::string& login,
                              const std::string& password, const std::string& moniker);

// What the archive and the realtime probe make of one outcome.
inline bool IsArchiveOutcome(const ProbeOutcome& outcome)
{
    return !outcome.Failed && outcome.Video && outcome.Ranges;
}
inline bool IsRealtimeOutcome(const ProbeOutcome& outcome)
{
    return !outcome.Failed && outcome.Video && !outcome.Ranges;
}

} // namespace orvanevideo
