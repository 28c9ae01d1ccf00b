/*
 * Carries out a client's calls against one video server: it lists sources, fetches live and
 * archive frames, reads the recorded ranges and switches sensors. Live frames, ranges and archive
 * frames go through get(), which opens a new HttpClient for one request. The source list and the
 * object tree come from shared functions that receive the same stored settings. Pictures and XML
 * are accepted only after a check of the content type, and a wrong type is thrown as Error.
 */
#include "orvane/VideoServer.h"

#include <algorithm>

#include "orvane/ContentType.h"
#include "orvane/DisplayNameOrder.h"
#include "orvane/Error.h"
#include "orvane/ObjectTree.h"
#include "orvane/SensorState.h"

namespace orvane {

namespace {

// Host and port are not copied: they reach the client inside each URL.
RequestSettings requestSettings(const SearchSettings& settings)
{
    RequestSettings request;
    request.ReadTimeoutMs = settings.ReadTimeoutMs;
    request.Login = settings.Login;
    request.Password = settings.Password;
    return request;
}

// Takes the answer as an rvalue so that the picture's bytes are moved out, not copied. The type is
// checked first, so a text page sent in place of a picture ends as an Error and never as frame
// data.
std::string jpegBody(ServerResponse&& answer)
{
    if (!IsJpegResponse(answer.ContentType))
        throw Error("The answer is not a JPEG picture (Content-Type \"" + answer.ContentType + "\")");
    return std::move(answer.Body);
}

} // namespace

VideoServer::VideoServer(SearchSettings settings) : m_settings(std::move(settings)) {}

ServerResponse VideoServer::get(const std::string& url) const
{
    HttpClient http(requestSettings(m_settings));
    // Declared after the client, so it is destroyed before it and the watch never outlives the
    // client it refers to.
    const Cancellation::Watch watch(m_settings.Cancel.get(), http);
    return http.Get(url);
}

std::vector<SourceStatus> VideoServer::listSources() const
{
    std::vector<SourceStatus> list;
    for (const FoundSource& found : FindSources(m_settings)) {
        SourceCheck check = CheckSourceState(m_settings, found.Signal, found.Moniker);
        list.push_back({found.Name, found.Moniker, check.State, std::move(check.Reason)});
    }
    // Sources whose names compare equal keep the order in which the search found them.
    std::stable_sort(list.begin(), list.end(),
                     [](const SourceStatus& a, const SourceStatus& b) { return DisplayNameLess(a.Name, b.Name); });
    return list;
}

std::string VideoServer::liveFrame(const std::string& moniker) const
{
    return jpegBody(get(LiveFrameURL(m_settings.Endpoint, moniker)));
}

std::vector<ArchiveRange> VideoServer::listRanges(const std::string& moniker, std::int64_t beginMs,
                                                  std::int64_t endMs, RangeInterval interval) const
{
    const ServerResponse answer = get(RangesURL(m_settings.Endpoint, moniker, beginMs, endMs, interval));
    if (!IsXmlResponse(answer.ContentType))
        throw Error("The answer is not an XML document (Content-Type \"" + answer.ContentType + "\")");
    const XmlDocument document = XmlDocument::parse(answer.Body);
    return ReadRanges(document.documentElement());
}

std::string VideoServer::archiveFrame(const std::string& moniker, std::int64_t beginMs, std::int64_t skip) const
{
    // The address ends in "&skip=", so the number completes it: a skip of 2 gives
    // "...&begin=-1500&skip=2".
    return jpegBody(get(ArchiveFrameURL(m_settings.Endpoint, moniker, beginMs) + std::to_string(skip)));
}

int VideoServer::switchSensor(const std::string& sensorName, bool on) const
{
    const ServerResponse tree = RequestObjectTree(m_settings);
    if (!IsXmlResponse(tree.ContentType))
        throw Error("The answer is not an XML document (Content-Type \"" + tree.ContentType + "\")");
    const XmlDocument document = ParseObjectTree(tree.Body);
    // Every match is found before the first write: a tree that cannot be read switches nothing.
    std::vector<std::string> addresses;
    // Names need not be unique: each node whose description matches adds an address, and all of
    // them are switched.
    WalkGrandchildren(document.documentElement(),
                      [&](const XmlNode& node, const std::string& description, const std::string&) {
                          if (IsSensorNamed(description, sensorName))
                              addresses.push_back(SensorConfigURL(m_settings.Endpoint, ReadMoniker(node)));
                      });
    for (const std::string& address : addresses) {
        HttpClient http(requestSettings(m_settings));
        const ServerResponse config = http.Get(address);
        // The configuration is read, changed in its state value and posted back whole to the
        // address it came from.
        const auto edited = EditStateValue(config.Body, on ? "true" : "false");
        if (!edited)
            throw Error("The sensor's configuration holds no state value");
        http.Post(address, *edited, "text/xml", "*/*", "Keep-Alive");
    }
    // An unknown sensor name is no error here: the caller gets 0.
    return static_cast<int>(addresses.size());
}

} // namespace orvane
