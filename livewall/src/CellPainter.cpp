#include "CellPainter.h"

#include <QFontMetrics>

#include "MotionPainter.h"

namespace livevideo {

namespace {

QColor toneColour(CellLook::Tone tone)
{
    switch (tone) {
    case CellLook::Tone::Live: return {120, 220, 120};
    case CellLook::Tone::Waiting: return {200, 200, 200};
    case CellLook::Tone::Stale: return {255, 190, 60};
    case CellLook::Tone::Failed: return {255, 120, 120};
    case CellLook::Tone::Quiet: break;
    }
    return {160, 160, 160};
}

} // namespace

void paintCellOverlay(QPainter& painter, const QRect& cell, const CellLook& look, StripCache& cache)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const int stripHeight = metrics.height() + 4;
    const QRect strip(cell.left(), cell.bottom() - stripHeight + 1, cell.width(), stripHeight);
    const QRect above(cell.left(), cell.top(), cell.width(), cell.height() - stripHeight);

    paintMotionBlocks(painter, look.Picture, look.Changed, look.Masked);
    if (look.Stale) {
        // An old picture must never pass for live video: dimmed, with the time it was taken.
        painter.fillRect(above, QColor(0, 0, 0, 140));
        const QRect mark = metrics.boundingRect(look.StaleMark).adjusted(-4, -1, 4, 1);
        const QRect placed(above.right() - mark.width() - 2, above.top() + 2, mark.width(), mark.height());
        painter.fillRect(placed, QColor(0, 0, 0, 190));
        painter.setPen(toneColour(CellLook::Tone::Stale));
        painter.drawText(placed, Qt::AlignCenter, look.StaleMark);
    }
    if (!look.Problem.isEmpty()) {
        // On a band of its own: the picture under it may be bright, and is not dimmed for the
        // first seconds of a failure.
        const QRect room = above.adjusted(4, look.Stale ? metrics.height() + 6 : 3, -4, -2);
        const int flags = Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap;
        const QRect used = metrics.boundingRect(room, flags, look.Problem).intersected(room);
        painter.fillRect(QRect(above.left(), used.top() - 2, above.width(), above.bottom() - used.top() + 3),
                         QColor(0, 0, 0, 200));
        painter.setPen(toneColour(CellLook::Tone::Failed));
        painter.drawText(room, flags, look.Problem);
    }

    const QSize device = strip.size() * painter.device()->devicePixelRatio();
    if (cache.Image.size() != device || cache.Name != look.Name || cache.State != look.State
        || cache.Tone != look.StateTone || cache.Window != look.Window || cache.Record != look.Record
        || cache.RecordState != look.RecordState || cache.Motion != look.Motion) {
        cache.Image = QImage(device, QImage::Format_ARGB32_Premultiplied);
        cache.Image.setDevicePixelRatio(painter.device()->devicePixelRatio());
        cache.Image.fill(QColor(0, 0, 0, 170));
        QPainter p(&cache.Image);
        p.setFont(painter.font());
        const QRect text = QRect(QPoint(0, 0), strip.size()).adjusted(4, 0, -4, 0);
        // A few pixels to spare: elidedText() cuts a text given exactly its own advance.
        const int stateWidth = std::min(metrics.horizontalAdvance(look.State) + 4, text.width() / 2);
        p.setPen(toneColour(look.StateTone));
        p.drawText(text, Qt::AlignRight | Qt::AlignVCenter, metrics.elidedText(look.State, Qt::ElideRight, stateWidth));
        // The window's number, then the recording mark, then the name in what room is left.
        QRect left = text.adjusted(0, 0, -stateWidth - 6, 0);
        p.setPen(Qt::white);
        const QString number = QString::number(look.Window) + QStringLiteral("  ");
        p.drawText(left, Qt::AlignLeft | Qt::AlignVCenter, number);
        left.setLeft(left.left() + metrics.horizontalAdvance(number));
        if (!look.Record.isEmpty()) {
            const int recordWidth = std::min(metrics.horizontalAdvance(look.Record) + 4, std::max(0, left.width()));
            p.setPen(look.RecordState == CellLook::RecordTone::Writing   ? QColor(255, 40, 40)
                     : look.RecordState == CellLook::RecordTone::Stopped ? toneColour(CellLook::Tone::Stale)
                                                                         : QColor(170, 170, 170));
            p.drawText(left, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(look.Record, Qt::ElideRight, recordWidth));
            left.setLeft(left.left() + recordWidth + 4);
            p.setPen(Qt::white);
        }
        if (!look.Motion.isEmpty() && left.width() > 0) {
            // Black on amber, the strip's full height: seen at a glance across sixteen cells,
            // and never mistaken for the red of a recording.
            const int motionWidth = std::min(metrics.horizontalAdvance(look.Motion) + 8, left.width());
            const QRect mark(left.left(), 0, motionWidth, strip.height());
            p.fillRect(mark, kMotionAmber);
            p.setPen(Qt::black);
            p.drawText(mark, Qt::AlignCenter, metrics.elidedText(look.Motion, Qt::ElideRight, motionWidth));
            left.setLeft(left.left() + motionWidth + 6);
            p.setPen(Qt::white);
        }
        if (!look.Name.isEmpty() && left.width() > 0)
            p.drawText(left, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(look.Name, Qt::ElideRight, left.width()));
        cache.Name = look.Name;
        cache.State = look.State;
        cache.Tone = look.StateTone;
        cache.Record = look.Record;
        cache.RecordState = look.RecordState;
        cache.Motion = look.Motion;
        cache.Window = look.Window;
    }
    painter.drawImage(strip.topLeft(), cache.Image);

    // The cell's frame, drawn as four fills: the same pixels as an outlined rectangle, without
    // the outline stroker's work on every new frame.
    const QColor edge = look.Selected ? QColor(255, 210, 0) : QColor(90, 90, 90);
    const int width = look.Selected ? 2 : 1;
    painter.fillRect(QRect(cell.left(), cell.top(), cell.width(), width), edge);
    painter.fillRect(QRect(cell.left(), cell.bottom() - width + 1, cell.width(), width), edge);
    painter.fillRect(QRect(cell.left(), cell.top() + width, width, cell.height() - 2 * width), edge);
    painter.fillRect(QRect(cell.right() - width + 1, cell.top() + width, width, cell.height() - 2 * width), edge);
}

} // namespace livevideo
