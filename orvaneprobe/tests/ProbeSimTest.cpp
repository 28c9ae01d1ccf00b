// orvane-probe as a script runs it, against orvane-sim: every state of the demo site, the JSON
// and Prometheus shapes, each exit status, the output order, the probes' time-out, and a
// password that shows neither in what the program prints nor in the process list.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <map>
#include <functional>
#include <future>
#include <ostream>
#include <string>
#include <vector>

#include "orvane/CodePage.h"
#include "orvane/DisplayNameOrder.h"
#include "orvane/Error.h"
#include "orvane/HttpClient.h"
#include "ExporterProcess.h"
#include "orvane/sim/SimProcess.h"

using orvane::sim::SimProcess;

namespace {

// Bounds each wait on a child process, with start and finish timed separately, so a hung program
// becomes a failed test instead of a blocked run.
constexpr int kRunBoundMs = 60000;

struct ProbeResult {
    // Stays -1 for a program that crashed or was killed. No test expects that value, so it can't
    // pass for a real exit status.
    int status = -1;
    QString out;
    QString err;
};

// Returns a fresh list each time, so callers can append their own options with << and leave the
// sim's address untouched.
QStringList serverArguments(const SimProcess& sim)
{
    return {QStringLiteral("--host"), QString::fromStdString(sim.host()), QStringLiteral("--port"),
            QString::fromStdString(sim.port())};
}

// Starts the program; `started` runs once it is running and before its standard input is
// written, so a test can look at the running process.
ProbeResult runProbe(const QStringList& arguments, const QByteArray& input = {},
             const std::function<void(QProcess&)>& started = {})
{
    // The arguments go to the program as a list without a shell, so spaces and backslashes in them
    // need no quoting.
    QProcess process;
    process.start(QStringLiteral(ORVANE_PROBE_PATH), arguments);
    // EXPECT is used because the ASSERT macros return without a value and so can't stand in a
    // function that returns a ProbeResult.
    EXPECT_TRUE(process.waitForStarted(kRunBoundMs));
    if (started)
        started(process);
    // The write only queues the bytes. Closing the channel afterwards takes effect once they are
    // sent, and then gives the program its end of input. Without the close, a program reading its
    // standard input to the end would wait until the bound runs out.
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(kRunBoundMs)) {
        // After the kill a second wait collects the dead process, so the QProcess isn't destroyed
        // while its child is still running. The test is marked as failed, but the output gathered
        // so far is still returned.
        process.kill();
        process.waitForFinished(kRunBoundMs);
        ADD_FAILURE() << "orvane-probe did not end";
    }
    ProbeResult run;
    // The exit code only means something after a normal exit, so a crash is reported as -1 rather
    // than as whatever number exitCode() holds.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // QProcess buffers both channels while it waits for the end, so reading them only now loses
    // nothing, and a long report can't block the program on a full pipe.
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Parses standard output as one JSON document. If that fails, the failure is recorded and an empty
// object comes back, so later lookups in the caller find missing values instead of crashing.
QJsonObject jsonOf(const ProbeResult& run)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << run.out.toStdString();
    return document.object();
}

// Keyed by display name for lookups. Two sources with the same name would collapse into one entry,
// so comparing the map's size with a count, as the demo site test does, relies on unique names.
std::map<QString, QJsonObject> sourcesByName(const QJsonObject& report)
{
    std::map<QString, QJsonObject> byName;
    for (const QJsonValue& source : report.value(QStringLiteral("sources")).toArray())
        byName[source.toObject().value(QStringLiteral("name")).toString()] = source.toObject();
    return byName;
}

// Keeps the order of the JSON array, and duplicates too, which sourcesByName loses. The order
// checks need this one.
QStringList namesInOrder(const QJsonObject& report)
{
    QStringList names;
    for (const QJsonValue& source : report.value(QStringLiteral("sources")).toArray())
        names << source.toObject().value(QStringLiteral("name")).toString();
    return names;
}

// ---- the demo site: every state ----

struct StateCase {
    // Full display path in UTF-8, used both as the key into sourcesByName and as the trace text
    // when a case fails.
    const char* name;
    const char* state;
    // True when the report must hold a result object for this probe, whether the probe succeeded
    // or failed.
    bool archiveProbe;
    bool realtimeProbe;
    const char* error; // start of the failed probe's message, or nullptr
};

TEST(ProbeDemoSite, ListsEveryStateWithItsProbes)
{
    SimProcess sim;
    const ProbeResult run = runProbe(serverArguments(sim) << QStringLiteral("--json"));
    // Status 1 goes with an empty standard error and a complete report here: the sources that fail
    // are described in the JSON, not in a message.
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_EQ(run.err, QString());
    const QJsonObject report = jsonOf(run);
    const QJsonValue port = report.value(QStringLiteral("server")).toObject().value(QStringLiteral("port"));
    // The port must be a JSON number. Were it written as a string, toInt() would quietly give 0,
    // so the type is checked first.
    EXPECT_TRUE(port.isDouble());
    EXPECT_EQ(port.toInt(), std::stoi(sim.port()));

    // Sources outside this table aren't checked one by one, but they do enter the counts and the
    // order check below. Both Error rows have an archive probe with a message and no realtime
    // probe, while the No signal row has neither probe.
    const std::vector<StateCase> cases = {
        {"Video server\\Main building\\Entrance", "Realtime", true, true, nullptr},
        {"Video server\\Main building\\Камера склада", "Realtime", true, true, nullptr},
        {"Video server\\Main building\\Stairs", "Realtime", true, true, nullptr},
        {"Video server\\Archive\\Архив двора", "Archive", true, false, nullptr},
        {"Video server\\Main building\\Parking (no signal)", "No signal", false, false, nullptr},
        {"Video server\\Compressed frames\\H264 frame", "Not video source", true, true, nullptr},
        {"Sensors\\Ground floor\\Door", "Not video source", true, true, nullptr},
        {"Video server\\Main building\\Broken camera", "Error", true, false, "HTTP/1.1 500"},
        {"Video server\\Main building\\Server room", "Error", true, false, "HTTP/1.1 401"},
    };
    const auto sources = sourcesByName(report);
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = sources.find(QString::fromUtf8(c.name));
        // ASSERT stops here because the next line dereferences the iterator.
        ASSERT_NE(found, sources.end());
        const QJsonObject& source = found->second;
        EXPECT_EQ(source.value(QStringLiteral("state")).toString(), QString::fromUtf8(c.state));
        const QJsonObject probes = source.value(QStringLiteral("probes")).toObject();
        const QJsonValue archive = probes.value(QStringLiteral("archive"));
        const QJsonValue realtime = probes.value(QStringLiteral("realtime"));
        EXPECT_EQ(archive.isObject(), c.archiveProbe);
        EXPECT_EQ(realtime.isObject(), c.realtimeProbe);
        // A missing key reads as undefined, for which isNull() is false. A case without an archive
        // probe therefore demands a written null, not just an absent key.
        EXPECT_EQ(archive.isNull(), !c.archiveProbe);
        if (archive.isObject()) {
            // The default of -1 makes a missing or non-numeric duration fail the comparison,
            // whereas a default of 0 would let it pass.
            EXPECT_GE(archive.toObject().value(QStringLiteral("ms")).toDouble(-1), 0.0);
        }
        // toObject() on a null value gives an empty object, so this is simply an empty string for
        // sources without an archive probe.
        const QString error = archive.toObject().value(QStringLiteral("error")).toString();
        if (c.error) {
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << error.toStdString();
        } else {
            EXPECT_FALSE(archive.toObject().contains(QStringLiteral("error")));
        }
    }

    // The counts add up to the list, which is in the display-name order of the wall (numbers in
    // number order, letter case aside).
    const QJsonObject counts = report.value(QStringLiteral("counts")).toObject();
    // The default of -1000 exposes a state that is missing from the counts. With a default of 0,
    // leaving out a state that has no sources would not change the sum.
    int total = 0;
    for (const QString& state : {QStringLiteral("Realtime"), QStringLiteral("Archive"), QStringLiteral("No signal"),
                                 QStringLiteral("Not video source"), QStringLiteral("Error")})
        total += counts.value(state).toInt(-1000);
    EXPECT_EQ(total, static_cast<int>(sources.size()));
    // The table above names only one of the three archive sources, so this also covers the two
    // that have no row of their own.
    EXPECT_EQ(counts.value(QStringLiteral("Archive")).toInt(), 3);
    const QStringList names = namesInOrder(report);
    // The comparison function is given the names after toAnsi, not as UTF-8, so Cyrillic names are
    // ordered by their code-page form. Equal neighbours count as sorted.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return orvane::DisplayNameLess(orvane::toAnsi(a.toStdString()), orvane::toAnsi(b.toStdString()));
    })) << names.join(QStringLiteral(" | ")).toStdString();
}

TEST(ProbeDemoSite, TableHasOneLinePerSourceUnderItsHeader)
{
    SimProcess sim;
    // The program runs twice against the same sim. The second run's JSON supplies the names and
    // their order, which the table's lines must match one for one.
    const ProbeResult table = runProbe(serverArguments(sim));
    const ProbeResult json = runProbe(serverArguments(sim) << QStringLiteral("--json"));
    EXPECT_EQ(table.status, 1);
    QStringList lines = table.out.split(QLatin1Char('\n'));
    // Splitting text that ends with a line end leaves one empty element at the back. Taking it off
    // checks the ending and leaves only real lines to count.
    ASSERT_EQ(lines.takeLast(), QString()); // the output ends with a line end
    ASSERT_FALSE(lines.isEmpty());
    // Taking the header off as well makes lines[i] belong to names[i] in the loop below.
    EXPECT_TRUE(lines.takeFirst().contains(QRegularExpression(QStringLiteral("^NAME +MONIKER +STATE +ARCHIVE PROBE +REALTIME PROBE$"))));
    const QStringList names = namesInOrder(jsonOf(json));
    // ASSERT, because the loop indexes both lists with the same i.
    ASSERT_EQ(lines.size(), names.size());
    // The added space makes the whole name match: a line for "Door 10" would not pass for the name
    // "Door 1".
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(names[i] + QLatin1Char(' '))) << lines[i].toStdString();
    // The pattern runs from line end to line end, so an extra column would fail it. Four
    // backslashes in the source are two in the pattern and match one in the output. Durations are
    // held to exactly one decimal.
    EXPECT_TRUE(table.out.contains(QRegularExpression(
        QStringLiteral("\nVideo server\\\\Main building\\\\Entrance +cam-entrance +Realtime +\\d+\\.\\d ms +\\d+\\.\\d ms\n"))))
        << table.out.toStdString();
    // A source that wasn't probed shows a dash in both duration columns, not a zero.
    EXPECT_TRUE(table.out.contains(QRegularExpression(
        QStringLiteral("\nVideo server\\\\Main building\\\\Parking \\(no signal\\) +cam-parking +No signal +- +-\n"))));
}

TEST(ProbeDemoSite, PrometheusGivesOneStateOfFivePerSource)
{
    SimProcess sim;
    const ProbeResult run = runProbe(serverArguments(sim) << QStringLiteral("--prometheus"));
    EXPECT_EQ(run.status, 1);
    const QString server = QStringLiteral("server=\"127.0.0.1:%1\"").arg(QString::fromStdString(sim.port()));
    // Group 1 is the metric name, 2 the moniker still in its escaped form, 3 the labels after it
    // and 4 the value. The moniker part is optional because the search's own two metrics carry
    // only the server label. The value allows digits and dots only, so a negative number or NaN
    // fails the match.
    const QRegularExpression sample(QString::fromUtf8(
        R"re(^(orvane_\w+)\{server="127\.0\.0\.1:\d+"(?:,moniker="((?:[^"\\]|\\.)*)"((?:,\w+="(?:[^"\\]|\\.)*")*))?\} ([0-9.]+)$)re"));
    std::map<QString, int> statesSet;   // moniker -> number of its state gauges at 1
    std::map<QString, int> statesSeen;  // moniker -> number of its state gauges
    std::map<QString, QString> up;      // moniker -> its orvane_source_up value
    QStringList typed;
    for (const QString& line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("# TYPE "))) {
            // Field 2, counted from 0: "# TYPE orvane_source_up gauge" gives "orvane_source_up".
            typed << line.section(QLatin1Char(' '), 2, 2);
            continue;
        }
        if (line.startsWith(QLatin1String("# HELP ")))
            continue;
        const QRegularExpressionMatch m = sample.match(line);
        // Whatever is neither a TYPE nor a HELP line must be a well-formed sample, so a stray
        // message on standard output fails here.
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        // Guards typed.last() below, which must not be called on an empty list.
        ASSERT_FALSE(typed.isEmpty());
        EXPECT_EQ(m.captured(1), typed.last()) << "samples follow their own TYPE line";
        if (m.captured(1) == QLatin1String("orvane_source_state")) {
            ++statesSeen[m.captured(2)];
            // Adds 1 when the value is exactly "1" and 0 otherwise. Since the entry is created
            // either way, both maps hold the same monikers.
            statesSet[m.captured(2)] += m.captured(4) == QLatin1String("1");
        }
        if (m.captured(1) == QLatin1String("orvane_source_up"))
            up[m.captured(2)] = m.captured(4);
    }
    // The list is compared whole and in order, so a family that is added, repeated or moved has to
    // be changed here too.
    EXPECT_EQ(typed, QStringList({QStringLiteral("orvane_probe_success"), QStringLiteral("orvane_probe_duration_seconds"),
                                  QStringLiteral("orvane_source_up"), QStringLiteral("orvane_source_state"),
                                  QStringLiteral("orvane_source_info"),
                                  QStringLiteral("orvane_source_probe_duration_seconds")}));
    EXPECT_TRUE(run.out.contains(QStringLiteral("\norvane_probe_success{%1} 1\n").arg(server))) << run.out.toStdString();
    // Without this the loop below would pass on an output that has no state gauges at all.
    EXPECT_FALSE(statesSeen.empty());
    // Each moniker needs one gauge for each of the five states with exactly one of them at 1, so a
    // change of state shows as one series falling and another rising.
    for (const auto& [moniker, seen] : statesSeen) {
        EXPECT_EQ(seen, 5) << moniker.toStdString();
        EXPECT_EQ(statesSet[moniker], 1) << moniker.toStdString();
    }
    EXPECT_EQ(up[QStringLiteral("cam-entrance")], QStringLiteral("1"));
    EXPECT_EQ(up[QStringLiteral("cam-parking")], QStringLiteral("0"));
    // The literal's four backslashes are two in the output, which stand for the single backslash
    // in the display name.
    EXPECT_TRUE(run.out.contains(QStringLiteral("orvane_source_info{%1,moniker=\"cam-entrance\",name=\"Video server\\\\Main building\\\\Entrance\",kind=\"realtime\"} 1\n").arg(server)))
        << "backslashes escaped";
}

// ---- exit statuses ----

struct ExitCase {
    const char* name;
    std::vector<std::string> simArguments; // empty: the demo site
    // The sim is started and then stopped, so the program is pointed at a port where the server
    // has just gone away.
    bool serverDown;
    // Appended after --host and --port, which each case gets from the running sim.
    QStringList arguments;
    int status;
    const char* errorStart; // standard error begins with this ("": nothing on it)
};

// googletest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Without it a failing case would be shown as a dump of the struct's raw bytes.
void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }

class ProbeExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ProbeExit, StatusAndMessage)
{
    const ExitCase& c = GetParam();
    SimProcess sim(c.simArguments);
    const QStringList arguments = serverArguments(sim) + c.arguments;
    if (c.serverDown)
        sim.stop();
    const ProbeResult run = runProbe(arguments);
    EXPECT_EQ(run.status, c.status) << run.err.toStdString();
    // Empty has to be a case of its own, because startsWith("") is true for any text and would let
    // unexpected messages through.
    if (*c.errorStart == '\0') {
        EXPECT_EQ(run.err, QString());
    } else {
        EXPECT_TRUE(run.err.startsWith(QString::fromUtf8(c.errorStart))) << run.err.toStdString();
    }
    // With these statuses the table is withheld entirely, so a script never reads a partial one.
    // Prometheus output differs: it still prints its two search metrics with status 2, as
    // ProbeServerDown checks.
    if (c.status == 2 || c.status == 64 || c.status == 66) {
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    // Only a usage error points at the usage; a missing input is no mistake in the command.
    EXPECT_EQ(run.err.endsWith(QStringLiteral("\nTry 'orvane-probe --help'.\n")), c.status == 64) << run.err.toStdString();
}

// Status 2 covers a tree that can't be read, whether the server is gone, answers 503, sends
// another content type or sends broken XML. Status 64 is for a faulty command and 66 for a
// password file that can't be opened or read. The names become part of the test names, so they
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, ProbeExit, ::testing::Values(
    ExitCase{"healthy", {"--site", PROBE_TEST_DATA "/healthy_site.xml"}, false, {}, 0, ""},
    ExitCase{"degraded", {}, false, {}, 1, ""},
    ExitCase{"serverDown", {}, true, {}, 2, "orvane-probe: cannot read the object tree: "},
    ExitCase{"treeStatus", {"--fault", "status:503@tree"}, false, {}, 2,
             "orvane-probe: cannot read the object tree: HTTP/1.1 503"},
    ExitCase{"treeNotXml", {"--fault", "content-type:text/html@tree"}, false, {}, 2,
             "orvane-probe: cannot read the object tree: the answer is not an XML document (Content-Type \"text/html\")"},
    ExitCase{"treeMalformed", {"--fault", "malformed-xml@tree"}, false, {}, 2, "orvane-probe: cannot read the object tree: "},
    ExitCase{"unknownOption", {}, false, {QStringLiteral("--verbose")}, 64, "orvane-probe: unknown option --verbose\n"},
    ExitCase{"jobsOutOfBounds", {}, false, {QStringLiteral("--jobs"), QStringLiteral("0")}, 64, "orvane-probe: --jobs must lie"},
    ExitCase{"missingPasswordFile", {}, false, {QStringLiteral("--password-file"), QStringLiteral(PROBE_TEST_DATA "/none")},
             66, "orvane-probe: cannot open the password file " PROBE_TEST_DATA "/none: No such file or directory\n"},
    // A folder opens but cannot be read, for root too.
    ExitCase{"unreadablePasswordFile", {}, false, {QStringLiteral("--password-file"), QStringLiteral(PROBE_TEST_DATA)},
             66, "orvane-probe: cannot read the password file: Is a directory\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Help is no failure: it goes to standard output with status 0.
TEST(ProbeHelp, PrintsUsageAndExitsWithZero)
{
    // Runs without a sim or any server option, so help must work before a server is known.
    const ProbeResult run = runProbe({QStringLiteral("--help")});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("Usage: orvane-probe [OPTION]...\n")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("--password-stdin")));
    EXPECT_EQ(run.err, QString());
}

// A scrape that reads only the output must still learn of the failure, so the success metric is
// written as 0 even though the exit status is 2.
TEST(ProbeServerDown, PrometheusStillSaysTheSearchFailed)
{
    SimProcess sim;
    const QStringList arguments = serverArguments(sim) << QStringLiteral("--prometheus");
    sim.stop();
    const ProbeResult run = runProbe(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.contains(QStringLiteral("\norvane_probe_success{server=\"127.0.0.1:%1\"} 0\n")
                                     .arg(QString::fromStdString(sim.port()))))
        << run.out.toStdString();
    // Without an object tree there are no sources to describe, and naming any would report states
    // that nobody has checked.
    EXPECT_FALSE(run.out.contains(QStringLiteral("orvane_source_"))) << run.out.toStdString();
}

// ---- order, parallel probes and their time-out ----

TEST(ProbeOrder, DisplayNameOrderWhateverTheFinishingOrderAndTheProbeTimeoutKept)
{
    // In the tree the slow sources come first and last; "D hung" answers after the probe's own
    // 2500 ms read time-out and so fails with it.
    SimProcess sim({"--site", PROBE_TEST_DATA "/order_site.xml"});
    // Four jobs for four sources let all of them be checked at once, so the fast ones can finish
    // before the slow one that must be listed first.
    const ProbeResult run = runProbe(serverArguments(sim) << QStringLiteral("--json") << QStringLiteral("--jobs")
                                                   << QStringLiteral("4"));
    EXPECT_EQ(run.status, 1);
    const QJsonObject report = jsonOf(run);
    EXPECT_EQ(namesInOrder(report), QStringList({QStringLiteral("Video\\Cameras\\A slow"), QStringLiteral("Video\\Cameras\\B fast"),
                                                 QStringLiteral("Video\\Cameras\\C fast"), QStringLiteral("Video\\Cameras\\D hung")}));
    const auto sources = sourcesByName(report);
    const QJsonObject hung = sources.at(QStringLiteral("Video\\Cameras\\D hung"));
    EXPECT_EQ(hung.value(QStringLiteral("state")).toString(), QStringLiteral("Error"));
    const QJsonObject probe = hung.value(QStringLiteral("probes")).toObject().value(QStringLiteral("archive")).toObject();
    EXPECT_EQ(probe.value(QStringLiteral("error")).toString(), QStringLiteral("Read timed out."));
    // A lower value would mean that the probe was given up before its own time-out had passed.
    EXPECT_GE(probe.value(QStringLiteral("ms")).toDouble(), 2500.0);
    // Slowness alone is no failure: a source that answers within the time-out keeps its real
    // state.
    EXPECT_EQ(sources.at(QStringLiteral("Video\\Cameras\\A slow")).value(QStringLiteral("state")).toString(),
              QStringLiteral("Realtime"));
}

// ---- the password ----

struct PasswordCase {
    const char* name;
    const char* password; // what reaches the program
    // One extra option for the run. "--jobs=8" selects no format, so that case gets the table.
    const char* format;
    const char* serverRoom; // what shows the protected camera's state (a pattern)
};

void PrintTo(const PasswordCase& c, std::ostream* out) { *out << c.name; }

class ProbePassword : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(ProbePassword, FromStandardInputNeverInTheOutputOrTheProcessList)
{
    const PasswordCase& c = GetParam();
    SimProcess sim;
    QString commandLine;
    const QStringList arguments = serverArguments(sim) << QStringLiteral("--login") << QStringLiteral("operator")
                                                       << QStringLiteral("--password-stdin") << QString::fromLatin1(c.format);
    // The line ends in a carriage return and a line feed. The accepted case only reaches Realtime
    // if neither is taken as part of the password. The callback runs inside runProbe, before this
    // input is written, so the references it captures are still valid.
    const ProbeResult run = runProbe(arguments, QByteArray(c.password) + "\r\n", [&](QProcess& process) {
        // The program waits for its password here, so it is surely still in the process list.
        // Its command line can read empty for a moment after the start is reported: the kernel
        // closes the start pipe before it has set up the new program's arguments.
        QDeadlineTimer bound(kRunBoundMs);
        while (commandLine.isEmpty() && !bound.hasExpired()) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(process.processId()));
            // A failed ASSERT in here leaves only the lambda. runProbe then goes on to write the
            // input and end the process as usual.
            ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
            // The kernel separates the arguments with zero bytes. Turning them into spaces gives
            // one text that can be searched.
            commandLine = QString::fromUtf8(cmdline.readAll().replace('\0', ' '));
            if (commandLine.isEmpty())
                QThread::msleep(1);
        }
    });
    // Checked first because an empty command line would make the next check pass without having
    // looked at anything.
    EXPECT_TRUE(commandLine.contains(QStringLiteral("--password-stdin"))) << commandLine.toStdString();
    EXPECT_FALSE(commandLine.contains(QString::fromLatin1(c.password))) << commandLine.toStdString();
    // Status 1 holds with the right password as well, since the demo site has another source in
    // Error, the broken camera.
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(run.out.contains(QString::fromLatin1(c.password)));
    EXPECT_FALSE(run.err.contains(QString::fromLatin1(c.password)));
    EXPECT_TRUE(run.out.contains(QRegularExpression(QString::fromLatin1(c.serverRoom)))) << run.out.toStdString();
}

// The right password turns the protected camera from Error to Realtime, which proves that it
// reached the server. The wrong one leaves it in Error, so each format is also searched for the
// password in a run where access was refused.
INSTANTIATE_TEST_SUITE_P(Cases, ProbePassword, ::testing::Values(
    PasswordCase{"acceptedTable", "secret", "--jobs=8", "Server room +cam-server-room +Realtime"},
    PasswordCase{"refusedJson", "Wrong-Secret-9", "--json", "Server room\",\\s+\"moniker\": \"cam-server-room\",\\s+\"state\": \"Error\""},
    PasswordCase{"refusedPrometheus", "Wrong-Secret-9", "--prometheus",
                 "moniker=\"cam-server-room\",state=\"Error\"\\} 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProbePasswordFile, TheFirstLineIsThePassword)
{
    SimProcess sim;
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("secret\nnot this line\n");
    // Closing flushes the text before the program opens the file by name. The file itself stays on
    // disk until the object is destroyed at the end of the test.
    file.close();
    const ProbeResult run = runProbe(serverArguments(sim) << QStringLiteral("--login") << QStringLiteral("operator")
                                                  << QStringLiteral("--password-file") << file.fileName());
    EXPECT_EQ(run.status, 1);
    // Realtime shows that the login worked with "secret" alone. Had the second line been added to
    // the password, the camera would have stayed in Error.
    EXPECT_TRUE(run.out.contains(QRegularExpression(QStringLiteral("Server room +cam-server-room +Realtime")))) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("secret")));
}

// ---- the exporter as a process ----

TEST(ProbeExporter, ServesScrapesAndEndsCleanlyOnSigterm)
{
    SimProcess sim;
    ExporterProcess exporter({QStringLiteral("--jobs"), QStringLiteral("4")});
    bool ok = false;
    // The port is read back from the exporter, and ok is filled in by this conversion, so the
    // check of ok has to come second.
    ASSERT_GT(exporter.port().toInt(&ok), 0);
    ASSERT_TRUE(ok) << exporter.port().toStdString();
    orvane::HttpClient client(orvane::RequestSettings{});
    const std::string base = "http://127.0.0.1:" + exporter.port().toStdString();
    // One kept-alive connection carries the page, a scrape and the exporter's own metrics.
    EXPECT_NE(client.Get(base + "/").Body.find("/metrics"), std::string::npos);
    const orvane::ServerResponse scrape = client.Get(base + "/probe?target=127.0.0.1:" + sim.port() + "&module=default");
    EXPECT_EQ(scrape.ContentType, "text/plain; version=0.0.4; charset=utf-8");
    // The exporter's samples carry no server label, unlike those of the --prometheus option in the
    // demo site test.
    EXPECT_NE(scrape.Body.find("\norvane_source_up{moniker=\"cam-entrance\"} 1\n"), std::string::npos) << scrape.Body;
    // Exactly 1, because only one scrape has been made so far. Another successful scrape added
    // above this line would change the number.
    EXPECT_NE(client.Get(base + "/metrics").Body.find("orvane_exporter_scrapes_total{outcome=\"success\"} 1\n"),
              std::string::npos);
    try {
        // "nohost" has no port. The client throws on the error status, so reaching the next line
        // means that the target was accepted.
        client.Get(base + "/probe?target=nohost");
        ADD_FAILURE() << "a bad target was served";
    } catch (const orvane::HttpStatusError& error) {
        EXPECT_EQ(std::string(error.what()), "HTTP/1.1 400 Bad Request");
    }
    // On Unix this sends SIGTERM. The checks below tell a program that handles the signal and
    // returns 0 from one that the signal kills.
    exporter.process().terminate();
    ASSERT_TRUE(exporter.process().waitForFinished(kRunBoundMs));
    EXPECT_EQ(exporter.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(exporter.process().exitCode(), 0);
}

// Every scripts list trickles a byte a second, so no probe ends on its own for minutes: the
// module's 1 s limit cuts the search short on the server's own timer and its requests are
// cancelled; a scrape still waiting when SIGTERM comes does not keep the exporter either.
TEST(ProbeExporter, CutShortAtTheModulesLimitAndEndedWhileAScrapeWaits)
{
    SimProcess sim({"--site", PROBE_TEST_DATA "/healthy_site.xml", "--fault", "trickle:1000@scripts"});
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    // Two modules that differ only in their limit: "quick" is cut off by it, while "patient" has
    // enough time to be still waiting when the signal arrives.
    file.write("modules:\n  quick:\n    timeout: 1s\n  patient:\n    timeout: 60s\n");
    file.close();
    ExporterProcess exporter({QStringLiteral("--config"), file.fileName()});
    const std::string base = "http://127.0.0.1:" + exporter.port().toStdString();
    const std::string target = "/probe?target=127.0.0.1:" + sim.port();
    orvane::HttpClient client(orvane::RequestSettings{});
    // A search cut short still gets a normal answer, with success at 0, so the scraper receives a
    // sample rather than an error.
    const std::string cut = client.Get(base + target + "&module=quick").Body;
    EXPECT_NE(cut.find("\norvane_probe_success 0\n"), std::string::npos) << cut;
    EXPECT_EQ(cut.find("orvane_source_up"), std::string::npos) << "no source was checked within 1 s";
    // The search nobody waits for any more is stopped, its probes with it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return client.Get(base + "/metrics").Body.find("\norvane_exporter_searches_in_flight 0\n") != std::string::npos;
    }, 10000));

    // The scrape blocks, so it runs on its own thread with its own client while this thread goes
    // on polling with the first one. The future is declared after the strings it uses and is
    // destroyed before them, and its destructor waits for the thread.
    auto waiting = std::async(std::launch::async, [&] {
        orvane::HttpClient patient(orvane::RequestSettings{});
        try {
            patient.Get(base + target + "&module=patient");
            return std::string("answered");
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
    });
    // SIGTERM is only sent once the metrics show the search running. Otherwise the exporter could
    // end before the scrape had arrived and the test would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return client.Get(base + "/metrics").Body.find("\norvane_exporter_searches_in_flight 1\n") != std::string::npos;
    }, kRunBoundMs));
    exporter.process().terminate();
    ASSERT_TRUE(exporter.process().waitForFinished(kRunBoundMs));
    EXPECT_EQ(exporter.process().exitCode(), 0);
    // The scrape has to end with an error text, since the exporter went away while it was waiting.
    // A full answer would mean that the search had not been in progress.
    EXPECT_NE(waiting.get(), "answered");
}

TEST(ProbeExporter, AConfigurationErrorNamesTheFileAndEndsWithStatus78)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    // The login stands on the third line, which is the 3 in the expected message after the file
    // name.
    file.write("modules:\n  site:\n    login: operator\n");
    file.close();
    // Port 0 lets the system pick a free one. The program has to end by itself here: if it
    // accepted the file and began to serve, runProbe would kill it after the bound and report a
    // failure.
    const ProbeResult run = runProbe({QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--config"), file.fileName()});
    EXPECT_EQ(run.status, 78);
    EXPECT_EQ(run.err, QStringLiteral("orvane-probe: %1:3: modules.site.allowed_targets: a module with a login or a password "
                                      "file must name the targets it may be used for\n").arg(file.fileName()));
    EXPECT_EQ(run.out, QString());
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before the tests run, because QTest::qWaitFor processes events through the
    // application object.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
