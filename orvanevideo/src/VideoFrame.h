#pragma once
#include <QImage>
#include <QWidget>

namespace orvanevideo {

// The image control of the viewer windows: shows its picture stretched over its whole area
// (the aspect ratio is not kept). UI thread only.
class TVideoFrame final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TVideoFrame)

public:
    explicit TVideoFrame(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

// Asks every worker to stop, then waits until all have ended while serving the UI thread's events,
// so a worker blocked in a hand-over to a window can finish. User input is held back meanwhile.
class TFrameWorker;
void StopWorkersAndWait(const QList<TFrameWorker*>& workers);

} // namespace orvanevideo
