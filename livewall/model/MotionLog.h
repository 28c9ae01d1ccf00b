#pragma once
#include <QDateTime>
#include <QString>

#include "MotionEvents.h"

namespace livevideo {

// motion-events.csv: one line per ended event, under the header kMotionLogHeader. Times are local
// ISO 8601 with milliseconds and the offset from UTC always written out
// (2026-12-18T02:03:04.120+01:00, +00:00 in UTC rather than Z); a field with a comma, a quote or
// a line break is quoted, its quotes doubled; the peak score has three decimals.
inline constexpr char kMotionLogHeader[] = "start,end,source,moniker,peak_score";

QString localIsoText(const QDateTime& time);
QString csvField(const QString& text);
QString motionLogLine(const MotionEventEntry& entry);

// Appends the entry's line to the file, with the header first when the file is new or empty, and
// makes the folder when it is missing. Throws std::runtime_error naming the file and the reason.
void appendMotionLine(const QString& path, const MotionEventEntry& entry);

} // namespace livevideo
