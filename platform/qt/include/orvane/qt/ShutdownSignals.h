#pragma once
#include <QObject>

#include <memory>

class QSocketNotifier;

namespace orvane::qt {

// Turns the signals that end a desktop program from outside (SIGTERM from kill or a logout,
// SIGINT from Ctrl+C in a terminal, SIGHUP when the terminal goes) into `requested` on the UI
// thread, so the program can close its window the ordinary way instead of dying mid-run. The
// signal handler only writes to a pipe; the UI thread reads it. One object at a time per
// process, made on the UI thread once the application object exists; the previous handlers come
// back when it goes. Throws std::runtime_error when the pipe or the handlers cannot be set up.
// On a platform without these signals it never emits.
class ShutdownSignals final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShutdownSignals)

public:
    explicit ShutdownSignals(QObject* parent = nullptr);
    ~ShutdownSignals() override;

signals:
    // Each signal that arrived, by number, in order.
    void requested(int signalNumber);

private:
    void readPipe();

    struct Handlers;
    std::unique_ptr<Handlers> m_handlers;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace orvane::qt
