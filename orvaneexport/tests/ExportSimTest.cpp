// orvane-export as a script runs it, against orvane-sim: a range and a live export whose files
// ffprobe, ffmpeg and sha256sum accept, each exit status, and a password that shows neither in
// the process list nor in anything the program prints or writes.
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <fstream>
#include <functional>
#include <random>

#include "orvane/ArchiveTimeText.h"
#include "orvane/VideoServer.h"
#include "orvane/files/LocalTime.h"
#include "orvane/media/testing/MediaChecks.h"
#include "orvane/sim/SimProcess.h"

using orvane::sim::SimProcess;
namespace checks = orvane::media::testing;
namespace fs = std::filesystem;

namespace {

// Applies to each wait separately, so starting and finishing may take a minute each before a test
// gives up.
constexpr int kRunBoundMs = 60000;
const std::string kPassword = "pw-Secret";

// A status of -1 stands for a program that crashed or was killed, which keeps it apart from the
// exit statuses the tests expect.
struct ExportRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program to its end and collects both output streams. `started` is called before any
// input is written, so a program told to read its password from standard input can be looked at
// while it still waits for it.
ExportRun runExport(const std::vector<std::string>& arguments, const std::string& input = {},
              const std::function<void(QProcess&)>& started = {})
{
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    QProcess process;
    process.start(QStringLiteral(ORVANE_EXPORT_PATH), list);
    EXPECT_TRUE(process.waitForStarted(kRunBoundMs));
    if (started)
        started(process);
    process.write(input.data(), static_cast<qint64>(input.size()));
    // The channel closes once the buffered input has been written, and the program then sees the
    // end of its input instead of waiting for more.
    process.closeWriteChannel();
    if (!process.waitForFinished(kRunBoundMs)) {
        // The second wait lets the killed process be collected before its output is read. The
        // failure recorded here is not fatal, so the caller still gets a run, with status -1 if
        // the kill ended it.
        process.kill();
        process.waitForFinished(kRunBoundMs);
        ADD_FAILURE() << "orvane-export did not end";
    }
    ExportRun run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

// Gives each test its own simulator and its own folder, so files left by one test cannot satisfy
// another. The folder also holds the password file for the tests that pass the password that way.
class ExportSim : public ::testing::Test {
protected:
    ExportSim() : sim({"--site", EXPORT_TEST_DATA "/site.xml"})
    {
        // A random suffix keeps test processes that run at the same time out of each other's
        // folders.
        std::random_device random;
        folder = fs::temp_directory_path() / ("orvaneexport-test-" + std::to_string(random()));
        fs::create_directories(folder);
        // The temporary stream is closed at the end of this statement, so the password is on disk
        // before a test starts the program.
        std::ofstream(folder / "password") << kPassword << "\n";
    }
    ~ExportSim() override { fs::remove_all(folder); }

    // Puts the connection arguments before those of the test. No password option is included, so
    // each test chooses how the password is given, or leaves it out.
    std::vector<std::string> server(std::vector<std::string> more) const
    {
        std::vector<std::string> arguments{"--host", sim.host(), "--port", sim.port(), "--login", "op",
                                           "--min-free", "0"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }

    // Connects the test itself to the simulator, to fetch the ranges and frames that the program's
    // output is compared with.
    orvane::SearchSettings settings() const
    {
        orvane::SearchSettings settings;
        settings.Endpoint = {sim.host(), sim.port()};
        settings.Login = "op";
        settings.Password = kPassword;
        return settings;
    }

    // Nothing the program printed or wrote holds the password.
    void expectNoPassword(const ExportRun& run) const
    {
        EXPECT_EQ(run.out.find(kPassword), std::string::npos);
        EXPECT_EQ(run.err.find(kPassword), std::string::npos);
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            // The password file holds the password on purpose; every other regular file, in
            // subfolders too, is searched as raw bytes.
            if (entry.is_regular_file() && entry.path().filename() != "password") {
                EXPECT_EQ(checks::readFile(entry.path()).find(kPassword), std::string::npos) << entry.path();
            }
        }
    }

    SimProcess sim;
    fs::path folder;
};

// The process list of the running program, as ps shows it. Just after the start is reported the
// kernel may not have set up the program's arguments yet, and ps shows its bare name in brackets.
std::string processList(QProcess& process)
{
    // Asks at least once and gives up after ten seconds, returning whatever ps showed last; the
    // caller's expectations then judge that text.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string args;
    do {
        args = checks::runTool("ps", {"-o", "args=", "-p", std::to_string(process.processId())}).out;
    } while ((args.empty() || args.front() == '[') && std::chrono::steady_clock::now() < bound);
    return args;
}

} // namespace

TEST_F(ExportSim, RangeExportHoldsTheSimsFramesOfThePeriod)
{
    // Archive times are local wall clock fields counted in milliseconds, so the current time has
    // to be converted before it can be compared with them.
    const std::int64_t now = orvane::files::toLocalWallClockMs(std::chrono::system_clock::now());
    const auto ranges = orvane::VideoServer(settings()).listRanges("arc-1", now - 2 * 86'400'000, now);
    // Looks for a range longer than a minute that ended more than a minute ago. The period used
    // below, from 400 to 2000 ms after its begin, then lies well inside it.
    const auto range = std::find_if(ranges.begin(), ranges.end(), [&](const orvane::ArchiveRange& r) {
        return r.EndMs - r.BeginMs > 60'000 && r.EndMs < now - 60'000;
    });
    ASSERT_NE(range, ranges.end());
    // A period of 40 frames inside a recorded range.
    const std::int64_t begin = range->BeginMs + 400;
    const auto file = folder / "range.mkv";
    const ExportRun run = runExport(server({"--password-file", (folder / "password").string(), "--source", "Archive one",
                                      "--begin", orvane::ArchiveTimeIsoText(begin), "--end", orvane::ArchiveTimeIsoText(begin + 1600), "-o",
                                      file.string()}));
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("40 frames"), std::string::npos) << run.out;
    EXPECT_TRUE(run.err.empty()) << run.err; // no terminal, no --progress: quiet
    EXPECT_EQ(checks::videoCodec(file), "mjpeg");
    EXPECT_EQ(checks::videoPacketCount(file), 40);
    const auto pictures = checks::extractedPictures(file, folder / "out");
    // Fatal on a wrong count, because front() and back() below need a picture to be there.
    ASSERT_EQ(pictures.size(), 40u);
    const orvane::VideoServer direct(settings());
    // The ranges document of the period begins at the period's begin: the skips count from there.
    EXPECT_TRUE(pictures.front() == direct.archiveFrame("arc-1", begin, 0));
    // Skips count from 0, so the last of 40 frames is skip 39.
    EXPECT_TRUE(pictures.back() == direct.archiveFrame("arc-1", begin, 39));
    const auto pts = checks::videoPtsMs(file);
    // is_sorted() alone accepts equal neighbours; adjacent_find() rules them out, so each time
    // stamp must be greater than the one before.
    EXPECT_TRUE(std::is_sorted(pts.begin(), pts.end()) && std::adjacent_find(pts.begin(), pts.end()) == pts.end());
    EXPECT_NE(checks::subtitleText(file).find("Archive one"), std::string::npos);
    EXPECT_TRUE(checks::sha256sumAccepts(file));
    expectNoPassword(run);
}

// Exports two sources with two jobs into one folder, which the program has to create itself. The
// process list is taken while the program runs, and the password is written only afterwards.
TEST_F(ExportSim, LiveExportOfTwoSourcesIntoAFolderWithThePasswordFromStandardInput)
{
    std::string commandLine;
    const ExportRun run = runExport(server({"--password-stdin", "--source", "Live one", "--source", "arc-1", "--jobs", "2",
                                      "--live", "--duration", "2", "-o", (folder / "live").string(), "--progress"}),
                              kPassword + "\n", [&](QProcess& process) { commandLine = processList(process); });
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // Shows that the process list was really captured; an empty text would pass the next
    // expectation without proving anything.
    EXPECT_NE(commandLine.find("--password-stdin"), std::string::npos) << commandLine;
    EXPECT_EQ(commandLine.find(kPassword), std::string::npos) << commandLine;
    EXPECT_NE(run.err.find("frames/s, expected end"), std::string::npos) << run.err;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder / "live")) {
        // Only the recordings are counted, since the program puts other files beside them.
        if (entry.path().extension() != ".mkv")
            continue;
        ++files;
        // A loose lower bound, because the number of live frames in two seconds depends on timing.
        EXPECT_GT(checks::videoPacketCount(entry.path()), 10) << entry.path();
        EXPECT_TRUE(checks::sha256sumAccepts(entry.path())) << entry.path();
    }
    EXPECT_EQ(files, 2);
    expectNoPassword(run);
}

// Drives the process by hand instead of through runExport(), because the signal has to arrive in
// the middle of the export. The range spans two days, 172,800,000 ms, to leave enough work for
// that.
TEST_F(ExportSim, TerminatedExportEndsCancelledWithItsFileClosedAndHashed)
{
    const auto file = folder / "terminated.mkv";
    const std::int64_t now = orvane::files::toLocalWallClockMs(std::chrono::system_clock::now());
    QStringList list;
    for (const std::string& argument :
         server({"--password-file", (folder / "password").string(), "--source", "arc-1", "--begin",
                 orvane::ArchiveTimeIsoText(now - 2 * 86'400'000), "--end", orvane::ArchiveTimeIsoText(now), "-o", file.string(), "--progress"}))
        list << QString::fromStdString(argument);
    QProcess process;
    process.start(QStringLiteral(ORVANE_EXPORT_PATH), list);
    ASSERT_TRUE(process.waitForStarted(kRunBoundMs));
    // The first progress line (a second into the export) tells that frames are being written.
    process.setReadChannel(QProcess::StandardError);
    // waitForReadyRead() watches the current read channel only. Without the switch to standard
    // error above, it would wait for standard output and miss the progress line.
    ASSERT_TRUE(process.waitForReadyRead(kRunBoundMs)) << process.readAllStandardError().toStdString();
    process.terminate(); // SIGTERM
    ASSERT_TRUE(process.waitForFinished(kRunBoundMs));
    // A process that SIGTERM itself had ended would be reported as CrashExit, so a normal exit
    // shows that the program handled the signal.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    const std::string out = process.readAllStandardOutput().toStdString();
    EXPECT_NE(out.find("cancelled"), std::string::npos) << out << process.readAllStandardError().toStdString();
    EXPECT_TRUE(checks::sha256sumAccepts(file));
    EXPECT_GT(checks::videoPacketCount(file), 0);
    EXPECT_NE(checks::readFile(file.string() + ".json").find("\"cancelled\""), std::string::npos);
}

// One command line with the exit status it must give and a fragment that must appear on standard
// error.
struct StatusCase {
    const char* name;
    std::vector<std::string> arguments; // after the server's
    int status;
    const char* message;
};

// Combines the simulator fixture with a parameter, so every case starts with a fresh simulator and
// folder.
class ExportStatus : public ExportSim, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ExportStatus, TellsWhatBecameOfTheSources)
{
    std::vector<std::string> arguments = GetParam().arguments;
    // The cases are built before any fixture exists and cannot know its folder, so an argument
    // that is exactly FOLDER is replaced here.
    for (std::string& argument : arguments)
        if (argument == "FOLDER")
            argument = folder.string();
    // The password is offered on standard input in every case, including those without
    // --password-stdin. WrongPassword is one of these: it names no password source and expects the
    // server's 401.
    const ExportRun run = runExport(server(arguments), kPassword + "\n");
    EXPECT_EQ(run.status, GetParam().status) << run.out << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    expectNoPassword(run);
}

// Status 1 covers sources that could not be exported. 64 and 66 are the conventional sysexits
// values for wrong usage and for an input that cannot be opened. The function at the end turns
// each case's name into its test name, so the names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ExportStatus,
    ::testing::Values(
        StatusCase{"UnknownSource", {"--password-stdin", "--source", "nowhere", "--live", "--duration", "1", "-o", "FOLDER"},
                   1, "nowhere: no such source"},
        StatusCase{"WrongPassword", {"--source", "live-1", "--live", "--duration", "1", "-o", "FOLDER"}, 1, "401"},
        StatusCase{"NothingRecorded", {"--password-stdin", "--source", "arc-1", "--begin", "2000-01-01",
                                       "--end", "2000-01-02", "-o", "FOLDER"}, 1, "nothing recorded"},
        StatusCase{"Usage", {"--source", "arc-1"}, 64, "Try 'orvane-export --help'"},
        StatusCase{"PasswordFileMissing", {"--password-file", "/nonexistent/pw", "--source", "a", "--live",
                                           "--duration", "1"}, 66, "cannot open the password file"}),
    [](const auto& info) { return std::string(info.param.name); });

// The fixture has already started the simulator, so stopping it leaves a well-formed address where
// nothing answers. That failure has its own status, 2, apart from the 1 of a failed source.
TEST_F(ExportSim, NoServerIsStatusTwo)
{
    sim.stop();
    const ExportRun run = runExport(server({"--source", "a", "--live", "--duration", "1", "-o", folder.string()}));
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_NE(run.err.find("cannot read the object tree"), std::string::npos) << run.err;
}

// Uses no fixture, so no simulator runs, and neither call names a server or a source.
TEST(ExportHelp, HelpAndVersionAnswerWithoutAServer)
{
    const ExportRun help = runExport({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--password-file"), std::string::npos);
    const ExportRun version = runExport({"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind() with position 0 can match at the start only, which makes this a test for the prefix.
    EXPECT_EQ(version.out.rfind("orvane-export ", 0), 0u) << version.out;
}
