#pragma once
#include <QFutureWatcher>
#include <QImage>
#include <QWidget>

#include "MotionEventPicture.h"
#include "MotionEvents.h"

class QLabel;

namespace livevideo {

// A picture drawn whole, scaled to fit the widget with its aspect kept.
class FittedPicture final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FittedPicture)

public:
    explicit FittedPicture(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

// A small window showing one motion event's frame whole (decoded off the UI thread), or its
// thumbnail enlarged with a note when the frame is not there. Holds copies of what it shows,
// so the events list may drop the event while it is open. UI thread only; deletes itself when
// closed.
class MotionFrameViewer final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MotionFrameViewer)

public:
    MotionFrameViewer(const MotionEventEntry& entry, QWidget* parent);
    ~MotionFrameViewer() override;

    // The event shown (its Id in the list).
    std::uint64_t eventId() const { return m_eventId; }
    // The picture has arrived (at once for a dropped frame).
    bool loaded() const { return m_loaded; }

signals:
    void pictureLoaded();

private:
    void showPicture();

    std::uint64_t m_eventId;
    bool m_loaded = false;
    FittedPicture* m_picture;
    QLabel* m_note;
    QFutureWatcher<MotionEventPicture> m_watcher;
};

} // namespace livevideo
