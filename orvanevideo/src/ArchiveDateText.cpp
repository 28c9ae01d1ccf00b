#include "ArchiveDateText.h"

#include <QDate>
#include <QStringList>
#include <algorithm>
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

QString LongDateFormatWithoutWeekday(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::LongFormat);
    // Split into runs: quoted literals, runs of one format letter, and everything else.
    QStringList runs;
    for (qsizetype i = 0; i < format.size();) {
        qsizetype end = i + 1;
        if (format.at(i) == u'\'') {
            while (end < format.size() && format.at(end) != u'\'')
                ++end;
            end = std::min(end + 1, format.size());
        } else if (format.at(i).isLetter()) {
            while (end < format.size() && format.at(end) == format.at(i))
                ++end;
        } else {
            while (end < format.size() && !format.at(end).isLetter() && format.at(end) != u'\'')
                ++end;
        }
        runs << format.mid(i, end - i);
        i = end;
    }
    // A weekday is "ddd" or longer; it goes with the separator after it (or, last, before it).
    const auto isSeparator = [](const QString& run) {
        return !run.isEmpty() && !run.at(0).isLetter() && run.at(0) != u'\'';
    };
    for (qsizetype i = 0; i < runs.size(); ++i) {
        if (runs[i].size() < 3 || !runs[i].startsWith(u'd') || runs[i].count(u'd') != runs[i].size())
            continue;
        runs.removeAt(i);
        if (i < runs.size() && isSeparator(runs[i]))
            runs.removeAt(i);
        else if (i > 0 && isSeparator(runs[i - 1]))
            runs.removeAt(--i);
        --i;
    }
    return runs.join(QString()).trimmed();
}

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
