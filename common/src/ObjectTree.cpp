/*
 * Parses the object tree and walks it in two ways, handing objects to a visitor. The fixed walk
 * expects servers, children and grandchildren and reports them as levels 1 to 3, each with a
 * NamePath that starts with the server's clsid. The other walk descends through elements at any
 * depth and reports those named "grandchild", with a display name joined from the descriptions
 * above them. Both reuse strings between visits, so a visitor should copy what it wants to keep.
 */
#include "orvane/ObjectTree.h"

#include "CodePageTable.h"
#include "orvane/Error.h"

namespace orvane {
namespace {

// Texts of the document are UTF-8; every text a client sees is ANSI.
void assignAnsi(std::string& out, std::string_view utf8) {
    out.clear();
    detail::appendAnsi(out, utf8);
}

// A missing child and an empty one both read as empty text; callers cannot tell them apart.
std::string_view childTextView(const XmlNode& node, std::string_view name) {
    const XmlNode c = node.child(name);
    return c ? c.textView() : std::string_view();
}

// The object lists hold one element per object; comments or stray text between them are no
// objects.
XmlNode firstElement(XmlNode node) {
    while (node && !node.isElement())
        node = node.nextSibling();
    return node;
}

XmlNode nextElement(const XmlNode& node) { return firstElement(node.nextSibling()); }

// Walks depth first, in document order. prefix holds the descriptions of the enclosing elements,
// each followed by a backslash: under prefix "A\", a grandchild described as "B" is reported as
// "A\B", and its own children start from "A\B\".
void visitGrandchildren(const XmlNode& node, std::string& prefix, std::string& description,
                        const GrandchildVisitor& visitor) {
    if (!node.isElement())
        return;
    const XmlNode descriptionNode = node.child("description");
    const std::size_t prefixLength = prefix.size();
    // Without a description child an element adds nothing to the path and is not reported, even if
    // it is a grandchild; its children are still visited.
    if (descriptionNode) {
        assignAnsi(description, descriptionNode.textView());
        if (node.hasName("grandchild")) {
            std::string displayName = prefix;
            displayName += description;
            visitor(node, description, displayName);
        }
        // The recursion shares one description buffer, so its text has to be in the prefix before
        // the children overwrite it.
        prefix += description;
        prefix += '\\';
    }
    // The visitor may read the node but never changes the document, so the sibling chain that
    // bounds this loop stays as counted.
    for (XmlNode c = node.firstChild(); c; c = c.nextSibling())
        visitGrandchildren(c, prefix, description, visitor);
    // Takes off this element's own part, so that its next sibling starts from the same prefix.
    prefix.resize(prefixLength);
}

} // namespace

XmlDocument ParseObjectTree(std::string_view body) { return XmlDocument::parse(body); }

void WalkObjectTreeFixed(const XmlNode& documentElement, const FixedWalkVisitor& visitor) {
    const XmlNode servers = documentElement.child("servers");
    std::string caption;
    assignAnsi(caption, childTextView(documentElement, "name"));
    if (visitor.onCaption)
        visitor.onCaption(caption);

    // One entry serves all three levels, so each level sets every field used here again; otherwise
    // a grandchild's video signal would show up on the next server.
    ObjectEntry entry;
    std::string clsid;
    std::string childDescription;
    for (XmlNode s = firstElement(servers.firstChild()); s; s = nextElement(s)) {
        assignAnsi(clsid, childTextView(s, "clsid"));
        entry.Level = 1;
        assignAnsi(entry.Moniker, childTextView(s, "moniker"));
        assignAnsi(entry.Description, childTextView(s, "description"));
        entry.NamePath = clsid;
        entry.VideoSignal.reset();
        if (visitor.onObject)
            visitor.onObject(entry);

        for (XmlNode c = firstElement(s.child("children").firstChild()); c; c = nextElement(c)) {
            entry.Level = 2;
            // Kept apart from entry.Description, which the grandchildren overwrite while their
            // paths still need the child's text.
            assignAnsi(childDescription, childTextView(c, "description"));
            entry.Description = childDescription;
            assignAnsi(entry.Moniker, childTextView(c, "moniker"));
            entry.NamePath = clsid;
            entry.NamePath += '/';
            entry.NamePath += childDescription;
            entry.VideoSignal.reset();
            if (visitor.onObject)
                visitor.onObject(entry);

            for (XmlNode g = firstElement(c.child("grandchildren").firstChild()); g;
                 g = nextElement(g)) {
                entry.Level = 3;
                assignAnsi(entry.Description, childTextView(g, "description"));
                assignAnsi(entry.Moniker, childTextView(g, "moniker"));
                // Clsid "X", child "B" and grandchild "C" give "X/B/C".
                entry.NamePath = clsid;
                entry.NamePath += '/';
                entry.NamePath += childDescription;
                entry.NamePath += '/';
                entry.NamePath += entry.Description;
                // A video signal that cannot be read is shown as no signal, not as a failure.
                try {
                    std::string signal;
                    // Without a videosignal child this stores an empty string, which differs from
                    // the unset value left after an Error.
                    assignAnsi(signal, childTextView(g, "videosignal"));
                    entry.VideoSignal = std::move(signal);
                } catch (const Error&) {
                    entry.VideoSignal.reset();
                }
                if (visitor.onObject)
                    visitor.onObject(entry);
            }
        }
    }
}

void WalkGrandchildren(const XmlNode& documentElement, const GrandchildVisitor& visitor) {
    std::string prefix;
    std::string description;
    visitGrandchildren(documentElement, prefix, description, visitor);
}

} // namespace orvane
