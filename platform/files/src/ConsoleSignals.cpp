#include "orvane/files/ConsoleSignals.h"

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace orvane::files {
namespace {

sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

ConsoleSignals::ConsoleSignals()
{
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // The waiter is ended by a signal sent to it alone (see the destructor), so a program's
    // exit never waits for it; the bound only keeps a lost wake-up from hanging the exit.
    m_waiter = std::thread([this, set] {
        int received = 0;
        while (!m_done.load()) {
            timespec bound{0, 200'000'000};
            if (sigtimedwait(&set, nullptr, &bound) <= 0 || m_done.load())
                continue;
            if (++received > 1)
                std::_Exit(130);
            m_source.request_stop();
        }
    });
}

ConsoleSignals::~ConsoleSignals()
{
    m_done.store(true);
    // Directed at the waiter, where it is blocked: it is taken by its sigtimedwait and never
    // reaches the process's own handling.
    pthread_kill(m_waiter.native_handle(), SIGTERM);
    m_waiter.join();
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

bool isTerminal(std::FILE* stream)
{
    return ::isatty(::fileno(stream)) == 1;
}

} // namespace orvane::files
