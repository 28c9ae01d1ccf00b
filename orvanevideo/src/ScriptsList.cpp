/*
 * Reads yes/no facts out of a server's XML: which scripts an object names, and whether a source
 * node reports a signal; a missing list names nothing, while a missing signal element counts as a
 * signal.
 */
#include "ScriptsList.h"

#include <exception>

#include "orvane/ContentType.h"

namespace orvanevideo {

ScriptsList ReadScriptsList(const orvane::ServerResponse& response)
{
    ScriptsList result;
    if (!orvane::IsXmlResponse(response.ContentType))
        return result;
    const orvane::XmlDocument document = orvane::XmlDocument::parse(response.Body);
    const orvane::XmlNode root = document.documentElement();
    if (!root)
        return result;
    const orvane::XmlNode scripts = root.child("scripts");
    if (!scripts)
        return result;
    // A match only ever sets a flag, so repeated names, unknown names and their order make no
    // difference.
    for (orvane::XmlNode script = scripts.firstChild(); script; script = script.nextSibling()) {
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

bool HasVideoSignal(const orvane::XmlNode& grandchild)
{
    const orvane::XmlNode signal = grandchild.child("videosignal");
    // The single child must be a non-element: <videosignal/> has 0 children and gives true here,
    // while one text child "false" goes on to the comparison.
    if (!signal || signal.childCount() != 1 || signal.firstChild().isElement())
        return true;
    try {
        return signal.text() == "true";
    } catch (const std::exception&) {
        // A lone comment or processing instruction is not a piece of text.
        return true;
    }
}

} // namespace orvanevideo
