#pragma once
#include <QDateEdit>
#include <QTime>

#include "orvane/ArchiveTime.h"

namespace orvanevideo {

// A date picker that shows and changes the date only, yet holds a full date and time: the time
// of day it was given stays, to the millisecond, whatever date the program or the user sets.
class TArchiveDatePicker final : public QDateEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TArchiveDatePicker)

public:
    TArchiveDatePicker(const QTime& timeOfDay, QWidget* parent);

    QTime TimeOfDay() const { return m_timeOfDay; }
    // The picker's wall-clock fields as they stand (no time-zone conversion).
    orvane::CivilDateTime Value() const;

private:
    QTime m_timeOfDay;
};

} // namespace orvanevideo
