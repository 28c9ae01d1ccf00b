// Loaded into an installed LiveHost with LD_PRELOAD by the installed-tree tests. Once the event
// loop runs it reports what the program got: whether its window holds the real control's video
// grid, or which error box came up instead, and the files the control and its runtime were
// loaded from. Then it ends the process at once, so nothing is saved to the user's real
// settings file. Output, one item a line: "window: ok|missing", "error: <text>",
// "mapped: <path>".
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kBoundMs = 20000;

void printMappedFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return;
    QSet<QByteArray> seen;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QByteArray path = line.mid(slash);
        if ((path.contains("LiveVideoAx") || path.contains("OrvaneCom")) && !seen.contains(path)) {
            seen.insert(path);
            std::printf("mapped: %s\n", path.constData());
        }
    }
}

[[noreturn]] void finish(int code)
{
    printMappedFiles();
    std::fflush(stdout);
    ::_exit(code);
}

// Runs on the UI thread until the main window or an error box shows, within a bound.
void look(QElapsedTimer since)
{
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        std::printf("error: %s\n", box->text().toUtf8().constData());
        finish(3);
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() != QLatin1String("Form1") || !window->isVisible())
            continue;
        const bool grid = window->findChild<QWidget*>(QStringLiteral("LiveVideoAxWindow")) != nullptr;
        std::printf("window: %s\n", grid ? "ok" : "missing");
        finish(grid ? 0 : 2);
    }
    if (since.hasExpired(kBoundMs)) {
        std::printf("window: none within %d ms\n", kBoundMs);
        finish(4);
    }
    QTimer::singleShot(10, qApp, [since] { look(since); });
}

void startLooking()
{
    QElapsedTimer since;
    since.start();
    QTimer::singleShot(0, qApp, [since] { look(since); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startLooking)
