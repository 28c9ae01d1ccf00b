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
#include <map>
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

struct Outcome {
    int exitCode = -1; // -1 when the program did not end within its bound and was killed
    std::string output; // standard output and standard error together
};

// Runs a program with extra environment variables in a working folder, within a bound.
Outcome run(const std::vector<std::string>& args, const std::map<std::string, std::string>& extraEnv = {},
            const fs::path& workDir = gScratch, std::chrono::seconds bound = std::chrono::seconds(120))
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
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    Outcome outcome;
    if (rc != 0) {
        ::close(fds[0]);
        outcome.output = "cannot start " + args[0] + ": " + std::strerror(rc);
        return outcome;
    }
    const auto deadline = std::chrono::steady_clock::now() + bound;
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) == 0) {
            timedOut = true;
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        outcome.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (timedOut)
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!timedOut && WIFEXITED(status))
        outcome.exitCode = WEXITSTATUS(status);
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

// The example consumer, built against the installed library by CMake and by pkg-config, lists
// the demo site's sources with their states.
TEST_F(InstalledTree, ExampleConsumerBuildsAndListsTheSources)
{
    const fs::path source = EXAMPLE_SOURCE;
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
