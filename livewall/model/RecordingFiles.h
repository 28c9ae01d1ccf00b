#pragma once
#include <chrono>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>
#include <string_view>

namespace livevideo {

// The file a cell's recording begins when its first frame arrives at `localStart` (local time):
// <folder>/<name>/<yyyy-MM-dd>/<name> <HH-mm-ss>.mkv, the source's display name made safe for a
// file name (the moniker's, or "Source", when nothing of it is left). Pure.
std::filesystem::path recordingFile(const std::filesystem::path& folder, std::string_view displayName,
                                    std::string_view moniker, const std::tm& localStart);

// Whether a file opened at `openedAt` has run its length and the next frame begins a new one.
bool fileIsDue(std::chrono::steady_clock::time_point openedAt, std::chrono::steady_clock::time_point now,
               std::chrono::minutes fileLength);

// The names of the files the wall's cells write. Two cells showing one camera start their files
// in the same second under the same name, so a name is claimed before its file is made: a name
// that exists on disk or is claimed by another cell gets " (2)", " (3)", ... before ".mkv".
// Shared by the model and its workers; any thread.
class RecordingNames final {
public:
    // Throws std::runtime_error when no free variant is left (a thousand files of one second).
    std::filesystem::path claim(const std::filesystem::path& wanted);
    void release(const std::filesystem::path& file);

private:
    std::mutex m_mutex;
    std::set<std::filesystem::path> m_claimed;
};

} // namespace livevideo
