// The exporter in this process against orvane-sim: the answers to bad requests, a search as
// Prometheus text, a search cut short at the scrape's limit, scrapes sharing one search, the
// bounded queue, and a login that goes nowhere but to its allowed targets and shows nowhere.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "Exporter.h"
#include "ModuleConfig.h"
#include "orvane/sim/SimProcess.h"

using namespace orvaneprobe;
using orvane::sim::SimProcess;
using namespace std::chrono_literals;

namespace {

// Calls the exporter directly, with no HTTP connection in between. The timeout is the scrape's
// limit as the header would carry it, seconds in text form; the default of 10 leaves the searches
// of most tests room to end by themselves.
ExporterReply get(Exporter& exporter, const std::string& target, std::optional<std::string> timeout = "10")
{
    return exporter.handle({"GET", target, std::move(timeout)});
}

// extra is appended as it stands, so it has to bring its own '&', as in &module=site.
std::string probeUrl(const SimProcess& sim, const std::string& extra = {})
{
    return "/probe?target=" + sim.host() + ":" + sim.port() + extra;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Polls /metrics until it shows `line`, for at most a few seconds.
bool metricsShow(Exporter& exporter, const std::string& line)
{
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
        // The line breaks on both sides force a match of the whole line, so a count of 1 is not
        // found in a count of 10.
        if (contains(get(exporter, "/metrics").Body, "\n" + line + "\n"))
            return true;
        // A short pause between polls lets the test follow a change made on another thread without
        // relying on one fixed sleep.
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// One request with the status and the exact reason it must get. The body is given without its
// final line break, which the test adds.
struct RefusedCase {
    const char* name;
    const char* method;
    const char* target; // PORT stands for the server's port
    std::optional<std::string> timeout;
    int status;
    const char* body;
};

// Shows the case's name in GoogleTest's output in place of the struct's bytes.
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class ExporterRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ExporterRefuses, WithItsStatusAndAOneLineReason)
{
    const RefusedCase& c = GetParam();
    ExporterConfig config = DefaultExporterConfig(8, 5000);
    // A module with a login, bound to one host and one port. The cases that name it ask for
    // something else and must get 403.
    Module guarded;
    guarded.CarriesLogin = true;
    guarded.Login = "operator";
    guarded.Password = "S3cret-pw";
    guarded.AllowedTargets = TargetRules({"127.0.0.1:3107"});
    config.Modules.emplace("guarded", std::move(guarded));
    // Every case is to be refused before a search starts, so one running search and no waiting
    // place are enough. The exporter is new for each case, so its counters start from nothing.
    Exporter exporter(std::move(config), 1, 0);
    const ExporterReply reply = exporter.handle({c.method, c.target, c.timeout});
    EXPECT_EQ(reply.Status, c.status);
    // Compared whole, so the reply may hold nothing besides the reason and one line break.
    EXPECT_EQ(reply.Body, std::string(c.body) + "\n");
    // Only these two statuses are looked up in the metrics; for 404 and 405 the test checks the
    // reply alone.
    if (c.status == 400 || c.status == 403) {
        EXPECT_TRUE(contains(get(exporter, "/metrics").Body,
                             c.status == 400 ? "\norvane_exporter_scrapes_total{outcome=\"bad_request\"} 1\n"
                                             : "\norvane_exporter_scrapes_total{outcome=\"forbidden\"} 1\n"));
    }
}

// loginElsewhere keeps the permitted port 3107 with another host, and loginOtherPort keeps the
// permitted host with port 3108, so each shows that half a match is not enough. badEscape stops
// after one hex digit, and badPort uses 0, one below the lowest port.
INSTANTIATE_TEST_SUITE_P(Cases, ExporterRefuses, ::testing::Values(
    RefusedCase{"noTarget", "GET", "/probe", "10", 400, "the target parameter is missing (/probe?target=HOST:PORT&module=NAME)"},
    RefusedCase{"emptyTarget", "GET", "/probe?target=&module=default", "10", 400,
                "the target parameter is missing (/probe?target=HOST:PORT&module=NAME)"},
    RefusedCase{"noPort", "GET", "/probe?target=cams.example", "10", 400, "target must be HOST:PORT, the host a name or an IPv4 address"},
    RefusedCase{"badPort", "GET", "/probe?target=cams.example:0", "10", 400, "target must be HOST:PORT with a port from 1 to 65535"},
    RefusedCase{"escapedNewline", "GET", "/probe?target=a%0d%0aHost:1", "10", 400, "target must be HOST:PORT, the host a name or an IPv4 address"},
    RefusedCase{"badEscape", "GET", "/probe?target=a%2", "10", 400, "the query holds a '%' that is not followed by two hex digits"},
    RefusedCase{"twoTargets", "GET", "/probe?target=a:1&target=b:2", "10", 400, "the parameter target is given more than once"},
    RefusedCase{"unknownModule", "GET", "/probe?target=a:1&module=nope", "10", 400, "unknown module; the configured modules are listed at /"},
    RefusedCase{"badTimeout", "GET", "/probe?target=a:1", "ten", 400, "X-Prometheus-Scrape-Timeout-Seconds must be a positive number of seconds"},
    RefusedCase{"negativeTimeout", "GET", "/probe?target=a:1", "-1", 400, "X-Prometheus-Scrape-Timeout-Seconds must be a positive number of seconds"},
    RefusedCase{"loginElsewhere", "GET", "/probe?target=attacker.example:3107&module=guarded", "10", 403,
                "this module may not be used for this target"},
    RefusedCase{"loginOtherPort", "GET", "/probe?target=127.0.0.1:3108&module=guarded", "10", 403,
                "this module may not be used for this target"},
    RefusedCase{"otherPath", "GET", "/probe/x", "10", 404, "not found; see /"},
    RefusedCase{"post", "POST", "/probe?target=a:1", "10", 405, "only GET and HEAD are served"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExporterProbe, AnswersTheDemoSiteWithFramesAndCountsIt)
{
    SimProcess sim;
    ExporterConfig config = DefaultExporterConfig(4, 5000);
    // Must be set before the configuration is moved into the exporter. The URL below names no
    // module, so the search is expected to run with this one.
    config.Modules.at("default").FetchFrame = true;
    Exporter exporter(std::move(config), 2, 4);
    const ExporterReply reply = get(exporter, probeUrl(sim));
    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.ContentType, "text/plain; version=0.0.4; charset=utf-8");
    // A source that does not play lowers its own line to 0 but not the probe's:
    // orvane_probe_success tells that the search was carried through, not that every source is up.
    for (const char* line : {"orvane_probe_success 1", "orvane_source_up{moniker=\"cam-entrance\"} 1",
                             "orvane_source_up{moniker=\"cam-broken\"} 0",
                             "orvane_source_state{moniker=\"cam-broken\",state=\"Error\"} 1"}) {
        EXPECT_TRUE(contains(reply.Body, std::string("\n") + line + "\n")) << line << "\n" << reply.Body;
    }
    // Only the start of the line is matched, because the test does not fix the size of the
    // picture.
    EXPECT_TRUE(contains(reply.Body, "\norvane_source_frame_bytes{moniker=\"cam-entrance\"} ")) << reply.Body;
    // cam-broken ends in state Error, and checkSource asks for a picture only in the states
    // Realtime and Archive.
    EXPECT_FALSE(contains(reply.Body, "\norvane_source_frame_bytes{moniker=\"cam-broken\"}")) << "only sources that play";
    const std::string metrics = get(exporter, "/metrics").Body;
    // Both counts are 1 after one probe, so reading /metrics must not count as a scrape itself.
    EXPECT_TRUE(contains(metrics, "\norvane_exporter_scrapes_total{outcome=\"success\"} 1\n")) << metrics;
    EXPECT_TRUE(contains(metrics, "\norvane_exporter_scrape_duration_seconds_count 1\n")) << metrics;
    const std::string page = get(exporter, "/").Body;
    EXPECT_TRUE(contains(page, "href=\"/metrics\"") && contains(page, "module=default")) << page;
}

TEST(ExporterProbe, AnUnreachableServerFailsWithNoSources)
{
    SimProcess sim;
    // The address has to be taken while the simulator runs; stopping it afterwards leaves a port
    // that should no longer answer.
    const std::string url = probeUrl(sim);
    sim.stop();
    Exporter exporter(DefaultExporterConfig(4, 5000), 1, 1);
    const ExporterReply reply = get(exporter, url);
    // A failed search is still an answered scrape. Prometheus discards the body of an answer with
    // an error status, so the failure is told by orvane_probe_success 0 under status 200.
    EXPECT_EQ(reply.Status, 200);
    EXPECT_TRUE(contains(reply.Body, "\norvane_probe_success 0\n"));
    EXPECT_FALSE(contains(reply.Body, "orvane_source_"));
    // Polled, not read once, so the test does not depend on the count being in place the moment
    // the reply is.
    EXPECT_TRUE(metricsShow(exporter, "orvane_exporter_scrapes_total{outcome=\"failure\"} 1"));
}

// Every scripts list answers after 800 ms and the sources are probed one at a time: the whole
// search takes about 4 s; the scrape's 2.5 s less the margin cut it short with what it has.
TEST(ExporterProbe, ASearchCutShortAnswersWhatItHasAtTheLimit)
{
    SimProcess sim({"--site", PROBE_TEST_DATA "/healthy_site.xml", "--fault", "latency:800@scripts"});
    Exporter exporter(DefaultExporterConfig(1, 5000), 1, 1);
    const auto start = std::chrono::steady_clock::now();
    const ExporterReply reply = get(exporter, probeUrl(sim), "2.5");
    const auto took = std::chrono::steady_clock::now() - start;
    // The two bounds bracket the limit: an answer before 2 s would have given up too early, and
    // one after 3.8 s would have waited for nearly the whole search.
    EXPECT_GE(took, 2000ms);
    EXPECT_LT(took, 3800ms); // well before the search would have ended
    EXPECT_EQ(reply.Status, 200);
    // A partial list carries success 0, which keeps it apart from a complete one although the
    // status is 200 in both cases.
    EXPECT_TRUE(contains(reply.Body, "\norvane_probe_success 0\n")) << reply.Body;
    EXPECT_FALSE(contains(reply.Body, "moniker=\"sensor\"")) << "the last source is not reached";
    // A search cut short has an outcome of its own and is not counted as a failure.
    EXPECT_TRUE(contains(get(exporter, "/metrics").Body, "\norvane_exporter_scrapes_total{outcome=\"cut_short\"} 1\n"));
}

TEST(ExporterProbe, ScrapesOfOneTargetShareOneSearchAndTheQueueIsBounded)
{
    // Half a second for each scripts list keeps the first search running while the other two
    // requests come in.
    SimProcess sim({"--site", PROBE_TEST_DATA "/healthy_site.xml", "--fault", "latency:500@scripts"});
    // One search at a time and no place to wait.
    Exporter exporter(DefaultExporterConfig(1, 5000), 1, 0);
    // The call blocks until its search is answered, so it needs a thread of its own.
    // std::launch::async rules out a deferred call, which would not start before first.get().
    auto first = std::async(std::launch::async, [&] { return get(exporter, probeUrl(sim)); });
    // The later requests must meet a search that is already running; without this wait either of
    // them could come first and take the only slot.
    ASSERT_TRUE(metricsShow(exporter, "orvane_exporter_searches_in_flight 1"));
    // The same target and module as the first scrape, so it joins the running search and needs no
    // waiting place, of which there are none.
    auto second = std::async(std::launch::async, [&] { return get(exporter, probeUrl(sim)); });
    // Another target (the same server by another name) finds no room.
    const ExporterReply refused = get(exporter, "/probe?target=localhost:" + sim.port());
    EXPECT_EQ(refused.Status, 503);
    EXPECT_EQ(refused.Body, "too many searches are waiting; try again later\n");
    // Both answers are collected before the counters are read, so the shared search is over by
    // then.
    const ExporterReply a = first.get();
    const ExporterReply b = second.get();
    EXPECT_TRUE(contains(a.Body, "\norvane_probe_success 1\n")) << a.Body;
    EXPECT_TRUE(contains(b.Body, "\norvane_probe_success 1\n")) << b.Body;
    const std::string metrics = get(exporter, "/metrics").Body;
    // Two scrapes were answered by one search. The refused request appears as overloaded and adds
    // nothing to the searches.
    EXPECT_TRUE(contains(metrics, "\norvane_exporter_searches_total 1\n")) << metrics;
    EXPECT_TRUE(contains(metrics, "\norvane_exporter_scrapes_total{outcome=\"overloaded\"} 1\n")) << metrics;
    // Once it has ended, the next scrape searches afresh.
    EXPECT_TRUE(contains(get(exporter, probeUrl(sim)).Body, "\norvane_probe_success 1\n"));
    // The total goes from 1 to 2, which shows that the result of an ended search is not handed out
    // again.
    EXPECT_TRUE(metricsShow(exporter, "orvane_exporter_searches_total 2"));
}

// The demo site's server room asks for operator/secret.
TEST(ExporterProbe, ALoginServesItsAllowedTargetAndShowsNowhere)
{
    // This simulator answers the tree request with status 500, so its search fails and leaves a
    // line in the log; demo is the one whose search succeeds.
    SimProcess sim({"--fault", "status:500@tree"});
    SimProcess demo;
    const std::filesystem::path logPath = std::filesystem::temp_directory_path() /
                                          ("orvane-probe-log-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // The mode w+ lets the test read back through the same handle what the exporter wrote. The
    // unique_ptr closes the file on every way out, including a failed assertion.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> log(std::fopen(logPath.c_str(), "w+"), &std::fclose);
    ASSERT_TRUE(log);
    ExporterConfig config;
    Module module;
    module.CarriesLogin = true;
    module.Login = "operator";
    module.Password = "secret";
    module.AllowedTargets = TargetRules({"127.0.0.0/8"});
    config.Modules.emplace("site", std::move(module));
    std::vector<std::string> answers;
    {
        // The exporter gets a plain pointer to the log, which the test owns. The inner block ends
        // the exporter before the log is read, so the reading starts after its last write.
        Exporter exporter(std::move(config), 2, 2, log.get());
        const ExporterReply ok = get(exporter, probeUrl(demo, "&module=site"));
        // This source being up shows that the login was really used; otherwise finding no password
        // in the texts below would prove little.
        EXPECT_TRUE(contains(ok.Body, "\norvane_source_up{moniker=\"cam-server-room\"} 1\n")) << ok.Body;
        answers.push_back(ok.Body);
        answers.push_back(get(exporter, probeUrl(sim, "&module=site")).Body); // fails, and is logged
        // Outside the allowed range, so this collects the text of a refusal.
        answers.push_back(get(exporter, "/probe?target=10.0.0.1:80&module=site").Body);
        answers.push_back(get(exporter, "/metrics").Body);
        answers.push_back(get(exporter, "/").Body);
    }
    std::string logged;
    // C requires a repositioning call between writing to a stream and reading from it; rewind does
    // that and returns to the first byte.
    std::rewind(log.get());
    // An int holds EOF apart from every byte value, which a char could not.
    for (int c = std::fgetc(log.get()); c != EOF; c = std::fgetc(log.get()))
        logged += static_cast<char>(c);
    std::filesystem::remove(logPath);
    // The log line must name the target, the module and the server's status, which is enough to
    // trace the failure without the login.
    EXPECT_TRUE(contains(logged, "orvane-probe: search of 127.0.0.1:" + sim.port() + " module site failed: HTTP/1.1 500"))
        << logged;
    answers.push_back(logged);
    // The password must be absent from the successful, failed and refused answers, the metrics,
    // the index page and the log alike.
    for (const std::string& text : answers)
        EXPECT_FALSE(contains(text, "secret")) << text;
}

} // namespace
