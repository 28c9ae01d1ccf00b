#pragma once
#include <QLocale>
#include <QString>

#include "orvane/ArchiveTime.h"

namespace orvanevideo {

// A range time as the list shows it: the locale's short date (with a four-digit year), a blank and its long time (without
// a time-zone name: archive times are wall-clock values); the date alone at exactly midnight.
QString ArchiveDateTimeText(const orvane::CivilDateTime& at, const QLocale& locale = QLocale());

} // namespace orvanevideo
