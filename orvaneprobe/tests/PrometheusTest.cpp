// A real Prometheus (Debian's) scrapes two orvane-sim servers through the exporter with the
// example job and rules: one server's sources all play, the other has a source whose scripts
// list fails. Prometheus' query API must show each source up or down, and the failing one's
// alert pending or firing. The example keeps its minute-long intervals and five-minute `for`;
// this test's copy shortens them (the rule's five minutes are covered by the promtool tests).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>
#include <yaml-cpp/yaml.h>

#include "ExporterProcess.h"
#include "orvane/HttpClient.h"
#include "orvane/sim/SimProcess.h"

using orvane::sim::SimProcess;

namespace {

constexpr int kWaitMs = 90000;

// A port free at this moment on 127.0.0.1, for a program that cannot report the one it took.
int freePort()
{
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    return server.serverPort();
}

void save(const std::string& path, const YAML::Node& document)
{
    YAML::Emitter out;
    out << document;
    std::ofstream(path) << out.c_str() << "\n";
}

// The example job and rules, pointed at these servers and this exporter, with intervals and
// `for` a test can wait for.
void writeConfiguration(const QTemporaryDir& dir, const std::string& exporter, const std::vector<std::string>& servers)
{
    YAML::Node rules = YAML::LoadFile(PROBE_PROMETHEUS_DIR "/orvane-rules.yml");
    for (auto group : rules["groups"]) {
        for (auto rule : group["rules"])
            rule["for"] = "1s";
    }
    save(dir.filePath(QStringLiteral("orvane-rules.yml")).toStdString(), rules);

    YAML::Node config = YAML::LoadFile(PROBE_PROMETHEUS_DIR "/prometheus.yml");
    config["global"]["scrape_interval"] = "1s";
    config["global"]["evaluation_interval"] = "1s";
    for (auto job : config["scrape_configs"]) {
        if (job["job_name"].as<std::string>() == "orvane") {
            job["scrape_timeout"] = "1s";
            job["static_configs"][0]["targets"] = servers;
            for (auto relabel : job["relabel_configs"]) {
                if (relabel["target_label"].as<std::string>() == "__address__")
                    relabel["replacement"] = exporter;
            }
        } else {
            job["static_configs"][0]["targets"] = std::vector<std::string>{exporter};
        }
    }
    save(dir.filePath(QStringLiteral("prometheus.yml")).toStdString(), config);
}

// Ends a child process however the test ends, SIGTERM first.
class Ender {
public:
    explicit Ender(QProcess& process) : m_process(process) {}
    ~Ender()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(kWaitMs)) {
            m_process.kill();
            m_process.waitForFinished(kWaitMs);
        }
    }
    Ender(const Ender&) = delete;
    Ender& operator=(const Ender&) = delete;

private:
    QProcess& m_process;
};

nlohmann::json apiGet(const std::string& url)
{
    orvane::RequestSettings settings;
    settings.ReadTimeoutMs = 5000;
    orvane::HttpClient client(settings);
    return nlohmann::json::parse(client.Get(url).Body);
}

TEST(ProbePrometheus, SourcesUpAndDownAndTheFailingSourceAlerted)
{
    SimProcess healthy({"--site", PROBE_TEST_DATA "/healthy_site.xml"});
    SimProcess failing({"--site", PROBE_TEST_DATA "/failing_site.xml"});
    ExporterProcess exporter({});
    ASSERT_FALSE(exporter.port().isEmpty());
    const std::string healthyServer = "127.0.0.1:" + healthy.port();
    const std::string failingServer = "127.0.0.1:" + failing.port();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeConfiguration(dir, "127.0.0.1:" + exporter.port().toStdString(), {healthyServer, failingServer});
    const int port = freePort();
    QProcess prometheus;
    prometheus.setProcessChannelMode(QProcess::MergedChannels);
    prometheus.start(QStringLiteral(PROMETHEUS_PATH),
                     {QStringLiteral("--config.file=") + dir.filePath(QStringLiteral("prometheus.yml")),
                      QStringLiteral("--storage.tsdb.path=") + dir.filePath(QStringLiteral("data")),
                      QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(port),
                      QStringLiteral("--log.level=warn")});
    const Ender ender(prometheus);
    ASSERT_TRUE(prometheus.waitForStarted(kWaitMs));
    const std::string api = "http://127.0.0.1:" + std::to_string(port) + "/api/v1/";

    // instance and moniker -> value, as the query API gives orvane_source_up.
    std::map<std::pair<std::string, std::string>, std::string> up;
    std::string lastError;
    const bool scraped = QTest::qWaitFor([&] {
        if (prometheus.state() == QProcess::NotRunning)
            return true;
        try {
            up.clear();
            lastError.clear();
            // Kept whole: a range-for over a part of a temporary would read a freed document.
            const nlohmann::json answer = apiGet(api + "query?query=orvane_source_up");
            for (const auto& sample : answer["data"]["result"])
                up[{sample["metric"]["instance"], sample["metric"]["moniker"]}] = sample["value"][1];
        } catch (const std::exception& error) { // not listening yet
            lastError = error.what();
        }
        return up.size() == 5;
    }, kWaitMs);
    ASSERT_TRUE(scraped && prometheus.state() == QProcess::Running)
        << up.size() << " sources; " << lastError << prometheus.readAll().toStdString();
    using Key = std::pair<std::string, std::string>;
    EXPECT_EQ(up[Key(healthyServer, "cam-live")], "1");
    EXPECT_EQ(up[Key(healthyServer, "камера-архив")], "1");
    EXPECT_EQ(up[Key(healthyServer, "sensor")], "0");
    EXPECT_EQ(up[Key(failingServer, "cam-ok")], "1");
    EXPECT_EQ(up[Key(failingServer, "cam-failing")], "0");

    // The failing camera, and it alone, is alerted; the sensor that is no video source is not.
    nlohmann::json alerts;
    const bool alerted = QTest::qWaitFor([&] {
        try {
            alerts = apiGet(api + "alerts")["data"]["alerts"];
        } catch (const std::exception&) {
            return false;
        }
        return !alerts.empty();
    }, kWaitMs);
    ASSERT_TRUE(alerted);
    // Give the rules two more rounds to raise anything they would wrongly raise.
    const auto evaluations = [&] {
        return apiGet(api + "rules")["data"]["groups"][0]["lastEvaluation"].get<std::string>();
    };
    for (int round = 0; round < 2; ++round) {
        const std::string last = evaluations();
        ASSERT_TRUE(QTest::qWaitFor([&] { return evaluations() != last; }, kWaitMs));
    }
    alerts = apiGet(api + "alerts")["data"]["alerts"];
    ASSERT_EQ(alerts.size(), 1u) << alerts.dump(2);
    EXPECT_EQ(alerts[0]["labels"]["alertname"], "OrvaneSourceDown");
    EXPECT_EQ(alerts[0]["labels"]["instance"], failingServer);
    EXPECT_EQ(alerts[0]["labels"]["moniker"], "cam-failing");
    EXPECT_TRUE(alerts[0]["state"] == "pending" || alerts[0]["state"] == "firing") << alerts.dump(2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
