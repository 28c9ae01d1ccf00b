#pragma once
// Helpers of the screenshot tools (scripts/screenshots): each tool builds one program's windows
// as the program does, drives them against a server by their controls' object names and saves a
// picture of each window as the X server shows it. Tools, not tests.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdio>
#include <functional>
#include <stdexcept>

namespace screens {

inline constexpr int kWaitMs = 30000;

struct Target {
    QString host;
    QString port;
    QDir out;
};

inline void require(bool condition, const char* what)
{
    if (!condition)
        throw std::runtime_error(what);
}

template <class T>
T* control(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    require(found != nullptr, name);
    return found;
}

inline void waitFor(const std::function<bool()>& condition, const char* what)
{
    require(QTest::qWaitFor(condition, kWaitMs), what);
}

// Lets the window paint what it has, then saves what the X server shows of it.
inline void shoot(QWidget* window, const Target& target, const char* name)
{
    window->raise();
    window->activateWindow();
    QTest::qWait(700);
    const QPixmap picture = window->screen()->grabWindow(window->winId());
    const QString path = target.out.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    require(picture.save(path, "PNG", 0), name);
    std::printf("%s\n", qPrintable(path));
}

inline QTreeWidgetItem* findRow(QTreeWidget* tree, const std::function<bool(QTreeWidgetItem*)>& wanted)
{
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
        if (wanted(*it))
            return *it;
    }
    throw std::runtime_error("row not found");
}

inline void clickRow(QTreeWidget* tree, QTreeWidgetItem* row)
{
    tree->scrollToItem(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
}

// main() of a tool: HOST PORT OUTDIR on the command line; start-up notices accepted, as they
// are part of the programs and not of the pictures.
inline int run(int argc, char** argv, const char* program, const std::function<void(const Target&)>& shots)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(program));
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s HOST PORT OUTDIR\n", argv[0]);
        return 2;
    }
    const Target target{QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                        QDir(QString::fromLocal8Bit(argv[3]))};
    QTimer notices;
    QObject::connect(&notices, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    notices.start(20);
    try {
        shots(target);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}

} // namespace screens
