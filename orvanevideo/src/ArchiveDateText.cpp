#include "ArchiveDateText.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace orvanevideo {

namespace {
// The long time format of some locales names the time zone ("t"); drop it with its separator.
QString timeFormatWithoutZone(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
    format.replace(zone, QStringLiteral(" "));
    return format.trimmed();
}
} // namespace

QString ArchiveDateTimeText(const CivilDateTime& at, const QLocale& locale)
{
    const QDate date(at.Year, at.Month, at.Day);
    QString text = locale.toString(date, QLocale::ShortFormat);
    if (at.Hour == 0 && at.Minute == 0 && at.Second == 0 && at.Millisecond == 0)
        return text;
    const QTime time(at.Hour, at.Minute, at.Second);
    return text + QLatin1Char(' ') + locale.toString(time, timeFormatWithoutZone(locale));
}

} // namespace orvanevideo
