#pragma once
#include <string>
#include <vector>

namespace orvane::sim {

// orvane-sim as a child process for a test: started on 127.0.0.1 and an ephemeral port (the
// port is read from the first line the server prints), stopped with SIGTERM (SIGKILL after a
// bound) when the object goes. stop() and start() take the server down and bring it back on the
// same port, for tests of clients that must recover. Throws std::runtime_error when the server
// does not come up within a few seconds. Not thread-safe; one test thread owns it.
class SimProcess final {
public:
    explicit SimProcess(std::vector<std::string> extraArgs = {});
    // With --log, its lines appended to the file at `logPath` (kept across stop() and start()).
    static SimProcess withLog(std::string logPath, std::vector<std::string> extraArgs = {});
    // Another orvane-sim than this build's, such as an installed one.
    static SimProcess fromExecutable(std::string executable, std::vector<std::string> extraArgs = {});
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    const std::string& host() const { return m_host; }
    const std::string& port() const { return m_port; }
    bool running() const { return m_pid > 0; }

    void stop();
    void start();

    // Path of the orvane-sim executable of this build.
    static std::string executablePath();

private:
    SimProcess(std::string executable, std::vector<std::string> extraArgs, std::string logPath = {});

    std::string m_executable;
    std::vector<std::string> m_args;
    std::string m_logPath; // empty: the log (if any) goes to this process's standard error
    std::string m_host = "127.0.0.1";
    std::string m_port = "0";
    int m_pid = -1;
};

} // namespace orvane::sim
