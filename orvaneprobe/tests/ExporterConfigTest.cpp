// The exporter's pieces without a server: the targets a scrape may name, the rules that bind a
// login to its targets, and the YAML modules with their errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "ModuleConfig.h"
#include "TargetRules.h"

using namespace orvaneprobe;

namespace {

// ---- targets ----

TEST(ExporterTargets, ReadOrRefused)
{
    // The host keeps its letter case and punctuation as written; only the port is rewritten,
    // losing its leading zero.
    const Target target = ParseTarget("Cams-1.example_x:03107");
    EXPECT_EQ(target.Host, "Cams-1.example_x");
    EXPECT_EQ(target.Port, "3107");
    // Covers a missing colon, an empty host or port, a port that is out of range, too long or not
    // decimal, and hosts with characters outside the permitted set. The text with the line break
    // splits at its last colon, so the break lands in the host and is refused there.
    for (const char* bad : {"", "host", "host:", ":3107", "host:0", "host:65536", "host:31o7", "host:123456",
                            "a b:80", "a/b:80", "[::1]:80", "a@b:80", "a\r\nHost: x:80", "h:80?x"}) {
        // Names the input when an expectation fails; the line number alone would not tell which
        // round of the loop it was.
        SCOPED_TRACE(bad);
        EXPECT_THROW(ParseTarget(bad), TargetError);
    }
}

// One target put to the shared rule set, with the verdict expected for it.
struct RuleCase {
    const char* target;
    bool allowed;
};

TEST(ExporterTargets, RulesAllowExactTargetsAndAddressRangesOnly)
{
    // One exact target and three ranges: the /16 fixes the first two bytes, the /32 admits a
    // single address, and fd00::/8 checks that an IPv6 rule is read alongside the IPv4 ones.
    const TargetRules rules({"cams.example:3107", "10.1.0.0/16", "192.168.5.7/32", "fd00::/8"});
    for (const RuleCase& c : std::vector<RuleCase>{
             {"cams.example:3107", true},
             {"CAMS.Example:3107", true},
             {"cams.example:3108", false},   // another port of an allowed host
             {"cams.example.evil:3107", false},
             {"10.1.200.3:80", true},        // a range allows any port
             {"10.2.0.1:3107", false},
             {"192.168.5.7:1", true},
             {"192.168.5.8:1", false},
             {"010.1.0.1:3107", false},      // not an address literal, and no name is resolved here
             {"10.1.0.1.nip.io:3107", false},
         }) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(rules.allows(ParseTarget(c.target)), c.allowed);
    }
    EXPECT_TRUE(TargetRules().empty());
    // Without rules nothing is allowed: an empty set refuses every target.
    EXPECT_FALSE(TargetRules().allows(ParseTarget("a:1")));
    // The prefixes 33 and 129 exceed the 32 and 128 bits of their addresses. The others have an
    // empty prefix, an address of three parts, no port, and a port above 65535.
    for (const char* bad : {"10.0.0.0/33", "10.0.0.0/", "10.0.0/8", "host", "host:99999", "fd00::/129"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(TargetRules({bad}), TargetError);
    }
}

// ---- the YAML modules ----

class ExporterConfigFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("orvane-probe-config-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // More than one level may be needed: the name of a parameterised test holds a slash, as in
        // NameTheFileTheLineAndTheKey/badRange.
        std::filesystem::create_directories(m_dir);
        // The second line is there to show that only the first one is taken as the password.
        write("site.password", "S3cret-pw\nsecond line\n");
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = m_dir / name;
        // Binary mode writes the line ends as given. The temporary stream closes at the end of the
        // statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    std::filesystem::path m_dir;
};

TEST_F(ExporterConfigFile, ModulesWithTheirSettingsAndThePasswordFromItsFile)
{
    // password_file is a bare name, so loading succeeds only if it is looked up beside the
    // configuration and not in the working directory.
    const ExporterConfig config = LoadExporterConfig(write("probe.yml", R"(# two modules
modules:
  plain:
  site_a:
    login: operator
    password_file: site.password
    timeout: 1500ms
    tree_timeout: 2s
    parallel_probes: 3
    fetch_frame: true
    allowed_targets: [10.0.0.5:3107, 10.1.0.0/16]
)"));
    ASSERT_EQ(config.Modules.size(), 2u);
    // A module with nothing under its name is valid and takes the defaults: no login, 10 s and 8
    // probes at once.
    const Module& plain = config.Modules.at("plain");
    EXPECT_FALSE(plain.CarriesLogin);
    EXPECT_EQ(plain.Timeout.count(), 10000);
    EXPECT_EQ(plain.ParallelProbes, 8);
    const Module& site = config.Modules.at("site_a");
    EXPECT_TRUE(site.CarriesLogin);
    EXPECT_EQ(site.Login, "operator");
    EXPECT_EQ(site.Password, "S3cret-pw");
    // Both durations are expected in milliseconds, whichever unit the file uses: 1500ms gives 1500
    // and 2s gives 2000.
    EXPECT_EQ(site.Timeout.count(), 1500);
    EXPECT_EQ(site.TreeTimeoutMs, 2000);
    EXPECT_EQ(site.ParallelProbes, 3);
    EXPECT_TRUE(site.FetchFrame);
    EXPECT_TRUE(site.AllowedTargets.allows(ParseTarget("10.1.2.3:9")));
    EXPECT_FALSE(site.AllowedTargets.allows(ParseTarget("10.0.0.6:3107")));
}

TEST(ExporterConfigExample, TheShippedExampleLoads)
{
    // The path is a macro that the build must define. The values expected below have to change
    // together with that file.
    const ExporterConfig config = LoadExporterConfig(PROBE_EXAMPLE_CONFIG);
    ASSERT_EQ(config.Modules.size(), 1u);
    EXPECT_EQ(config.Modules.at("default").Timeout.count(), 30000);
    EXPECT_FALSE(config.Modules.at("default").CarriesLogin);
}

// The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores.
struct ConfigErrorCase {
    const char* name;
    const char* yaml;
    const char* message; // the message's start, after "FILE"
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name in place of the
// struct's raw bytes.
void PrintTo(const ConfigErrorCase& c, std::ostream* out) { *out << c.name; }

// WithParamInterface adds the parameter without a second ::testing::Test base, which TestWithParam
// would bring in beside the fixture's own.
class ExporterConfigErrors : public ExporterConfigFile, public ::testing::WithParamInterface<ConfigErrorCase> {};

// Each error names the file, the line and the key; none quotes the password.
TEST_P(ExporterConfigErrors, NameTheFileTheLineAndTheKey)
{
    const std::string path = write("probe.yml", GetParam().yaml);
    try {
        LoadExporterConfig(path);
        // Reached only when loading returns normally, which means the faulty configuration was
        // taken.
        FAIL() << "accepted";
    } catch (const ConfigError& error) {
        const std::string expected = path + GetParam().message;
        // Compared as a prefix, because a message may go on after the expected part, as with
        // missingPasswordFile, whose text stops just before what could not be opened.
        EXPECT_EQ(std::string(error.what()).substr(0, expected.size()), expected) << error.what();
        // The notAFlag case writes S3cret where a flag belongs, so this also checks that a refused
        // value is not repeated in the message.
        EXPECT_EQ(std::string(error.what()).find("S3cret"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExporterConfigErrors, ::testing::Values(
    ConfigErrorCase{"loginWithoutTargets", "modules:\n  a:\n    login: op\n    password_file: site.password\n",
                    ":3: modules.a.allowed_targets: a module with a login or a password file must name the targets it may be used for"},
    ConfigErrorCase{"unknownKey", "modules:\n  a:\n    timeout: 5s\n    paralel_probes: 3\n",
                    ":4: modules.a.paralel_probes: unknown setting (known: login, password_file, timeout, tree_timeout, "
                    "parallel_probes, fetch_frame, allowed_targets)"},
    ConfigErrorCase{"badDuration", "modules:\n  a:\n    timeout: 5 s\n", ":3: modules.a.timeout: must be a duration such as 500ms, 10s or 1m"},
    ConfigErrorCase{"zeroDuration", "modules:\n  a:\n    tree_timeout: 0s\n", ":3: modules.a.tree_timeout: must lie between 1ms and 1h"},
    ConfigErrorCase{"probesOutOfBounds", "modules:\n  a:\n    parallel_probes: 65\n", ":3: modules.a.parallel_probes: must lie between 1 and 64"},
    ConfigErrorCase{"notAFlag", "modules:\n  a:\n    fetch_frame: S3cret\n", ":3: modules.a.fetch_frame: must be true or false"},
    ConfigErrorCase{"badRange", "modules:\n  a:\n    allowed_targets:\n      - 10.0.0.0/40\n",
                    ":4: modules.a.allowed_targets: '10.0.0.0/40' is not an address range such as 10.0.0.0/24"},
    ConfigErrorCase{"targetsNotAList", "modules:\n  a:\n    allowed_targets: 10.0.0.1:80\n",
                    ":3: modules.a.allowed_targets: must be a list of HOST:PORT or address ranges"},
    ConfigErrorCase{"missingPasswordFile", "modules:\n  a:\n    password_file: none.password\n    allowed_targets: [h:1]\n",
                    ":3: modules.a.password_file: cannot open the password file "},
    ConfigErrorCase{"unknownTopLevel", "module:\n  a: {}\n", ":1: module: unknown setting (known: modules)"},
    ConfigErrorCase{"noModules", "modules: {}\n", ":1: modules: names no module"},
    ConfigErrorCase{"badModuleName", "modules:\n  a/b: {}\n", ":2: modules.a/b: a module name is made of letters, digits, '_' and '-'"},
    ConfigErrorCase{"notYaml", "modules:\n  a: [\n", ":3: not YAML: end of sequence flow not found"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
