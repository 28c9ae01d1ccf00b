#include "MotionFrameViewer.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "MotionEventsModel.h"

namespace livevideo {

namespace {
// The viewer opens no larger than this, whatever the frame's size; it can be resized.
constexpr QSize kLargestStart(960, 600);
// A thumbnail is shown at least this wide, or it would stay a stamp.
constexpr int kEnlargedWidth = 480;
} // namespace

FittedPicture::FittedPicture(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(64, 36);
}

void FittedPicture::setImage(const QImage& image)
{
    m_image = image;
    updateGeometry();
    update();
}

QSize FittedPicture::sizeHint() const
{
    if (m_image.isNull())
        return {kEnlargedWidth, kEnlargedWidth * 9 / 16};
    QSize size = m_image.size();
    if (size.width() < kEnlargedWidth)
        size = size.scaled(kEnlargedWidth, kEnlargedWidth * size.height() / std::max(1, size.width()),
                           Qt::KeepAspectRatio);
    return size.boundedTo(kLargestStart).expandedTo(minimumSize());
}

void FittedPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_image.isNull())
        return;
    QRect target(QPoint(), m_image.size().scaled(size(), Qt::KeepAspectRatio));
    target.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}

MotionFrameViewer::MotionFrameViewer(const MotionEventEntry& entry, QWidget* parent)
    : QWidget(parent, Qt::Window), m_eventId(entry.Id), m_picture(new FittedPicture(this)), m_note(new QLabel(this))
{
    setObjectName(QStringLiteral("MotionFrameViewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Set at run time, so a screen reader reads the title itself.
    setWindowTitle(QStringLiteral("%1, %2").arg(entry.Source, MotionEventsModel::timeText(entry)));
    m_picture->setObjectName(QStringLiteral("FramePicture"));
    m_picture->setAccessibleName(QStringLiteral("Frame"));
    // Its text changes with what is shown: no fixed accessible name.
    m_note->setObjectName(QStringLiteral("FrameNote"));
    m_note->setWordWrap(true);
    m_note->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_picture, 1);
    layout->addWidget(m_note);

    connect(&m_watcher, &QFutureWatcher<MotionEventPicture>::finished, this, &MotionFrameViewer::showPicture);
    m_watcher.setFuture(loadMotionEventPicture(entry));
}

// The watcher goes with the window; a decode still running finishes into its own promise.
MotionFrameViewer::~MotionFrameViewer() = default;

void MotionFrameViewer::showPicture()
{
    const QFuture<MotionEventPicture> future = m_watcher.future();
    if (future.resultCount() == 0)
        return;
    const MotionEventPicture picture = future.result();
    m_picture->setImage(picture.Image);
    m_note->setText(picture.Note);
    m_note->setVisible(!picture.Note.isEmpty());
    adjustSize();
    m_loaded = true;
    emit pictureLoaded();
}

} // namespace livevideo
