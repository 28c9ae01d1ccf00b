#pragma once
#include <QFont>
#include <QString>
#include <QStringList>

#include <vector>

namespace orvane::qt {

// The one place where the Windows faces that the windows' layouts were drawn with ("MS Sans
// Serif", "Times New Roman") meet the faces a machine has. Where the Windows face is missing, an
// installed stand-in of the same kind takes its place, found by name through Qt's font matching.
// UI thread only (it asks the font database); nothing here throws.

// The installed stand-ins for a Windows face, best first; empty for a face this table does not
// know.
QStringList WindowsFontStandIns(const QString& windowsFace);

// A font for the Windows face: the face itself where installed, else its first installed
// stand-in. Size and weight are left to the caller.
QFont WindowsFont(const QString& windowsFace);

// A caption drawn at a fixed width, which must not be cut.
struct FixedCaption {
    QString Text;
    int Width = 0;
    bool Bold = false;
};

// The Windows face at `pixelSize` when every caption fits in it; else the largest size (from
// `pixelSize` down to 8 pixels) at which the face or one of its stand-ins, tried in that order,
// fits every caption. When nothing fits, the face at `pixelSize` as designed.
QFont FittingWindowsFont(const QString& windowsFace, int pixelSize, const std::vector<FixedCaption>& captions);

} // namespace orvane::qt
