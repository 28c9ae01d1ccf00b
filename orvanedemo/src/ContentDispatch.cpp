/*
 * Routes one answer to the sink by its content type. Parse and ParseMultiPart call each other for
 * nested multipart bodies, with m_depth counting the levels open at the moment.
 */
#include "ContentDispatch.h"

#include <string>

#include "MultiPartReader.h"

namespace orvane::demo {
namespace {

bool contains(std::string_view text, std::string_view word)
{
    return text.find(word) != std::string_view::npos;
}

} // namespace

void ContentDispatch::Parse(std::string_view contentType, std::string_view body)
{
    if (contains(contentType, "image/"))
        m_sink.ShowCaption(contentType);
    if (contains(contentType, "image/jpeg")) {
        m_sink.ParseJPEG(body);
    } else if (contains(contentType, "text/xml")) {
        m_sink.ParseXML(body);
    } else if (contains(contentType, "multipart")) {
        // When the depth limit is reached this returns with no part read, and the zones are still
        // refreshed after it.
        ParseMultiPart(body);
        m_sink.UpdateByXML();
    } else if (contains(contentType, "image/")) {
        m_sink.ParseVFW(body);
    }
}

void ContentDispatch::ParseMultiPart(std::string_view body)
{
    if (m_depth >= kMaxMultipartDepth)
        return;
    ++m_depth;
    // The count also goes back when a sink error unwinds through here, so a later answer starts
    // from the right depth.
    struct DepthGuard {
        int& depth;
        ~DepthGuard() { --depth; }
    } guard{m_depth};
    std::string part; // one buffer for every part of this body
    ReadMultiPart(body, [&](std::string_view type, std::string_view bytes) {
        part.assign(bytes);
        Parse(type, part);
    });
}

} // namespace orvane::demo
