#pragma once
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>

#include "orvane/qt/SharedSize.h"

namespace orvane::jpeg {
class FrameDecoder;
}

namespace orvanevideo {

// The image control of the viewer windows: shows its picture stretched over its whole area
// (the aspect ratio is not kept). Its workers decode each frame for the area it publishes, so a
// picture of the widget's own size is drawn as it stands; any other is scaled once per size and
// kept. It also keeps the received bytes of the shown frame: enlarged while no new frame comes,
// it decodes them again for its new size rather than stretching a small picture. UI thread only,
// except Area(), which any thread may read.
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

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize DeviceSize() const;
    void DecodeAgain();

    QImage m_picture;
    std::string m_bytes;
    QImage m_scaled;            // m_picture at m_scaledSize, for pictures of another size
    qint64 m_scaledKey = 0;     // cacheKey of the picture m_scaled was made from
    bool m_atFullSize = false;  // m_picture is m_bytes at full size: decoding again gives no more
    std::shared_ptr<orvane::qt::SharedSize> m_area = std::make_shared<orvane::qt::SharedSize>();
    std::unique_ptr<orvane::jpeg::FrameDecoder> m_decoder; // for decoding again; made when needed
    QTimer m_decodeAgain;
};

} // namespace orvanevideo
