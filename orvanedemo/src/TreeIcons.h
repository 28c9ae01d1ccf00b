#pragma once
#include <QIcon>
#include <QList>

namespace orvane::demo {

// The tree's three 16x16 icons, drawn here: 0 a sheet of paper with lines, 1 a plus sign, 2 a
// minus sign, each on a transparent background. UI thread (needs a QGuiApplication).
QList<QPixmap> MakeTreeImages();

// The icon a row shows: its own picture when not selected, picture 0 when selected (only the
// normal image of a row is ever set).
QIcon RowIcon(const QList<QPixmap>& images, int index);

} // namespace orvane::demo
