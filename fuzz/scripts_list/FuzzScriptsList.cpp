// Reads arbitrary bytes as an object's scripts list. The first line is the answer's content type,
// the rest its body; the same body is also read as a source list entry for the video-signal rule.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "orvane/ScriptsList.h"
#include "orvane/Error.h"
#include "orvane/XmlDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t eol = input.find('\n');
    orvane::ServerResponse response;
    if (eol == std::string_view::npos) {
        response.ContentType = "text/xml";
        response.Body = input;
    } else {
        response.ContentType = input.substr(0, eol);
        response.Body = input.substr(eol + 1);
    }
    try {
        const orvane::ScriptsList list = orvane::ReadScriptsList(response);
        if (list.Video && list.Ranges && response.Body.empty())
            return 1; // cannot name anything without a body
    } catch (const orvane::Error&) {
    }
    try {
        const orvane::XmlDocument document = orvane::XmlDocument::parse(response.Body);
        const orvane::XmlNode root = document.documentElement();
        bool any = orvane::HasVideoSignal(root);
        for (const orvane::XmlNode& child : root.children())
            any ^= orvane::HasVideoSignal(child);
        (void)any;
    } catch (const orvane::Error&) {
    }
    return 0;
}
