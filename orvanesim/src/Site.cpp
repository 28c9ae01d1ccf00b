/*
 * Loads the XML description of a simulated site and answers lookups on it. Loading flattens the
 * three nested levels into one vector whose entries refer to their children by index, then strips
 * the simulator's own "sim" elements and serializes what is left as the document to serve. The
 * order matters: settings are read before they are stripped, and the lookup keys are built once
 * the vector is complete. After loading, this code changes only the per-object configuration
 * texts, which sit behind a mutex.
 */
#include "Site.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <iconv.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "MotionScene.h"

namespace orvane::sim {
namespace {

// Lets a unique_ptr release the libxml2 document on each way out of the loader, exceptions
// included.
struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// Accepts null. The comparison is case-sensitive and looks at the local name only, not at a
// namespace.
bool isElement(const xmlNode* n, const char* name) {
    return n && n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// Returns the first match among the direct children, or null. A null parent is accepted, so
// lookups can be chained without checking each step.
xmlNode* childElement(const xmlNode* parent, const char* name) {
    for (xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
        if (isElement(c, name))
            return c;
    return nullptr;
}

// A missing node and an empty one both give an empty string. libxml2 returns an allocated copy
// that has to be released with xmlFree.
std::string textOf(const xmlNode* n) {
    if (!n)
        return {};
    xmlChar* content = xmlNodeGetContent(n);
    std::string s = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return s;
}

std::string childText(const xmlNode* parent, const char* name) {
    return textOf(childElement(parent, name));
}

// Unlike textOf(), keeps "absent" apart from "present but empty"; readSim() depends on this for
// the scripts attribute.
std::optional<std::string> attribute(const xmlNode* n, const char* name) {
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    if (!v)
        return std::nullopt;
    std::string s = reinterpret_cast<const char*>(v);
    xmlFree(v);
    return s;
}

// Runs of blanks count as one separator and yield no empty words: "  video  audio " gives "video"
// and "audio".
std::vector<std::string> splitWords(std::string_view text) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto start = text.find_first_not_of(" \t\r\n", pos);
        if (start == std::string_view::npos)
            break;
        const auto end = text.find_first_of(" \t\r\n", start);
        // When no blank follows, npos is passed on as the count, which substr() takes as "up to
        // the end".
        words.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        pos = end == std::string_view::npos ? text.size() : end;
    }
    return words;
}

void parseSize(const std::string& text, SimObject& o) {
    int w = 0, h = 0;
    char x = 0;
    std::istringstream in(text);
    if (!(in >> w >> x >> h) || (x != 'x' && x != 'X') || w < 16 || h < 16 || w > 4096 || h > 4096)
        throw std::runtime_error("bad size '" + text + "' (WIDTHxHEIGHT, 16 to 4096)");
    // Even sizes keep every encoder's 4:2:0 sampling exact.
    o.width = w & ~1;
    o.height = h & ~1;
}

// Fills in the simulator settings of one object. An explicit scripts attribute wins even when
// empty, which leaves the object with no scripts; the default "video" applies only to a
// third-level object that has a videosignal element, whatever its text says.
void readSim(xmlNode* element, SimObject& o, bool isGrandchild, bool hasSignalElement) {
    xmlNode* sim = childElement(element, "sim");
    std::optional<std::string> scripts = sim ? attribute(sim, "scripts") : std::nullopt;
    if (scripts)
        o.scripts = splitWords(*scripts);
    else if (isGrandchild && hasSignalElement)
        o.scripts = {"video"};
    if (!sim)
        return;
    // Has to come before the motion scene is built at the end, which uses the resulting width and
    // height.
    if (auto v = attribute(sim, "size"))
        parseSize(*v, o);
    if (auto v = attribute(sim, "login"))
        o.login = *v;
    if (auto v = attribute(sim, "password")) {
        o.password = *v;
        // A password on its own still sets a login, with an empty user name.
        if (!o.login)
            o.login = std::string();
    }
    if (auto v = attribute(sim, "codec")) {
        static const char* const kCodecs[] = {"", "MJPG", "cvid", "CRAM", "FMP4", "XVID", "DIV3", "H264"};
        // The match is exact, including case. The empty entry lets codec="" through.
        if (std::find_if(std::begin(kCodecs), std::end(kCodecs), [&](const char* c) { return *v == c; }) ==
            std::end(kCodecs))
            throw std::runtime_error("unknown codec '" + *v + "' (MJPG, cvid, CRAM, FMP4, XVID, DIV3, H264)");
        o.codec = *v;
    }
    if (auto v = attribute(sim, "config"))
        o.initialConfig = *v;
    if (auto v = attribute(sim, "fault")) {
        try {
            Fault f = parseFault(*v);
            // Replaces the endpoints parseFault() chose; without faultOn those stay. faultOn is
            // not looked at when there is no fault attribute.
            if (auto on = attribute(sim, "faultOn"))
                f.endpoints = parseEndpoints(*on);
            o.faults.push_back(std::move(f));
        } catch (const std::invalid_argument& e) {
            // Turns the parser's invalid_argument into the runtime_error used for the other load
            // failures, and names the object so the faulty entry can be found in the site file.
            throw std::runtime_error(std::string("object '") + o.moniker + "': " + e.what());
        }
    }
    try {
        o.motion = MotionScene::fromAttributes([sim](const char* name) { return attribute(sim, name); }, o.width, o.height);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(std::string("object '") + o.moniker + "': " + e.what());
    }
}

// Removes the elements at any depth. The next sibling is fetched before anything is freed, since c
// may be gone by the end of the pass; the blank text removed lies before c, so next stays valid.
void removeSimElements(xmlNode* node) {
    for (xmlNode* c = node->children; c;) {
        xmlNode* next = c->next;
        if (isElement(c, "sim")) {
            // Drop the blank text before it too, so the served document keeps its layout.
            if (c->prev && c->prev->type == XML_TEXT_NODE && xmlIsBlankNode(c->prev)) {
                xmlNode* blank = c->prev;
                xmlUnlinkNode(blank);
                xmlFreeNode(blank);
            }
            // xmlFreeNode does not detach a node from its siblings and parent, so unlinking has to
            // come first.
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        } else if (c->type == XML_ELEMENT_NODE) {
            removeSimElements(c);
        }
        c = next;
    }
}

// Used when the site file gives no config. libxml2 hands out its strings in UTF-8, which matches
// the declared encoding.
std::string defaultConfig(const SimObject& o) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<config><moniker>" + xmlEscape(o.moniker) +
           "</moniker><description>" + xmlEscape(o.description) + "</description></config>\n";
}

// Applied both to the stored keys and to the text looked up, so either kind of slash finds the
// object. Working on bytes is fine here: neither UTF-8 nor CP1251 uses the backslash byte inside
// another character.
std::string replaceBackslashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

} // namespace

bool SimObject::hasScript(std::string_view name) const {
    return std::find(scripts.begin(), scripts.end(), name) != scripts.end();
}

// The apostrophe is left alone, so the result fits element text and attributes in double quotes,
// but not attributes in single quotes.
std::string xmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Gives nothing when the converter is unavailable, the input is malformed or a character has no
// CP1251 form.
std::optional<std::string> utf8ToCp1251(std::string_view utf8) {
    iconv_t cd = iconv_open("WINDOWS-1251", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // CP1251 needs one byte per character and UTF-8 at least one, so the input length is always
    // enough. Six Cyrillic letters take 12 bytes in and 6 out; the 6 unused bytes are cut off
    // below.
    std::string out(utf8.size(), '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* o = out.data();
    std::size_t outLeft = out.size();
    const std::size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1) || inLeft != 0)
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

std::unique_ptr<Site> Site::fromFile(const std::string& path) {
    // Binary mode keeps the bytes as they are; the XML parser works out the encoding itself.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read site file '" + path + "'");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return fromXml(bytes.str());
}

std::unique_ptr<Site> Site::fromXml(std::string_view bytes) {
    // Network access is off, and the parser prints nothing; its message is fetched below and put
    // into the exception instead.
    DocPtr doc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "site.xml", nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) {
        const xmlError* e = xmlGetLastError();
        std::string message = e && e->message ? e->message : "not well-formed";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        throw std::runtime_error("site document: " + message);
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root)
        throw std::runtime_error("site document: no document element");

    std::unique_ptr<Site> site(new Site);
    // Appends one object and returns its index. Callers keep indexes rather than pointers, because
    // a later push_back may move the vector's elements.
    auto add = [&](xmlNode* element, int level, const std::string& namePath) -> std::size_t {
        SimObject o;
        o.level = level;
        o.moniker = childText(element, "moniker");
        o.description = childText(element, "description");
        o.namePath = namePath;
        xmlNode* signal = childElement(element, "videosignal");
        // Only the exact text "true" counts. readSim() is told merely whether the element exists.
        o.videoSignal = signal && textOf(signal) == "true";
        readSim(element, o, level == 3, signal != nullptr);
        site->m_objects.push_back(std::move(o));
        return site->m_objects.size() - 1;
    };
    auto elements = [](xmlNode* container) {
        std::vector<xmlNode*> list;
        for (xmlNode* c = container ? container->children : nullptr; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                list.push_back(c);
        return list;
    };
    // Parents are stored before their children. A name path joins the class id and the
    // descriptions: clsid "A", child "Cam" and grandchild "Main" give "A/Cam/Main". A missing
    // container simply yields an empty list.
    for (xmlNode* service : elements(childElement(root, "servers"))) {
        const std::string clsid = childText(service, "clsid");
        const std::size_t s = add(service, 1, clsid);
        for (xmlNode* child : elements(childElement(service, "children"))) {
            const std::string childPath = clsid + "/" + childText(child, "description");
            const std::size_t c = add(child, 2, childPath);
            site->m_objects[s].children.push_back(c);
            for (xmlNode* grandchild : elements(childElement(child, "grandchildren"))) {
                const std::size_t g = add(grandchild, 3, childPath + "/" + childText(grandchild, "description"));
                site->m_objects[c].children.push_back(g);
            }
        }
    }

    // The root's charset attribute wins over the encoding the file itself declares, and UTF-8 is
    // the fallback. It is a setting for the simulator, so it is removed before the tree is
    // written.
    std::string charset = attribute(root, "charset").value_or(
        doc->encoding ? reinterpret_cast<const char*>(doc->encoding) : "utf-8");
    xmlUnsetProp(root, reinterpret_cast<const xmlChar*>("charset"));
    removeSimElements(root);
    xmlChar* mem = nullptr;
    int size = 0;
    // Re-encodes the tree from libxml2's internal UTF-8 into the chosen charset. An encoding that
    // libxml2 does not know leaves mem null.
    xmlDocDumpMemoryEnc(doc.get(), &mem, &size, charset.c_str());
    if (!mem)
        throw std::runtime_error("site document: cannot write it in charset '" + charset + "'");
    site->m_tree.assign(reinterpret_cast<const char*>(mem), static_cast<std::size_t>(size));
    xmlFree(mem);
    site->m_treeContentType = "text/xml; charset=" + charset;

    // One entry per object in the same order, so that an object's index also finds its
    // configuration.
    for (const SimObject& o : site->m_objects)
        site->m_configs.push_back(o.initialConfig.empty() ? defaultConfig(o) : o.initialConfig);
    site->index();
    return site;
}

// Registers each key as UTF-8 and, where possible, as CP1251, so clients using either encoding
// find the object. emplace() does not overwrite, so on equal keys the first one registered stays;
// for plain ASCII the second spelling is the same key and adds nothing.
void Site::index() {
    auto addKey = [this](const std::string& key, std::size_t i) {
        m_keys.emplace(replaceBackslashes(key), i);
        if (auto ansi = utf8ToCp1251(key))
            m_keys.emplace(replaceBackslashes(*ansi), i);
    };
    // Monikers win over name paths that happen to spell the same text.
    for (std::size_t i = 0; i < m_objects.size(); ++i)
        addKey(m_objects[i].moniker, i);
    for (std::size_t i = 0; i < m_objects.size(); ++i)
        addKey(m_objects[i].namePath, i);
}

// Expects text that is already percent-decoded and returns null for an unknown id. The pointer
// leads into m_objects and is valid as long as the site is.
const SimObject* Site::find(std::string_view decodedId) const {
    const auto it = m_keys.find(replaceBackslashes(std::string(decodedId)));
    return it == m_keys.end() ? nullptr : &m_objects[it->second];
}

// Gets the index from the element's address, so the argument must be a reference into this site's
// own vector, such as find() returns; a copy of an object would give a meaningless index.
std::size_t Site::indexOf(const SimObject& object) const {
    return static_cast<std::size_t>(&object - m_objects.data());
}

// Returns a copy made under the lock, so the caller's text is unaffected by a setConfig() on
// another thread.
std::string Site::config(const SimObject& object) const {
    std::lock_guard lock(m_configMutex);
    return m_configs.at(indexOf(object));
}

// The text is taken by value and moved in, which keeps the time under the lock short. Its content
// is not checked.
void Site::setConfig(const SimObject& object, std::string document) {
    std::lock_guard lock(m_configMutex);
    m_configs.at(indexOf(object)) = std::move(document);
}

// Lists direct children only, in site file order; an object without children gets an empty
// children element.
std::string enumDocument(const Site& site, const SimObject& object) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<enum><moniker>" + xmlEscape(object.moniker) +
                      "</moniker><description>" + xmlEscape(object.description) + "</description><children>";
    for (std::size_t i : object.children) {
        const SimObject& c = site.objects()[i];
        out += "<child><moniker>" + xmlEscape(c.moniker) + "</moniker><description>" + xmlEscape(c.description) +
               "</description></child>";
    }
    out += "</children></enum>\n";
    return out;
}

// Scripts appear in the order in which readSim() stored them, duplicates included.
std::string scriptsDocument(const SimObject& object) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<object><moniker>" + xmlEscape(object.moniker) +
                      "</moniker><scripts>";
    for (const std::string& s : object.scripts)
        out += "<script name=\"" + xmlEscape(s) + "\"/>";
    out += "</scripts></object>\n";
    return out;
}

} // namespace orvane::sim
