#pragma once
// The fault matrix: every network action of the three programs against every fault orvane-sim
// can inject. One row per fault, one column per action; a cell holds the text the program must
// show for it (a regular expression that has to match the whole text), or nullptr where the
// fault cannot reach the action. The three test programs (StateFlip, OrvaneDemo, OrvaneVideo)
// each run their own columns of the same rows.
//
// Each row runs against two servers: one whose object tree (GET /enum/all) carries the fault and
// whose objects are healthy (the columns that start with the tree: StateFlip, Connect, Search),
// and one whose tree is healthy and whose objects carry the fault, each object on the requests of
// the one action that uses it:
//   door  - the sensor StateFlip switches (config: its GET and POST)
//   probe - a camera whose scripts list the search asks for (scripts)
//   cam   - the camera of the live view and of the capture window (video, info)
//   arc   - an archive whose ranges are built (ranges)
//   play  - an archive whose frames are played back (archive; its ranges stay healthy)
//
// Time-outs. The stall that is shorter than the read time-out (0.5 s) is shorter than that of every
// action (the shortest are the probes' and the live view's 2.5 s, and the 2 s these tests type
// into the search's and the ranges' time-out fields). The longer stall (10.5 s) outlasts the
// longest one that can be met in a test, the 10 s of OrvaneDemo's Connect and capture;
// StateFlip's fixed 150 s is left out of that row, as a cell would cost two and a half minutes.
//
// Rows absent from a column, and why:
//   - server down: the StateFlip sensor and search probe columns need the tree first, so the
//     tree columns already show it.
//   - malformed XML: the live view and playback read no XML (their frames pass untouched).
//   - truncated and damaged JPEG: no JPEG passes the tree, the configuration, the scripts list or
//     the ranges document, so only the capture, live view and playback columns have these rows.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace orvane::faults {

// The read time-outs these tests set where the program lets the user set one.
constexpr int kSearchTimeoutMs = 2000;
constexpr int kRangesTimeoutMs = 2000;
// Fixed by the programs.
constexpr int kDemoTimeoutMs = 10000;
constexpr int kProbeTimeoutMs = 2500;
constexpr int kLiveTimeoutMs = 2500;
constexpr int kPlaybackTimeoutMs = 5000;
// What a cell may take beyond its time-out before it counts as a hang.
constexpr int kSlackMs = 4000;

struct FaultRow {
    const char* name;
    const char* fault; // KIND[:ARG] for orvane-sim; nullptr: the server is down
    // StateFlip, its whole console output for the sensor "Door".
    const char* stateFlipTree;   // the tree carries the fault
    const char* stateFlipSensor; // the sensor's configuration carries it
    // OrvaneDemo.
    const char* demoConnect;     // status text of the main window after Connect
    const char* demoCapture;     // status text of the capture window
    const char* captureTail;     // what the capture window polls on "cam"
    // OrvaneVideo.
    const char* videoSearch;     // status text of the main window after the search
    const char* videoProbe;      // state text of the faulted source's row
    const char* videoLive;       // status text of the live view window
    const char* videoRanges;     // status text of the archive window after Build
    const char* videoPlayback;   // status text of the archive window while it plays
};

inline void PrintTo(const FaultRow& row, std::ostream* out) { *out << row.name; }

// Texts that recur in the table.
#define FM_SF_TREE "Connecting to server \\.\\.\\."
#define FM_SF_DONE FM_SF_TREE "Done! \\d+ bytes recived\\.\n"
#define FM_SF_SWITCHED "Connecting to sensor GET \\.\\.\\. OK\\.\nConnecting to sensor POST \\.\\.\\. OK\\.\n"
#define FM_SF_GET "Connecting to sensor GET \\.\\.\\. "
#define FM_CONNECT "Connecting to server \\.\\.\\. "
#define FM_CAPTURE "Connecting To server \\.\\.\\. "
#define FM_VIDEO "Connecting to video source \\.\\.\\.\\. "
#define FM_RANGES "Building Ranges \\.\\.\\. "
#define FM_LIVE_DONE FM_VIDEO "Done! \\d+ bytes recived\\."
#define FM_PLAY_DONE FM_VIDEO "Done! \\d+ bytes recived\\. Frame \\d+\\."
#define FM_CHECKED "Checking \"[^\"]+\" \\.\\.\\. Done\\."
#define FM_REFUSED "Connection refused"
#define FM_TIMED_OUT "Read timed out\\."
#define FM_DROPPED "Connection closed before the response was complete"
#define FM_JPEG "JPEG error.*"

// One row per fault; a status row for each of 302, 401, 404 and 500.
#define FM_STATUS_ROW(code, reason)                                                                          \
    FaultRow{"status" #code, "status:" #code,                                                                \
             FM_SF_TREE "Failed! HTTP/1\\.1 " #code " " reason "\n",                                         \
             FM_SF_DONE FM_SF_GET "Failed! HTTP/1\\.1 " #code " " reason "\n",                               \
             FM_CONNECT "Failed! HTTP/1\\.1 " #code " " reason, FM_CAPTURE "Failed! HTTP/1\\.1 " #code " " reason, \
             "/video?jpeg", FM_CONNECT "Failed! HTTP/1\\.1 " #code " " reason, "Error",                      \
             FM_VIDEO "Failed! HTTP/1\\.1 " #code " " reason, FM_RANGES "Failed! HTTP/1\\.1 " #code " " reason, \
             FM_VIDEO "Failed! HTTP/1\\.1 " #code " " reason}

inline const FaultRow kFaultRows[] = {
    FaultRow{"serverDown", nullptr,
             FM_SF_TREE "Failed! " FM_REFUSED "\n", nullptr,
             FM_CONNECT "Failed! " FM_REFUSED, FM_CAPTURE "Failed! " FM_REFUSED, "/video?jpeg",
             FM_CONNECT "Failed! " FM_REFUSED, nullptr,
             FM_VIDEO "Failed! " FM_REFUSED, FM_RANGES "Failed! " FM_REFUSED, FM_VIDEO "Failed! " FM_REFUSED},
    FaultRow{"stallShort", "stall:500",
             FM_SF_DONE FM_SF_SWITCHED, FM_SF_DONE FM_SF_SWITCHED,
             FM_CONNECT "Done! \\d+ bytes recived\\.", FM_CAPTURE "Done! \\d+ bytes recived\\.", "/video?jpeg",
             FM_CHECKED, "Realtime",
             FM_LIVE_DONE, FM_RANGES "Done! \\d+ bytes recived\\.", FM_PLAY_DONE},
    FaultRow{"stallLong", "stall:10500",
             nullptr, nullptr,
             FM_CONNECT "Failed! " FM_TIMED_OUT, FM_CAPTURE "Failed! " FM_TIMED_OUT, "/video?jpeg",
             FM_CONNECT "Failed! " FM_TIMED_OUT, "Error",
             FM_VIDEO "Failed! " FM_TIMED_OUT, FM_RANGES "Failed! " FM_TIMED_OUT, FM_VIDEO "Failed! " FM_TIMED_OUT},
    FaultRow{"dropMidBody", "drop",
             FM_SF_TREE "Failed! " FM_DROPPED "\n", FM_SF_DONE FM_SF_GET "Failed! " FM_DROPPED "\n",
             FM_CONNECT "Failed! " FM_DROPPED, FM_CAPTURE "Failed! " FM_DROPPED, "/video?jpeg",
             FM_CONNECT "Failed! " FM_DROPPED, "Error",
             FM_VIDEO "Failed! " FM_DROPPED, FM_RANGES "Failed! " FM_DROPPED, FM_VIDEO "Failed! " FM_DROPPED},
    // Not the expected type: the tree and the ranges are left alone, StateFlip says FAIL! and
    // still writes, the capture window ignores the body and polls on.
    FaultRow{"wrongContentType", "content-type:text/html",
             FM_SF_DONE, FM_SF_DONE FM_SF_GET "FAIL!\nConnecting to sensor POST \\.\\.\\. FAIL!\n",
             FM_CONNECT "Failed!", FM_CAPTURE "Done! \\d+ bytes recived\\.", "/video?jpeg",
             FM_CONNECT "Done! \\d+ bytes recived\\.", "Not video source",
             FM_VIDEO "Failed! ContentType = text/html\\.", FM_RANGES "Done! \\d+ bytes recived\\.",
             FM_VIDEO "Failed! ContentType = text/html\\."},
    FM_STATUS_ROW(302, "Found"),
    FM_STATUS_ROW(401, "Unauthorized"),
    FM_STATUS_ROW(404, "Not Found"),
    FM_STATUS_ROW(500, "Internal Server Error"),
    // The capture window polls the multipart frame here, whose XML part carries the fault: the
    // motion-zone overlay swallows it and polling goes on. StateFlip does not parse the sensor's
    // configuration (its content type alone says XML): the half document still holds the state
    // value, which is edited and written back with the rest as the server sent it.
    FaultRow{"malformedXml", "malformed-xml",
             FM_SF_DONE "Failed! .+\n", FM_SF_DONE FM_SF_SWITCHED,
             FM_CONNECT "Failed! .+", FM_CAPTURE "Done! \\d+ bytes recived\\.", "/video?info",
             FM_CONNECT "Failed! .+", "Error",
             nullptr, FM_RANGES "Failed! .+", nullptr},
    FaultRow{"truncatedJpeg", "truncated-jpeg",
             nullptr, nullptr,
             nullptr, FM_CAPTURE "Failed! " FM_JPEG, "/video?jpeg",
             nullptr, nullptr,
             FM_VIDEO "Failed! " FM_JPEG, nullptr, FM_VIDEO "Failed! " FM_JPEG},
    FaultRow{"damagedJpeg", "damaged-jpeg",
             nullptr, nullptr,
             nullptr, FM_CAPTURE "Failed! " FM_JPEG, "/video?jpeg",
             nullptr, nullptr,
             FM_VIDEO "Failed! " FM_JPEG, nullptr, FM_VIDEO "Failed! " FM_JPEG},
};

#undef FM_STATUS_ROW
#undef FM_SF_TREE
#undef FM_SF_DONE
#undef FM_SF_SWITCHED
#undef FM_SF_GET
#undef FM_CONNECT
#undef FM_CAPTURE
#undef FM_VIDEO
#undef FM_RANGES
#undef FM_LIVE_DONE
#undef FM_PLAY_DONE
#undef FM_CHECKED
#undef FM_REFUSED
#undef FM_TIMED_OUT
#undef FM_DROPPED
#undef FM_JPEG

// The rows that have a cell in at least one of a program's columns.
template <class HasCell>
std::vector<FaultRow> RowsWith(HasCell hasCell)
{
    std::vector<FaultRow> rows;
    for (const FaultRow& row : kFaultRows) {
        if (hasCell(row))
            rows.push_back(row);
    }
    return rows;
}

// A site file of the five objects above, written for one test and removed when it goes. With a
// fault, each object carries it on the requests of its own action.
class SiteFile final {
public:
    explicit SiteFile(const char* fault)
    {
        static std::random_device random;
        m_path = std::filesystem::temp_directory_path() /
                 ("rel-faults-" + std::to_string(random()) + "-" + std::to_string(random()) + ".xml");
        const auto object = [fault](const char* moniker, const char* description, const char* signal,
                                    const char* sim, const char* faultOn) {
            std::string text = std::string("<grandchild><moniker>") + moniker + "</moniker><description>" +
                               description + "</description>" + signal + "<sim " + sim;
            if (fault)
                text += std::string(" fault=\"") + fault + "\" faultOn=\"" + faultOn + "\"";
            return text + "/></grandchild>\n";
        };
        const char* const video = "<videosignal>true</videosignal>";
        std::ofstream out(m_path, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<site><name>Faults</name><servers>\n"
               "<service><clsid>Orvane.Video</clsid><moniker>svc</moniker><description>Video</description>"
               "<children><child><moniker>grp</moniker><description>Cameras</description><grandchildren>\n"
            << object("door", "Door", "",
                      "scripts=\"\" config=\"&lt;config&gt;&lt;state type=&quot;bool&quot;&gt;true&lt;/state&gt;"
                      "&lt;name&gt;Door&lt;/name&gt;&lt;/config&gt;\"",
                      "config")
            << object("probe", "Probe", video, "size=\"64x48\"", "scripts")
            << object("cam", "Cam", video, "size=\"64x48\"", "video info")
            << object("arc", "Arc", video, "scripts=\"video ranges\" size=\"64x48\"", "ranges")
            << object("play", "Play", video, "scripts=\"video ranges\" size=\"64x48\"", "archive")
            << "</grandchildren></child></children></service>\n</servers></site>\n";
    }
    ~SiteFile()
    {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    SiteFile(const SiteFile&) = delete;
    SiteFile& operator=(const SiteFile&) = delete;

    std::string path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

// orvane-sim's arguments for the two servers of a row (the row's server down: a healthy one that
// the test stops).
inline std::vector<std::string> TreeFaultArgs(const FaultRow& row, const SiteFile& healthy)
{
    std::vector<std::string> args{"--site", healthy.path()};
    if (row.fault) {
        args.push_back("--fault");
        args.push_back(std::string(row.fault) + "@tree");
    }
    return args;
}

inline std::vector<std::string> ObjectFaultArgs(const SiteFile& faulted) { return {"--site", faulted.path()}; }

// A healthy server in place of a stopped one, on the same port.
inline std::vector<std::string> HealthyArgsOnPort(const SiteFile& healthy, const std::string& port)
{
    return {"--site", healthy.path(), "--listen", "127.0.0.1:" + port};
}

} // namespace orvane::faults
