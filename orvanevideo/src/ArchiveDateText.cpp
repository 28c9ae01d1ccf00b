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

// The short date with its year widened to four digits: the desktop's own short date shows
// "12/31/1969" in en_US where Qt's shows "12/31/69", and a range list spans centuries of
// archive time values. Quoted literals are left alone.
QString shortDateFormat(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QString widened;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            quoted = !quoted;
            widened += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        widened += !quoted && c == u'y' && run == 2 ? QStringLiteral("yyyy") : format.mid(i, run);
        i += run;
    }
    return widened;
}
} // namespace

QString ArchiveDateTimeText(const orvane::CivilDateTime& at, const QLocale& locale)
{
    const QDate date(at.Year, at.Month, at.Day);
    QString text = locale.toString(date, shortDateFormat(locale));
    if (at.Hour == 0 && at.Minute == 0 && at.Second == 0 && at.Millisecond == 0)
        return text;
    const QTime time(at.Hour, at.Minute, at.Second);
    return text + QLatin1Char(' ') + locale.toString(time, timeFormatWithoutZone(locale));
}

} // namespace orvanevideo
