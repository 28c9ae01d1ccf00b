// A recording process for the tests that kill it or limit its file size: writes `frames` test
// pictures `intervalMs` apart into `file`, telling each written picture on standard output as it
// goes, then closes the file. A failure prints "error <text>" and exits with 3.
#include <cstdio>
#include <string>
#include <thread>

#include "orvane/media/MediaWriter.h"
#include "orvane/media/testing/MediaChecks.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILE FRAMES INTERVAL_MS\n", argv[0]);
        return 64;
    }
    using namespace orvane::media;
    try {
        const int frames = std::stoi(argv[2]);
        const std::chrono::milliseconds interval(std::stoi(argv[3]));
        RecordingInfo info;
        info.displayName = "Test source";
        info.program = "mediawriter-test";
        info.programVersion = "1";
        WriterLimits limits;
        limits.freeSpaceFloor = 0;
        MediaWriter writer(argv[1], info, limits);
        for (int n = 0; n < frames; ++n) {
            writer.addFrame(testing::makeTestJpeg(n), Clock::now());
            std::printf("written %d\n", n + 1);
            std::fflush(stdout);
            std::this_thread::sleep_for(interval);
        }
        const RecordingSummary& summary = writer.close(EndReason::Stopped);
        std::printf("closed %lld\n", static_cast<long long>(summary.frames));
        return 0;
    } catch (const std::exception& error) {
        std::printf("error %s\n", error.what());
        return 3;
    }
}
