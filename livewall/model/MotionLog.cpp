/*
 * Turns an event into one CSV line and appends it to a file. appendMotionLine makes the folder,
 * opens the file and, when it is empty, puts the header before the line. motionLogLine builds that
 * line, with localIsoText for the times and csvField for the texts.
 */
#include "MotionLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace livevideo {

QString localIsoText(const QDateTime& time)
{
    // An event still open thus gets an empty end field.
    if (!time.isValid())
        return QString();
    const QDateTime local = time.toLocalTime();
    const int offset = local.offsetFromUtc();
    // The sign is written apart, so hours and minutes come from the absolute offset: -12600
    // seconds give 210 minutes, written -03:30.
    const int minutes = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
           + QStringLiteral("%1%2:%3")
                 .arg(QChar(offset < 0 ? u'-' : u'+'))
                 .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                 .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString csvField(const QString& text)
{
    static const QString kSpecial = QStringLiteral(",\"\r\n");
    const bool quoted = std::any_of(text.begin(), text.end(), [](QChar c) { return kSpecial.contains(c); });
    if (!quoted)
        return text;
    QString out = text;
    // The text a"b comes out as "a""b".
    out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

QString motionLogLine(const MotionEventEntry& entry)
{
    return QStringList{localIsoText(entry.Start), localIsoText(entry.End), csvField(entry.Source),
                       csvField(entry.Moniker), QString::number(entry.PeakScore, 'f', 3)}
               .join(u',')
           + u'\n';
}

void appendMotionLine(const QString& path, const MotionEventEntry& entry)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw std::runtime_error(QStringLiteral("Cannot make the folder %1 for the motion events").arg(folder).toStdString());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
    QByteArray text;
    if (file.size() == 0)
        text += QByteArray(kMotionLogHeader) + '\n';
    text += motionLogLine(entry).toUtf8();
    // The write may only fill QFile's buffer, so a full disk can show first at the flush.
    if (file.write(text) != text.size() || !file.flush())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
}

} // namespace livevideo
