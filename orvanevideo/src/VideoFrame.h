#pragma once
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "orvane/qt/SharedSize.h"

namespace orvane::jpeg {
class FrameDecoder;
}

namespace orvanevideo {

// The image control of the viewer windows: shows its picture stretched over its whole area
// (the aspect ratio is not kept). Its workers decode each frame for the area it publishes, so a
// picture of the widget's own size is drawn as it stands; any other is scaled once per size and
// kept. It also keeps the received bytes of the shown frame: enlarged while no new frame comes,
// it decodes them again for its new size rather than stretching a small picture.
// A picture not followed by another for 2 s is dimmed and marked with the time of its frame, so
// a frozen source is never taken for a live one; a paused playback's picture is not stale and is
// marked "Paused · frame N" instead, undimmed. An info overlay (off until asked for) shows the
// frame rate, the frame's size, the data rate and the age of the last frame on a dark band of its
// own at the picture's foot, clear of the camera's text burned in at the top.
// New pictures are painted at most once a display frame (60 Hz): a source that sends faster has
// every frame taken (its bytes, its count) and the newest painted, as a screen shows no more.
// UI thread only, except Area(), which any thread may read.
class TVideoFrame final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TVideoFrame)

public:
    explicit TVideoFrame(QWidget* parent = nullptr);
    ~TVideoFrame() override;

    // The picture and the bytes it was decoded from; the bytes are swapped in, so the caller
    // gets the previous frame's buffer back to reuse.
    void SetFrame(const QImage& picture, std::string& bytes);
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return m_picture; }
    const std::string& FrameBytes() const { return m_bytes; }

    // The picture's area on screen in device pixels, kept up to date for the workers.
    std::shared_ptr<const orvane::qt::SharedSize> Area() const { return m_area; }

    static constexpr int kStaleMs = 2000;
    bool Stale() const { return m_stale; }
    // When the frame on show arrived, in local time (null before the first).
    QDateTime FrameTime() const { return m_frameTime.toLocalTime(); }
    void SetInfoVisible(bool visible);
    bool InfoVisible() const { return m_infoVisible; }
    // The overlay's lines, as drawn.
    QStringList InfoLines() const;
    // The band the overlay is drawn on, in widget coordinates (empty while it is hidden).
    QRect InfoBand() const;

    // Playback: the number of the frame on show (archive windows; none for a live picture), and
    // whether its playback is paused. A paused picture never goes stale; playing on counts the
    // 2 s afresh.
    void SetFrameNumber(int frame);
    void SetPaused(bool paused);
    bool Paused() const { return m_paused; }
    // "Paused · frame N" while paused, else empty.
    QString PauseMark() const;

    // A live recording's mark ("REC" and its running length), red in the top right corner, over
    // the stale dimming too, so a recording is never mistaken for none; empty for none.
    void SetRecordMark(const QString& mark);
    const QString& RecordMark() const { return m_recordMark; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize DeviceSize() const;
    void DecodeAgain();
    void Tick();

    QImage m_picture;
    std::string m_bytes;
    QImage m_scaled;            // m_picture at m_scaledSize, for pictures of another size
    qint64 m_scaledKey = 0;     // cacheKey of the picture m_scaled was made from
    bool m_atFullSize = false;  // m_picture is m_bytes at full size: decoding again gives no more
    std::shared_ptr<orvane::qt::SharedSize> m_area = std::make_shared<orvane::qt::SharedSize>();
    std::unique_ptr<orvane::jpeg::FrameDecoder> m_decoder; // for decoding again; made when needed
    QTimer m_decodeAgain;

    QDateTime m_frameTime; // UTC
    QElapsedTimer m_sinceFrame;
    bool m_stale = false;
    bool m_infoVisible = false;
    bool m_paused = false;
    int m_frameNumber = -1; // -1: not numbered
    QString m_recordMark;
    QSize m_frameSize; // the received frame's own size, read when the overlay needs it
    std::deque<std::pair<qint64, std::size_t>> m_recent; // arrival (ms) and size of recent frames
    QElapsedTimer m_clock;
    QTimer m_tick; // looks for staleness, and refreshes the overlay
    QElapsedTimer m_sincePaint;
    QTimer m_paintDue; // a new picture waits for the next display frame
};

} // namespace orvanevideo
