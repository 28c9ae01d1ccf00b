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
    // The waiter wakes every 200 ms to see whether it is still wanted: a plain sigwait could
    // not be ended without sending the process a signal of its own.
    m_waiter = std::thread([this, set] {
        int received = 0;
        while (!m_done.load()) {
            timespec bound{0, 200'000'000};
            if (sigtimedwait(&set, nullptr, &bound) <= 0)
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
    m_waiter.join();
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

bool isTerminal(std::FILE* stream)
{
    return ::isatty(::fileno(stream)) == 1;
}

} // namespace orvane::files
