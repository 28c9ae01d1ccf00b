#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::sim {

// The request kinds a fault can be bound to; a fault holds a set of them.
enum class Endpoint : unsigned {
    Tree = 1u << 0,    // GET /enum/all
    Enum = 1u << 1,    // GET /<id>/enum
    Config = 1u << 2,  // GET and POST /<id>/config
    Scripts = 1u << 3, // GET /<id>/
    Video = 1u << 4,   // GET /<id>/video?jpeg (live JPEG or compressed frame)
    Info = 1u << 5,    // GET /<id>/video?info
    Ranges = 1u << 6,  // GET /<id>/ranges?...
    Archive = 1u << 7, // GET /<id>/video?jpeg&begin=..&skip=..
};
constexpr unsigned kAllEndpoints = 0xFFu;

enum class FaultKind {
    Status,        // answer with this status instead (302, 401, 404, 500, any code 200-599)
    Latency,       // wait this many ms before answering
    Stall,         // send the headers, wait this many ms, then the body
    Trickle,       // send the headers, then the body one byte every this many ms
    Drop,          // send the headers and half the body, then close the connection
    ContentType,   // answer with this Content-Type (none at all when empty)
    MalformedXml,  // XML bodies are cut short and end in an unclosed tag
    TruncatedJpeg, // JPEG bodies are cut to half their length (the header stays readable)
    DamagedJpeg,   // JPEG bodies keep their first two bytes, the header after them is garbage
    ExtraneousJpeg, // JPEG bodies get four stray bytes before their start-of-scan marker
};

struct Fault {
    FaultKind kind = FaultKind::Status;
    int number = 0;   // status code or milliseconds
    std::string text; // content type
    unsigned endpoints = kAllEndpoints;

    bool appliesTo(Endpoint e) const { return (endpoints & static_cast<unsigned>(e)) != 0; }
};

// One fault the parser accepts: its name, the kind it makes and its argument, if any. The
// parser reads this table and the help text is written from it, so the two cannot differ.
struct FaultForm {
    std::string_view name;     // "status"
    FaultKind kind;
    std::string_view argument; // what the help calls the argument ("CODE"); empty: none taken
    int min = 0;               // bounds of a numeric argument; min > max: the argument is text
    int max = -1;
};
std::span<const FaultForm> faultForms();
// The endpoint names of a fault's @ENDPOINTS part, in the order the help lists them.
std::span<const std::string_view> faultEndpointNames();
// "status:CODE, latency:MS, ..., extraneous-jpeg": every fault in the table, as the help shows it.
std::string faultFormsText();

// "status:500", "latency:200", "drop", "content-type:text/plain"...; throws
// std::invalid_argument with a message naming the text when it is not one of the kinds.
Fault parseFault(std::string_view kindAndArg);
// "video", "info scripts", "enum,config", "all"; throws std::invalid_argument.
unsigned parseEndpoints(std::string_view names);
// KIND[:ARG][@ENDPOINTS], the command-line form.
Fault parseFaultOption(std::string_view option);

} // namespace orvane::sim
