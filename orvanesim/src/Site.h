#pragma once
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Faults.h"

namespace orvane::sim {

class MotionScene;

// One object of the site as the server serves it. Texts are UTF-8.
struct SimObject {
    int level = 0; // 1 service, 2 child, 3 grandchild
    std::string moniker;
    std::string description;
    std::string namePath; // clsid[/description[/description]]
    std::vector<std::string> scripts;
    bool videoSignal = false; // has a "videosignal" of exactly "true"
    int width = 640;
    int height = 480;
    std::optional<std::string> login; // set: Basic credentials are required
    std::string password;
    std::string codec; // empty: live JPEG
    std::vector<Fault> faults;
    std::vector<std::size_t> children; // indices into Site::objects()
    std::string initialConfig;
    std::shared_ptr<const MotionScene> motion; // set: its live frames show this scene

    bool hasScript(std::string_view name) const;
};

// The simulated server's object tree, loaded once; only the configuration documents change
// afterwards (under a mutex, any thread). Loading throws std::runtime_error with one message.
class Site final {
public:
    static std::unique_ptr<Site> fromXml(std::string_view bytes);
    static std::unique_ptr<Site> fromFile(const std::string& path);
    static std::unique_ptr<Site> demo();
    static std::unique_ptr<Site> generated(int sources);

    // The /enum/all answer: the site document without its <sim> elements, in its charset.
    const std::string& treeDocument() const { return m_tree; }
    const std::string& treeContentType() const { return m_treeContentType; }

    const std::vector<SimObject>& objects() const { return m_objects; }
    // Finds an object by the percent-decoded identifier of a request path: its moniker first,
    // then its name path, each in UTF-8 or Windows-1251 bytes, a backslash matching "/".
    const SimObject* find(std::string_view decodedId) const;

    std::string config(const SimObject& object) const;
    void setConfig(const SimObject& object, std::string document);

private:
    Site() = default;
    std::size_t indexOf(const SimObject& object) const;
    void index();

    std::string m_tree;
    std::string m_treeContentType;
    std::vector<SimObject> m_objects;
    std::unordered_map<std::string, std::size_t> m_keys;
    mutable std::mutex m_configMutex;
    std::vector<std::string> m_configs;
};

// The object's children as the /<id>/enum document (UTF-8).
std::string enumDocument(const Site& site, const SimObject& object);
// The scripts list document of the object.
std::string scriptsDocument(const SimObject& object);
// Text escaped for XML character data and attribute values.
std::string xmlEscape(std::string_view text);
// UTF-8 to Windows-1251; nothing when a character has no byte there.
std::optional<std::string> utf8ToCp1251(std::string_view utf8);

} // namespace orvane::sim
