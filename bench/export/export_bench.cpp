// The floor of bench/export and the range it measures:
//   export_bench range HOST PORT MONIKER FRAMES
//     prints "begin=<local ISO time> end=<local ISO time>" of a period that starts on a recorded
//     range's begin and holds FRAMES frames of 40 ms inside that range;
//   export_bench floor HOST PORT MONIKER BEGIN FRAMES
//     fetches those frames as the export asks them (the range's begin, skip 0 to FRAMES-1) over
//     one keep-alive connection into memory, writing nothing, and prints "fps=... seconds=...".
#include <chrono>
#include <cstdio>
#include <string>

#include "orvane/ArchiveUrls.h"
#include "orvane/ContentType.h"
#include "orvane/HttpClient.h"
#include "orvane/ArchiveTimeText.h"
#include "orvane/VideoServer.h"
#include "orvane/files/LocalTime.h"

namespace {

constexpr std::int64_t kFramePeriodMs = 40;

int range(const orvane::SearchSettings& server, const std::string& moniker, std::int64_t frames)
{
    const std::int64_t now = orvane::files::toLocalWallClockMs(std::chrono::system_clock::now());
    for (const orvane::ArchiveRange& r : orvane::VideoServer(server).listRanges(moniker, now - 2 * 86'400'000, now)) {
        if (r.EndMs - r.BeginMs > frames * kFramePeriodMs && r.EndMs < now - 60'000) {
            std::printf("begin=%s end=%s begin_ms=%lld\n", orvane::ArchiveTimeIsoText(r.BeginMs).c_str(),
                        orvane::ArchiveTimeIsoText(r.BeginMs + frames * kFramePeriodMs).c_str(), static_cast<long long>(r.BeginMs));
            return 0;
        }
    }
    std::fprintf(stderr, "export_bench: no recorded range of %lld frames\n", static_cast<long long>(frames));
    return 1;
}

int floor(const orvane::SearchSettings& server, const std::string& moniker, std::int64_t begin, std::int64_t frames)
{
    orvane::RequestSettings settings;
    settings.ReadTimeoutMs = 5000;
    orvane::HttpClient client(settings);
    const std::string base = orvane::ArchiveFrameURL(server.Endpoint, moniker, begin);
    orvane::ServerResponse answer;
    std::size_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::int64_t skip = 0; skip < frames; ++skip) {
        client.Get(base + std::to_string(skip), answer);
        if (!orvane::IsJpegResponse(answer.ContentType)) {
            std::fprintf(stderr, "export_bench: frame %lld is no picture\n", static_cast<long long>(skip));
            return 1;
        }
        bytes += answer.Body.size();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("fps=%.2f seconds=%.3f bytes=%zu\n", static_cast<double>(frames) / seconds, seconds, bytes);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        orvane::SearchSettings server;
        if (argc > 4)
            server.Endpoint = {argv[2], argv[3]};
        if (mode == "range" && argc == 6)
            return range(server, argv[4], std::stoll(argv[5]));
        if (mode == "floor" && argc == 7)
            return floor(server, argv[4], std::stoll(argv[5]), std::stoll(argv[6]));
        std::fprintf(stderr, "usage: export_bench range HOST PORT MONIKER FRAMES\n"
                             "       export_bench floor HOST PORT MONIKER BEGIN_MS FRAMES\n");
        return 64;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "export_bench: %s\n", error.what());
        return 1;
    }
}
