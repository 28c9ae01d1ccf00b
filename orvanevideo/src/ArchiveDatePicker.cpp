/*
 * Joins the date shown in the editor with the time of day kept from construction: a picker made
 * with 13:45:10.250 and moved to another day still gives 13:45:10.250 on that day.
 */
#include "ArchiveDatePicker.h"

#include <QLocale>

#include "ArchiveDateText.h"

namespace orvanevideo {

TArchiveDatePicker::TArchiveDatePicker(const QTime& timeOfDay, QWidget* parent)
    : QDateEdit(parent), m_timeOfDay(timeOfDay)
{
    setDisplayFormat(LongDateFormatWithoutWeekday(locale()));
    setCalendarPopup(true);
}

orvane::CivilDateTime TArchiveDatePicker::Value() const
{
    const QDate day = date();
    orvane::CivilDateTime at;
    at.Year = day.year();
    at.Month = day.month();
    at.Day = day.day();
    at.Hour = m_timeOfDay.hour();
    at.Minute = m_timeOfDay.minute();
    at.Second = m_timeOfDay.second();
    at.Millisecond = m_timeOfDay.msec();
    return at;
}

} // namespace orvanevideo
