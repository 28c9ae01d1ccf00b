#pragma once
#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QString>

namespace orvane::qt::testing {

// A window program's manual page must name each of its actions that has a text, in double quotes
// as the page quotes captions, and the action's key where it has one. `manual` is the page's
// text with roff's backslashes removed. Reports every miss to GoogleTest.
inline void expectManualNamesActions(const QString& manual, const QList<QAction*>& actions)
{
    for (const QAction* action : actions) {
        if (action->text().isEmpty())
            continue;
        SCOPED_TRACE(action->text().toStdString());
        EXPECT_TRUE(manual.contains(QStringLiteral("\"") + action->text() + u'"'));
        const QString keys = action->shortcut().toString(QKeySequence::PortableText);
        if (!keys.isEmpty()) {
            EXPECT_TRUE(manual.contains(keys)) << keys.toStdString();
        }
    }
}

} // namespace orvane::qt::testing
