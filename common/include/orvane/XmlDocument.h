#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class XmlDocument;

// A non-owning handle on one node of an XmlDocument; valid while the document lives. A default
// constructed handle is null. Texts come back as UTF-8 (convert with toAnsi where a text enters
// a request or a row). Reading rules follow the document model the server's clients were built
// on: a child asked for by name that is missing reads as empty, whitespace-only text between
// elements does not exist, and text() of anything but a single text node fails.
class XmlNode final {
public:
    XmlNode() = default;

    explicit operator bool() const { return m_node != nullptr; }
    bool isElement() const;
    // The element's name (local name as written, prefix included); empty for a non-element.
    std::string name() const;
    // name() == name, without building a string (for walks over large documents).
    bool hasName(std::string_view name) const;

    // Text of an element: "" without child nodes; the text of a single text or CDATA child;
    // anything else throws Error("Element does not contain a single text node").
    std::string text() const;
    // The same text as a view into the document (valid while the document lives), same failure.
    std::string_view textView() const;

    // First child element with this exact name; null when there is none (nothing is created).
    XmlNode child(std::string_view name) const;
    bool hasChild(std::string_view name) const { return static_cast<bool>(child(name)); }
    // child(name).text(), or "" when that child is missing.
    std::string childText(std::string_view name) const;

    // All child nodes in document order (elements, text and CDATA, comments...).
    std::vector<XmlNode> children() const;
    // Same as children().size(), without building the vector.
    std::size_t childCount() const;
    // First child node and next sibling (null at the end), for walks that must not allocate.
    XmlNode firstChild() const;
    XmlNode nextSibling() const;

    // Attribute value, or nothing when the element has no such attribute.
    std::optional<std::string> attribute(std::string_view name) const;

private:
    friend class XmlDocument;
    explicit XmlNode(void* node) : m_node(node) {}
    void* m_node = nullptr;
};

// An owned, parsed XML document. Parsing never touches the network, never loads a DTD and never
// expands entities. The encoding declaration or byte-order mark decides how bytes are read.
class XmlDocument final {
public:
    // Throws Error with the parser's message when the bytes are not a well-formed document.
    static XmlDocument parse(std::string_view bytes);

    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;
    ~XmlDocument();

    XmlNode documentElement() const;

private:
    XmlDocument();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace orvane
