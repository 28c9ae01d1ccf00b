/*
 * Renders a finished search as an aligned text table, a JSON document or Prometheus samples. Each
 * formatter walks the report's sources and returns one string, without changing the report. The
 * table measures its columns before it writes a line; the Prometheus text goes through Samples,
 * which holds back a family's header until a sample needs it. Names and monikers are made fit for
 * each format on the way: control characters replaced in the table, label values escaped for
 * Prometheus, and bytes that are not UTF-8 replaced in JSON.
 */
#include "ReportFormats.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvaneprobe {

namespace {

using orvane::SourceState;

// Fixes the order of the counts in JSON and of the state samples in Prometheus. FormatJson also
// sizes an array by this list and indexes it by the enum's value, so the values must stay within 0
// to 4; a new state has to be added here as well.
constexpr std::array<SourceState, 5> kStates = {SourceState::Realtime, SourceState::Archive,
                                                SourceState::NoSignal, SourceState::NotVideoSource,
                                                SourceState::Error};

// Columns are counted in characters, not bytes, so that Cyrillic names line up.
std::size_t characters(std::string_view utf8)
{
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte Cyrillic
    // letter counts as one character.
    std::size_t count = 0;
    for (const char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

void pad(std::string& out, std::string_view text, std::size_t width, bool right = false)
{
    // The comparison guards the unsigned subtraction: a text wider than its column gets no fill
    // instead of a huge one.
    const std::size_t fill = width > characters(text) ? width - characters(text) : 0;
    if (right)
        out.append(fill, ' ');
    out += text;
    if (!right)
        out.append(fill, ' ');
}

std::string number(const char* format, double value)
{
    // snprintf cuts a longer result to 63 characters and a terminator, so the buffer is never
    // overrun.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A line per source: a control character inside a name or moniker must not break one.
std::string cellText(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        // The cast matters where char is signed: bytes of 0x80 and up would be negative there, and
        // non-ASCII letters would turn into question marks.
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
// not a port number (the options refuse it before) is none.
std::optional<unsigned> portNumber(std::string_view port)
{
    if (port.empty())
        return 80;
    unsigned value = 0;
    for (const char c : port) {
        // Testing value before the next digit is added keeps a long row of digits from
        // overflowing: the largest value that can arise is 65535 * 10 + 9 = 655359, which the
        // range check below refuses.
        if (c < '0' || c > '9' || value > 65535)
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value < 1 || value > 65535)
        return std::nullopt;
    return value;
}

nlohmann::ordered_json jsonProbe(const std::optional<ProbeRun>& run)
{
    // Becomes a JSON null, so the key is present even for a probe that was not made.
    if (!run)
        return nullptr;
    // Rounds to three decimals: 12.34567 becomes 12346 / 1000 = 12.346.
    nlohmann::ordered_json probe = {{"ms", std::round(run->Ms * 1000) / 1000}};
    if (run->Failed)
        probe["error"] = run->Message;
    return probe;
}

// A sample line: the name, the labels (common ones first) and the value.
class Samples {
public:
    // Keeps a reference to `out`, so the string must outlive this object; `common` is copied into
    // it.
    explicit Samples(std::string& out, std::string common) : m_out(out), m_common(std::move(common)) {}

    // A family's HELP and TYPE lines go out with its first sample: one without samples (no
    // source checked yet) is left out whole.
    void family(const char* name, const char* type, const char* help)
    {
        // Replaces a header that is still unwritten, which is how a family without samples
        // vanishes from the answer.
        m_header = std::string("# HELP ") + name + ' ' + help + "\n# TYPE " + name + ' ' + type + '\n';
        m_name = name;
    }
    void add(std::string_view labels, std::string_view value)
    {
        // Cleared after its first use, the header goes out once per family; later samples append
        // an empty text here.
        m_out += m_header;
        m_header.clear();
        m_out += m_name;
        // Braces appear only when there is a label to hold, and the comma only between common and
        // own labels.
        if (!m_common.empty() || !labels.empty()) {
            m_out += '{';
            m_out += m_common;
            if (!m_common.empty() && !labels.empty())
                m_out += ',';
            m_out += labels;
            m_out += '}';
        }
        m_out += ' ';
        m_out += value;
        m_out += '\n';
    }

private:
    std::string& m_out;
    std::string m_common;
    std::string m_header;
    std::string m_name;
};

// Reports hold milliseconds, while the metrics are in seconds: 12.5 becomes "0.012500".
std::string seconds(double ms) { return number("%.6f", ms / 1000); }

const char* kindOf(SourceState state)
{
    switch (state) {
    case SourceState::Realtime: return "realtime";
    case SourceState::Archive: return "archive";
    default: return "none";
    }
}

} // namespace

// Goes through the text once, so the backslashes it adds are not escaped again: a"b becomes a\"b.
// The surrounding quotes are left to the caller.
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
    // The cells are built in full first, because a column's width depends on every row. Widths are
    // measured on the cleaned texts, the same ones that are printed.
    std::vector<std::array<std::string, 5>> rows;
    rows.reserve(site.Sources.size());
    for (const SourceReport& source : site.Sources)
        rows.push_back({cellText(source.Name), cellText(source.Moniker), orvane::StateText(source.State),
                        probeCell(source.Archive), probeCell(source.Realtime)});
    std::array<std::size_t, 5> width{};
    for (std::size_t c = 0; c < width.size(); ++c) {
        // Starting from the header keeps the columns wide enough for their titles, also when there
        // are no sources.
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
    // Keys in the order a reader looks for them, not sorted.
    using Json = nlohmann::ordered_json;
    Json sources = Json::array();
    std::array<std::size_t, kStates.size()> counts{};
    for (const SourceReport& source : site.Sources) {
        ++counts[static_cast<std::size_t>(source.State)];
        sources.push_back({{"name", source.Name},
                           {"moniker", source.Moniker},
                           {"state", orvane::StateText(source.State)},
                           {"probes", {{"archive", jsonProbe(source.Archive)}, {"realtime", jsonProbe(source.Realtime)}}}});
    }
    Json countsObject = Json::object();
    // Goes over the states rather than the sources, so a state no source is in is listed with 0.
    for (const SourceState state : kStates)
        countsObject[orvane::StateText(state)] = counts[static_cast<std::size_t>(state)];
    // A port that is no valid number is written as null, while an empty one shows as 80.
    const std::optional<unsigned> portValue = portNumber(port);
    const Json document = {
        {"server", {{"host", host}, {"port", portValue ? Json(*portValue) : Json(nullptr)}}},
        {"sources", std::move(sources)},
        {"counts", std::move(countsObject)}};
    // Texts that are not UTF-8 (a host typed in another encoding) are replaced, not refused.
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string FormatPrometheus(const PrometheusReport& report)
{
    std::string out;
    Samples samples(out, report.CommonLabels);
    samples.family("orvane_probe_success", "gauge",
                   "Whether the search read the object tree and checked every source within its time limit.");
    samples.add({}, report.Success ? "1" : "0");
    samples.family("orvane_probe_duration_seconds", "gauge", "How long the search took.");
    samples.add({}, number("%.6f", report.Seconds));
    // Without a report the answer ends after the two families about the search itself.
    if (!report.Site)
        return out;

    // One entry per moniker: the series of a repeated one would collide.
    std::vector<const SourceReport*> sources;
    // The views point into the report's own monikers, which stay in place for the whole call.
    std::set<std::string_view> seen;
    for (const SourceReport& source : report.Site->Sources) {
        if (seen.insert(source.Moniker).second)
            sources.push_back(&source);
    }
    const auto moniker = [](const SourceReport& source) { return "moniker=\"" + LabelEscape(source.Moniker) + "\""; };

    samples.family("orvane_source_up", "gauge", "Whether the source can be played (state Realtime or Archive).");
    // Each family has its own loop over the sources, since the text format wants all samples of
    // one family together. Merging the loops would scatter them.
    for (const SourceReport* source : sources) {
        const bool up = source->State == SourceState::Realtime || source->State == SourceState::Archive;
        samples.add(moniker(*source), up ? "1" : "0");
    }
    samples.family("orvane_source_state", "gauge", "The source's state as the search finds it (1 for its state).");
    // Writes five samples per source, exactly one of them 1, so a change of state alters values
    // and leaves the set of series as it was.
    for (const SourceReport* source : sources) {
        for (const SourceState state : kStates)
            samples.add(moniker(*source) + ",state=\"" + orvane::StateText(state) + "\"", state == source->State ? "1" : "0");
    }
    samples.family("orvane_source_info", "gauge", "The source's display name and kind of video (realtime, archive or none).");
    for (const SourceReport* source : sources)
        samples.add(moniker(*source) + ",name=\"" + LabelEscape(source->Name) + "\",kind=\"" + kindOf(source->State) + "\"", "1");
    samples.family("orvane_source_probe_duration_seconds", "gauge", "How long one scripts-list probe of the source took.");
    // A probe that was not made gets no sample at all, rather than a 0 that would read as a very
    // fast one.
    for (const SourceReport* source : sources) {
        if (source->Archive)
            samples.add(moniker(*source) + ",probe=\"archive\"", seconds(source->Archive->Ms));
        if (source->Realtime)
            samples.add(moniker(*source) + ",probe=\"realtime\"", seconds(source->Realtime->Ms));
    }
    samples.family("orvane_source_frame_bytes", "gauge", "Size of the live picture fetched from the source (0 when the fetch failed).");
    // When no source has a frame, neither frame family appears, header included.
    for (const SourceReport* source : sources) {
        if (source->Frame)
            samples.add(moniker(*source), std::to_string(source->Frame->Bytes));
    }
    samples.family("orvane_source_frame_fetch_seconds", "gauge", "How long fetching the live picture took.");
    for (const SourceReport* source : sources) {
        if (source->Frame)
            samples.add(moniker(*source), seconds(source->Frame->Ms));
    }
    return out;
}

} // namespace orvaneprobe
