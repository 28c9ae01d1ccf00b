#include "MotionEventsModel.h"

#include <algorithm>

namespace livevideo {

MotionEventsModel::MotionEventsModel(const MotionEventList& events, QObject* parent)
    : QAbstractTableModel(parent), m_events(events)
{
    for (auto it = events.entries().rbegin(); it != events.entries().rend(); ++it)
        m_ids.push_back(it->Id);
}

void MotionEventsModel::sync()
{
    const auto& entries = m_events.entries();
    // Rows whose events left the list (the oldest, at the bottom), removed in runs from the end.
    for (int row = static_cast<int>(m_ids.size()) - 1; row >= 0;) {
        if (m_events.find(m_ids[static_cast<std::size_t>(row)])) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !m_events.find(m_ids[static_cast<std::size_t>(first - 1)]))
            --first;
        beginRemoveRows(QModelIndex(), first, row);
        m_ids.erase(m_ids.begin() + first, m_ids.begin() + row + 1);
        endRemoveRows();
        row = first - 1;
    }
    // The list only adds at its end, with growing Ids: what is newer than the top row goes on
    // top, and the rows left are then the rest of the list in order. A list that does not fit
    // that (made anew) is shown anew.
    const std::uint64_t newest = m_ids.empty() ? 0 : m_ids.front();
    std::vector<std::uint64_t> added;
    for (auto it = entries.rbegin(); it != entries.rend() && it->Id > newest; ++it)
        added.push_back(it->Id);
    if (added.size() + m_ids.size() != entries.size()) {
        beginResetModel();
        m_ids.clear();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            m_ids.push_back(it->Id);
        endResetModel();
        return;
    }
    const int kept = static_cast<int>(m_ids.size());
    if (!added.empty()) {
        beginInsertRows(QModelIndex(), 0, static_cast<int>(added.size()) - 1);
        m_ids.insert(m_ids.begin(), added.begin(), added.end());
        endInsertRows();
    }
    // An open event may have ended, or its frame been dropped, since the rows were drawn.
    if (kept > 0)
        emit dataChanged(index(static_cast<int>(added.size()), 0), index(rowCount() - 1, ColumnCount - 1));
}

const MotionEventEntry* MotionEventsModel::entryAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    return m_events.find(m_ids[static_cast<std::size_t>(row)]);
}

int MotionEventsModel::rowOf(std::uint64_t id) const
{
    // Newest first: Ids fall down the rows.
    const auto it = std::lower_bound(m_ids.begin(), m_ids.end(), id, std::greater<>());
    return it != m_ids.end() && *it == id ? static_cast<int>(it - m_ids.begin()) : -1;
}

QString MotionEventsModel::timeText(const MotionEventEntry& entry)
{
    return entry.Start.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString MotionEventsModel::lengthText(const MotionEventEntry& entry)
{
    if (entry.open())
        return QStringLiteral("open");
    // To the nearest second, but an event never reads as lasting none.
    const qint64 ms = entry.Start.msecsTo(entry.End);
    const qint64 seconds = ms <= 0 ? 0 : std::max<qint64>(1, (ms + 500) / 1000);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString MotionEventsModel::peakText(const MotionEventEntry& entry)
{
    return QStringLiteral("%1%").arg(qRound(std::clamp(entry.PeakScore, 0.0, 1.0) * 100));
}

int MotionEventsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_ids.size());
}

int MotionEventsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MotionEventsModel::data(const QModelIndex& index, int role) const
{
    const MotionEventEntry* entry = index.isValid() ? entryAt(index.row()) : nullptr;
    if (!entry)
        return {};
    if (role == kIdRole)
        return QVariant::fromValue<qulonglong>(entry->Id);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignVCenter | Qt::AlignLeft));
    if (role == Qt::DecorationRole && index.column() == PictureColumn)
        return entry->Thumbnail;
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case TimeColumn:
        return timeText(*entry);
    case SourceColumn:
        return entry->Source;
    case LengthColumn:
        return lengthText(*entry);
    case PeakColumn:
        return peakText(*entry);
    default:
        return {};
    }
}

QVariant MotionEventsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case TimeColumn:
        return QStringLiteral("Time");
    case SourceColumn:
        return QStringLiteral("Source");
    case LengthColumn:
        return QStringLiteral("Length");
    case PeakColumn:
        return QStringLiteral("Peak score");
    case PictureColumn:
        return QStringLiteral("Picture");
    default:
        return {};
    }
}

} // namespace livevideo
