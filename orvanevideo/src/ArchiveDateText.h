#pragma once
#include <QLocale>
#include <QString>

#include "orvane/ArchiveTime.h"

namespace orvanevideo {

// A range time as the list shows it: the locale's short date (with a four-digit year), a blank and its long time (without
// a time-zone name: archive times are wall-clock values); the date alone at exactly midnight.
QString ArchiveDateTimeText(const orvane::CivilDateTime& at, const QLocale& locale = QLocale());

// The locale's long date format without the weekday ("MMMM d, yyyy" for en_US): the date
// pickers' 145 pixels hold the long date, not "Thursday, December 17, 2026".
QString LongDateFormatWithoutWeekday(const QLocale& locale = QLocale());

} // namespace orvanevideo
