#pragma once
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include "orvane/motion/BlockGrid.h"

namespace livevideo {

// What a cell says about itself, drawn over its picture.
struct CellLook {
    int Window = 0;
    QString Name;    // the source's name, or what stands for it
    QString State;   // one or two words at the strip's right end
    enum class Tone { Quiet, Live, Waiting, Stale, Failed } StateTone = Tone::Quiet;
    QString Record;  // "REC" and the file's running length while it records; empty when it does not
    // Red while a file is written, amber when recording stopped by itself, grey while it waits.
    enum class RecordTone { Waiting, Writing, Stopped } RecordState = RecordTone::Waiting;
    QString Motion;  // "MOTION" while the source is in an event; empty otherwise
    QString Problem; // a failure, in full, over the picture; empty when there is none
    // While the detector runs: where the picture is drawn, the blocks to outline (those that
    // changed, in an event) and the blocks masked, shaded so the operator sees what never counts.
    QRect Picture;
    orvane::motion::BlockSet Changed;
    orvane::motion::BlockSet Masked;
    bool Selected = false;
    bool Stale = false;  // the picture is old: dimmed and marked with StaleMark
    QString StaleMark;
};

// The strip of one cell as last drawn, kept so that a new frame, which changes no text, costs a
// copy of the strip rather than laying out its texts again.
struct StripCache {
    QImage Image;
    QString Name;
    QString State;
    CellLook::Tone Tone = CellLook::Tone::Quiet;
    QString Record;
    CellLook::RecordTone RecordState = CellLook::RecordTone::Waiting;
    QString Motion;
    int Window = 0;
};

// Draws the detector's blocks, the strip (window number, recording mark, motion mark, name, state), a failure, the stale dimming and mark, and the
// frame of a cell whose picture is already drawn in `cell`.
void paintCellOverlay(QPainter& painter, const QRect& cell, const CellLook& look, StripCache& strip);

} // namespace livevideo
