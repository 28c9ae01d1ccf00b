/*
 * Picks the folder for recordings and builds their file names from a display name and a time.
 */
#include "RecordingFiles.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

#include "orvane/files/FileName.h"

namespace orvanevideo {

QString VideosFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

QString RecordingFileName(const QString& name, const QDateTime& time)
{
    const std::string safe = orvane::files::safeFileName(name.toStdString(), "Video");
    // Hyphens part the hours, minutes and seconds because Windows file names cannot hold colons.
    return QString::fromStdString(safe) + u' ' + time.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) +
           QStringLiteral(".mkv");
}

} // namespace orvanevideo
