// The built-in demo site and the generated benchmark sites, written in the site file format so
// that they take the same road as a --site file.
#include <string>

#include "Site.h"

namespace orvane::sim {
namespace {

// Builds one grandchild line. The moniker and description are escaped here, but sim is pasted in
// as finished attribute text, so the caller has to quote and escape the values inside it.
std::string camera(const std::string& moniker, const std::string& description, const char* signal,
                   const std::string& sim) {
    std::string s = "        <grandchild><moniker>" + xmlEscape(moniker) + "</moniker><description>" +
                    xmlEscape(description) + "</description>";
    // A null signal leaves the element out, as for the sensors and the relay; "false" still writes
    // it, which is a different document.
    if (signal)
        s += std::string("<videosignal>") + signal + "</videosignal>";
    if (!sim.empty())
        s += "<sim " + sim + "/>";
    return s + "</grandchild>\n";
}

// The result is meant for a config="..." attribute, so the inner document is escaped as a whole,
// its quotes included. The name is therefore escaped twice: one layer goes when the site is
// parsed, the other when the sensor document itself is.
std::string sensorConfig(const std::string& name, bool state) {
    // The state element carries a second attribute after its type, as the sensors of the real
    // server do; the state switch utility edits the value behind it.
    return xmlEscape("<?xml version=\"1.0\" encoding=\"utf-8\"?><config><state type=\"bool\" name=\"" +
                     xmlEscape(name) + "\">" + (state ? "true" : "false") + "</state><delay>0</delay></config>");
}

} // namespace

// Elements are opened and closed by hand in one string, so the order of the appends is the nesting
// of the document. A new group must close both grandchildren and child before the next one starts.
std::unique_ptr<Site> Site::demo() {
    // The XML declaration describes this text itself, so the Cyrillic literals below have to reach
    // the string as UTF-8. The charset attribute is separate data of the site element.
    std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<site charset=\"windows-1251\">\n"
                    "  <name>Orvane demo site</name>\n  <servers>\n";
    x += "    <service><clsid>Orvane.VideoServer</clsid><moniker>video-server</moniker>"
         "<description>Video server</description><children>\n";
    x += "      <child><moniker>cams-main</moniker><description>Main building</description><grandchildren>\n";
    x += camera("cam-entrance", "Entrance", "true", "");
    x += camera("cam-hall-720", "Hall 720p", "true", "size=\"1280x720\"");
    x += camera("cam-yard-1080", "Yard 1080p", "true", "size=\"1920x1080\"");
    // This moniker and the next three hold a space, slashes, '#', '%', Cyrillic letters and a
    // backslash, which need care when put into a URL. The description "Lobby <east>" would open an
    // element if camera() did not escape it.
    x += camera("cam 2/back door", "Back door / loading bay", "true", "");
    x += camera("cam#5+lobby 50%", "Lobby <east>", "true", "");
    x += camera("камера-склад", "Камера склада", "true", "");
    x += camera("cams\\stairs", "Stairs", "true", "");
    x += camera("cam-parking", "Parking (no signal)", "false", "");
    x += camera("cam-server-room", "Server room", "true", "login=\"operator\" password=\"secret\"");
    // Both values use the grammar of Faults.cpp: a fault with its argument, and the name of an
    // endpoint.
    x += camera("cam-broken", "Broken camera", "true", "fault=\"status:500\" faultOn=\"scripts\"");
    // Lights go off at 5 s and on at 12 s; the object crosses in the light at 2 s and in the dark at 8 s.
    x += camera("cam-motion", "Motion test scene", "true",
                "scene=\"motion\" crossings=\"2 8\" lights=\"5 12\" every=\"15\"");
    x += "      </grandchildren></child>\n";
    x += "      <child><moniker>cams-archive</moniker><description>Archive</description><grandchildren>\n";
    x += camera("arc-entrance", "Entrance archive", "true", "scripts=\"video ranges\"");
    x += camera("arc-hall", "Hall archive 720p", "true", "scripts=\"video ranges\" size=\"1280x720\"");
    x += camera("архив-двор", "Архив двора", "true", "scripts=\"video ranges\"");
    x += "      </grandchildren></child>\n";
    x += "      <child><moniker>codecs</moniker><description>Compressed frames</description><grandchildren>\n";
    // The names are the fourcc values listed for encodeCompressedFrame, in the same letter case.
    // Each pass yields one object, for example frame-cvid with codec="cvid".
    for (const char* codec : {"MJPG", "cvid", "CRAM", "FMP4", "XVID", "DIV3", "H264"})
        x += camera(std::string("frame-") + codec, std::string(codec) + " frame", "true",
                    std::string("scripts=\"\" codec=\"") + codec + "\"");
    x += "      </grandchildren></child>\n";
    x += "    </children></service>\n";

    x += "    <service><clsid>Orvane.Sensors</clsid><moniker>sensor-server</moniker>"
         "<description>Sensors</description><children>\n";
    x += "      <child><moniker>sensors-ground</moniker><description>Ground floor</description><grandchildren>\n";
    x += camera("sensor-door", "Door", nullptr, "config=\"" + sensorConfig("Door", true) + "\"");
    x += camera("sensor-window", "Window 1", nullptr, "config=\"" + sensorConfig("Window", false) + "\"");
    x += camera("датчик-дыма", "Датчик дыма", nullptr, "config=\"" + sensorConfig("Smoke", false) + "\"");
    // With no signal and no sim text, this entry has just a moniker and a description.
    x += camera("relay 1", "Relay #1", nullptr, "");
    x += "      </grandchildren></child>\n";
    // An empty grandchildren list here and an empty children list in the archive service below put
    // a childless node at both levels of the tree.
    x += "      <child><moniker>sensors-empty</moniker><description>Upper floor</description>"
         "<grandchildren/></child>\n";
    x += "    </children></service>\n";
    x += "    <service><clsid>Orvane.Archive</clsid><moniker>archive-server</moniker>"
         "<description>Archive server</description><children/></service>\n";
    x += "  </servers>\n</site>\n";
    return fromXml(x);
}

// Cameras are split into groups of 50, so 120 sources give groups of 50, 50 and 20. Zero or a
// negative count skips the loop and yields a service without children.
std::unique_ptr<Site> Site::generated(int sources) {
    std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<site>\n  <name>Generated site</name>\n"
                    "  <servers>\n    <service><clsid>Orvane.Generated</clsid><moniker>gen-server</moniker>"
                    "<description>Generated</description><children>\n";
    static const char* const kSizes[] = {"640x480", "1280x720", "1920x1080"};
    const int perGroup = 50;
    for (int i = 0; i < sources; ++i) {
        // Index 0, 50, 100 and so on starts a group. Except at 0, the previous group is still open
        // and has to be closed first.
        if (i % perGroup == 0) {
            if (i > 0)
                x += "      </grandchildren></child>\n";
            const std::string g = std::to_string(i / perGroup + 1);
            x += "      <child><moniker>gen-group-" + g + "</moniker><description>Group " + g +
                 "</description><grandchildren>\n";
        }
        // Sizes repeat every 3 cameras and the scripts attribute every 4 (gen-cam-4, gen-cam-8),
        // so the mix as a whole repeats every 12.
        std::string sim = std::string("size=\"") + kSizes[i % 3] + "\"";
        if (i % 4 == 3)
            sim += " scripts=\"video ranges\"";
        x += camera("gen-cam-" + std::to_string(i + 1), "Camera " + std::to_string(i + 1), "true", sim);
    }
    // The loop closes a group when the next one begins, which leaves the last one open. Without
    // sources none was opened.
    if (sources > 0)
        x += "      </grandchildren></child>\n";
    x += "    </children></service>\n  </servers>\n</site>\n";
    return fromXml(x);
}

} // namespace orvane::sim
