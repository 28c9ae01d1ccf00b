#include "VideoGrid.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include "CellPainter.h"
#include "orvane/qt/LoginDialog.h"

namespace livevideo {

namespace {

// Fills `cell` except `picture`, which lies inside it: at most four bars.
void fillAround(QPainter& painter, const QRect& cell, const QRect& picture, const QColor& colour)
{
    if (picture.top() > cell.top())
        painter.fillRect(QRect(cell.left(), cell.top(), cell.width(), picture.top() - cell.top()), colour);
    if (picture.bottom() < cell.bottom())
        painter.fillRect(QRect(cell.left(), picture.bottom() + 1, cell.width(), cell.bottom() - picture.bottom()), colour);
    if (picture.left() > cell.left())
        painter.fillRect(QRect(cell.left(), picture.top(), picture.left() - cell.left(), picture.height()), colour);
    if (picture.right() < cell.right())
        painter.fillRect(QRect(picture.right() + 1, picture.top(), cell.right() - picture.right(), picture.height()), colour);
}

// Often enough that an age or a countdown a cell shows never lags by more than a quarter second.
constexpr int kClockMs = 250;

bool asksForLogin(const WallModel& model, int window)
{
    const Cell& c = model.cell(window);
    return (c.Phase == CellPhase::Failed && c.Kind == Failure::LoginRequired)
           || (c.Phase == CellPhase::NoSource && model.loginNeeded());
}

} // namespace

VideoGrid::VideoGrid()
{
    setObjectName(QStringLiteral("LiveVideoAxWindow"));
    setAccessibleName(QStringLiteral("Live video windows"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(64, 64);
    connect(&m_model, &WallModel::cellChanged, this, &VideoGrid::cellChanged);
    connect(&m_model, &WallModel::wallChanged, this, &VideoGrid::wallChanged);
    connect(&m_model, &WallModel::loginRefusedAgain, this, &VideoGrid::askLogin);
    m_clock.setInterval(kClockMs);
    connect(&m_clock, &QTimer::timeout, this, &VideoGrid::checkTimes);
    m_clock.start();
}

VideoGrid::~VideoGrid()
{
    // The boxes read the model's lists: they go before the model does (QWidget would free its
    // children only after the members).
    delete m_eventsBox;
    delete m_maskEditor;
    m_model.stopAll();
}

void VideoGrid::setSourceOfSelected(const QString& moniker)
{
    m_model.setSource(m_model.settings().SelectedWindow ? m_model.settings().SelectedWindow : 1, moniker);
}

QVariantList VideoGrid::playingWindows() const
{
    QVariantList playing;
    for (int w : m_model.settings().PlayingWindows)
        playing << w;
    return playing;
}

QVariantList VideoGrid::liveWindows() const
{
    const SteadyTime now = std::chrono::steady_clock::now();
    QVariantList live;
    for (int w : m_model.settings().PlayingWindows) {
        if (!m_model.cell(w).Frame.isNull() && !m_model.isStale(w, now))
            live << w;
    }
    return live;
}

QVariantList VideoGrid::recordingWindows() const
{
    QVariantList writing;
    for (int w = 1; w <= kWindowCount; ++w) {
        if (m_model.cell(w).Writing)
            writing << w;
    }
    return writing;
}

QVariantList VideoGrid::motionWindows() const
{
    QVariantList moving;
    for (int w = 1; w <= kWindowCount; ++w) {
        if (!m_model.motionText(w).isEmpty())
            moving << w;
    }
    return moving;
}

// What changed ------------------------------------------------------------------------------

void VideoGrid::cellChanged(int window)
{
    // Every frame comes this way: only its own cell is drawn again.
    const QRect r = cellRect(window);
    if (!r.isEmpty())
        update(r);
}

void VideoGrid::wallChanged()
{
    publishAreas();
    update();
}

void VideoGrid::publishAreas()
{
    for (int w = 1; w <= kWindowCount; ++w) {
        const QRect r = cellRect(w);
        if (!r.isEmpty())
            m_model.setCellArea(w, r.size() * devicePixelRatio());
    }
}

void VideoGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    publishAreas();
}

void VideoGrid::checkTimes()
{
    // Ages, stale marks and countdowns change with time alone: a cell is drawn again when what
    // it shows would read differently.
    const SteadyTime now = std::chrono::steady_clock::now();
    for (int w = 1; w <= kWindowCount; ++w) {
        const QRect r = cellRect(w);
        if (r.isEmpty())
            continue;
        const Drawn& drawn = m_drawn[static_cast<std::size_t>(w - 1)];
        if (m_model.isStale(w, now) != drawn.Stale || m_model.stateText(w, now) != drawn.State
            || m_model.problemText(w, now) != drawn.Problem)
            update(r);
    }
}

// Painting ----------------------------------------------------------------------------------

void VideoGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The damaged region, not its bounding rectangle: frames of cells far apart come together in
    // one paint, and the cells between them have not changed.
    const QRegion& damaged = event->region();
    // Every pixel is written once: the background only between cells, a cell's black only
    // around its picture. A new frame repaints its cell 25 times a second.
    QRegion gaps = damaged;
    const SteadyTime now = std::chrono::steady_clock::now();
    for (int window = 1; window <= kWindowCount; ++window) {
        const QRect r = cellRect(window);
        if (r.isEmpty() || !damaged.intersects(r))
            continue;
        gaps -= r;
        const Cell& c = m_model.cell(window);
        QRect picture;
        if (c.Frame.isNull()) {
            painter.fillRect(r, Qt::black);
        } else {
            const QSize size = c.Frame.size().scaled(r.size(), Qt::KeepAspectRatio);
            // Centred inside the cell (QRect::center() rounds down, which would move an even
            // width's picture one pixel out of its cell).
            const QRect target(r.topLeft() + QPoint((r.width() - size.width()) / 2, (r.height() - size.height()) / 2), size);
            picture = target;
            fillAround(painter, r, target, Qt::black);
            // Frames come decoded at the cell's size; only one that does not fit is scaled, once.
            const QSize device = size * devicePixelRatio();
            if (c.Frame.size() == device) {
                painter.drawImage(target, c.Frame);
            } else {
                Scaled& scaled = m_scaled[static_cast<std::size_t>(window - 1)];
                if (scaled.Key != c.Frame.cacheKey() || scaled.Image.size() != device) {
                    scaled.Image = c.Frame.scaled(device, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                    scaled.Key = c.Frame.cacheKey();
                }
                painter.drawImage(target, scaled.Image);
            }
        }
        Drawn& drawn = m_drawn[static_cast<std::size_t>(window - 1)];
        drawn.Stale = m_model.isStale(window, now);
        drawn.State = m_model.stateText(window, now);
        drawn.Problem = m_model.problemText(window, now);
        CellLook look;
        look.Window = window;
        look.Name = m_model.nameOf(window);
        look.State = drawn.State;
        look.StateTone = c.Phase == CellPhase::Failed     ? CellLook::Tone::Failed
                         : drawn.Stale                    ? CellLook::Tone::Stale
                         : c.Phase == CellPhase::Live     ? CellLook::Tone::Live
                         : c.Phase == CellPhase::Stopped  ? CellLook::Tone::Quiet
                                                          : CellLook::Tone::Waiting;
        look.Record = m_model.recordText(window);
        look.RecordState = c.Writing      ? CellLook::RecordTone::Writing
                           : c.Record       ? CellLook::RecordTone::Waiting
                                            : CellLook::RecordTone::Stopped;
        look.Problem = drawn.Problem;
        if (m_model.motionDetector()) {
            look.Motion = m_model.motionText(window);
            look.Picture = picture;
            look.Masked = m_model.motionOf(window).Mask;
            // Outlines belong to an event on a live picture: noise between events, or an old
            // picture's last blocks, would only draw the eye to nothing.
            if (!look.Motion.isEmpty() && !drawn.Stale)
                look.Changed = c.Changed;
        }
        look.Selected = window == m_model.settings().SelectedWindow;
        look.Stale = drawn.Stale;
        if (drawn.Stale)
            look.StaleMark = QStringLiteral("Last frame %1").arg(c.FrameTime.toLocalTime().toString(QStringLiteral("HH:mm:ss")));
        paintCellOverlay(painter, r, look, m_strips[static_cast<std::size_t>(window - 1)]);
    }
    for (const QRect& gap : gaps)
        painter.fillRect(gap, QColor(24, 24, 24));
}

bool VideoGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int w = m_model.grid().windowAt(help->pos(), size());
        if (!w) {
            QToolTip::hideText();
            return true;
        }
        const Cell& c = m_model.cell(w);
        QString text = QStringLiteral("%1  %2").arg(w).arg(m_model.fullNameOf(w));
        const QString problem = m_model.problemText(w, std::chrono::steady_clock::now());
        if (!problem.isEmpty())
            text += u'\n' + problem;
        if (c.Writing)
            text += QStringLiteral("\nRecording to %1").arg(c.RecordFile);
        if (!c.Frame.isNull())
            text += QStringLiteral("\nLast frame %1").arg(c.FrameTime.toLocalTime().toString(QStringLiteral("HH:mm:ss.zzz")));
        QToolTip::showText(help->globalPos(), text, this, cellRect(w));
        return true;
    }
    return QWidget::event(event);
}

// Input -------------------------------------------------------------------------------------

void VideoGrid::mousePressEvent(QMouseEvent* event)
{
    if (const int w = m_model.grid().windowAt(event->position().toPoint(), size())) {
        m_model.select(w);
        if (event->button() == Qt::LeftButton && asksForLogin(m_model, w))
            askLogin();
    }
    QWidget::mousePressEvent(event);
}

void VideoGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int w = m_model.grid().windowAt(event->position().toPoint(), size());
    if (!w)
        return;
    if (!m_model.settings().PlayingWindows.count(w))
        m_model.openWindow(w);
    m_model.setMaximised(m_model.grid().Maximised ? 0 : w);
}

void VideoGrid::keyPressEvent(QKeyEvent* event)
{
    const int selected = m_model.settings().SelectedWindow;
    const int columns = m_model.grid().columns();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selected)
            m_model.setMaximised(m_model.grid().Maximised ? 0 : selected);
        return;
    case Qt::Key_Escape:
        if (m_model.grid().Maximised) {
            m_model.setMaximised(0);
            return;
        }
        break;
    case Qt::Key_Left: m_model.moveSelection(-1); return;
    case Qt::Key_Right: m_model.moveSelection(1); return;
    case Qt::Key_Up: m_model.moveSelection(-columns); return;
    case Qt::Key_Down: m_model.moveSelection(columns); return;
    case Qt::Key_PageUp: m_model.turnPage(-1); return;
    case Qt::Key_PageDown: m_model.turnPage(1); return;
    default: break;
    }
    QWidget::keyPressEvent(event);
}

// The login box -----------------------------------------------------------------------------

void VideoGrid::askLogin()
{
    if (m_login) {
        m_login->raise();
        m_login->activateWindow();
        return;
    }
    const QString server = m_model.serverText();
    const QString prompt = m_model.loginRefused()
                               ? QStringLiteral("The server %1 refused the last login. Type the login again to "
                                                "show its video.")
                                     .arg(server)
                               : QStringLiteral("The server %1 asks for a login to show its video.").arg(server);
    auto* dialog = new orvane::qt::LoginDialog(prompt, this);
    m_login = dialog;
    dialog->setObjectName(QStringLiteral("LiveVideoLoginDialog"));
    dialog->setWindowTitle(QStringLiteral("Login for live video"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The cells go on, and the wall takes clicks, while the operator types.
    dialog->setWindowModality(Qt::NonModal);
    if (auto* user = dialog->findChild<QLineEdit*>(QStringLiteral("UserEdit")))
        user->setText(m_model.lastLoginUser());
    connect(dialog, &QDialog::finished, this, [this, dialog, server](int result) {
        m_login = nullptr; // freed later: a refusal may need a new box before that
        if (result != QDialog::Accepted || server != m_model.serverText())
            return; // cancelled, or the control moved to another server meanwhile
        m_model.giveLogin(dialog->user(), dialog->password());
    });
    dialog->show();
}

} // namespace livevideo
