#pragma once
#include <QApplication>
#include <QMessageBox>
#include <QStatusBar>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "TandrilSource.h"

// Finding a window's controls by object name, as screen readers and UI automation do.
inline QString statusOf(QWidget* window)
{
    return window->findChild<QStatusBar*>(QStringLiteral("StatusBar"))->currentMessage();
}

template <class T>
T* control(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

inline TTandrilSource makeSource(std::string host, std::string port, const char* moniker,
                                 std::int32_t kind, const char* name)
{
    TTandrilSource source;
    source.Kind = kind;
    source.Name = name;
    source.Moniker = moniker;
    source.Host = std::move(host);
    source.Port = std::move(port);
    return source;
}

// Closes the (non-modal for the program) message box named `name` that a window opened, waiting
// for it a bounded time, and tells its text.
inline QString dismissMessageBox(const char* name, int waitMs = 10000)
{
    QString text;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->objectName() == QLatin1String(name) && box->isVisible()) {
                text = box->text();
                box->accept();
                return true;
            }
        }
        return false;
    }, waitMs)) << name;
    return text;
}
