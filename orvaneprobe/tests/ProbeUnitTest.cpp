// orvane-probe's pieces without a server: the command line, the bounded parallel run and the
// three output formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "ProbeOptions.h"
#include "ReportFormats.h"
#include "SiteProbe.h"

using namespace orvaneprobe;
using orvane::SourceState;

namespace {

// ---- the command line ----

struct OptionsCase {
    const char* name;
    std::vector<std::string> arguments;
    ProbeOptions expected;
};

void PrintTo(const OptionsCase& c, std::ostream* out) { *out << c.name; }

ProbeOptions with(void (*change)(ProbeOptions&))
{
    ProbeOptions options;
    change(options);
    return options;
}

class OptionsAccepted : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(OptionsAccepted, GiveTheseSettings)
{
    const ProbeOptions got = ParseProbeOptions(GetParam().arguments);
    const ProbeOptions& want = GetParam().expected;
    EXPECT_EQ(got.Host, want.Host);
    EXPECT_EQ(got.Port, want.Port);
    EXPECT_EQ(got.Login, want.Login);
    EXPECT_EQ(got.Password, want.Password);
    EXPECT_EQ(got.PasswordFile, want.PasswordFile);
    EXPECT_EQ(got.TimeoutMs, want.TimeoutMs);
    EXPECT_EQ(got.Jobs, want.Jobs);
    EXPECT_EQ(got.Format, want.Format);
    EXPECT_EQ(got.Help, want.Help);
}

INSTANTIATE_TEST_SUITE_P(Cases, OptionsAccepted, ::testing::Values(
    OptionsCase{"defaults", {}, ProbeOptions{}},
    OptionsCase{"server", {"--host", "cams.local", "--port=8080", "--timeout", "1500"},
                with([](ProbeOptions& o) { o.Host = "cams.local"; o.Port = "8080"; o.TimeoutMs = 1500; })},
    OptionsCase{"emptyPortMeans80", {"--port", ""}, with([](ProbeOptions& o) { o.Port = ""; })},
    OptionsCase{"passwordFile", {"--login", "op", "--password-file", "/run/pw"},
                with([](ProbeOptions& o) { o.Login = "op"; o.Password = PasswordSource::File; o.PasswordFile = "/run/pw"; })},
    OptionsCase{"passwordStdin", {"--password-stdin", "--login=op"},
                with([](ProbeOptions& o) { o.Login = "op"; o.Password = PasswordSource::StandardInput; })},
    OptionsCase{"jobsBounds", {"--jobs", "1", "--jobs", "64"}, with([](ProbeOptions& o) { o.Jobs = 64; })},
    OptionsCase{"json", {"--json", "--json"}, with([](ProbeOptions& o) { o.Format = OutputFormat::Json; })},
    OptionsCase{"prometheus", {"--prometheus"}, with([](ProbeOptions& o) { o.Format = OutputFormat::Prometheus; })},
    OptionsCase{"help", {"--help"}, with([](ProbeOptions& o) { o.Help = true; })}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class OptionsRefused : public ::testing::TestWithParam<RefusedCase> {};

// The word "S3cret" stands for a password typed where it does not belong: no message repeats it.
TEST_P(OptionsRefused, WithAMessageThatRepeatsNoValue)
{
    try {
        ParseProbeOptions(GetParam().arguments);
        FAIL() << "accepted";
    } catch (const UsageError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().message);
        EXPECT_EQ(std::string(error.what()).find("S3cret"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OptionsRefused, ::testing::Values(
    RefusedCase{"passwordOption", {"--login", "op", "--password", "S3cret"},
                "a password is not taken from the command line, where every user can read it; "
                "use --password-file FILE or --password-stdin"},
    RefusedCase{"passwordInline", {"--password=S3cret"},
                "a password is not taken from the command line, where every user can read it; "
                "use --password-file FILE or --password-stdin"},
    RefusedCase{"positional", {"--login", "op", "S3cret"}, "unexpected argument in position 3"},
    RefusedCase{"unknownWithValue", {"--pasword=S3cret"}, "unknown option --pasword"},
    RefusedCase{"missingValue", {"--login"}, "--login needs a value"},
    RefusedCase{"optionTakenForValue", {"--login", "--password-stdin"}, "--login needs a value"},
    RefusedCase{"flagWithValue", {"--json=S3cret"}, "--json takes no value"},
    RefusedCase{"twoPasswords", {"--password-stdin", "--password-file", "f"},
                "give the password once, with --password-file or --password-stdin"},
    RefusedCase{"twoFormats", {"--json", "--prometheus"}, "--json and --prometheus exclude each other"},
    RefusedCase{"jobsZero", {"--jobs", "0"}, "--jobs must lie between 1 and 64"},
    RefusedCase{"jobsTooMany", {"--jobs", "65"}, "--jobs must lie between 1 and 64"},
    RefusedCase{"jobsText", {"--jobs", "S3cret"}, "--jobs needs a whole number"},
    RefusedCase{"timeoutZero", {"--timeout", "0"}, "--timeout must lie between 1 and 2147483647"},
    RefusedCase{"portTooLarge", {"--port", "65536"}, "--port must lie between 1 and 65535"},
    RefusedCase{"emptyHost", {"--host="}, "--host needs a host name or address"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the parallel run ----

TEST(ForEachInParallel, RunsEveryIndexOnceWithAtMostJobsAtATime)
{
    constexpr int kJobs = 3;
    constexpr std::size_t kCount = 20;
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    int most = 0;
    std::vector<int> runs(kCount, 0);
    ForEachInParallel(kCount, kJobs, [&](std::size_t i) {
        std::unique_lock lock(mutex);
        ++runs[i];
        most = std::max(most, ++running);
        changed.notify_all();
        // The first calls wait (bounded) until all jobs are busy at once, so a run that serialised
        // them would show here, not only a run that overran the bound.
        if (i < kJobs)
            changed.wait_for(lock, std::chrono::seconds(10), [&] { return most >= kJobs; });
        --running;
    });
    EXPECT_EQ(most, kJobs);
    EXPECT_EQ(runs, std::vector<int>(kCount, 1));
}

TEST(ForEachInParallel, NothingToDoAndMoreJobsThanWork)
{
    std::atomic<int> calls{0};
    ForEachInParallel(0, 8, [&](std::size_t) { ++calls; });
    EXPECT_EQ(calls.load(), 0);
    ForEachInParallel(2, 64, [&](std::size_t) { ++calls; });
    EXPECT_EQ(calls.load(), 2);
}

// ---- the formats ----

SiteReport sampleSite()
{
    SiteReport site;
    site.Sources.push_back({"Video\\Вход", "cam-1", SourceState::Realtime, ProbeRun{1.2, false, ""},
                            ProbeRun{12.5, false, ""}});
    site.Sources.push_back({"Video\\Yard \"east\"", "arc\n1", SourceState::Archive, ProbeRun{3, false, ""}, std::nullopt});
    site.Sources.push_back({"Video\\Roof", "cam-2", SourceState::Error,
                            ProbeRun{2500.5, true, "Read timed out."}, std::nullopt});
    site.Sources.push_back({"Video\\Gate", "cam-3", SourceState::NoSignal, std::nullopt, std::nullopt});
    return site;
}

TEST(Formats, TableLinesUpInCharacters)
{
    EXPECT_EQ(FormatTable(sampleSite()),
              "NAME               MONIKER  STATE      ARCHIVE PROBE  REALTIME PROBE\n"
              "Video\\Вход         cam-1    Realtime          1.2 ms         12.5 ms\n"
              "Video\\Yard \"east\"  arc?1    Archive           3.0 ms               -\n"
              "Video\\Roof         cam-2    Error          2500.5 ms               -\n"
              "Video\\Gate         cam-3    No signal              -               -\n");
}

TEST(Formats, JsonCarriesStatesProbesAndCounts)
{
    EXPECT_EQ(FormatJson(sampleSite(), "127.0.0.1", "3107"),
              "{\n"
              "  \"server\": {\"host\": \"127.0.0.1\", \"port\": 3107},\n"
              "  \"sources\": [\n"
              "    {\"name\": \"Video\\\\Вход\", \"moniker\": \"cam-1\", \"state\": \"Realtime\",\n"
              "     \"probes\": {\"archive\": {\"ms\": 1.200}, \"realtime\": {\"ms\": 12.500}}},\n"
              "    {\"name\": \"Video\\\\Yard \\\"east\\\"\", \"moniker\": \"arc\\n1\", \"state\": \"Archive\",\n"
              "     \"probes\": {\"archive\": {\"ms\": 3.000}, \"realtime\": null}},\n"
              "    {\"name\": \"Video\\\\Roof\", \"moniker\": \"cam-2\", \"state\": \"Error\",\n"
              "     \"probes\": {\"archive\": {\"ms\": 2500.500, \"error\": \"Read timed out.\"}, \"realtime\": null}},\n"
              "    {\"name\": \"Video\\\\Gate\", \"moniker\": \"cam-3\", \"state\": \"No signal\",\n"
              "     \"probes\": {\"archive\": null, \"realtime\": null}}\n"
              "  ],\n"
              "  \"counts\": {\"Realtime\": 1, \"Archive\": 1, \"No signal\": 1, \"Not video source\": 0, \"Error\": 1}\n"
              "}\n");
    EXPECT_EQ(FormatJson(SiteReport{}, "h", ""),
              "{\n  \"server\": {\"host\": \"h\", \"port\": 80},\n  \"sources\": [],\n"
              "  \"counts\": {\"Realtime\": 0, \"Archive\": 0, \"No signal\": 0, \"Not video source\": 0, \"Error\": 0}\n}\n");
    // A number whatever way it was written; what is no port is no number either.
    for (const auto& [text, json] : {std::pair{"08080", "8080"}, std::pair{"65535", "65535"}, std::pair{"0", "null"},
                                     std::pair{"65536", "null"}, std::pair{"99999999999", "null"}, std::pair{"3x", "null"}}) {
        SCOPED_TRACE(text);
        EXPECT_NE(FormatJson(SiteReport{}, "h", text).find(std::string("\"port\": ") + json + "}"), std::string::npos);
    }
}

TEST(Formats, EscapingOfJsonStringsAndLabelValues)
{
    EXPECT_EQ(JsonEscape(std::string("a\"b\\c\n\t\x01\x7f\xd0\x92", 11)), "a\\\"b\\\\c\\n\\t\\u0001\x7f\xd0\x92");
    EXPECT_EQ(LabelEscape("a\"b\\c\nd\te"), "a\\\"b\\\\c\\nd\te");
}

TEST(Formats, PrometheusGivesEveryStateAndEveryProbeMade)
{
    SiteReport site;
    site.Sources.push_back({"V\\Roof", "m\"1", SourceState::Error, ProbeRun{2500.5, true, "x"}, std::nullopt});
    EXPECT_EQ(FormatPrometheus(&site, "10.0.0.5", "3107"),
              "# HELP orvane_object_tree_readable Whether the server's object tree could be read.\n"
              "# TYPE orvane_object_tree_readable gauge\n"
              "orvane_object_tree_readable{server=\"10.0.0.5:3107\"} 1\n"
              "# HELP orvane_source_state The source's state as OrvaneVideo's search finds it (1 for its state).\n"
              "# TYPE orvane_source_state gauge\n"
              "orvane_source_state{server=\"10.0.0.5:3107\",name=\"V\\\\Roof\",moniker=\"m\\\"1\",state=\"Realtime\"} 0\n"
              "orvane_source_state{server=\"10.0.0.5:3107\",name=\"V\\\\Roof\",moniker=\"m\\\"1\",state=\"Archive\"} 0\n"
              "orvane_source_state{server=\"10.0.0.5:3107\",name=\"V\\\\Roof\",moniker=\"m\\\"1\",state=\"No signal\"} 0\n"
              "orvane_source_state{server=\"10.0.0.5:3107\",name=\"V\\\\Roof\",moniker=\"m\\\"1\",state=\"Not video source\"} 0\n"
              "orvane_source_state{server=\"10.0.0.5:3107\",name=\"V\\\\Roof\",moniker=\"m\\\"1\",state=\"Error\"} 1\n"
              "# HELP orvane_source_probe_seconds Time one scripts-list probe of the source took.\n"
              "# TYPE orvane_source_probe_seconds gauge\n"
              "orvane_source_probe_seconds{server=\"10.0.0.5:3107\",name=\"V\\\\Roof\",moniker=\"m\\\"1\",probe=\"archive\"} 2.500500\n");
    EXPECT_EQ(FormatPrometheus(nullptr, "h", ""),
              "# HELP orvane_object_tree_readable Whether the server's object tree could be read.\n"
              "# TYPE orvane_object_tree_readable gauge\n"
              "orvane_object_tree_readable{server=\"h\"} 0\n");
}

} // namespace
