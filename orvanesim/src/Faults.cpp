#include "Faults.h"

#include <charconv>
#include <stdexcept>

namespace orvane::sim {
namespace {

int parseNumber(std::string_view text, std::string_view whole, int min, int max) {
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || value < min || value > max)
        throw std::invalid_argument("bad fault argument in '" + std::string(whole) + "'");
    return value;
}

} // namespace

Fault parseFault(std::string_view whole) {
    const auto colon = whole.find(':');
    const std::string_view kind = whole.substr(0, colon);
    const std::string_view arg = colon == std::string_view::npos ? std::string_view{} : whole.substr(colon + 1);
    const bool hasArg = colon != std::string_view::npos;
    Fault f;
    auto needArg = [&] {
        if (!hasArg || arg.empty())
            throw std::invalid_argument("fault '" + std::string(whole) + "' needs an argument");
    };
    auto noArg = [&] {
        if (hasArg)
            throw std::invalid_argument("fault '" + std::string(kind) + "' takes no argument");
    };
    if (kind == "status") {
        needArg();
        f.kind = FaultKind::Status;
        f.number = parseNumber(arg, whole, 200, 599);
    } else if (kind == "latency" || kind == "stall") {
        needArg();
        f.kind = kind == "latency" ? FaultKind::Latency : FaultKind::Stall;
        f.number = parseNumber(arg, whole, 0, 600000);
    } else if (kind == "trickle") {
        needArg();
        f.kind = FaultKind::Trickle;
        f.number = parseNumber(arg, whole, 1, 600000);
    } else if (kind == "content-type") {
        // "content-type:" with nothing after the colon sends no Content-Type header at all.
        if (!hasArg)
            throw std::invalid_argument("fault '" + std::string(whole) + "' needs an argument");
        if (arg.find_first_of("\r\n") != std::string_view::npos)
            throw std::invalid_argument("content type must be one line");
        f.kind = FaultKind::ContentType;
        f.text = std::string(arg);
    } else if (kind == "drop") {
        noArg();
        f.kind = FaultKind::Drop;
    } else if (kind == "malformed-xml") {
        noArg();
        f.kind = FaultKind::MalformedXml;
    } else if (kind == "truncated-jpeg") {
        noArg();
        f.kind = FaultKind::TruncatedJpeg;
    } else if (kind == "damaged-jpeg") {
        noArg();
        f.kind = FaultKind::DamagedJpeg;
    } else if (kind == "extraneous-jpeg") {
        noArg();
        f.kind = FaultKind::ExtraneousJpeg;
    } else {
        throw std::invalid_argument("unknown fault '" + std::string(whole) + "'");
    }
    return f;
}

unsigned parseEndpoints(std::string_view names) {
    unsigned set = 0;
    std::size_t pos = 0;
    while (pos <= names.size()) {
        const auto end = names.find_first_of(" ,|", pos);
        const std::string_view name = names.substr(pos, end == std::string_view::npos ? end : end - pos);
        if (!name.empty()) {
            if (name == "all") set |= kAllEndpoints;
            else if (name == "tree") set |= static_cast<unsigned>(Endpoint::Tree);
            else if (name == "enum") set |= static_cast<unsigned>(Endpoint::Tree) | static_cast<unsigned>(Endpoint::Enum);
            else if (name == "config") set |= static_cast<unsigned>(Endpoint::Config);
            else if (name == "scripts") set |= static_cast<unsigned>(Endpoint::Scripts);
            else if (name == "video") set |= static_cast<unsigned>(Endpoint::Video);
            else if (name == "info") set |= static_cast<unsigned>(Endpoint::Info);
            else if (name == "ranges") set |= static_cast<unsigned>(Endpoint::Ranges);
            else if (name == "archive") set |= static_cast<unsigned>(Endpoint::Archive);
            else throw std::invalid_argument("unknown fault endpoint '" + std::string(name) + "'");
        }
        if (end == std::string_view::npos)
            break;
        pos = end + 1;
    }
    return set == 0 ? kAllEndpoints : set;
}

Fault parseFaultOption(std::string_view option) {
    const auto at = option.rfind('@');
    Fault f = parseFault(option.substr(0, at));
    if (at != std::string_view::npos)
        f.endpoints = parseEndpoints(option.substr(at + 1));
    return f;
}

} // namespace orvane::sim
