#include "VideoFrame.h"

#include <algorithm>

#include <QBuffer>
#include <QImageReader>
#include <QLocale>
#include <QPainter>

#include <exception>

#include "orvane/jpeg/FrameDecoder.h"

namespace orvanevideo {

namespace {
// A resize by dragging comes as a stream of events: decode once it has settled.
constexpr int kDecodeAgainDelayMs = 80;
constexpr int kTickMs = 250;
// Rates are taken over the last two seconds.
constexpr qint64 kRateWindowMs = 2000;
// A display frame at 60 Hz.
constexpr qint64 kDisplayFrameMs = 16;
} // namespace

TVideoFrame::TVideoFrame(QWidget* parent) : QWidget(parent)
{
    // Every pixel is painted on each frame: no background fill needed.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_decodeAgain.setSingleShot(true);
    m_decodeAgain.setInterval(kDecodeAgainDelayMs);
    connect(&m_decodeAgain, &QTimer::timeout, this, &TVideoFrame::DecodeAgain);
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &TVideoFrame::Tick);
    m_paintDue.setSingleShot(true);
    connect(&m_paintDue, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_clock.start();
}

TVideoFrame::~TVideoFrame() = default;

void TVideoFrame::SetFrame(const QImage& picture, std::string& bytes)
{
    m_bytes.swap(bytes);
    m_decodeAgain.stop(); // the new frame was decoded for the current area already
    m_atFullSize = false;
    // Kept in UTC and made local only when shown: the local time zone is looked up again (its
    // file read) on every conversion, which a frame must not pay for.
    m_frameTime = QDateTime::currentDateTimeUtc();
    m_sinceFrame.start();
    m_stale = false;
    m_frameSize = QSize();
    const qint64 now = m_clock.elapsed();
    m_recent.emplace_back(now, m_bytes.size());
    while (!m_recent.empty() && now - m_recent.front().first > kRateWindowMs)
        m_recent.pop_front();
    // Kept running rather than started again for each frame (a timer's restart is two calls
    // into the event loop): a stale picture is still marked within a tick of its 2 s.
    if (!picture.isNull() && !m_tick.isActive())
        m_tick.start();
    SetPicture(picture);
}

void TVideoFrame::SetInfoVisible(bool visible)
{
    m_infoVisible = visible;
    if (visible && !m_tick.isActive())
        m_tick.start();
    update();
}

void TVideoFrame::SetFrameNumber(int frame)
{
    m_frameNumber = frame;
    if (m_paused)
        update();
}

void TVideoFrame::SetPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    m_stale = false;
    if (!paused && m_sinceFrame.isValid()) {
        m_sinceFrame.start(); // the wait for the next frame starts now
        m_tick.start();
    }
    update();
}

QString TVideoFrame::PauseMark() const
{
    if (!m_paused)
        return {};
    return m_frameNumber >= 0 ? QStringLiteral("Paused \u00B7 frame %1").arg(m_frameNumber) : QStringLiteral("Paused");
}

QRect TVideoFrame::InfoBand() const
{
    if (!m_infoVisible)
        return {};
    const int lines = static_cast<int>(InfoLines().size());
    const int height = std::min(this->height(), fontMetrics().lineSpacing() * lines + 6);
    return QRect(0, this->height() - height, width(), height);
}

void TVideoFrame::Tick()
{
    if (!m_stale && !m_paused && m_sinceFrame.isValid() && m_sinceFrame.elapsed() > kStaleMs && !m_picture.isNull()) {
        m_stale = true;
        update();
    }
    if (m_infoVisible)
        update();
    else if (m_stale)
        m_tick.stop(); // nothing changes on screen until the next frame
}

QStringList TVideoFrame::InfoLines() const
{
    QStringList lines;
    const qint64 now = m_clock.elapsed();
    std::size_t frames = 0;
    std::size_t bytes = 0;
    for (const auto& [at, size] : m_recent) {
        if (now - at <= kRateWindowMs) {
            ++frames;
            bytes += size;
        }
    }
    const double seconds = kRateWindowMs / 1000.0;
    lines << QStringLiteral("%1 fps").arg(static_cast<double>(frames) / seconds, 0, 'f', 1);
    if (m_frameSize.isValid())
        lines << QStringLiteral("%1 x %2").arg(m_frameSize.width()).arg(m_frameSize.height());
    lines << QStringLiteral("%1 KB/s").arg(static_cast<double>(bytes) / seconds / 1024.0, 0, 'f', 1);
    lines << (m_sinceFrame.isValid()
                  ? QStringLiteral("last frame %1 s ago").arg(static_cast<double>(m_sinceFrame.elapsed()) / 1000.0, 0, 'f', 1)
                  : QStringLiteral("no frame yet"));
    return lines;
}

void TVideoFrame::SetPicture(const QImage& picture)
{
    m_picture = picture;
    if (m_paintDue.isActive())
        return; // the paint already booked draws this picture
    const qint64 since = m_sincePaint.isValid() ? m_sincePaint.elapsed() : kDisplayFrameMs;
    if (since >= kDisplayFrameMs)
        update();
    else
        m_paintDue.start(static_cast<int>(kDisplayFrameMs - since));
}

QSize TVideoFrame::DeviceSize() const
{
    return size() * devicePixelRatio();
}

void TVideoFrame::paintEvent(QPaintEvent* /*event*/)
{
    m_sincePaint.start();
    QPainter painter(this);
    if (m_picture.isNull()) {
        painter.fillRect(rect(), palette().window());
    } else {
        const QSize target = DeviceSize();
        if (m_picture.width() >= target.width() && m_picture.height() >= target.height()) {
            // A live picture comes decoded at the smallest scale that covers the window: it is
            // stretched down (nearest pixels) as it is drawn, one pass into the window.
            painter.drawImage(rect(), m_picture);
        } else {
            if (m_scaledKey != m_picture.cacheKey() || m_scaled.size() != target) {
                m_scaled = m_picture.scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                m_scaledKey = m_picture.cacheKey();
            }
            painter.drawImage(rect(), m_scaled);
        }
    }
    if (!m_stale && !m_infoVisible && !m_paused && m_recordMark.isEmpty())
        return;
    const QRect box = rect().adjusted(6, 4, -6, -4);
    if (m_paused) {
        // A small mark in the top right corner, the picture left as bright as it was (cameras
        // burn their own text in from the left).
        const QString mark = PauseMark();
        const QRect text = painter.boundingRect(box, Qt::AlignRight | Qt::AlignTop, mark);
        painter.fillRect(text.adjusted(-4, -2, 4, 2), QColor(0, 0, 0, 160));
        painter.setPen(Qt::white);
        painter.drawText(text, Qt::AlignCenter, mark);
    }
    if (m_stale) {
        painter.fillRect(rect(), QColor(0, 0, 0, 150));
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap,
                         QStringLiteral("Last frame %1").arg(QLocale().toString(m_frameTime.toLocalTime().time(), QLocale::LongFormat)));
    }
    if (!m_recordMark.isEmpty()) {
        // Bold, red and with a dot, as recorders show it: seen at a glance on any picture.
        painter.save();
        QFont bold = painter.font();
        bold.setBold(true);
        painter.setFont(bold);
        const QRect text = painter.boundingRect(box, Qt::AlignRight | Qt::AlignTop, m_recordMark);
        const int dot = text.height() / 2;
        painter.fillRect(text.adjusted(-8 - dot, -2, 4, 2), QColor(0, 0, 0, 160));
        const QColor red(255, 48, 48);
        painter.setPen(Qt::NoPen);
        painter.setBrush(red);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawEllipse(QRect(text.left() - 4 - dot, text.center().y() - dot / 2, dot, dot));
        painter.setPen(red);
        painter.drawText(text, Qt::AlignCenter, m_recordMark);
        painter.restore();
    }
    if (m_infoVisible) {
        if (!m_frameSize.isValid() && !m_bytes.empty()) {
            QByteArray data = QByteArray::fromRawData(m_bytes.data(), static_cast<qsizetype>(m_bytes.size()));
            QBuffer buffer(&data);
            m_frameSize = QImageReader(&buffer, "jpeg").size();
        }
        // A band across the foot: cameras burn their own text in at the top.
        const QRect band = InfoBand();
        painter.fillRect(band, QColor(0, 0, 0, 190));
        painter.setPen(Qt::white);
        painter.drawText(band.adjusted(6, 3, -6, -3), Qt::AlignLeft | Qt::AlignVCenter, InfoLines().join(u'\n'));
    }
}

void TVideoFrame::SetRecordMark(const QString& mark)
{
    if (mark == m_recordMark)
        return;
    m_recordMark = mark;
    update();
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
