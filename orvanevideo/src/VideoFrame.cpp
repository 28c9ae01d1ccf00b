#include "VideoFrame.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "FrameWorker.h"

namespace orvanevideo {

TVideoFrame::TVideoFrame(QWidget* parent) : QWidget(parent)
{
    // Every pixel is painted on each frame: no background fill needed.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TVideoFrame::SetPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void TVideoFrame::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    if (m_picture.isNull())
        painter.fillRect(rect(), palette().window());
    else
        painter.drawImage(rect(), m_picture);
}

void StopWorkersAndWait(const QList<TFrameWorker*>& workers)
{
    // The wait serves events, and an ended worker may be freed by its window meanwhile.
    QList<QPointer<TFrameWorker>> pending;
    for (TFrameWorker* worker : workers) {
        worker->RequestStop();
        pending.append(worker);
    }
    const auto anyRunning = [&] {
        return std::any_of(pending.begin(), pending.end(),
                           [](const QPointer<TFrameWorker>& w) { return w && w->isRunning(); });
    };
    if (anyRunning()) {
        // Events are served by hand rather than by a nested event loop: this also runs after the
        // application's loop has been told to quit, when a new loop would return at once.
        // The timer wakes the wait now and then, as finished() may be gone before we look.
        QTimer poll;
        poll.start(20);
        while (anyRunning())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents |
                                            QEventLoop::ExcludeUserInputEvents);
    }
    for (const QPointer<TFrameWorker>& worker : pending)
        if (worker)
            worker->wait();
}

} // namespace orvanevideo
