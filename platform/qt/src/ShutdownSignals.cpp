/*
 * Carries a signal from its handler to the UI thread through a pipe. The handler writes the
 * signal's number as one byte; a socket notifier on the read end wakes the event loop, and
 * readPipe() emits requested() for each byte. Handlers owns the pipe and remembers the signal
 * actions it replaced, while the handler finds the write end through one process-wide atomic. On
 * Windows the class does nothing.
 */
#include "orvane/qt/ShutdownSignals.h"

#include <QSocketNotifier>

#include <stdexcept>

#ifndef Q_OS_WIN
#include <atomic>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#endif

namespace orvane::qt {

#ifndef Q_OS_WIN
namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

// The handler may touch nothing but this descriptor: write() is async-signal-safe, Qt is not.
std::atomic<int> g_writeEnd{-1};

extern "C" void onShutdownSignal(int signalNumber)
{
    // The handler can interrupt code that is about to look at errno, and write() may change it.
    const int savedErrno = errno;
    const int fd = g_writeEnd.load();
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signalNumber);
        // A full pipe drops the byte; signals already waiting there close the window all the same.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

[[noreturn]] void fail(const char* what)
{
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

} // namespace

struct ShutdownSignals::Handlers {
    int readEnd = -1;
    int writeEnd = -1;
    std::array<struct sigaction, kSignals.size()> previous{};
    std::size_t installed = 0;

    Handlers()
    {
        int ends[2];
        // Non-blocking, so the handler cannot stall on a full pipe and readPipe() can read until
        // nothing is left.
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
            fail("Cannot create the signal pipe");
        readEnd = ends[0];
        writeEnd = ends[1];
        int expected = -1;
        // Claims the process-wide slot only while it holds -1, so a second object throws here
        // before it replaces any signal action.
        if (!g_writeEnd.compare_exchange_strong(expected, writeEnd)) {
            close();
            throw std::runtime_error("Shutdown signals are already being handled");
        }
        struct sigaction action {};
        action.sa_handler = onShutdownSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        // `installed` counts the actions replaced so far: when the third call fails it is 2, and
        // restore() puts back just those two.
        for (; installed < kSignals.size(); ++installed) {
            if (::sigaction(kSignals[installed], &action, &previous[installed]) != 0) {
                // restore() makes system calls that may overwrite the errno fail() reports.
                const int error = errno;
                restore();
                errno = error;
                fail("Cannot handle the shutdown signals");
            }
        }
    }
    ~Handlers() { restore(); }
    Handlers(const Handlers&) = delete;
    Handlers& operator=(const Handlers&) = delete;

    void restore()
    {
        // Order matters: the previous actions return first, then the descriptor is withdrawn, and
        // only then is the pipe closed.
        while (installed > 0) {
            --installed;
            ::sigaction(kSignals[installed], &previous[installed], nullptr);
        }
        int mine = writeEnd;
        g_writeEnd.compare_exchange_strong(mine, -1);
        close();
    }
    void close()
    {
        for (int* fd : {&readEnd, &writeEnd}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }
};

ShutdownSignals::ShutdownSignals(QObject* parent) : QObject(parent), m_handlers(std::make_unique<Handlers>())
{
    m_notifier = new QSocketNotifier(m_handlers->readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ShutdownSignals::readPipe);
}

ShutdownSignals::~ShutdownSignals()
{
    delete m_notifier; // before its descriptor closes
    m_notifier = nullptr;
}

void ShutdownSignals::readPipe()
{
    unsigned char bytes[16];
    ssize_t got = 0;
    // Several signals may wait behind one activation; an empty pipe gives -1 and ends the loop.
    while ((got = ::read(m_handlers->readEnd, bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < got; ++i)
            emit requested(bytes[i]);
    }
}

#else

// Windows ends a window program with WM_CLOSE or WM_ENDSESSION, which Qt already turns into an
// ordinary close.
struct ShutdownSignals::Handlers {};

ShutdownSignals::ShutdownSignals(QObject* parent) : QObject(parent), m_handlers(std::make_unique<Handlers>()) {}
ShutdownSignals::~ShutdownSignals() = default;
void ShutdownSignals::readPipe() {}

#endif

} // namespace orvane::qt
