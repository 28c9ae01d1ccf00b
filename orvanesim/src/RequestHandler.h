#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Faults.h"
#include "FrameStore.h"
#include "Site.h"

namespace orvane::sim {

struct Request {
    std::string method;
    std::string target;
    std::string authorization; // the Authorization header value, empty when absent
    std::string body;
};

// What to send back and how: the fault kinds that shape the delivery (latency, stall, drop)
// are carried out by the connection.
struct Reply {
    int status = 200;
    std::string contentType;
    std::shared_ptr<const std::string> body;
    std::vector<std::pair<std::string, std::string>> headers;
    int latencyMs = 0;
    int stallMs = 0;
    int trickleMs = 0; // the body one byte at a time, this far apart
    bool drop = false;
};

std::string_view reasonPhrase(int status);

// Maps one request to its reply. Stateless apart from the site's configuration documents and
// the frame caches; any thread. Never throws for what a client sends (a failure inside becomes
// a 500 reply).
class RequestHandler final {
public:
    RequestHandler(Site& site, std::vector<Fault> globalFaults);

    Reply handle(const Request& request);

    // The percent-decoded bytes of a path piece; a "%" not followed by two hex digits stays.
    static std::string percentDecode(std::string_view text);

private:
    Reply route(const Request& request, Endpoint& endpoint, const SimObject*& object);
    void applyFaults(Reply& reply, Endpoint endpoint, const SimObject* object);

    Site& m_site;
    std::vector<Fault> m_faults;
    FrameStore m_frames;
};

} // namespace orvane::sim
