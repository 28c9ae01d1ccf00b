/*
 * Reads from a scripts list whether it names "video" and "ranges", and from an object's node
 * whether it has a video signal. An answer that is not XML or has no scripts element gives a
 * default list, not an error.
 */
#include "orvane/ScriptsList.h"

#include <exception>

#include "orvane/ContentType.h"

namespace orvane {

ScriptsList ReadScriptsList(const ServerResponse& response)
{
    ScriptsList result;
    if (!IsXmlResponse(response.ContentType))
        return result;
    const XmlDocument document = XmlDocument::parse(response.Body);
    const XmlNode root = document.documentElement();
    if (!root)
        return result;
    const XmlNode scripts = root.child("scripts");
    if (!scripts)
        return result;
    for (XmlNode script = scripts.firstChild(); script; script = script.nextSibling()) {
        const auto name = script.attribute("name");
        if (!name)
            continue;
        if (*name == "video")
            result.Video = true;
        if (*name == "ranges")
            result.Ranges = true;
    }
    return result;
}

bool HasVideoSignal(const XmlNode& grandchild)
{
    const XmlNode signal = grandchild.child("videosignal");
    // Doubt counts as a signal. A missing element gives true; only a single piece of text other
    // than exactly "true", such as "false" or "True", gives false.
    if (!signal || signal.childCount() != 1 || signal.firstChild().isElement())
        return true;
    try {
        return signal.text() == "true";
    } catch (const std::exception&) {
        // A lone comment or processing instruction is not a piece of text.
        return true;
    }
}

} // namespace orvane
