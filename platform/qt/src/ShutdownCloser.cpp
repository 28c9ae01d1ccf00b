#include "orvane/qt/ShutdownCloser.h"

#include <QApplication>
#include <QDialog>

#include "orvane/qt/ShutdownSignals.h"

namespace orvane::qt {

ShutdownCloser::ShutdownCloser(QObject* parent) : QObject(parent), m_signals(new ShutdownSignals(this))
{
    connect(m_signals, &ShutdownSignals::requested, this, &ShutdownCloser::close);
}

ShutdownCloser::~ShutdownCloser() = default;

void ShutdownCloser::close()
{
    m_requested = true;
    // A modal dialog runs its own event loop: it has to end before the window under it can.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    if (m_window)
        m_window->close();
}

} // namespace orvane::qt
