/*
 * Answers the HTTP requests of a simulated camera site and can spoil the answers on purpose.
 * handle calls route, which parses the target, finds the object, checks login and method and
 * builds the normal reply; it also reports the endpoint and object it settled on. applyFaults then
 * uses those two to pick the matching faults and changes the finished reply. The helpers before
 * them build replies, decode queries and produce the broken XML and JPEG bodies. Reply bodies are
 * shared constant strings, so a fault replaces a body and never edits it in place.
 */
#include "RequestHandler.h"

#include <charconv>
#include <exception>
#include <map>

#include "Ranges.h"

namespace orvane::sim {
namespace {

// Used both in the Content-Type header of the Info reply and in the body from multipart; the two
// must match or a reader cannot find the parts.
constexpr std::string_view kMultipartBoundary = "OrvaneSimFrame";

Reply textReply(int status, std::string text) {
    Reply r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = std::make_shared<const std::string>(std::move(text) + "\n");
    return r;
}

// The status stays at Reply's own default. The content type matters beyond the header, since
// applyFaults looks for "text/xml" in it to decide whether the body can be broken as XML.
Reply xmlReply(std::string body, std::string contentType = "text/xml; charset=utf-8") {
    Reply r;
    r.contentType = std::move(contentType);
    r.body = std::make_shared<const std::string>(std::move(body));
    return r;
}

// Takes over the pointer without copying the picture, so the frame may still be in use elsewhere.
Reply jpegReply(std::shared_ptr<const std::string> jpeg) {
    Reply r;
    r.contentType = "image/jpeg";
    r.body = std::move(jpeg);
    return r;
}

std::string base64(std::string_view in) {
    static const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(in[i]) << 16 | static_cast<unsigned char>(in[i + 1]) << 8 |
                           static_cast<unsigned char>(in[i + 2]);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i < in.size()) {
        // One or two bytes are left over; missing ones count as zero bits and the output is padded
        // to four characters. The single byte "M" (77) gives indexes 19 and 16, hence "TQ==".
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size())
            v |= static_cast<unsigned char>(in[i + 1]) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < in.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// An object without a login is open to everyone. Otherwise the expected credentials are encoded
// and compared as text, so the header is never decoded: the scheme matches in any letter case, the
// base64 part only exactly, and just one space may stand between them.
bool authorized(const SimObject& o, std::string_view header) {
    if (!o.login)
        return true;
    while (!header.empty() && header.front() == ' ')
        header.remove_prefix(1);
    while (!header.empty() && header.back() == ' ')
        header.remove_suffix(1);
    const std::string expected = base64(*o.login + ":" + o.password);
    // "basic " has six characters; a shorter header has no scheme to compare, and substr(6) below
    // would throw for it.
    if (header.size() < 6)
        return false;
    std::string scheme(header.substr(0, 6));
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "basic " && header.substr(6) == expected;
}

// Query "a&b=1&c=" as name -> value; a name without "=" maps to an empty value.
std::map<std::string, std::string, std::less<>> parseQuery(std::string_view query) {
    std::map<std::string, std::string, std::less<>> out;
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view item = query.substr(0, amp);
        const auto eq = item.find('=');
        // Splitting comes before decoding, so an encoded "&" or "=" stays part of its name or
        // value. emplace keeps the first of repeated names: "a=1&a=2" gives "1".
        out.emplace(RequestHandler::percentDecode(item.substr(0, eq)),
                    eq == std::string_view::npos ? std::string() : RequestHandler::percentDecode(item.substr(eq + 1)));
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
    return out;
}

// from_chars accepts no leading plus sign, so one is removed first. The whole text has to be a
// number in range: "12x", an empty value and an overflow all return false, and value may have been
// changed even then.
bool parseInt64(std::string_view text, std::int64_t& value) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

// Searches instead of comparing, so a type with a charset parameter matches too. The multipart
// type of an Info reply does not, which is why applyFaults treats that endpoint separately.
bool isXmlType(std::string_view type) { return type.find("text/xml") != std::string_view::npos; }

std::string breakXml(const std::string& xml) {
    // Cut in the middle of the markup and leave an element open: no parser accepts it.
    return xml.substr(0, xml.size() / 2) + "<unclosed attr=\"";
}

std::string truncateJpeg(const std::string& jpeg) { return jpeg.substr(0, jpeg.size() / 2); }

std::string damageJpeg(std::string jpeg) {
    // Keep the start-of-image marker; what follows is no longer a readable marker segment.
    for (std::size_t i = 2; i < jpeg.size() && i < 64; ++i)
        jpeg[i] = static_cast<char>(0x5A ^ (i * 7));
    return jpeg;
}

std::string addExtraneousBytes(std::string jpeg) {
    // Stray bytes between two marker segments, as some cameras leave them: decoders skip them
    // with a warning and lose nothing of the picture.
    const auto sos = jpeg.find("\xFF\xDA");
    if (sos != std::string::npos)
        jpeg.insert(sos, "\x01\x02\x03\x04");
    return jpeg;
}

std::string multipart(const std::string& jpeg, const std::string& xml) {
    // Each part gives its Content-Type line before its Content-Length line, and the length line
    // is the last header line: the capture window's reader relies on both.
    std::string body;
    // The extra 256 bytes leave room for the boundaries and part headers, which saves
    // reallocations while the picture is appended.
    body.reserve(jpeg.size() + xml.size() + 256);
    body += "--";
    body += kMultipartBoundary;
    body += "\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(jpeg.size()) + "\r\n\r\n";
    body += jpeg;
    body += "\r\n--";
    body += kMultipartBoundary;
    // The length is taken from the text passed in, so XML that was broken beforehand still has a
    // correct length and the multipart framing stays readable.
    body += "\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(xml.size()) + "\r\n\r\n";
    body += xml;
    body += "\r\n--";
    body += kMultipartBoundary;
    body += "--\r\n";
    return body;
}

} // namespace

std::string_view reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // Covers codes without an entry, which a Status fault may set to any number: 418 gives "Client
    // Error".
    default: return status < 300 ? "OK" : status < 400 ? "Redirect" : status < 500 ? "Client Error" : "Server Error";
    }
}

std::string RequestHandler::percentDecode(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must be present and valid, otherwise the percent sign is copied as it
        // stands: "%41" becomes "A", while "50%" and "%2G" stay unchanged. A plus sign is not
        // turned into a space.
        if (text[i] == '%' && i + 2 < text.size() + 0 && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

RequestHandler::RequestHandler(Site& site, std::vector<Fault> globalFaults)
    : m_site(site), m_faults(std::move(globalFaults)), m_frames(site) {}

// endpoint and object are filled in by route through references, and they keep what it had found
// when it returns early. An exception becomes a 500 reply that skips the faults.
Reply RequestHandler::handle(const Request& request) {
    Endpoint endpoint = Endpoint::Tree;
    const SimObject* object = nullptr;
    Reply reply;
    try {
        reply = route(request, endpoint, object);
    } catch (const std::exception& e) {
        return textReply(500, std::string("orvane-sim: ") + e.what());
    }
    // A request for an unknown object gets its plain 404. As endpoint starts out as Tree, a target
    // rejected before an endpoint was chosen passes through the Tree faults.
    if (object || endpoint == Endpoint::Tree)
        applyFaults(reply, endpoint, object);
    return reply;
}

// The order of the checks decides which error a client sees: path, then endpoint, object, login,
// method and finally the needs of the endpoint. Each failure returns at once.
Reply RequestHandler::route(const Request& request, Endpoint& endpoint, const SimObject*& object) {
    std::string_view target = request.target;
    const auto question = target.find('?');
    const std::string_view path = target.substr(0, question);
    const std::string_view query = question == std::string_view::npos ? std::string_view{} : target.substr(question + 1);
    if (path.empty() || path.front() != '/')
        return textReply(400, "request target must begin with \"/\"");
    const bool isGet = request.method == "GET" || request.method == "HEAD";

    // Has to come before the general split below, which would read "all" as an unknown resource
    // name. The tree is served without a login, since logins belong to single objects.
    if (path == "/enum/all") {
        endpoint = Endpoint::Tree;
        if (!isGet)
            return textReply(405, "GET only");
        return xmlReply(m_site.treeDocument(), m_site.treeContentType());
    }

    std::string_view id;
    std::string_view tail;
    if (path.back() == '/') {
        // For the path "/" the count wraps to a huge number, which substr cuts down to an empty
        // id.
        id = path.substr(1, path.size() - 2);
        endpoint = Endpoint::Scripts;
    } else {
        // The last slash separates the resource, so an id may contain slashes itself: "/a/b/video"
        // is "video" of object "a/b". A slash at position 0 means there is no id.
        const auto slash = path.rfind('/');
        if (slash == 0)
            return textReply(404, "no such resource");
        id = path.substr(1, slash - 1);
        tail = path.substr(slash + 1);
        if (tail == "config") endpoint = Endpoint::Config;
        else if (tail == "enum") endpoint = Endpoint::Enum;
        else if (tail == "ranges") endpoint = Endpoint::Ranges;
        else if (tail == "video") endpoint = Endpoint::Video;
        else return textReply(404, "no such resource");
    }
    const auto params = parseQuery(query);
    // One path serves three endpoints, told apart by the query. info wins over begin and skip, and
    // those win over jpeg; either of begin and skip selects the archive, which then demands both.
    if (endpoint == Endpoint::Video) {
        if (params.count("info"))
            endpoint = Endpoint::Info;
        else if (params.count("begin") || params.count("skip"))
            endpoint = Endpoint::Archive;
        else if (!params.count("jpeg"))
            return textReply(400, "video needs ?jpeg or ?info");
    }

    // Decoded only after the split, so an encoded slash in the id is not taken for a separator.
    const std::string decoded = percentDecode(id);
    // Set before the login check, so that faults of this object also act on the 401 and 405
    // replies below.
    object = m_site.find(decoded);
    if (!object)
        return textReply(404, "no object '" + decoded + "'");
    const SimObject& o = *object;
    if (!authorized(o, request.authorization)) {
        Reply r = textReply(401, "authentication required");
        r.headers.emplace_back("WWW-Authenticate", "Basic realm=\"orvane-sim\"");
        return r;
    }
    if (!isGet && !(endpoint == Endpoint::Config && request.method == "POST"))
        return textReply(405, "method not allowed here");

    switch (endpoint) {
    case Endpoint::Scripts:
        return xmlReply(scriptsDocument(o));
    case Endpoint::Enum:
        return xmlReply(enumDocument(m_site, o));
    case Endpoint::Config:
        // The new text is stored first, so a POST is answered with the configuration the site
        // holds afterwards.
        if (request.method == "POST")
            m_site.setConfig(o, request.body);
        return xmlReply(m_site.config(o), "text/xml");
    case Endpoint::Video:
        // A codec takes precedence over the JPEG path. The different content type also keeps the
        // JPEG faults away from this body.
        if (!o.codec.empty()) {
            Reply r;
            r.contentType = "image/x-orvane-frame";
            r.body = m_frames.compressedFrame(o);
            return r;
        }
        if (!o.hasScript("video"))
            return textReply(404, "not a video source");
        return jpegReply(m_frames.liveJpeg(o).jpeg);
    case Endpoint::Info: {
        if (!o.hasScript("video"))
            return textReply(404, "not a video source");
        // Picture and motion XML come from the same frame value, so the XML describes the picture
        // it is sent with.
        const auto frame = m_frames.liveJpeg(o);
        Reply r;
        r.contentType = "multipart/mixed; boundary=" + std::string(kMultipartBoundary);
        r.body = std::make_shared<const std::string>(multipart(*frame.jpeg, m_frames.motionXml(o, frame.number)));
        return r;
    }
    case Endpoint::Ranges: {
        if (!o.hasScript("ranges"))
            return textReply(404, "no archive");
        std::int64_t begin = 0, end = 0, interval = 0;
        const auto b = params.find("begin"), e = params.find("end"), i = params.find("interval");
        // The iterators are compared with end() first, and the short circuit keeps a missing
        // parameter from being dereferenced.
        if (b == params.end() || e == params.end() || i == params.end() || !parseInt64(b->second, begin) ||
            !parseInt64(e->second, end) || !parseInt64(i->second, interval))
            return textReply(400, "ranges needs integer begin, end and interval");
        // Caught here because an interval below 1 or too many buckets is the client's mistake: it
        // gets a 400, where handle would make it a 500.
        try {
            return xmlReply(rangesDocument(bucketedRanges(seedOf(o.moniker), begin, end, interval, nowLocalMs())));
        } catch (const std::invalid_argument& ex) {
            return textReply(400, ex.what());
        }
    }
    case Endpoint::Archive: {
        if (!o.hasScript("ranges"))
            return textReply(404, "no archive");
        std::int64_t begin = 0, skip = 0;
        const auto b = params.find("begin"), s = params.find("skip");
        // The limits are checked before the multiplication below, to keep the computed time far
        // from the 64-bit edges.
        if (b == params.end() || s == params.end() || !parseInt64(b->second, begin) || !parseInt64(s->second, skip) ||
            skip < 0 || skip > (std::int64_t{1} << 40) || begin < -(std::int64_t{1} << 52) ||
            begin > (std::int64_t{1} << 52))
            return textReply(400, "archive frame needs integer begin and skip >= 0");
        const std::int64_t at = begin + skip * FrameStore::kTickMs;
        // Uses the same seed as the Ranges case, so both describe one schedule. A time inside a
        // reported range may still give 404, because a range covers the gaps within its bucket.
        if (!isRecorded(seedOf(o.moniker), at, nowLocalMs()))
            return textReply(404, "no recorded frame at " + formatLocalMs(at));
        return jpegReply(std::make_shared<const std::string>(m_frames.archiveJpeg(o, at, skip)));
    }
    // Tree has returned long before; the case is here so that the switch names every endpoint.
    case Endpoint::Tree:
        break;
    }
    return textReply(404, "no such resource");
}

// Global faults come first, then those of the object, each in list order. They act on the reply
// one after another, so a later Latency, Stall or ContentType overrides an earlier one.
void RequestHandler::applyFaults(Reply& reply, Endpoint endpoint, const SimObject* object) {
    std::vector<const Fault*> faults;
    for (const Fault& f : m_faults)
        if (f.appliesTo(endpoint))
            faults.push_back(&f);
    if (object)
        for (const Fault& f : object->faults)
            if (f.appliesTo(endpoint))
                faults.push_back(&f);
    for (const Fault* f : faults) {
        switch (f->kind) {
        case FaultKind::Status: {
            // Replaces the whole reply and carries over only the latency: a stall, trickle or drop
            // set by an earlier fault is lost, one set by a later fault still counts.
            Reply r = textReply(f->number, "fault injected");
            // HTTP expects a challenge with a 401; the redirect codes below likewise need a
            // target, and the tree always exists as one.
            if (f->number == 401)
                r.headers.emplace_back("WWW-Authenticate", "Basic realm=\"orvane-sim\"");
            if (f->number >= 300 && f->number < 400)
                r.headers.emplace_back("Location", "/enum/all");
            r.latencyMs = reply.latencyMs;
            reply = std::move(r);
            break;
        }
        case FaultKind::Latency: reply.latencyMs = f->number; break;
        case FaultKind::Stall: reply.stallMs = f->number; break;
        case FaultKind::Trickle: reply.trickleMs = f->number; break;
        case FaultKind::Drop: reply.drop = true; break;
        // Later faults in the list see the new type, so this can switch the XML and JPEG faults
        // after it on or off.
        case FaultKind::ContentType: reply.contentType = f->text; break;
        case FaultKind::MalformedXml:
            if (reply.body && isXmlType(reply.contentType))
                reply.body = std::make_shared<const std::string>(breakXml(*reply.body));
            else if (reply.body && endpoint == Endpoint::Info && object) {
                // Cutting the finished multipart body in half would destroy its framing. It is
                // built again from a live frame instead, with only the XML part broken and the
                // picture intact.
                const auto frame = m_frames.liveJpeg(*object);
                reply.body = std::make_shared<const std::string>(
                    multipart(*frame.jpeg, breakXml(m_frames.motionXml(*object, frame.number))));
            }
            break;
        case FaultKind::TruncatedJpeg:
        case FaultKind::DamagedJpeg:
        case FaultKind::ExtraneousJpeg:
            // Exact comparison, so live and archive pictures qualify but a multipart reply does
            // not. After a Status fault the type is text/plain and the text stays whole.
            if (reply.body && reply.contentType == "image/jpeg")
                reply.body = std::make_shared<const std::string>(
                    f->kind == FaultKind::TruncatedJpeg ? truncateJpeg(*reply.body)
                    : f->kind == FaultKind::DamagedJpeg ? damageJpeg(*reply.body)
                                                        : addExtraneousBytes(*reply.body));
            break;
        }
    }
}

} // namespace orvane::sim
