// orvane-sim as a program: its usage text, its refusals and a clean end on SIGTERM.
#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Faults.h"
#include "orvane/sim/SimProcess.h"

extern char** environ;

namespace orvane::sim {
namespace {

// Runs orvane-sim with args; its standard error goes to /dev/null, its standard output to
// outFd (or /dev/null when it is -1). Returns the pid.
pid_t spawnSim(std::vector<std::string> args, int outFd = -1) {
    args.insert(args.begin(), SimProcess::executablePath());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The first line the program prints, read within a bound.
std::string firstLine(int fd) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char c = 0;
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            if (read(fd, &c, 1) != 1)
                break;
            line += c;
        }
    }
    return line;
}

// Exit code, or -1 when it has not ended within the bound (it is killed then).
int waitExit(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

TEST(SimCommandLine, ExitCodes) {
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    for (const Case& c : std::vector<Case>{{{"--help"}, 0},
                                           {{"--bogus"}, 2},
                                           {{"--listen"}, 2},
                                           {{"--listen", "nocolon"}, 2},
                                           {{"--generate", "x"}, 2},
                                           {{"--fault", "explode"}, 2},
                                           {{"--site", "/nonexistent.xml", "--listen", "127.0.0.1:0"}, 1},
                                           {{"--listen", "256.1.1.1:0"}, 1}}) {
        const pid_t pid = spawnSim(c.args);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(waitExit(pid), c.code) << c.args.front();
    }
}

// Everything the program prints, read to its end within a bound.
std::string allOutput(int fd) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// Every fault the parser accepts is in --help, with its argument, and is accepted in the form the
// help shows; the same for the endpoints.
TEST(SimCommandLine, HelpListsEveryAcceptedFaultAndEndpoint) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = spawnSim({"--help"}, fds[1]);
    close(fds[1]);
    ASSERT_GT(pid, 0);
    std::string help = allOutput(fds[0]);
    close(fds[0]);
    EXPECT_EQ(waitExit(pid), 0);
    // The list is wrapped over lines: compare it as one line.
    std::string flat;
    for (std::size_t i = 0; i < help.size(); ++i) {
        if (help[i] == '\n') {
            while (i + 1 < help.size() && help[i + 1] == ' ')
                ++i;
            flat += ' ';
        } else {
            flat += help[i];
        }
    }
    ASSERT_FALSE(faultForms().empty());
    for (const FaultForm& form : faultForms()) {
        const std::string shown = std::string(form.name) + (form.argument.empty() ? "" : ":" + std::string(form.argument));
        SCOPED_TRACE(shown);
        EXPECT_NE(flat.find(" " + shown + (form.name == faultForms().back().name ? "." : ",")), std::string::npos) << help;
        const std::string sample = form.argument.empty()       ? std::string(form.name)
                                   : form.min > form.max        ? std::string(form.name) + ":text/plain"
                                                                : std::string(form.name) + ":" + std::to_string(form.max);
        EXPECT_EQ(parseFault(sample).kind, form.kind);
    }
    // The manual and the README name them all too.
    for (const char* document : {"/../orvane-sim.1", "/../README.md"}) {
        std::ifstream in(std::string(ORVANE_SIM_TEST_DATA) + "/.." + document);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(text.empty()) << document;
        for (const FaultForm& form : faultForms())
            EXPECT_NE(text.find(std::string(form.name) + (form.argument.empty() ? "" : ":")), std::string::npos)
                << document << " leaves out " << form.name;
    }
    for (const std::string_view name : faultEndpointNames()) {
        SCOPED_TRACE(std::string(name));
        EXPECT_NE(flat.find(" " + std::string(name) + (name == faultEndpointNames().back() ? " " : ",")), std::string::npos)
            << help;
        EXPECT_NO_THROW(parseEndpoints(name));
    }
}

TEST(SimCommandLine, SignalsEndItCleanly) {
    for (int sig : {SIGTERM, SIGINT}) {
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        const pid_t pid = spawnSim({"--listen", "127.0.0.1:0", "--generate", "1"}, fds[1]);
        close(fds[1]);
        ASSERT_GT(pid, 0);
        // The line comes once the signal handlers are in place.
        const std::string line = firstLine(fds[0]);
        close(fds[0]);
        EXPECT_EQ(line.rfind("orvane-sim listening on 127.0.0.1:", 0), 0u) << line;
        kill(pid, sig);
        EXPECT_EQ(waitExit(pid), 0) << sig;
    }
}

} // namespace
} // namespace orvane::sim
