#pragma once
#include <QAccessible>
#include <QGroupBox>
#include <QStatusBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace orvane::testing {

// What a screen reader gets as the object's name, through Qt's accessibility interface.
inline QString accessibleName(QObject* object)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face != nullptr ? face->text(QAccessible::Name) : QStringLiteral("<no accessible interface>");
}

// The window's title, every status line and every group caption reach the reader as shown.
// messagesShown: every status bar must be showing a message (so that the check means something).
inline void expectShownTextsRead(QWidget* window, bool messagesShown)
{
    EXPECT_EQ(accessibleName(window), window->windowTitle());
    const QList<QStatusBar*> bars = window->findChildren<QStatusBar*>();
    EXPECT_FALSE(bars.isEmpty());
    for (QStatusBar* bar : bars) {
        if (messagesShown) {
            EXPECT_FALSE(bar->currentMessage().isEmpty()) << bar->objectName().toStdString();
        }
        EXPECT_EQ(accessibleName(bar), bar->currentMessage()) << bar->objectName().toStdString();
    }
    for (QGroupBox* box : window->findChildren<QGroupBox*>())
        EXPECT_EQ(accessibleName(box), box->title()) << box->objectName().toStdString();
}

} // namespace orvane::testing
