#pragma once
#include <QAbstractTableModel>

#include <cstdint>
#include <vector>

#include "MotionEvents.h"

namespace livevideo {

// The events list as rows for a view, newest first: time, source, length, peak score and the
// thumbnail. It reads the list it is given (which must outlive it) and follows it only when
// told (sync()), by inserting, removing and updating rows rather than resetting, so that a
// view keeps its selection and position. UI thread only.
class MotionEventsModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MotionEventsModel)

public:
    enum Column { TimeColumn, SourceColumn, LengthColumn, PeakColumn, PictureColumn, ColumnCount };
    // The event's Id (qulonglong) under this role, in every column.
    static constexpr int kIdRole = Qt::UserRole + 1;

    explicit MotionEventsModel(const MotionEventList& events, QObject* parent = nullptr);

    // Brings the rows in line with the list after it changed.
    void sync();
    // The event shown in that row, or null (no such row, or it has left the list).
    const MotionEventEntry* entryAt(int row) const;
    // The row showing the event with that Id, or -1.
    int rowOf(std::uint64_t id) const;

    // The texts the rows show: local time to the second; "m:ss" (at least "0:01"), or "open"
    // while the event runs; the peak score as a whole percentage.
    static QString timeText(const MotionEventEntry& entry);
    static QString lengthText(const MotionEventEntry& entry);
    static QString peakText(const MotionEventEntry& entry);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const MotionEventList& m_events;
    std::vector<std::uint64_t> m_ids; // the rows' events, newest first
};

} // namespace livevideo
