#include "ReportFormats.h"

#include <array>
#include <cstdio>
#include <vector>

namespace orvaneprobe {

namespace {

using orvane::SourceState;

constexpr std::array<SourceState, 5> kStates = {SourceState::Realtime, SourceState::Archive,
                                                SourceState::NoSignal, SourceState::NotVideoSource,
                                                SourceState::Error};

// Columns are counted in characters, not bytes, so that Cyrillic names line up.
std::size_t characters(std::string_view utf8)
{
    std::size_t count = 0;
    for (const char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

void pad(std::string& out, std::string_view text, std::size_t width, bool right = false)
{
    const std::size_t fill = width > characters(text) ? width - characters(text) : 0;
    if (right)
        out.append(fill, ' ');
    out += text;
    if (!right)
        out.append(fill, ' ');
}

std::string number(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A line per source: a control character inside a name or moniker must not break one.
std::string cellText(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20)
            c = '?';
    }
    return out;
}

std::string probeCell(const std::optional<ProbeRun>& run)
{
    return run ? number("%.1f ms", run->Ms) : std::string("-");
}

// The port as a number: an empty text is the port the addresses then use (80). Anything that is
// not a port number (the options refuse it before) is null.
std::string jsonPort(std::string_view port)
{
    if (port.empty())
        return "80";
    unsigned value = 0;
    for (const char c : port) {
        if (c < '0' || c > '9' || value > 65535)
            return "null";
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value >= 1 && value <= 65535 ? std::to_string(value) : "null";
}

void jsonProbe(std::string& out, const std::optional<ProbeRun>& run)
{
    if (!run) {
        out += "null";
        return;
    }
    out += "{\"ms\": " + number("%.3f", run->Ms);
    if (run->Failed)
        out += ", \"error\": \"" + JsonEscape(run->Message) + "\"";
    out += "}";
}

} // namespace

std::string JsonEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out;
}

std::string LabelEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string FormatTable(const SiteReport& site)
{
    const std::array<std::string, 5> header = {"NAME", "MONIKER", "STATE", "ARCHIVE PROBE", "REALTIME PROBE"};
    std::vector<std::array<std::string, 5>> rows;
    rows.reserve(site.Sources.size());
    for (const SourceReport& source : site.Sources)
        rows.push_back({cellText(source.Name), cellText(source.Moniker), orvane::StateText(source.State),
                        probeCell(source.Archive), probeCell(source.Realtime)});
    std::array<std::size_t, 5> width{};
    for (std::size_t c = 0; c < width.size(); ++c) {
        width[c] = characters(header[c]);
        for (const auto& row : rows)
            width[c] = std::max(width[c], characters(row[c]));
    }
    std::string out;
    const auto line = [&](const std::array<std::string, 5>& cells) {
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c > 0)
                out += "  ";
            // Times line up on the right; the last column carries no trailing blanks.
            if (c == cells.size() - 1)
                pad(out, cells[c], width[c], true);
            else
                pad(out, cells[c], width[c], c >= 3);
        }
        out += '\n';
    };
    line(header);
    for (const auto& row : rows)
        line(row);
    return out;
}

std::string FormatJson(const SiteReport& site, std::string_view host, std::string_view port)
{
    std::string out = "{\n  \"server\": {\"host\": \"" + JsonEscape(host) + "\", \"port\": " + jsonPort(port) +
                      "},\n  \"sources\": [";
    std::array<std::size_t, kStates.size()> counts{};
    for (std::size_t i = 0; i < site.Sources.size(); ++i) {
        const SourceReport& source = site.Sources[i];
        ++counts[static_cast<std::size_t>(source.State)];
        out += i == 0 ? "\n" : ",\n";
        out += "    {\"name\": \"" + JsonEscape(source.Name) + "\", \"moniker\": \"" + JsonEscape(source.Moniker) +
               "\", \"state\": \"" + orvane::StateText(source.State) + "\",\n     \"probes\": {\"archive\": ";
        jsonProbe(out, source.Archive);
        out += ", \"realtime\": ";
        jsonProbe(out, source.Realtime);
        out += "}}";
    }
    out += site.Sources.empty() ? "],\n" : "\n  ],\n";
    out += "  \"counts\": {";
    for (std::size_t s = 0; s < kStates.size(); ++s) {
        if (s > 0)
            out += ", ";
        out += std::string("\"") + orvane::StateText(kStates[s]) + "\": " +
               std::to_string(counts[static_cast<std::size_t>(kStates[s])]);
    }
    out += "}\n}\n";
    return out;
}

std::string FormatPrometheus(const SiteReport* site, std::string_view host, std::string_view port)
{
    const std::string server = "server=\"" + LabelEscape(host) + (port.empty() ? "" : ":") + LabelEscape(port) + "\"";
    std::string out = "# HELP orvane_object_tree_readable Whether the server's object tree could be read.\n"
                      "# TYPE orvane_object_tree_readable gauge\n"
                      "orvane_object_tree_readable{" + server + "} " + (site ? "1" : "0") + "\n";
    if (!site)
        return out;
    const auto labels = [&](const SourceReport& source) {
        return server + ",name=\"" + LabelEscape(source.Name) + "\",moniker=\"" + LabelEscape(source.Moniker) + "\"";
    };
    out += "# HELP orvane_source_state The source's state as OrvaneVideo's search finds it (1 for its state).\n"
           "# TYPE orvane_source_state gauge\n";
    for (const SourceReport& source : site->Sources) {
        for (const SourceState state : kStates)
            out += "orvane_source_state{" + labels(source) + ",state=\"" + orvane::StateText(state) + "\"} " +
                   (state == source.State ? "1" : "0") + "\n";
    }
    out += "# HELP orvane_source_probe_seconds Time one scripts-list probe of the source took.\n"
           "# TYPE orvane_source_probe_seconds gauge\n";
    for (const SourceReport& source : site->Sources) {
        if (source.Archive)
            out += "orvane_source_probe_seconds{" + labels(source) + ",probe=\"archive\"} " +
                   number("%.6f", source.Archive->Ms / 1000) + "\n";
        if (source.Realtime)
            out += "orvane_source_probe_seconds{" + labels(source) + ",probe=\"realtime\"} " +
                   number("%.6f", source.Realtime->Ms / 1000) + "\n";
    }
    return out;
}

} // namespace orvaneprobe
