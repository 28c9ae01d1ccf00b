#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "orvane/ArchiveUrls.h"
#include "orvane/RangesDocument.h"
#include "orvane/SourceSearch.h"

namespace orvane {

// One source of a server with its state, as listSources gives it. Texts are ANSI.
struct SourceStatus {
    std::string Name; // display name
    std::string Moniker;
    SourceState State = SourceState::Error;
    std::string Reason; // why it is "Error" or "No signal"; empty otherwise
};

// The common jobs of a program that talks to one server, each one blocking call. It holds only
// its settings (host, port, login, password and read time-out, ANSI texts); every call makes a
// client of its own, so any thread may call any member, also at the same time. Failures throw
// Error with one message text.
class VideoServer final {
public:
    explicit VideoServer(SearchSettings settings);

    const SearchSettings& settings() const { return m_settings; }

    // Every described source with its state (the search and probes of the source list), sorted
    // by CompareDisplayNames. Throws when the object tree cannot be read; a source whose probe
    // fails is listed as "Error" with the reason.
    std::vector<SourceStatus> listSources() const;

    // One live JPEG picture of a source. Throws also when the answer is not a JPEG picture.
    std::string liveFrame(const std::string& moniker) const;

    // The recorded ranges of a source between two archive time values (milliseconds on the local
    // wall-clock scale). Throws also when the answer is not XML or a range cannot be read.
    std::vector<ArchiveRange> listRanges(const std::string& moniker, std::int64_t beginMs, std::int64_t endMs,
                                         RangeInterval interval = RangeInterval::Hours) const;

    // The archive picture `skip` frames after the recording at beginMs. Throws also when the
    // answer is not a JPEG picture (the end of a recording answers so).
    std::string archiveFrame(const std::string& moniker, std::int64_t beginMs, std::int64_t skip = 0) const;

    // Switches the boolean state of every source whose own description is sensorName (letter
    // case of ASCII letters aside) to `on`, and gives how many were switched. Throws on the first
    // request that fails or a configuration document without a state value.
    int switchSensor(const std::string& sensorName, bool on) const;

private:
    ServerResponse get(const std::string& url) const;

    SearchSettings m_settings;
};

} // namespace orvane
