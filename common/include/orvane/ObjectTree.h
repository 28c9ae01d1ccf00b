#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "orvane/XmlDocument.h"

namespace orvane {

// Parses the object tree document (the answer to GET /enum/all). Throws Error with the parser's
// message when the body is not well-formed.
XmlDocument ParseObjectTree(std::string_view body);

// One object as the fixed three-level walk meets it. Texts are ANSI (Windows-1251) bytes.
struct ObjectEntry {
    int Level = 0;                          // 1 service, 2 child, 3 leaf
    std::string Description;
    std::string Moniker;
    std::string NamePath;                   // clsid[/description[/description]]
    std::optional<std::string> VideoSignal; // level 3 only; none when reading it failed
};

// Fixed walk: the caption (text of "name") first, then every object of servers / children /
// grandchildren in document order. A read failure or a visitor's exception ends the walk and
// reaches the caller; what was visited stays visited.
struct FixedWalkVisitor {
    std::function<void(const std::string& caption)> onCaption;
    std::function<void(const ObjectEntry& entry)> onObject;
};
void WalkObjectTreeFixed(const XmlNode& documentElement, const FixedWalkVisitor& visitor);

// Recursive walk: every element named "grandchild" that has a "description" child, at any depth,
// pre-order. description and displayName are ANSI; displayName is the descriptions of all
// described ancestors, each followed by a backslash, then its own description.
using GrandchildVisitor = std::function<void(const XmlNode& grandchild,
                                             const std::string& description,
                                             const std::string& displayName)>;
void WalkGrandchildren(const XmlNode& documentElement, const GrandchildVisitor& visitor);

} // namespace orvane
