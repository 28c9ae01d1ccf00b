// The programs and the library as installed: run from a tree that `cmake --install` filled or
// that the package was unpacked into, never from the build tree.
//   install_tests <tree root (the prefix)> <scratch folder>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/HttpClient.h"
#include "orvane/SourceSearch.h"
#include "orvane/sim/SimProcess.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

fs::path gTree;
fs::path gScratch;

// A program started in the background with extra environment variables in a working folder, its
// standard output and standard error read together. Killed and waited for when it goes, if it
// still runs.
class Running {
public:
    Running(const std::vector<std::string>& args, const std::map<std::string, std::string>& extraEnv = {},
            const fs::path& workDir = gScratch)
    {
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!extraEnv.contains(entry.substr(0, entry.find('='))))
                envText.push_back(entry);
        }
        for (const auto& [name, value] : extraEnv)
            envText.push_back(name + "=" + value);
        std::vector<char*> argv, envp;
        std::vector<std::string> argsCopy = args;
        for (auto& a : argsCopy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
        const int rc = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            m_pid = -1;
            m_output = "cannot start " + args[0] + ": " + std::strerror(rc);
            return;
        }
        m_fd = fds[0];
    }
    ~Running()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    // The rest of the first line that starts with prefix, waiting for it within bound; nothing
    // when the output ends or the bound passes first.
    std::optional<std::string> waitForLine(const std::string& prefix, std::chrono::seconds bound)
    {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        for (;;) {
            std::size_t start = 0;
            while (start < m_output.size()) {
                const std::size_t end = m_output.find('\n', start);
                if (end == std::string::npos)
                    break;
                if (m_output.compare(start, prefix.size(), prefix) == 0 && end - start >= prefix.size())
                    return m_output.substr(start + prefix.size(), end - start - prefix.size());
                start = end + 1;
            }
            if (!readSome(deadline))
                return std::nullopt;
        }
    }

    void signal(int number)
    {
        if (m_pid > 0)
            ::kill(m_pid, number);
    }

    // Reads to the end of the output and waits for the program within bound: its exit code, or
    // -1 when it did not end by itself (then it is killed).
    int wait(std::chrono::seconds bound)
    {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (readSome(deadline)) {
        }
        if (m_pid <= 0)
            return -1;
        const bool ended = m_fd < 0;
        if (!ended)
            ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const std::string& output() const { return m_output; }

private:
    // One read of the output; false at its end (the pipe closed) or when the deadline passed.
    bool readSome(std::chrono::steady_clock::time_point deadline)
    {
        if (m_fd < 0)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{m_fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) == 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0) {
            ::close(m_fd);
            m_fd = -1;
            return false;
        }
        m_output.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t m_pid = -1;
    int m_fd = -1;
    std::string m_output;
};

struct Outcome {
    int exitCode = -1; // -1 when the program did not end within its bound and was killed
    std::string output; // standard output and standard error together
};

// Runs a program with extra environment variables in a working folder, within a bound.
Outcome run(const std::vector<std::string>& args, const std::map<std::string, std::string>& extraEnv = {},
            const fs::path& workDir = gScratch, std::chrono::seconds bound = std::chrono::seconds(120))
{
    Running program(args, extraEnv, workDir);
    Outcome outcome;
    outcome.exitCode = program.wait(bound);
    outcome.output = program.output();
    return outcome;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        result.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return result;
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

class InstalledTree : public testing::Test {
protected:
    orvane::sim::SimProcess sim = orvane::sim::SimProcess::fromExecutable((gTree / "bin/orvane-sim").string());

    std::string get(const std::string& path)
    {
        orvane::HttpClient client(orvane::RequestSettings{});
        return client.Get("http://" + sim.host() + ":" + sim.port() + path).Body;
    }
};

// StateFlip against the installed orvane-sim's demo site, both ways: "1" writes false, "0" true.
TEST_F(InstalledTree, StateFlipSwitchesTheDemoSensor)
{
    const struct {
        const char* digit;
        const char* written;
    } cases[] = {{"1", ">false</state>"}, {"0", ">true</state>"}, {"1", ">false</state>"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digit);
        const Outcome out = run({(gTree / "bin/StateFlip").string(), sim.host(), sim.port(), "Door", c.digit});
        EXPECT_EQ(out.exitCode, 0);
        const auto said = lines(out.output);
        ASSERT_EQ(said.size(), 3u) << out.output;
        EXPECT_TRUE(startsWith(said[0], "Connecting to server ...Done! ")) << out.output;
        EXPECT_EQ(said[1], "Connecting to sensor GET ... OK.");
        EXPECT_EQ(said[2], "Connecting to sensor POST ... OK.");
        EXPECT_NE(get("/sensor-door/config").find(c.written), std::string::npos);
    }
}

// The installed LiveHost, offscreen, creates the real control from lib/orvane-clients/controls of
// its own tree, with the runtime from the same tree.
TEST_F(InstalledTree, LiveHostLoadsItsControlFromItsOwnTree)
{
    const Outcome out = run({(gTree / "bin/LiveHost").string()},
                            {{"QT_QPA_PLATFORM", "offscreen"}, {"LD_PRELOAD", INSTALL_PROBE}});
    EXPECT_EQ(out.exitCode, 0) << out.output;
    std::vector<std::string> mapped;
    for (const std::string& line : lines(out.output))
        if (startsWith(line, "mapped: "))
            mapped.push_back(line.substr(8));
    std::sort(mapped.begin(), mapped.end());
    const std::string privateDir = (gTree / "lib/orvane-clients").string() + "/";
    EXPECT_EQ(mapped, (std::vector<std::string>{privateDir + "controls/libLiveVideoAx.so", privateDir + "libOrvaneCom.so"}))
        << out.output;
}

// Without its controls folder the program says the class is not registered, and looks nowhere
// else (not in the build tree, not in the working folder).
TEST_F(InstalledTree, LiveHostWithoutItsControlsFolderSaysSo)
{
    const fs::path copy = gScratch / "no-controls";
    fs::remove_all(copy);
    fs::create_directories(copy / "bin");
    fs::create_directories(copy / "lib/orvane-clients");
    fs::copy(gTree / "bin/LiveHost", copy / "bin");
    fs::copy(gTree / "lib/orvane-clients/libOrvaneCom.so", copy / "lib/orvane-clients");
    fs::copy(gTree / "lib/orvane-clients/controls", gScratch / "controls",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const Outcome out = run({(copy / "bin/LiveHost").string()},
                            {{"QT_QPA_PLATFORM", "offscreen"}, {"LD_PRELOAD", INSTALL_PROBE}});
    EXPECT_EQ(out.exitCode, 3) << out.output;
    EXPECT_NE(out.output.find("error: Class not registered"), std::string::npos) << out.output;
    EXPECT_EQ(out.output.find("LiveVideoAx"), std::string::npos) << out.output;
}

// The window programs answer --help and --version on their console before they look for a
// display: with none to be had, Qt would end them with an error instead.
TEST_F(InstalledTree, WindowProgramsAnswerHelpAndVersionWithoutADisplay)
{
    const std::map<std::string, std::string> noDisplay{
        {"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
    for (const char* program : {"OrvaneDemo", "OrvaneVideo", "LiveHost"}) {
        SCOPED_TRACE(program);
        const std::string path = (gTree / "bin" / program).string();
        const Outcome version = run({path, "--version"}, noDisplay, gScratch, std::chrono::seconds(30));
        EXPECT_EQ(version.exitCode, 0) << version.output;
        EXPECT_EQ(version.output, std::string(program) + " 1.0\n");
        const Outcome help = run({path, "--help"}, noDisplay, gScratch, std::chrono::seconds(30));
        EXPECT_EQ(help.exitCode, 0) << help.output;
        EXPECT_TRUE(startsWith(help.output, "Usage: " + std::string(program) + "\n")) << help.output;
        EXPECT_NE(help.output.find("man " + std::string(program)), std::string::npos) << help.output;
    }
}

// Installed where the user cannot write beside the program, OrvaneDemo's capture window keeps
// its XML in a private folder of the user's own instead, and ended by SIGTERM it closes the
// ordinary way and leaves no "_Temp.xml" anywhere. The program's folder is taken away once the
// program runs and a plain file is put in its place, which not even root can create files in.
TEST_F(InstalledTree, OrvaneDemoCapturesXmlWhereItsFolderCannotBeWrittenAndCleansUpOnSigterm)
{
    const fs::path copy = gScratch / "unwritable";
    const fs::path runtime = gScratch / "runtime";
    for (const fs::path& p : {copy, runtime})
        fs::remove_all(p);
    fs::create_directories(copy / "bin");
    fs::copy(gTree / "bin/OrvaneDemo", copy / "bin");
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);

    Running demo({(copy / "bin/OrvaneDemo").string()},
                 {{"QT_QPA_PLATFORM", "offscreen"}, {"QTWEBENGINE_DISABLE_SANDBOX", "1"}, {"LD_PRELOAD", DEMO_PROBE},
                  {"ORVANE_PROBE_SERVER", sim.host() + ":" + sim.port()}, {"XDG_RUNTIME_DIR", runtime.string()}});
    const auto ready = demo.waitForLine("ready: ", std::chrono::seconds(60));
    ASSERT_TRUE(ready.has_value()) << demo.output();
    ASSERT_TRUE(fs::equivalent(*ready, copy / "bin")) << *ready;
    fs::remove_all(copy / "bin");
    std::ofstream(copy / "bin") << "not a folder\n";

    const auto xml = demo.waitForLine("xml: ", std::chrono::seconds(90));
    ASSERT_TRUE(xml.has_value()) << demo.output();
    const fs::path file = *xml;
    EXPECT_EQ(file.filename(), "_Temp.xml");
    EXPECT_EQ(file.parent_path().parent_path(), runtime) << file;
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
    EXPECT_NE(demo.output().find("status: Connecting To server ... Done! "), std::string::npos) << demo.output();

    demo.signal(SIGTERM);
    EXPECT_EQ(demo.wait(std::chrono::seconds(60)), 0) << demo.output();
    EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_TRUE(fs::is_empty(runtime)) << "the private folder stays behind";
    for (const auto& entry : fs::recursive_directory_iterator(gScratch))
        EXPECT_NE(entry.path().filename(), "_Temp.xml") << entry.path();
}

// The example consumer, as installed with the library's documentation, built against the installed
// library by CMake and by pkg-config, lists the demo site's sources with their states.
TEST_F(InstalledTree, ExampleConsumerBuildsAndListsTheSources)
{
    const fs::path source = gTree / EXAMPLE_DOCDIR;
    const fs::path cmakeBuild = gScratch / "example-cmake";
    const fs::path pkgConfigBuild = gScratch / "example-pkgconfig";
    fs::remove_all(cmakeBuild);
    fs::remove_all(pkgConfigBuild);
    fs::create_directories(pkgConfigBuild);

    Outcome step = run({CMAKE_COMMAND, "-S", source.string(), "-B", cmakeBuild.string(), "-G", "Ninja",
                        "-DCMAKE_CXX_COMPILER=" CXX_COMPILER, "-DCMAKE_PREFIX_PATH=" + gTree.string(),
                        "-DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF", "-DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF"});
    ASSERT_EQ(step.exitCode, 0) << step.output;
    step = run({CMAKE_COMMAND, "--build", cmakeBuild.string()});
    ASSERT_EQ(step.exitCode, 0) << step.output;

    // pkg-config as a user's makefile would call it; the module finds its files relative to itself.
    const std::string pcPath = (gTree / INSTALL_LIBDIR / "pkgconfig").string();
    step = run({"/bin/sh", "-c",
                std::string(CXX_COMPILER) + " -std=c++17 -o orvane-sources " + (source / "main.cpp").string()
                    + " $(pkg-config --cflags --libs orvane-client)"},
               {{"PKG_CONFIG_PATH", pcPath}}, pkgConfigBuild);
    ASSERT_EQ(step.exitCode, 0) << step.output;

    for (const fs::path& program : {cmakeBuild / "orvane-sources", pkgConfigBuild / "orvane-sources"}) {
        SCOPED_TRACE(program.string());
        const Outcome out = run({program.string(), sim.host(), sim.port()});
        EXPECT_EQ(out.exitCode, 0) << out.output;
        const auto listed = lines(out.output);
        // A display name is the source's description behind those of its described ancestors.
        auto listedAs = [&](const std::string& description, const std::string& moniker, const std::string& state) {
            const std::string tail = description + "\t" + moniker + "\t" + state;
            return std::any_of(listed.begin(), listed.end(), [&](const std::string& line) {
                return line == tail || (line.size() > tail.size() && line.ends_with("\\" + tail));
            });
        };
        EXPECT_TRUE(listedAs("Door", "sensor-door", "Not video source")) << out.output;
        EXPECT_TRUE(listedAs("Камера склада", "камера-склад", "Realtime")) << out.output;
        EXPECT_TRUE(listedAs("Server room", "cam-server-room", "Error\t401 Unauthorized: the source asks for a login"))
            << out.output;
        EXPECT_TRUE(listedAs("Parking (no signal)", "cam-parking", "No signal\t" + std::string(orvane::kNoSignalReason)))
            << out.output;
        EXPECT_TRUE(!listed.empty() && listed.back().ends_with(" sources")) << out.output;
    }
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: install_tests <tree root> <scratch folder>\n");
        return 2;
    }
    gTree = fs::absolute(argv[1]);
    gScratch = fs::absolute(argv[2]);
    fs::create_directories(gScratch);
    return RUN_ALL_TESTS();
}
