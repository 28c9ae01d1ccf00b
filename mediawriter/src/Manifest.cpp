/*
 * Makes the texts that go beside a closed recording: its checksum line and its JSON description.
 * sha256OfFile() reads the finished file back, and its hex goes into both sha256Line() and
 * manifestJson(). The other functions turn times and enum values into the description's words. No
 * state is kept between calls.
 */
#include "Manifest.h"

#include <openssl/evp.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace orvane::media {
namespace {

// Lets unique_ptr free the OpenSSL context on each way out of the hashing, throws included.
struct DigestDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// A missing time becomes JSON null, so the key is still there: a recording without a picture has
// "firstFrame": null.
nlohmann::json timeOrNull(const std::optional<Clock::time_point>& at)
{
    if (!at)
        return nullptr;
    return utcIsoText(*at);
}

} // namespace

std::string sha256OfFile(const std::filesystem::path& file)
{
    // OpenSSL's SHA-256 uses the processor's SHA instructions where it has them: the file is read
    // back once more when it is closed, and a long export should not wait for a slow hash.
    const std::unique_ptr<EVP_MD_CTX, DigestDeleter> digest(EVP_MD_CTX_new());
    if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1)
        throw MediaWriterError("Cannot hash " + file.string() + ": SHA-256 is not available");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw MediaWriterError("Cannot read " + file.string() + " to hash it");
    std::vector<char> buffer(1 << 20);
    // The last read usually comes up short and sets the stream's fail state, but gcount() still
    // tells what arrived. A file of 2.5 MiB is hashed as 1, 1 and 0.5 MiB; one of exactly 2 MiB
    // ends with a read of 0 bytes, which is passed over.
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = in.gcount();
        if (got > 0 && EVP_DigestUpdate(digest.get(), buffer.data(), static_cast<std::size_t>(got)) != 1)
            throw MediaWriterError("Cannot hash " + file.string());
    }
    // Reaching the end sets eof and fail, which is normal here; only bad means that the reading
    // itself broke.
    if (in.bad())
        throw MediaWriterError("Cannot read " + file.string() + " to hash it");
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(digest.get(), value, &size) != 1)
        throw MediaWriterError("Cannot hash " + file.string());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        // High four bits first, so the byte 0xA7 becomes "a7".
        hex += kHex[value[i] >> 4];
        hex += kHex[value[i] & 15];
    }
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
    // The name a\b goes out as a\\b, and the backslash before the hash tells sha256sum to undo
    // that when it checks the file.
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
    // Reached by a value the switch has no case for.
    return "failed";
}

const char* timingText(Timing timing)
{
    return timing == Timing::ClientClock ? "client clock on arrival" : "range begin plus frame period";
}

std::string utcIsoText(Clock::time_point at)
{
    using namespace std::chrono;
    // Rounds down, not towards zero, so that times before 1970 come out right: 1 ms before the
    // epoch falls on day -1, which leaves 23:59:59.999 of 1969-12-31 and not a negative time of
    // day.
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
    // ordered_json keeps the keys in the order they are added; plain json would sort them by name.
    nlohmann::ordered_json timing{{"method", timingText(info.timing)}};
    if (info.framePeriodMs)
        timing["framePeriodMs"] = *info.framePeriodMs;
    nlohmann::ordered_json end{{"reason", endReasonText(summary.reason)}};
    if (!summary.errorText.empty())
        end["error"] = summary.errorText;
    // Only the file's name goes in, without its folder, so the description still fits after both
    // files are moved.
    nlohmann::ordered_json document{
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
    // Only a file that has events says so: a plain recording's description stays as it was.
    if (!summary.events.empty()) {
        nlohmann::ordered_json events = nlohmann::ordered_json::array();
        for (const RecordedEvent& event : summary.events)
            events.push_back({{"kind", event.kind},
                              {"start", utcIsoText(event.start)},
                              {"end", timeOrNull(event.end)},
                              {"peakScore", event.peakScore}});
        document["events"] = std::move(events);
    }
    // Texts from a server need not be valid UTF-8: a bad byte becomes U+FFFD rather than failing.
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

} // namespace orvane::media
