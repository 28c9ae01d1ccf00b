#pragma once
#include <QDateTime>
#include <QString>

#include <string>

namespace livevideo {

// A file name for a snapshot: the source's name made safe for a file name and the time of the
// frame ("Entrance 2026-12-17 13-05-42.120.jpg").
QString snapshotFileName(const QString& sourceName, const QDateTime& frameTime);

// Writes the frame's bytes as received, whole or not at all. Throws orvane::files::WriteError.
void writeSnapshot(const std::string& bytes, const QString& path);

} // namespace livevideo
