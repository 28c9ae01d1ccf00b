#pragma once
#include <atomic>
#include <cstdio>
#include <stop_token>
#include <thread>

namespace orvane::files {

// For a console program: while this object lives, SIGINT and SIGTERM request a stop (token())
// instead of ending the process, so work under way can close its files properly; a second
// signal ends the process at once (status 130). Make it in main() before any other thread, which
// then inherits the blocked signals; one per process.
class ConsoleSignals final {
public:
    ConsoleSignals();
    ~ConsoleSignals();
    ConsoleSignals(const ConsoleSignals&) = delete;
    ConsoleSignals& operator=(const ConsoleSignals&) = delete;

    std::stop_token token() const { return m_source.get_token(); }

private:
    std::stop_source m_source;
    std::atomic<bool> m_done{false};
    std::thread m_waiter;
};

// True when `stream` is a terminal (a progress line may be redrawn on it).
bool isTerminal(std::FILE* stream);

} // namespace orvane::files
