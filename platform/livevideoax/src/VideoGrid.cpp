#include "VideoGrid.h"

#include <QMouseEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QVariantList>

#include "orvane/qt/AnsiText.h"

namespace livevideo {

namespace {

constexpr int kColumns = 4;
constexpr int kGap = 2;

} // namespace

VideoGrid::VideoGrid()
{
    setObjectName(QStringLiteral("LiveVideoAxWindow"));
    setAccessibleName(QStringLiteral("Live video windows"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 64);
    publishState();
}

VideoGrid::~VideoGrid()
{
    stopAll();
}

void VideoGrid::stopAll()
{
    // Abort all first, then wait, so the waits overlap. Nothing a stopped worker still brings
    // is shown, so there is no answer worth waiting for.
    for (Pane& p : m_panes) {
        if (p.Worker)
            p.Worker->abortRequest();
    }
    for (Pane& p : m_panes)
        p.Worker.reset();
}

void VideoGrid::applySettings(const ControlSettings& settings)
{
    stopAll();
    m_settings = settings;
    for (Pane& p : m_panes) {
        p.Frame = QImage();
        p.Bytes.clear();
        p.Scaled = QImage();
        p.Status.clear();
    }
    for (int window : m_settings.PlayingWindows)
        startWorker(window);
    publishState();
    update();
}

void VideoGrid::openWindow(int window)
{
    m_settings.SelectedWindow = window;
    m_settings.PlayingWindows.insert(window);
    if (!pane(window).Worker)
        startWorker(window);
    publishState();
    update();
}

void VideoGrid::closeWindow(int window)
{
    stopWorker(window);
    m_settings.PlayingWindows.erase(window);
    pane(window).Frame = QImage();
    pane(window).Bytes.clear();
    pane(window).Scaled = QImage();
    pane(window).Status.clear();
    publishState();
    update();
}

void VideoGrid::closeAllWindows()
{
    for (int w = 1; w <= kWindowCount; ++w)
        closeWindow(w);
}

void VideoGrid::setServer(const QString& host, const QString& port)
{
    m_settings.Host = host;
    m_settings.Port = port;
    restartPlaying();
}

void VideoGrid::setSourceOfSelected(const QString& moniker)
{
    const int window = m_settings.SelectedWindow ? m_settings.SelectedWindow : 1;
    m_settings.Sources[static_cast<std::size_t>(window - 1)] = moniker;
    if (pane(window).Worker) {
        stopWorker(window);
        startWorker(window);
    }
    publishState();
    update();
}

const std::string& VideoGrid::selectedFrameBytes() const
{
    static const std::string none;
    if (m_settings.SelectedWindow == 0)
        return none;
    return m_panes[static_cast<std::size_t>(m_settings.SelectedWindow - 1)].Bytes;
}

void VideoGrid::setRecord(bool on)
{
    m_settings.Record = on;
    update();
}

void VideoGrid::setMotionDetector(bool on)
{
    m_settings.MotionDetector = on;
    update();
}

void VideoGrid::restartPlaying()
{
    stopAll();
    for (int window : m_settings.PlayingWindows)
        startWorker(window);
    publishState();
    update();
}

void VideoGrid::startWorker(int window)
{
    FrameSource source;
    source.Host = orvane::qt::toAnsi(m_settings.Host);
    source.Port = orvane::qt::toAnsi(m_settings.Port);
    source.Moniker = orvane::qt::toAnsi(m_settings.Sources[static_cast<std::size_t>(window - 1)]);
    source.Window = window;
    pane(window).Status = QStringLiteral("Connecting ...");
    pane(window).Worker = std::make_unique<FrameWorker>(
        std::move(source), this,
        [this, window](const std::shared_ptr<FrameSlot>& slot) { takeDelivery(window, slot); },
        [this](const QStringList& monikers) { assignDiscovered(monikers); }, pane(window).Area);
}

void VideoGrid::stopWorker(int window)
{
    if (pane(window).Worker)
        pane(window).Worker->abortRequest();
    pane(window).Worker.reset();
}

void VideoGrid::takeDelivery(int window, const std::shared_ptr<FrameSlot>& slot)
{
    Pane& p = pane(window);
    {
        std::lock_guard lock(slot->Mutex);
        slot->Pending = false;
        if (!p.Worker || p.Worker->slot() != slot)
            return; // a late call from a worker that was stopped since
        p.Status = slot->Status;
        if (slot->HasFrame) {
            p.Frame = std::move(slot->Frame);
            slot->Frame = QImage();
            p.Bytes.swap(slot->Bytes);
            p.Scaled = QImage();
            slot->HasFrame = false;
            ++p.Frames;
            ++m_framesShown;
        }
    }
    setProperty("framesShown", m_framesShown);
    update(paneRect(window));
}

void VideoGrid::assignDiscovered(const QStringList& monikers)
{
    if (monikers.isEmpty())
        return;
    // Windows without a source of their own take the discovered sources in order, round again
    // when there are fewer sources than windows; running workers picked theirs by the same rule.
    for (int i = 0; i < kWindowCount; ++i) {
        QString& source = m_settings.Sources[static_cast<std::size_t>(i)];
        if (source.isEmpty())
            source = monikers[i % monikers.size()];
    }
    publishState();
    update();
}

QRect VideoGrid::cellRect(int window) const
{
    const int index = window - 1;
    const int column = index % kColumns;
    const int row = index / kColumns;
    const int x0 = width() * column / kColumns;
    const int x1 = width() * (column + 1) / kColumns;
    const int y0 = height() * row / kColumns;
    const int y1 = height() * (row + 1) / kColumns;
    return QRect(QPoint(x0 + kGap / 2, y0 + kGap / 2), QPoint(x1 - kGap / 2 - 1, y1 - kGap / 2 - 1));
}

QRect VideoGrid::paneRect(int window) const
{
    if (window != m_settings.SelectedWindow)
        return cellRect(window);
    // Twice the size, over the neighbours to the right and below (left and above at the edge).
    const int index = window - 1;
    const int column = std::min(index % kColumns, kColumns - 2);
    const int row = std::min(index / kColumns, kColumns - 2);
    const int topLeft = row * kColumns + column + 1;
    return cellRect(topLeft).united(cellRect(topLeft + kColumns + 1));
}

int VideoGrid::windowAt(const QPoint& point) const
{
    if (m_settings.SelectedWindow && paneRect(m_settings.SelectedWindow).contains(point))
        return m_settings.SelectedWindow;
    for (int w = 1; w <= kWindowCount; ++w) {
        if (cellRect(w).contains(point))
            return w;
    }
    return 0;
}

void VideoGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    publishAreas();
}

void VideoGrid::publishAreas()
{
    for (int w = 1; w <= kWindowCount; ++w)
        pane(w).Area->store(paneRect(w).size() * devicePixelRatio());
}

void VideoGrid::paintEvent(QPaintEvent*)
{
    // The selected pane's size changes with the selection: its worker follows from here on.
    publishAreas();
    QPainter painter(this);
    painter.fillRect(rect(), QColor(24, 24, 24));
    auto drawPane = [&](int window) {
        Pane& p = pane(window);
        const QRect r = paneRect(window);
        painter.fillRect(r, Qt::black);
        if (!p.Frame.isNull()) {
            const QSize size = p.Frame.size().scaled(r.size(), Qt::KeepAspectRatio);
            const QRect target(r.center() - QPoint(size.width() / 2, size.height() / 2), size);
            const QSize device = size * devicePixelRatio();
            // Frames come decoded at the pane's size; only one that does not fit is scaled, once.
            if (p.Frame.size() == device) {
                painter.drawImage(target, p.Frame);
            } else {
                if (p.ScaledKey != p.Frame.cacheKey() || p.Scaled.size() != device) {
                    p.Scaled = p.Frame.scaled(device, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                    p.ScaledKey = p.Frame.cacheKey();
                }
                painter.drawImage(target, p.Scaled);
            }
        }
        const bool selected = window == m_settings.SelectedWindow;
        painter.setPen(selected ? QPen(QColor(255, 210, 0), 2) : QPen(QColor(90, 90, 90), 1));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::white);
        const QString& source = m_settings.Sources[static_cast<std::size_t>(window - 1)];
        painter.drawText(r.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop,
                         source.isEmpty() ? QString::number(window)
                                          : QStringLiteral("%1  %2").arg(window).arg(source));
        if (!p.Status.isEmpty()) {
            painter.setPen(QColor(255, 120, 120));
            painter.drawText(r.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap,
                             p.Status);
        }
        if (p.Worker) {
            QStringList marks;
            if (m_settings.Record)
                marks << QStringLiteral("REC");
            if (m_settings.MotionDetector)
                marks << QStringLiteral("MD");
            if (!marks.isEmpty()) {
                painter.setPen(QColor(255, 60, 60));
                painter.drawText(r.adjusted(4, 2, -4, -2), Qt::AlignRight | Qt::AlignTop,
                                 marks.join(u' '));
            }
        }
    };
    for (int w = 1; w <= kWindowCount; ++w) {
        if (w != m_settings.SelectedWindow)
            drawPane(w);
    }
    if (m_settings.SelectedWindow)
        drawPane(m_settings.SelectedWindow);
}

void VideoGrid::mousePressEvent(QMouseEvent* event)
{
    if (const int w = windowAt(event->position().toPoint())) {
        m_settings.SelectedWindow = w;
        publishState();
        update();
    }
}

void VideoGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (const int w = windowAt(event->position().toPoint()))
        openWindow(w);
}

void VideoGrid::publishState()
{
    setProperty("server", m_settings.Port.isEmpty() ? m_settings.Host
                                                    : m_settings.Host + u':' + m_settings.Port);
    setProperty("selectedWindow", m_settings.SelectedWindow);
    QVariantList playing;
    for (int w : m_settings.PlayingWindows)
        playing << w;
    setProperty("playingWindows", playing);
    QStringList sources;
    for (const QString& s : m_settings.Sources)
        sources << s;
    setProperty("sources", sources);
    setProperty("framesShown", m_framesShown);
}

} // namespace livevideo
