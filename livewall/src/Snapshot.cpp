#include "Snapshot.h"

#include <QFile>

#include "orvane/files/FileName.h"
#include "orvane/files/WholeFile.h"

namespace livevideo {

QString snapshotFileName(const QString& sourceName, const QDateTime& frameTime)
{
    const std::string name = orvane::files::safeFileName(sourceName.toStdString(), "Snapshot");
    return QString::fromStdString(name) + u' ' + frameTime.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss.zzz")) +
           QStringLiteral(".jpg");
}

void writeSnapshot(const std::string& bytes, const QString& path)
{
    // The frame as the camera sent it: saving it again as JPEG would only lose detail.
    orvane::files::writeWholeFile(QFile::encodeName(path).toStdString(), bytes);
}

} // namespace livevideo
