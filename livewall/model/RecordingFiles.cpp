/*
 * Builds a recording's path, tells when a file has run its length, and hands out names that are
 * not yet taken. claim tries the wanted path, then numbered variants, and remembers the one it
 * returns until release. It checks the claims as well as the disk, since a claimed file may not
 * exist yet.
 */
#include "RecordingFiles.h"

#include <array>
#include <stdexcept>
#include <string>
#include <system_error>

#include "orvane/files/FileName.h"

namespace livevideo {

namespace {

std::string formatted(const char* format, const std::tm& time)
{
    std::array<char, 32> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), format, &time);
    return std::string(text.data(), length);
}

constexpr int kMaxVariants = 1000;

// Going through u8string makes the path read the bytes as UTF-8, whatever the system's narrow
// encoding.
std::filesystem::path utf8Path(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

} // namespace

std::filesystem::path recordingFile(const std::filesystem::path& folder, std::string_view displayName,
                                    std::string_view moniker, const std::tm& localStart)
{
    const std::string name =
        orvane::files::safeFileName(displayName, orvane::files::safeFileName(moniker, "Source"));
    return folder / utf8Path(name) / formatted("%Y-%m-%d", localStart)
           / utf8Path(name + ' ' + formatted("%H-%M-%S", localStart) + ".mkv");
}

bool fileIsDue(std::chrono::steady_clock::time_point openedAt, std::chrono::steady_clock::time_point now,
               std::chrono::minutes fileLength)
{
    return now - openedAt >= fileLength;
}

std::filesystem::path RecordingNames::claim(const std::filesystem::path& wanted)
{
    // Held over both the check and the insert, so two threads cannot claim one name.
    std::lock_guard lock(m_mutex);
    std::filesystem::path candidate = wanted;
    // The first pass tries the name as wanted, later ones (2) to (1000): a thousand names in all.
    for (int variant = 2; variant <= kMaxVariants + 1; ++variant) {
        std::error_code error;
        const bool taken = m_claimed.count(candidate) != 0 || std::filesystem::exists(candidate, error);
        if (!taken) {
            m_claimed.insert(candidate);
            return candidate;
        }
        // Starts from the wanted name again so that suffixes do not pile up.
        candidate = wanted;
        candidate.replace_filename(wanted.stem().native() + " (" + std::to_string(variant) + ")" +
                                   wanted.extension().native());
    }
    throw std::runtime_error("Too many recordings named " + wanted.filename().string());
}

void RecordingNames::release(const std::filesystem::path& file)
{
    std::lock_guard lock(m_mutex);
    m_claimed.erase(file);
}

} // namespace livevideo
