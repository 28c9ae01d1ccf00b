/*
 * Starts the server with posix_spawn, learns from its first output line which port it got, and
 * ends it again with signals. Every constructor and factory goes through the private constructor,
 * which calls start(), so an object that exists has had its server up. m_pid is the shared state:
 * above zero means a child to stop and reap, -1 means start() may run. start() writes the reported
 * port back to m_port, so a later start() asks for that same port.
 */
#include "orvane/sim/SimProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvane::sim {
namespace {

constexpr auto kStartBound = std::chrono::seconds(10);
constexpr auto kStopBound = std::chrono::seconds(5);
const std::string kPrefix = "orvane-sim listening on ";

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

std::string SimProcess::executablePath() { return ORVANE_SIM_EXECUTABLE; }

SimProcess::SimProcess(std::vector<std::string> extraArgs) : SimProcess(executablePath(), std::move(extraArgs)) {}

SimProcess::SimProcess(std::string executable, std::vector<std::string> extraArgs, std::string logPath)
    : m_executable(std::move(executable)), m_args(std::move(extraArgs)), m_logPath(std::move(logPath)) {
    // If this throws, the destructor does not run; start() therefore stops the child itself before
    // it reports a failure.
    start();
}

SimProcess SimProcess::fromExecutable(std::string executable, std::vector<std::string> extraArgs) {
    return SimProcess(std::move(executable), std::move(extraArgs));
}

SimProcess SimProcess::withLog(std::string logPath, std::vector<std::string> extraArgs) {
    extraArgs.insert(extraArgs.begin(), "--log");
    return SimProcess(executablePath(), std::move(extraArgs), std::move(logPath));
}

SimProcess::~SimProcess() { stop(); }

void SimProcess::start() {
    if (m_pid > 0)
        return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("orvane-sim: pipe: ") + std::strerror(errno));
    // From here both ends close on any throw. O_CLOEXEC keeps them out of the child, which gets
    // just the duplicate made as its descriptor 1.
    Fd readEnd{fds[0]}, writeEnd{fds[1]};

    const std::string& exe = m_executable;
    std::vector<std::string> args{exe, "--listen", m_host + ":" + m_port};
    args.insert(args.end(), m_args.begin(), m_args.end());
    std::vector<char*> argv;
    // The pointers refer to the strings in args, so args must not change between here and the
    // spawn.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, 1);
    if (!m_logPath.empty())
        posix_spawn_file_actions_addopen(&actions, 2, m_logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        throw std::runtime_error("orvane-sim: cannot start " + exe + ": " + std::strerror(rc));
    m_pid = pid;
    ::close(writeEnd.fd);
    // With the parent's write end closed, a child that dies early gives end of file at the read
    // below instead of a wait for the full bound. The -1 keeps the destructor from closing the
    // descriptor twice.
    writeEnd.fd = -1;

    // The first line names the port; read it within a bound.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + kStartBound;
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{readEnd.fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            stop();
            throw std::runtime_error("orvane-sim did not come up in time");
        }
        char buf[256];
        const ssize_t n = ::read(readEnd.fd, buf, sizeof buf);
        if (n <= 0) {
            stop();
            throw std::runtime_error("orvane-sim ended before listening (see its standard error)");
        }
        line.append(buf, static_cast<std::size_t>(n));
    }
    line.resize(line.find('\n'));
    const auto colon = line.rfind(':');
    if (line.rfind(kPrefix, 0) != 0 || colon == std::string::npos) {
        stop();
        throw std::runtime_error("orvane-sim printed an unexpected first line: " + line);
    }
    m_port = line.substr(colon + 1);
    // The server writes nothing more to standard output and ignores SIGPIPE, so the read end
    // can close here.
}

void SimProcess::stop() {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopBound;
    int status = 0;
    // WNOHANG returns 0 while the child still runs; any other result ends the wait, with an exited
    // child reaped.
    while (::waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_pid = -1;
}

} // namespace orvane::sim
