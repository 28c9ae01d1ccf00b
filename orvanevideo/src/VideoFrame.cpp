#include "VideoFrame.h"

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
        QEventLoop loop;
        for (TFrameWorker* worker : workers)
            QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
        // finished() may already be on its way out before the connection exists: look again
        // now and then instead of trusting the signal alone.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, &QEventLoop::quit);
        poll.start(20);
        while (anyRunning())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    for (const QPointer<TFrameWorker>& worker : pending)
        if (worker)
            worker->wait();
}

} // namespace orvanevideo
