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

#include <nlohmann/json.hpp>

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
    // The full set of settings, not only the changed ones, so an option that also alters something
    // else fails its case.
    ProbeOptions expected;
};

void PrintTo(const OptionsCase& c, std::ostream* out) { *out << c.name; }

// Applies one change to default options, so a case names only what its arguments alter. The
// parameter is a plain function pointer, which means that the lambdas passed in can't capture
// anything.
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
    // The settings are compared one by one so that a failure names the field. A new field in
    // ProbeOptions is not checked until it gets a line here.
    EXPECT_EQ(got.Host, want.Host);
    EXPECT_EQ(got.Port, want.Port);
    EXPECT_EQ(got.Login, want.Login);
    EXPECT_EQ(got.Password, want.Password);
    EXPECT_EQ(got.PasswordFile, want.PasswordFile);
    EXPECT_EQ(got.TimeoutMs, want.TimeoutMs);
    EXPECT_EQ(got.Jobs, want.Jobs);
    EXPECT_EQ(got.Format, want.Format);
    EXPECT_EQ(got.Help, want.Help);
    EXPECT_EQ(got.Listen, want.Listen);
    EXPECT_EQ(got.ConfigFile, want.ConfigFile);
    EXPECT_EQ(got.MaxSearches, want.MaxSearches);
    EXPECT_EQ(got.MaxQueued, want.MaxQueued);
}

// Both spellings, "--port=8080" and "--timeout 1500", are covered. A repeated option takes its
// last value: "--jobs 1 --jobs 64" gives 64, and both bounds must be accepted on the way.
// Repeating --json is no conflict, and --password-stdin may come before --login.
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
    OptionsCase{"help", {"--help"}, with([](ProbeOptions& o) { o.Help = true; })},
    OptionsCase{"exporter", {"--listen", "[::]:9116", "--config=/etc/p.yml", "--max-searches", "2", "--max-queued", "0",
                             "--jobs", "3"},
                with([](ProbeOptions& o) {
                    // MaxQueued may be 0, unlike Jobs, whose lowest value is 1.
                    o.Listen = "[::]:9116"; o.ConfigFile = "/etc/p.yml"; o.MaxSearches = 2; o.MaxQueued = 0; o.Jobs = 3;
                })}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    std::vector<std::string> arguments;
    // The complete message, compared for equality, so any change of wording in the parser has to
    // be made here as well.
    const char* message;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class OptionsRefused : public ::testing::TestWithParam<RefusedCase> {};

// The word "S3cret" stands for a password typed where it does not belong: no message repeats it.
TEST_P(OptionsRefused, WithAMessageThatRepeatsNoValue)
{
    // Only UsageError is caught. An exception of another type leaves the test body, and googletest
    // reports it as a failure.
    try {
        ParseProbeOptions(GetParam().arguments);
        FAIL() << "accepted";
    } catch (const UsageError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().message);
        // Looks redundant after the exact comparison, but it guards the table itself: an expected
        // message edited to contain the value would still fail here.
        EXPECT_EQ(std::string(error.what()).find("S3cret"), std::string::npos);
    }
}

// Positions count from 1, so in "--login op S3cret" the stray word is number 3. For
// "--pasword=S3cret" only the part before the equals sign is named. A word that begins with two
// dashes is not taken as a value, so "--login --password-stdin" reports a missing one. An empty
// host is refused although an empty port is accepted, and --listen conflicts with server options
// in either order.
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
    RefusedCase{"emptyHost", {"--host="}, "--host needs a host name or address"},
    RefusedCase{"listenWithoutPort", {"--listen", "9116"}, "--listen needs ADDRESS:PORT"},
    RefusedCase{"listenWithAServer", {"--listen", ":0", "--host", "h"},
                "with --listen, servers come from the scrapes and logins from --config; "
                "--host, --port, --login, the password and the output format do not apply"},
    RefusedCase{"listenWithALogin", {"--login", "op", "--listen", ":0"},
                "with --listen, servers come from the scrapes and logins from --config; "
                "--host, --port, --login, the password and the output format do not apply"},
    RefusedCase{"configWithoutListen", {"--config", "p.yml"}, "--config, --max-searches and --max-queued need --listen"},
    RefusedCase{"tooManySearches", {"--listen", ":0", "--max-searches", "257"}, "--max-searches must lie between 1 and 256"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the parallel run ----

TEST(ForEachInParallel, RunsEveryIndexOnceWithAtMostJobsAtATime)
{
    // Twenty calls for three jobs, so each job has to come back for more work after its first
    // call.
    constexpr int kJobs = 3;
    constexpr std::size_t kCount = 20;
    // Guards running, most and runs, which are changed from several threads at once.
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    int most = 0;
    std::vector<int> runs(kCount, 0);
    ForEachInParallel(kCount, kJobs, [&](std::size_t i) {
        std::unique_lock lock(mutex);
        ++runs[i];
        // Counts this call as running and keeps the highest number seen. That number never falls,
        // so a waiting call can't miss the moment when all jobs were busy.
        most = std::max(most, ++running);
        // Each start wakes the waiting calls. With three jobs, the first two wait with most at 1
        // and 2, and the third raises it to 3 and releases them.
        changed.notify_all();
        // The first calls wait (bounded) until all jobs are busy at once, so a run that serialised
        // them would show here, not only a run that overran the bound.
        if (i < kJobs)
            changed.wait_for(lock, std::chrono::seconds(10), [&] { return most >= kJobs; });
        // The mutex is held again after the wait, so this change is protected too.
        --running;
    });
    // Equality checks both sides: 2 would mean too little parallel work, and 4 would mean that the
    // bound was broken.
    EXPECT_EQ(most, kJobs);
    // Read without the mutex, which relies on ForEachInParallel returning only after its last call
    // has ended. An index that was skipped would show 0 and a repeated one 2.
    EXPECT_EQ(runs, std::vector<int>(kCount, 1));
}

TEST(ForEachInParallel, NothingToDoAndMoreJobsThanWork)
{
    // Atomic because the calls may come from different threads at the same time.
    std::atomic<int> calls{0};
    ForEachInParallel(0, 8, [&](std::size_t) { ++calls; });
    EXPECT_EQ(calls.load(), 0);
    // With 64 jobs for two indexes the surplus jobs must find nothing to do, rather than run past
    // the end or repeat an index.
    ForEachInParallel(2, 64, [&](std::size_t) { ++calls; });
    EXPECT_EQ(calls.load(), 2);
}

// ---- the formats ----

SiteReport sampleSite()
{
    // Shared by the table and JSON tests. It has one source for each state except "Not video
    // source", so the JSON test also sees a state whose count is 0.
    SiteReport site;
    // Cyrillic letters take two bytes each in UTF-8, so this name shows whether columns are padded
    // by characters or by bytes.
    site.Sources.push_back({"Video\\Вход", "cam-1", SourceState::Realtime, ProbeRun{1.2, false, ""},
                            ProbeRun{12.5, false, ""}});
    // The quotes in the name need escaping in JSON, and the line break in the moniker would split
    // a table row in two.
    site.Sources.push_back({"Video\\Yard \"east\"", "arc\n1", SourceState::Archive, ProbeRun{3, false, ""}, std::nullopt});
    // A failed archive probe with its message and no realtime probe at all, so the formats have to
    // tell a failure from a probe that was not made.
    site.Sources.push_back({"Video\\Roof", "cam-2", SourceState::Error,
                            ProbeRun{2500.5, true, "Read timed out."}, std::nullopt});
    site.Sources.push_back({"Video\\Gate", "cam-3", SourceState::NoSignal, std::nullopt, std::nullopt});
    return site;
}

TEST(Formats, TableLinesUpInCharacters)
{
    // The longest name has 17 characters and sets the column width, with two spaces after it.
    // "Вход" is padded as 4 characters although it takes 8 bytes. The line break in the moniker
    // becomes a question mark to keep one row per source. Durations are aligned to the right with
    // one decimal, so 3 appears as "3.0 ms".
    EXPECT_EQ(FormatTable(sampleSite()),
              "NAME               MONIKER  STATE      ARCHIVE PROBE  REALTIME PROBE\n"
              "Video\\Вход         cam-1    Realtime          1.2 ms         12.5 ms\n"
              "Video\\Yard \"east\"  arc?1    Archive           3.0 ms               -\n"
              "Video\\Roof         cam-2    Error          2500.5 ms               -\n"
              "Video\\Gate         cam-3    No signal              -               -\n");
}

TEST(Formats, JsonCarriesStatesProbesAndCounts)
{
    // Both sides are compared as parsed values, so line breaks, the order of keys and 3 against
    // 3.0 make no difference. What counts is that the port is a number, a probe that was not made
    // is null, "error" appears only on a failed probe, and all five states are counted, even at 0.
    const nlohmann::json got = nlohmann::json::parse(FormatJson(sampleSite(), "127.0.0.1", "3107"));
    const nlohmann::json want = R"({
      "server": {"host": "127.0.0.1", "port": 3107},
      "sources": [
        {"name": "Video\\Вход", "moniker": "cam-1", "state": "Realtime",
         "probes": {"archive": {"ms": 1.2}, "realtime": {"ms": 12.5}}},
        {"name": "Video\\Yard \"east\"", "moniker": "arc\n1", "state": "Archive",
         "probes": {"archive": {"ms": 3.0}, "realtime": null}},
        {"name": "Video\\Roof", "moniker": "cam-2", "state": "Error",
         "probes": {"archive": {"ms": 2500.5, "error": "Read timed out."}, "realtime": null}},
        {"name": "Video\\Gate", "moniker": "cam-3", "state": "No signal",
         "probes": {"archive": null, "realtime": null}}
      ],
      "counts": {"Realtime": 1, "Archive": 1, "No signal": 1, "Not video source": 0, "Error": 1}
    })"_json;
    EXPECT_EQ(got, want) << got.dump(2);
    const std::string empty = FormatJson(SiteReport{}, "h", "");
    EXPECT_EQ(empty.back(), '\n');
    // A site without sources must give an empty array and not null, so that a reader can loop over
    // it without a special case.
    EXPECT_EQ(nlohmann::json::parse(empty)["sources"], nlohmann::json::array());
    // A number whatever way it was written; what is no port is no number either; a text that is
    // not UTF-8 still gives a document.
    for (const auto& [text, json] : {std::pair{"08080", "8080"}, std::pair{"", "80"}, std::pair{"65535", "65535"},
                                     std::pair{"0", "null"}, std::pair{"65536", "null"},
                                     std::pair{"99999999999", "null"}, std::pair{"3x", "null"}}) {
        // "08080" is read as decimal 8080, since JSON allows no leading zero. An empty port
        // becomes 80. Zero, 65536, a number too large for an int and "3x" with its trailing letter
        // all become null instead of a wrong or shortened number.
        SCOPED_TRACE(text);
        // The host ends in a byte that is never valid in UTF-8. If it were copied into the output
        // unchanged, the parser would reject the document.
        EXPECT_EQ(nlohmann::json::parse(FormatJson(SiteReport{}, "h\xff", text))["server"]["port"],
                  nlohmann::json::parse(json));
    }
}

TEST(Formats, LabelValuesEscaped)
{
    // The quote, the backslash and the line break are escaped, while the tab passes unchanged. The
    // backslashes added for escaping must not be escaped again: the quote becomes one backslash
    // and a quote, not two backslashes.
    EXPECT_EQ(LabelEscape("a\"b\\c\nd\te"), "a\\\"b\\\\c\\nd\te");
}

TEST(Formats, PrometheusByTheConventionsWithBoundedLabels)
{
    SiteReport site;
    site.Sources.push_back({"V\\Roof", "m\"1", SourceState::Error, ProbeRun{2500.5, true, "x"}, std::nullopt});
    // The only source here with a fetched picture, 1234 bytes in 20 ms, so the two frame families
    // must have a sample for it and none for the other source.
    site.Sources.push_back({"V\\Yard", "arc", SourceState::Archive, ProbeRun{3, false, ""}, std::nullopt, "",
                            FrameRun{1234, 20, false, ""}});
    // The same moniker again would make a second series of the same labels.
    site.Sources.push_back({"V\\Yard copy", "arc", SourceState::Error, ProbeRun{3, true, "x"}, std::nullopt});
    // The first source with a moniker wins: "arc" stays up and in state Archive although its later
    // copy is in Error. Milliseconds become seconds with six decimals, so 2500.5 turns into
    // 2.500500. A source in Error has the kind "none", and a realtime probe that was not made gets
    // no sample, not a zero.
    EXPECT_EQ(FormatPrometheus({&site, true, 1.25, ""}),
              "# HELP orvane_probe_success Whether the search read the object tree and checked every source within its time limit.\n"
              "# TYPE orvane_probe_success gauge\n"
              "orvane_probe_success 1\n"
              "# HELP orvane_probe_duration_seconds How long the search took.\n"
              "# TYPE orvane_probe_duration_seconds gauge\n"
              "orvane_probe_duration_seconds 1.250000\n"
              "# HELP orvane_source_up Whether the source can be played (state Realtime or Archive).\n"
              "# TYPE orvane_source_up gauge\n"
              "orvane_source_up{moniker=\"m\\\"1\"} 0\n"
              "orvane_source_up{moniker=\"arc\"} 1\n"
              "# HELP orvane_source_state The source's state as the search finds it (1 for its state).\n"
              "# TYPE orvane_source_state gauge\n"
              "orvane_source_state{moniker=\"m\\\"1\",state=\"Realtime\"} 0\n"
              "orvane_source_state{moniker=\"m\\\"1\",state=\"Archive\"} 0\n"
              "orvane_source_state{moniker=\"m\\\"1\",state=\"No signal\"} 0\n"
              "orvane_source_state{moniker=\"m\\\"1\",state=\"Not video source\"} 0\n"
              "orvane_source_state{moniker=\"m\\\"1\",state=\"Error\"} 1\n"
              "orvane_source_state{moniker=\"arc\",state=\"Realtime\"} 0\n"
              "orvane_source_state{moniker=\"arc\",state=\"Archive\"} 1\n"
              "orvane_source_state{moniker=\"arc\",state=\"No signal\"} 0\n"
              "orvane_source_state{moniker=\"arc\",state=\"Not video source\"} 0\n"
              "orvane_source_state{moniker=\"arc\",state=\"Error\"} 0\n"
              "# HELP orvane_source_info The source's display name and kind of video (realtime, archive or none).\n"
              "# TYPE orvane_source_info gauge\n"
              "orvane_source_info{moniker=\"m\\\"1\",name=\"V\\\\Roof\",kind=\"none\"} 1\n"
              "orvane_source_info{moniker=\"arc\",name=\"V\\\\Yard\",kind=\"archive\"} 1\n"
              "# HELP orvane_source_probe_duration_seconds How long one scripts-list probe of the source took.\n"
              "# TYPE orvane_source_probe_duration_seconds gauge\n"
              "orvane_source_probe_duration_seconds{moniker=\"m\\\"1\",probe=\"archive\"} 2.500500\n"
              "orvane_source_probe_duration_seconds{moniker=\"arc\",probe=\"archive\"} 0.003000\n"
              "# HELP orvane_source_frame_bytes Size of the live picture fetched from the source (0 when the fetch failed).\n"
              "# TYPE orvane_source_frame_bytes gauge\n"
              "orvane_source_frame_bytes{moniker=\"arc\"} 1234\n"
              "# HELP orvane_source_frame_fetch_seconds How long fetching the live picture took.\n"
              "# TYPE orvane_source_frame_fetch_seconds gauge\n"
              "orvane_source_frame_fetch_seconds{moniker=\"arc\"} 0.020000\n");
    // Without a tree only the search's own two; common labels go first on every sample.
    EXPECT_EQ(FormatPrometheus({nullptr, false, 0.5, "server=\"h\""}),
              "# HELP orvane_probe_success Whether the search read the object tree and checked every source within its time limit.\n"
              "# TYPE orvane_probe_success gauge\n"
              "orvane_probe_success{server=\"h\"} 0\n"
              "# HELP orvane_probe_duration_seconds How long the search took.\n"
              "# TYPE orvane_probe_duration_seconds gauge\n"
              "orvane_probe_duration_seconds{server=\"h\"} 0.500000\n");
    // A tree without a source checked yet: no family without samples.
    const SiteReport empty;
    // The report exists but is empty, unlike the null one above. HELP and TYPE lines must be left
    // out as well, hence the search for the bare prefix.
    EXPECT_EQ(FormatPrometheus({&empty, false, 1, ""}).find("orvane_source"), std::string::npos);
    const std::string labelled = FormatPrometheus({&site, false, 1, "server=\"h:1\""});
    // The common label comes before the moniker. The search is marked as failed here, yet the
    // sources it did check are still written with their own values.
    EXPECT_NE(labelled.find("\norvane_source_up{server=\"h:1\",moniker=\"arc\"} 1\n"), std::string::npos);
}

} // namespace
