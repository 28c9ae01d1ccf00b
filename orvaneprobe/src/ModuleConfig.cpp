/*
 * Turns a YAML file, or the command-line defaults, into the modules the exporter works with.
 * LoadExporterConfig() checks the outer structure and the module names and hands each module's
 * node to readModule(), which converts the values through the small typed readers. A Place travels
 * along so that each of them can report the file, line and key. The first error throws
 * ConfigError, so a caller gets a complete configuration or none.
 */
#include "ModuleConfig.h"

#include <filesystem>
#include <set>

#include <yaml-cpp/yaml.h>

#include "orvane/ConsoleOptions.h"
#include "ProbeOptions.h"

namespace orvaneprobe {

namespace {

// One hour is 3600000 ms, which also fits the 32-bit TreeTimeoutMs that duration() is narrowed to.
constexpr std::chrono::milliseconds kLongestTimeout{std::chrono::hours(1)};

// Errors that name the file, the key and the line where the file has it.
class Place {
public:
    explicit Place(std::string file) : m_file(std::move(file)) {}

    [[noreturn]] void fail(const YAML::Node& node, const std::string& key, const std::string& reason) const
    {
        // yaml-cpp counts lines from 0, so a mark at 4 is reported as FILE:5. A node without a
        // position gives a message without a line.
        const YAML::Mark mark = node.Mark();
        const std::string line = mark.is_null() ? std::string() : ":" + std::to_string(mark.line + 1);
        throw ConfigError(m_file + line + ": " + key + ": " + reason);
    }

    const std::string& file() const { return m_file; }

private:
    std::string m_file;
};

// The gate for keys and values alike. A key with nothing after it is a null node, not a scalar, so
// "login:" alone is an error.
std::string scalar(const Place& place, const YAML::Node& node, const std::string& key)
{
    if (!node.IsScalar())
        place.fail(node, key, "must be a single value");
    return node.Scalar();
}

// Splits leading digits from the unit: 10s gives 10 and s, so 10 * 1000 = 10000 ms. The unit is
// required and fractions are refused: 90 leaves no unit, and 1.5s leaves the unit ".5s".
std::chrono::milliseconds duration(const Place& place, const YAML::Node& node, const std::string& key)
{
    const std::string text = scalar(place, node, key);
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    const std::string unit = text.substr(digits);
    const long long scale = unit == "ms" ? 1 : unit == "s" ? 1000 : unit == "m" ? 60000 : 0;
    // Nine digits at most keep both stoll and the product in range: 999999999 minutes is about 6 *
    // 10^13 ms, well within a long long.
    if (digits == 0 || digits > 9 || scale == 0)
        place.fail(node, key, "must be a duration such as 500ms, 10s or 1m");
    const std::chrono::milliseconds value(std::stoll(text.substr(0, digits)) * scale);
    // 0s fails the lower bound, and 61m, being 3660000 ms, the upper.
    if (value.count() < 1 || value > kLongestTimeout)
        place.fail(node, key, "must lie between 1ms and 1h");
    return value;
}

int wholeNumber(const Place& place, const YAML::Node& node, const std::string& key, int low, int high)
{
    const std::string text = scalar(place, node, key);
    // Digits only, so a sign or a space is refused. Nine digits always fit an int, so stoi cannot
    // overflow.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        place.fail(node, key, "must be a whole number");
    const int value = std::stoi(text);
    if (value < low || value > high)
        place.fail(node, key, "must lie between " + std::to_string(low) + " and " + std::to_string(high));
    return value;
}

// Compares the text exactly, so other YAML spellings such as yes or True are errors. No return
// follows fail(), which never comes back.
bool flag(const Place& place, const YAML::Node& node, const std::string& key)
{
    const std::string text = scalar(place, node, key);
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    place.fail(node, key, "must be true or false");
}

// Reads the settings in whatever order they stand, then settles what depends on several of them:
// the default time limit, the need for allowed targets and the password.
Module readModule(const Place& place, const std::string& name, const YAML::Node& node)
{
    const std::string prefix = "modules." + name;
    // A name with nothing below it is a null node; the loop then runs zero times and the module
    // keeps its defaults.
    if (!node.IsMap() && !node.IsNull())
        place.fail(node, prefix, "must be a mapping of settings");
    Module module;
    bool timeoutGiven = false;
    std::string passwordFile;
    YAML::Node passwordNode;
    YAML::Node targetsNode;
    for (const auto& entry : node) {
        const std::string key = scalar(place, entry.first, prefix);
        const std::string path = prefix + "." + key;
        const YAML::Node& value = entry.second;
        if (key == "login") {
            module.Login = scalar(place, value, path);
            module.CarriesLogin = true;
        } else if (key == "password_file") {
            passwordFile = scalar(place, value, path);
            // Kept so that a failure to read the file, found after the loop, can still name the
            // line of this setting.
            passwordNode = value;
            module.CarriesLogin = true;
        } else if (key == "timeout") {
            module.Timeout = duration(place, value, path);
            timeoutGiven = true;
        } else if (key == "tree_timeout") {
            module.TreeTimeoutMs = static_cast<std::int32_t>(duration(place, value, path).count());
        } else if (key == "parallel_probes") {
            module.ParallelProbes = wholeNumber(place, value, path, 1, kMaxJobs);
        } else if (key == "fetch_frame") {
            module.FetchFrame = flag(place, value, path);
        } else if (key == "allowed_targets") {
            if (!value.IsSequence())
                place.fail(value, path, "must be a list of HOST:PORT or address ranges");
            std::vector<std::string> rules;
            for (const auto& rule : value)
                rules.push_back(scalar(place, rule, path));
            // A rule that cannot be used throws TargetError without a position, so it is rethrown
            // here with the file, line and key.
            try {
                module.AllowedTargets = TargetRules(rules);
            } catch (const TargetError& error) {
                place.fail(value, path, error.what());
            }
            targetsNode = value;
        } else {
            // Points at the key rather than its value, as the key is what is wrong.
            place.fail(entry.first, path, "unknown setting (known: login, password_file, timeout, tree_timeout, "
                                          "parallel_probes, fetch_frame, allowed_targets)");
        }
    }
    // Without a timeout of its own, the whole search gets at least as long as the tree request:
    // tree_timeout 20s raises the default 10 s to 20 s, while 5s leaves it at 10 s. A given
    // timeout is kept even if it is shorter.
    if (!timeoutGiven)
        module.Timeout = std::max(module.Timeout, std::chrono::milliseconds(module.TreeTimeoutMs));
    // A login sent to any server someone names in a URL would hand the password to that server.
    if (module.CarriesLogin && module.AllowedTargets.empty())
        place.fail(node, prefix + ".allowed_targets",
                   "a module with a login or a password file must name the targets it may be used for");
    // Done last, so the password is read only for a module whose other settings were accepted.
    if (!passwordFile.empty()) {
        std::filesystem::path file(passwordFile);
        // Relative to the configuration file, not to the working directory:
        // /etc/orvane/modules.yml with site_a.password gives /etc/orvane/site_a.password.
        if (file.is_relative())
            file = std::filesystem::path(place.file()).parent_path() / file;
        try {
            module.Password = orvane::console::readPassword(orvane::console::PasswordSource::File, file.string(), nullptr);
        } catch (const std::runtime_error& error) { // cannot be read, or no password's length
            place.fail(passwordNode, prefix + ".password_file", error.what());
        }
    }
    return module;
}

} // namespace

ExporterConfig DefaultExporterConfig(int parallelProbes, std::int32_t treeTimeoutMs)
{
    Module module;
    module.ParallelProbes = parallelProbes;
    module.TreeTimeoutMs = treeTimeoutMs;
    // The same rule as for a module without a timeout: a tree time-out of 60000 ms raises the
    // 10000 ms default to 60000.
    module.Timeout = std::max(module.Timeout, std::chrono::milliseconds(treeTimeoutMs));
    ExporterConfig config;
    config.Modules.emplace("default", std::move(module));
    return config;
}

ExporterConfig LoadExporterConfig(const std::string& path)
{
    const Place place(path);
    YAML::Node root;
    try {
        // BadFile derives from YAML::Exception, so its handler has to stand first or an unreadable
        // file would be reported as bad YAML.
        root = YAML::LoadFile(path);
    } catch (const YAML::BadFile&) {
        throw ConfigError(path + ": cannot be read");
    } catch (const YAML::Exception& error) {
        // The parser's own text: a line and column and what it expected, never a value.
        const std::string line = error.mark.is_null() ? std::string() : ":" + std::to_string(error.mark.line + 1);
        throw ConfigError(path + line + ": not YAML: " + error.msg);
    }
    // An empty file loads as a null node and is refused here.
    if (!root.IsMap())
        place.fail(root, "(top level)", "must be a mapping with the key modules");
    ExporterConfig config;
    for (const auto& entry : root) {
        const std::string key = scalar(place, entry.first, "(top level)");
        if (key != "modules")
            place.fail(entry.first, key, "unknown setting (known: modules)");
        if (!entry.second.IsMap())
            place.fail(entry.second, key, "must be a mapping of module names to their settings");
        for (const auto& module : entry.second) {
            const std::string name = scalar(place, module.first, "modules");
            // These characters need no escaping in the module=NAME part of a scrape's URL.
            if (name.empty() || name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") !=
                                    std::string::npos)
                place.fail(module.first, "modules." + name, "a module name is made of letters, digits, '_' and '-'");
            // Checked first, because emplace() would silently keep the earlier module and drop
            // this one.
            if (config.Modules.count(name))
                place.fail(module.first, "modules." + name, "given twice");
            config.Modules.emplace(name, readModule(place, name, module.second));
        }
    }
    // Reached when the file has no modules key or an empty mapping below it.
    if (config.Modules.empty())
        place.fail(root, "modules", "names no module");
    return config;
}

} // namespace orvaneprobe
