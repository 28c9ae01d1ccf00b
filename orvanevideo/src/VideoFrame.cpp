#include "VideoFrame.h"

#include <QPainter>

#include <exception>

#include "orvane/jpeg/FrameDecoder.h"

namespace orvanevideo {

namespace {
// A resize by dragging comes as a stream of events: decode once it has settled.
constexpr int kDecodeAgainDelayMs = 80;
} // namespace

TVideoFrame::TVideoFrame(QWidget* parent) : QWidget(parent)
{
    // Every pixel is painted on each frame: no background fill needed.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_decodeAgain.setSingleShot(true);
    m_decodeAgain.setInterval(kDecodeAgainDelayMs);
    connect(&m_decodeAgain, &QTimer::timeout, this, &TVideoFrame::DecodeAgain);
}

TVideoFrame::~TVideoFrame() = default;

void TVideoFrame::SetFrame(const QImage& picture, std::string& bytes)
{
    m_bytes.swap(bytes);
    m_decodeAgain.stop(); // the new frame was decoded for the current area already
    m_atFullSize = false;
    SetPicture(picture);
}

void TVideoFrame::SetPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

QSize TVideoFrame::DeviceSize() const
{
    return size() * devicePixelRatio();
}

void TVideoFrame::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    if (m_picture.isNull()) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    const QSize target = DeviceSize();
    if (m_picture.size() == target) {
        painter.drawImage(rect(), m_picture);
        return;
    }
    if (m_scaledKey != m_picture.cacheKey() || m_scaled.size() != target) {
        m_scaled = m_picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaledKey = m_picture.cacheKey();
    }
    painter.drawImage(rect(), m_scaled);
}

void TVideoFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize target = DeviceSize();
    m_area->store(target);
    // Only a picture smaller than its new area loses anything by being stretched.
    if (!m_bytes.empty() && !m_picture.isNull() && !m_atFullSize &&
        (m_picture.width() < target.width() || m_picture.height() < target.height()))
        m_decodeAgain.start();
}

void TVideoFrame::DecodeAgain()
{
    if (m_bytes.empty())
        return;
    try {
        if (!m_decoder)
            m_decoder = std::make_unique<orvane::jpeg::FrameDecoder>();
        const QSize target = DeviceSize();
        SetPicture(m_decoder->decode(m_bytes, target, orvane::jpeg::FrameDecoder::Fit::Exact));
        // A picture that does not cover its area came out at full size: these bytes give no more.
        m_atFullSize = m_picture.width() < target.width() || m_picture.height() < target.height();
    } catch (const std::exception&) {
        // The bytes were decoded once already; keep the picture there is.
    }
}

} // namespace orvanevideo
