#include "Manifest.h"

extern "C" {
#include <libavutil/hash.h>
}

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace orvane::media {
namespace {

struct HashDeleter {
    void operator()(AVHashContext* context) const { av_hash_freep(&context); }
};

nlohmann::json timeOrNull(const std::optional<Clock::time_point>& at)
{
    if (!at)
        return nullptr;
    return utcIsoText(*at);
}

} // namespace

std::string sha256OfFile(const std::filesystem::path& file)
{
    AVHashContext* raw = nullptr;
    if (av_hash_alloc(&raw, "SHA256") < 0 || !raw)
        throw MediaWriterError("Cannot hash " + file.string() + ": SHA-256 is not available");
    const std::unique_ptr<AVHashContext, HashDeleter> hash(raw);
    av_hash_init(hash.get());
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw MediaWriterError("Cannot read " + file.string() + " to hash it");
    std::vector<char> buffer(1 << 16);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = in.gcount();
        if (got > 0)
            av_hash_update(hash.get(), reinterpret_cast<const std::uint8_t*>(buffer.data()), static_cast<int>(got));
    }
    if (in.bad())
        throw MediaWriterError("Cannot read " + file.string() + " to hash it");
    char hex[2 * AV_HASH_MAX_SIZE + 1] = {};
    av_hash_final_hex(hash.get(), reinterpret_cast<std::uint8_t*>(hex), sizeof hex);
    return hex;
}

std::string sha256Line(const std::string& hex, const std::string& name)
{
    // sha256sum marks a line whose name it escaped with a leading backslash.
    if (name.find_first_of("\\\n\r") == std::string::npos)
        return hex + "  " + name + "\n";
    std::string escaped;
    for (const char c : name) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else
            escaped += c;
    }
    return "\\" + hex + "  " + escaped + "\n";
}

const char* endReasonText(EndReason reason)
{
    switch (reason) {
    case EndReason::Stopped: return "stopped";
    case EndReason::Cancelled: return "cancelled";
    case EndReason::ServerStopped: return "server stopped giving frames";
    case EndReason::DiskFull: return "disk full";
    case EndReason::Failed: return "failed";
    }
    return "failed";
}

const char* timingText(Timing timing)
{
    return timing == Timing::ClientClock ? "client clock on arrival" : "range begin plus frame period";
}

std::string utcIsoText(Clock::time_point at)
{
    using namespace std::chrono;
    const auto ms = floor<milliseconds>(at);
    const auto day = floor<days>(ms);
    const year_month_day date{day};
    const hh_mm_ss<milliseconds> time{ms - day};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return text;
}

std::string manifestJson(const RecordingInfo& info, const RecordingSummary& summary, const std::string& sha256Hex,
                         const std::string& userName)
{
    nlohmann::ordered_json timing{{"method", timingText(info.timing)}};
    if (info.framePeriodMs)
        timing["framePeriodMs"] = *info.framePeriodMs;
    nlohmann::ordered_json end{{"reason", endReasonText(summary.reason)}};
    if (!summary.errorText.empty())
        end["error"] = summary.errorText;
    const nlohmann::ordered_json document{
        {"file", summary.file.filename().string()},
        {"sha256", sha256Hex},
        {"source", {{"displayName", info.displayName}, {"moniker", info.moniker}}},
        {"server", info.server},
        {"firstFrame", timeOrNull(summary.firstFrame)},
        {"lastFrame", timeOrNull(summary.lastFrame)},
        {"frames", summary.frames},
        {"rejectedFrames", summary.rejectedFrames},
        {"bytes", summary.bytes},
        {"timing", timing},
        {"end", end},
        {"user", userName},
        {"program", info.program},
        {"programVersion", info.programVersion},
    };
    // Texts from a server need not be valid UTF-8: a bad byte becomes U+FFFD rather than failing.
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

} // namespace orvane::media
