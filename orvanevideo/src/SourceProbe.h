#pragma once
#include <string>

#include "ScriptsList.h"
#include "orvane/ServerUrl.h"

namespace orvanevideo {

// Outcome of one probe request. Failed is set when the request or the parse failed; the other
// two are then false.
struct ProbeOutcome {
    bool Failed = false;
    bool Video = false;
    bool Ranges = false;
};

// GET "/" + EscapeObjectId(moniker) + "/" with a client of its own (2500 ms read time-out,
// Basic authentication) and reads the answer. moniker is ANSI. Never throws: every failure
// lands in Failed.
ProbeOutcome ProbeScriptsList(const orvane::ServerEndpoint& endpoint, const std::string& login,
                              const std::string& password, const std::string& moniker);

} // namespace orvanevideo
