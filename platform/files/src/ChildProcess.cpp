/*
 * Runs a program with its output captured, and kills it if the time bound passes while either of
 * its output streams is still open. One poll loop drains both pipes together, so a child that
 * fills one cannot block while the parent waits on the other. When the pipes or the child cannot
 * be made, the caller gets the ChildRun as it was constructed.
 */
#include "orvane/files/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

extern char** environ;

namespace orvane::files {
namespace {

// A pipe whose ends close with the object.
struct Pipe {
    std::array<int, 2> fd{-1, -1};
    bool open() { return ::pipe2(fd.data(), O_CLOEXEC) == 0; }
    // Marks the end as closed with -1, so the destructor does not close the number again when it
    // may already belong to another descriptor.
    void closeEnd(int i)
    {
        if (fd[i] >= 0)
            ::close(fd[i]);
        fd[i] = -1;
    }
    ~Pipe()
    {
        closeEnd(0);
        closeEnd(1);
    }
};

struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};

} // namespace

ChildRun runChild(const std::string& program, const std::vector<std::string>& arguments,
                  const std::filesystem::path& workingFolder, std::chrono::milliseconds bound)
{
    ChildRun run;
    Pipe out;
    Pipe err;
    if (!out.open() || !err.open())
        return run;
    SpawnActions spawn;
    posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0);
    // dup2 clears close-on-exec on the copies, so the child keeps 1 and 2 while the O_CLOEXEC
    // originals vanish at exec.
    posix_spawn_file_actions_adddup2(&spawn.actions, out.fd[1], 1);
    posix_spawn_file_actions_adddup2(&spawn.actions, err.fd[1], 2);
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&spawn.actions, workingFolder.c_str());
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, program.c_str(), &spawn.actions, nullptr, argv.data(), environ) != 0)
        return run;
    // The parent's write ends must go: while one is open, read never reports end of file and the
    // loop would run until the deadline.
    out.closeEnd(1);
    err.closeEnd(1);

    const auto deadline = std::chrono::steady_clock::now() + bound;
    bool killed = false;
    std::array<pollfd, 2> watched{pollfd{out.fd[0], POLLIN, 0}, pollfd{err.fd[0], POLLIN, 0}};
    std::array<std::string*, 2> into{&run.out, &run.err};
    while (watched[0].fd >= 0 || watched[1].fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
        const int ready = ::poll(watched.data(), watched.size(), static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR)
            break;
        for (std::size_t i = 0; i < watched.size(); ++i) {
            // poll skips negative descriptors, so a finished stream stays in the array at -1.
            if (watched[i].fd < 0 || watched[i].revents == 0)
                continue;
            char buffer[65536];
            const ssize_t n = ::read(watched[i].fd, buffer, sizeof buffer);
            if (n > 0)
                into[i]->append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                watched[i].fd = -1; // the end closes with its Pipe
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A killed or signalled child has no exit code, so status keeps its initial value; the output
    // read so far is still returned.
    if (!killed && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

} // namespace orvane::files
