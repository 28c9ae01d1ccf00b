#include "Snapshot.h"

#include <QSaveFile>

#include <stdexcept>

namespace livevideo {

QString snapshotFileName(const QString& sourceName, const QDateTime& frameTime)
{
    QString name = sourceName.simplified();
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = u'_';
    }
    // A name of dots only would name a folder.
    if (name.isEmpty() || name.count(u'.') == name.size())
        name = QStringLiteral("Snapshot");
    return name.left(100) + u' ' + frameTime.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss.zzz")) +
           QStringLiteral(".jpg");
}

void writeSnapshot(const std::string& bytes, const QString& path)
{
    // The frame as the camera sent it: saving it again as JPEG would only lose detail.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !out.commit())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()).toStdString());
}

} // namespace livevideo
