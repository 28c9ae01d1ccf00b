// Parses arbitrary bytes as the object tree document and walks it both ways, reading what the
// clients read of every object.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "orvane/Error.h"
#include "orvane/ObjectTree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        // Parsing sits under the outer handler: an Error from it ends the input normally, while an
        // exception of another type escapes and shows up as a crash.
        const orvane::XmlDocument document =
            orvane::ParseObjectTree(std::string_view(reinterpret_cast<const char*>(data), size));
        const orvane::XmlNode root = document.documentElement();
        std::size_t total = 0;
        // Each walk has its own handler, so an Error in the fixed walk still lets the
        // grandchildren walk run on the same root.
        try {
            orvane::WalkObjectTreeFixed(root, {[&](const std::string& caption) { total += caption.size(); },
                                               [&](const orvane::ObjectEntry& entry) {
                                                   total += entry.NamePath.size() + entry.Moniker.size();
                                               }});
        } catch (const orvane::Error&) {
        }
        try {
            orvane::WalkGrandchildren(root, [&](const orvane::XmlNode& g, const std::string& description,
                                                const std::string& displayName) {
                total += description.size() + displayName.size() + g.childText("moniker").size();
                // The type attribute is tested for presence only and adds one; its value is not
                // read.
                for (const orvane::XmlNode& c : g.children())
                    total += c.name().size() + (c.attribute("type") ? 1 : 0);
                total += g.childText("videosignal").size();
            });
        } catch (const orvane::Error&) {
        }
        // The comparison makes the summed lengths part of the result, so the reads above are used
        // rather than discarded.
        if (total == static_cast<std::size_t>(-1))
            return 1;
    } catch (const orvane::Error&) {
    }
    return 0;
}
