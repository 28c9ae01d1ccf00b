/*
 * Turns fault descriptions such as "status:500@video" into Fault values and writes the help text
 * from the same table. parseFaultOption splits the text, parseFault looks its kind up in kForms
 * and checks the argument as that row demands, and parseEndpoints folds names into a bit mask. Bad
 * input ends in std::invalid_argument. The tables are constant, so calls share no changing state
 * and need no order.
 */
#include "Faults.h"

#include <charconv>
#include <stdexcept>

namespace orvane::sim {
namespace {

// Accepts a number that fills the whole text and lies within min and max, both included. "20x", "
// 200" and "+200" fail, as do an empty text and a value too big for int. whole serves just the
// message.
int parseNumber(std::string_view text, std::string_view whole, int min, int max) {
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || value < min || value > max)
        throw std::invalid_argument("bad fault argument in '" + std::string(whole) + "'");
    return value;
}

} // namespace

namespace {

// An empty argument name is tested before the bounds, so the 0, -1 of those rows is not used. In
// the content-type row, 1, 0 has no meaning beyond min > max.
constexpr FaultForm kForms[] = {
    {"status", FaultKind::Status, "CODE", 200, 599},
    {"latency", FaultKind::Latency, "MS", 0, 600000},
    {"stall", FaultKind::Stall, "MS", 0, 600000},
    {"trickle", FaultKind::Trickle, "MS", 1, 600000},
    {"drop", FaultKind::Drop, "", 0, -1},
    // "content-type:" with nothing after the colon sends no Content-Type header at all.
    {"content-type", FaultKind::ContentType, "TYPE", 1, 0},
    {"malformed-xml", FaultKind::MalformedXml, "", 0, -1},
    {"truncated-jpeg", FaultKind::TruncatedJpeg, "", 0, -1},
    {"damaged-jpeg", FaultKind::DamagedJpeg, "", 0, -1},
    {"extraneous-jpeg", FaultKind::ExtraneousJpeg, "", 0, -1},
};

// The names are matched by the separate chain in endpointBits, so a new name has to go into both.
constexpr std::string_view kEndpointNames[] = {"tree", "enum", "config", "scripts", "video", "info", "ranges", "archive", "all"};

// Zero means an unknown name, so a known one must map to at least one bit. "enum" gives 1 | 2 = 3.
unsigned endpointBits(std::string_view name) {
    if (name == "all") return kAllEndpoints;
    if (name == "tree") return static_cast<unsigned>(Endpoint::Tree);
    // The object tree is an enumeration too.
    if (name == "enum") return static_cast<unsigned>(Endpoint::Tree) | static_cast<unsigned>(Endpoint::Enum);
    if (name == "config") return static_cast<unsigned>(Endpoint::Config);
    if (name == "scripts") return static_cast<unsigned>(Endpoint::Scripts);
    if (name == "video") return static_cast<unsigned>(Endpoint::Video);
    if (name == "info") return static_cast<unsigned>(Endpoint::Info);
    if (name == "ranges") return static_cast<unsigned>(Endpoint::Ranges);
    if (name == "archive") return static_cast<unsigned>(Endpoint::Archive);
    return 0;
}

} // namespace

std::span<const FaultForm> faultForms() { return kForms; }

std::span<const std::string_view> faultEndpointNames() { return kEndpointNames; }

std::string faultFormsText() {
    std::string text;
    for (const FaultForm& form : kForms) {
        if (!text.empty())
            text += ", ";
        text += form.name;
        if (!form.argument.empty())
            text += ":" + std::string(form.argument);
    }
    return text;
}

// The split is at the first colon, so further colons stay in the argument.
Fault parseFault(std::string_view whole) {
    const auto colon = whole.find(':');
    const std::string_view kind = whole.substr(0, colon);
    const std::string_view arg = colon == std::string_view::npos ? std::string_view{} : whole.substr(colon + 1);
    // arg is empty both for "content-type" and for "content-type:"; this flag tells the rejected
    // form from the accepted one.
    const bool hasArg = colon != std::string_view::npos;
    const FaultForm* form = nullptr;
    for (const FaultForm& f : kForms)
        if (f.name == kind)
            form = &f;
    if (form == nullptr)
        throw std::invalid_argument("unknown fault '" + std::string(whole) + "'");
    Fault f;
    f.kind = form->kind;
    // Even a bare colon, as in "drop:", counts as an argument here.
    if (form->argument.empty()) {
        if (hasArg)
            throw std::invalid_argument("fault '" + std::string(kind) + "' takes no argument");
    } else if (form->min > form->max) {
        // A text argument, which may be empty.
        if (!hasArg)
            throw std::invalid_argument("fault '" + std::string(whole) + "' needs an argument");
        // A line break inside a header value would end that header and start another line of the
        // response.
        if (arg.find_first_of("\r\n") != std::string_view::npos)
            throw std::invalid_argument("content type must be one line");
        f.text = std::string(arg);
    } else {
        if (!hasArg || arg.empty())
            throw std::invalid_argument("fault '" + std::string(whole) + "' needs an argument");
        // For status, 404 passes and 600 throws.
        f.number = parseNumber(arg, whole, form->min, form->max);
    }
    return f;
}

// "info scripts" takes two rounds, 32 and then 8, and returns 40.
unsigned parseEndpoints(std::string_view names) {
    unsigned set = 0;
    std::size_t pos = 0;
    while (pos <= names.size()) {
        const auto end = names.find_first_of(" ,|", pos);
        const std::string_view name = names.substr(pos, end == std::string_view::npos ? end : end - pos);
        // Doubled separators, as in "info, scripts", leave empty names, which are skipped.
        if (!name.empty()) {
            const unsigned bits = endpointBits(name);
            if (bits == 0)
                throw std::invalid_argument("unknown fault endpoint '" + std::string(name) + "'");
            set |= bits;
        }
        if (end == std::string_view::npos)
            break;
        pos = end + 1;
    }
    // An empty list means every endpoint; a mask of 0 would make a fault that applies to none.
    return set == 0 ? kAllEndpoints : set;
}

// Without '@', substr takes the whole text and the fault keeps its default of all endpoints.
Fault parseFaultOption(std::string_view option) {
    const auto at = option.rfind('@');
    Fault f = parseFault(option.substr(0, at));
    if (at != std::string_view::npos)
        f.endpoints = parseEndpoints(option.substr(at + 1));
    return f;
}

} // namespace orvane::sim
