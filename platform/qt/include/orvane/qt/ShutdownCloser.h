#pragma once
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <memory>

namespace orvane::qt {

class ShutdownSignals;

// Ends a window program the ordinary way when SIGTERM, SIGINT or SIGHUP arrives (ShutdownSignals):
// a modal dialog that is up (the start-up notice, a file dialog, a login box) is rejected first,
// then the main window is closed, so every window's own closing code runs (workers stopped,
// scratch files removed). A signal that arrives before the main window exists (during the
// start-up notice) is remembered: shutdownRequested() tells main() not to open it. Made on the UI
// thread once the application object exists; throws std::runtime_error when the signals cannot
// be caught.
class ShutdownCloser final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShutdownCloser)

public:
    explicit ShutdownCloser(QObject* parent = nullptr);
    ~ShutdownCloser() override;

    // The window to close; not owned.
    void setMainWindow(QWidget* window) { m_window = window; }
    bool shutdownRequested() const { return m_requested; }

private:
    void close();

    ShutdownSignals* m_signals = nullptr;
    QPointer<QWidget> m_window;
    bool m_requested = false;
};

// A window program's main(), from its application object on: makes the closer, then the main
// window (whose constructor may show a modal notice first), shows it and runs the event loop.
// Signals that cannot be caught are said in a box over the window, which still runs. Gives the
// program's exit status.
template <class MainWindow>
int execClosingOnSignals(QApplication& app, const QString& programName)
{
    std::unique_ptr<ShutdownCloser> shutdown;
    QString shutdownError;
    try {
        shutdown = std::make_unique<ShutdownCloser>();
    } catch (const std::exception& e) {
        shutdownError = QString::fromUtf8(e.what());
    }
    MainWindow window;
    if (shutdown) {
        if (shutdown->shutdownRequested())
            return 0;
        shutdown->setMainWindow(&window);
    }
    window.show();
    if (!shutdownError.isEmpty())
        QMessageBox::warning(&window, programName, shutdownError);
    return app.exec();
}

} // namespace orvane::qt
