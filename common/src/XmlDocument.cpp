/*
 * Wraps libxml2 behind XmlDocument, which owns a parsed tree, and XmlNode, a light handle into it.
 * parse() registers the Windows-1251 converters once per process, parses the bytes without loading
 * anything external, removes blank text and hands the tree to the result. Callers then start at
 * documentElement() and move through children, siblings and attributes. A missing node is an empty
 * handle that can be queried further, so lookups chain without checks in between. Handles and text
 * views are valid only while the document that owns the tree lives.
 */
#include "orvane/XmlDocument.h"

#include <climits>
#include <cstring>
#include <mutex>

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "CodePageTable.h"
#include "orvane/Error.h"

namespace orvane {
namespace {

// The system's iconv has no mapping for Windows-1251 byte 0x98 and fails the whole document on
// it; a document written on a Windows server can hold it, so libxml2 gets a table of our own.
int cp1251ToUtf8(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
    int read = 0;
    int written = 0;
    const int inSize = *inlen;
    const int outSize = *outlen;
    // One input byte gives at most three output bytes, so asking for three free ones here spares
    // the body any bounds check. When the output fills up early, *inlen tells libxml2 how much was
    // consumed and it calls again for the rest.
    while (read < inSize && outSize - written >= 3) {
        const unsigned char byte = in[read++];
        if (byte < 0x80) {
            out[written++] = byte;
            continue;
        }
        const char32_t cp = detail::kCp1251High[byte - 0x80];
        // Two bytes reach up to U+07FF, three are needed above. Byte 0xC4 is U+0414 and gives D0
        // 94; byte 0x88 is U+20AC and gives E2 82 AC.
        if (cp < 0x800) {
            out[written++] = static_cast<unsigned char>(0xC0 | (cp >> 6));
        } else {
            out[written++] = static_cast<unsigned char>(0xE0 | (cp >> 12));
            out[written++] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        }
        out[written++] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    }
    *inlen = read;
    *outlen = written;
    return written;
}

int utf8ToCp1251(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
    int read = 0;
    int written = 0;
    const int inSize = *inlen;
    const int outSize = *outlen;
    while (read < inSize && written < outSize) {
        const unsigned char lead = in[read];
        // The lead byte alone gives the length of the sequence: 0xD0 means 2 bytes, 0xE2 means 3,
        // 0xF0 means 4.
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (inSize - read < length)
            break; // the rest of the sequence comes with the next block
        std::string ansi;
        detail::appendAnsi(ansi, std::string_view(reinterpret_cast<const char*>(in + read),
                                                  static_cast<std::size_t>(length)));
        // Each character becomes exactly one byte, which is why one free output byte is enough for
        // the loop to go on.
        out[written++] = static_cast<unsigned char>(ansi.empty() ? '?' : ansi[0]);
        read += length;
    }
    *inlen = read;
    *outlen = written;
    return written;
}

// Handlers and aliases are global to libxml2, so they are registered once even if several threads
// parse at the same time. The aliases make documents that declare CP1251 or X-CP1251 use the same
// converters.
void initialiseLibxml() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlNewCharEncodingHandler("WINDOWS-1251", cp1251ToUtf8, utf8ToCp1251);
        xmlAddEncodingAlias("WINDOWS-1251", "CP1251");
        xmlAddEncodingAlias("WINDOWS-1251", "X-CP1251");
    });
}

// Nothing outside the body is ever read: no external entity, no external DTD subset.
xmlParserInputPtr refuseEntity(void*, const xmlChar*, const xmlChar*) { return nullptr; }
void ignoreExternalSubset(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
// Errors are collected in the context and thrown; nothing goes to stderr.
void quietError(void*, xmlErrorPtr) {}

bool isBlank(const xmlChar* text) {
    if (text == nullptr)
        return true;
    for (; *text != 0; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n')
            return false;
    }
    return true;
}

// Whitespace-only text does not exist in the document model the clients rely on, not even
// inside a leaf element (XML_PARSE_NOBLANKS leaves it there).
void dropBlankText(xmlNodePtr root) {
    // The walk is depth-first without recursion, so deep nesting costs no call stack.
    xmlNodePtr node = root->children;
    while (node != nullptr) {
        // Only elements are entered: an entity reference's children belong to its declaration.
        if (node->type == XML_ELEMENT_NODE && node->children != nullptr) {
            node = node->children;
            continue;
        }
        // Leave this node, climbing until a next sibling exists; blank text goes on the way.
        xmlNodePtr current = node;
        node = nullptr;
        while (current != nullptr) {
            // Both links are read before the node may be freed; afterwards they could no longer be
            // reached.
            xmlNodePtr const sibling = current->next;
            xmlNodePtr const parent = current->parent;
            if (current->type == XML_TEXT_NODE && isBlank(current->content)) {
                xmlUnlinkNode(current);
                xmlFreeNode(current);
            }
            if (sibling != nullptr) {
                node = sibling;
                break;
            }
            // Reaching the root ends the walk: node stays null and the outer loop stops. An
            // element left by climbing is not entered again, because the search goes on with its
            // sibling.
            current = parent == root ? nullptr : parent;
        }
    }
}

xmlNodePtr asNode(void* node) { return static_cast<xmlNodePtr>(node); }

const char* chars(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

// Compares the name as written, prefix included, without building a string. "a:b" matches prefix
// "a" with local name "b", while plain "b" does not match that node. The namespace address plays
// no part. The length is compared first, which keeps the index of the colon in range.
bool nameEquals(xmlNodePtr node, std::string_view name) {
    const std::string_view local = chars(node->name);
    if (node->ns == nullptr || node->ns->prefix == nullptr)
        return local == name;
    const std::string_view prefix = chars(node->ns->prefix);
    return name.size() == prefix.size() + 1 + local.size() && name.substr(0, prefix.size()) == prefix &&
           name[prefix.size()] == ':' && name.substr(prefix.size() + 1) == local;
}

} // namespace

bool XmlNode::isElement() const {
    return m_node != nullptr && asNode(m_node)->type == XML_ELEMENT_NODE;
}

std::string XmlNode::name() const {
    if (!isElement())
        return {};
    const xmlNodePtr node = asNode(m_node);
    std::string result;
    if (node->ns != nullptr && node->ns->prefix != nullptr) {
        result = chars(node->ns->prefix);
        result += ':';
    }
    result += chars(node->name);
    return result;
}

bool XmlNode::hasName(std::string_view name) const {
    return isElement() && nameEquals(asNode(m_node), name);
}

// The view points into the tree and copies nothing. Text, CDATA and comment nodes give their own
// content; an element gives that of its only child. <a/> gives an empty view, but <a>x<b/></a>
// throws, since no single text stands for it.
std::string_view XmlNode::textView() const {
    if (m_node == nullptr)
        return {};
    const xmlNodePtr node = asNode(m_node);
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE ||
        node->type == XML_COMMENT_NODE)
        return node->content != nullptr ? chars(node->content) : std::string_view();
    const xmlNodePtr first = node->children;
    if (first == nullptr)
        return {};
    if (first->next == nullptr &&
        (first->type == XML_TEXT_NODE || first->type == XML_CDATA_SECTION_NODE))
        return first->content != nullptr ? chars(first->content) : std::string_view();
    throw Error("Element does not contain a single text node");
}

std::string XmlNode::text() const { return std::string(textView()); }

// Looks at direct children only and returns the first match, or an empty handle.
XmlNode XmlNode::child(std::string_view name) const {
    if (!isElement())
        return {};
    for (xmlNodePtr c = asNode(m_node)->children; c != nullptr; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && nameEquals(c, name))
            return XmlNode(c);
    }
    return {};
}

// An absent child and an empty one both give "". A child with nested elements still throws,
// through text().
std::string XmlNode::childText(std::string_view name) const {
    const XmlNode c = child(name);
    return c ? c.text() : std::string();
}

// Comments and text nodes are included, as firstChild() and nextSibling() do not filter by type.
// The list is walked twice, first to count and then to fill, so the vector allocates once.
std::vector<XmlNode> XmlNode::children() const {
    std::vector<XmlNode> result;
    result.reserve(childCount());
    for (XmlNode c = firstChild(); c; c = c.nextSibling())
        result.push_back(c);
    return result;
}

std::size_t XmlNode::childCount() const {
    std::size_t count = 0;
    for (XmlNode c = firstChild(); c; c = c.nextSibling())
        ++count;
    return count;
}

XmlNode XmlNode::firstChild() const {
    if (!isElement())
        return {};
    return XmlNode(asNode(m_node)->children);
}

// Tests only for null, not for an element, because text and comments have siblings too.
XmlNode XmlNode::nextSibling() const {
    if (m_node == nullptr)
        return {};
    return XmlNode(asNode(m_node)->next);
}

// nullopt means that the attribute is absent; one written as a='' gives an empty string.
std::optional<std::string> XmlNode::attribute(std::string_view name) const {
    if (!isElement())
        return std::nullopt;
    for (xmlAttrPtr a = asNode(m_node)->properties; a != nullptr; a = a->next) {
        // The cast works because nameEquals reads only name and ns, which lie at the same place in
        // xmlAttr and xmlNode.
        if (!nameEquals(reinterpret_cast<xmlNodePtr>(a), name))
            continue;
        // Entity references stay as written: nothing declared in the document is expanded.
        std::string value;
        for (xmlNodePtr c = a->children; c != nullptr; c = c->next) {
            if (c->type == XML_TEXT_NODE && c->content != nullptr) {
                value += chars(c->content);
            } else if (c->type == XML_ENTITY_REF_NODE) {
                value += '&';
                value += chars(c->name);
                value += ';';
            }
        }
        return value;
    }
    return std::nullopt;
}

// Sole owner of the libxml2 tree; freeing it invalidates every XmlNode taken from it.
struct XmlDocument::Impl {
    xmlDocPtr doc = nullptr;
    ~Impl() {
        if (doc != nullptr)
            xmlFreeDoc(doc);
    }
};

XmlDocument::XmlDocument() : m_impl(std::make_unique<Impl>()) {}
// A move passes the Impl pointer on and leaves the tree where it is, so existing nodes stay valid
// as long as the new owner lives. These members are defaulted here, where Impl is a complete type.
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;
XmlDocument::~XmlDocument() = default;

XmlNode XmlDocument::documentElement() const {
    // m_impl is null after a move, and doc is null in a default-constructed document.
    if (!m_impl || m_impl->doc == nullptr)
        return {};
    return XmlNode(xmlDocGetRootElement(m_impl->doc));
}

XmlDocument XmlDocument::parse(std::string_view bytes) {
    initialiseLibxml();
    // libxml2 takes the size as an int, so a larger document must be refused before the cast
    // below.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        throw Error("Document is too large");
    if (bytes.empty())
        throw Error("Document is empty");

    // Frees the context on each way out, including the throws. It does not free the parsed
    // document, which is handled separately.
    struct ContextDeleter {
        void operator()(xmlParserCtxtPtr c) const { xmlFreeParserCtxt(c); }
    };
    std::unique_ptr<xmlParserCtxt, ContextDeleter> ctxt(xmlNewParserCtxt());
    if (!ctxt)
        throw std::bad_alloc();
    ctxt->sax->resolveEntity = refuseEntity;
    ctxt->sax->externalSubset = ignoreExternalSubset;
    ctxt->sax->serror = quietError;
    ctxt->vctxt.error = nullptr;
    ctxt->vctxt.warning = nullptr;

    // Never XML_PARSE_NOENT or XML_PARSE_DTDLOAD: entities stay unexpanded, no DTD is fetched.
    const int options = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_COMPACT |
                        XML_PARSE_NOWARNING | XML_PARSE_NOERROR;
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()),
                                      nullptr, nullptr, options);
    // A document without a root element counts as a failure too, so a successful parse always has
    // a documentElement().
    if (doc == nullptr || xmlDocGetRootElement(doc) == nullptr) {
        if (doc != nullptr)
            xmlFreeDoc(doc);
        std::string message;
        if (ctxt->lastError.message != nullptr)
            message = ctxt->lastError.message;
        // libxml2 ends its messages with a line break, which is cut off so that the text fits into
        // a single-line error.
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        if (message.empty())
            message = "The document is not well-formed";
        if (ctxt->lastError.line > 0)
            message = "Line " + std::to_string(ctxt->lastError.line) + ": " + message;
        throw Error(message);
    }

    XmlDocument result;
    // The result takes ownership before the tree is changed, so from here on its destructor frees
    // the tree.
    result.m_impl->doc = doc;
    dropBlankText(xmlDocGetRootElement(doc));
    return result;
}

} // namespace orvane
