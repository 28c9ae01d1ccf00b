/*
 * Keeps events in rising Id order and bounds them on each add, first by count, then by frame
 * bytes. m_frameBytes must equal the summed size of the frames still held, so a frame's size is
 * subtracted before it goes. find is a binary search that relies on the Id order, and end builds
 * on find.
 */
#include "MotionEvents.h"

#include <algorithm>
#include <utility>

namespace livevideo {

std::uint64_t MotionEventList::add(MotionEventEntry entry)
{
    entry.Id = m_nextId++;
    if (entry.Frame)
        m_frameBytes += entry.Frame->size();
    m_entries.push_back(std::move(entry));
    while (m_entries.size() > kMaxEvents) {
        // The oldest ended event goes: one still open is kept until its end is written down.
        auto oldest = std::find_if(m_entries.begin(), m_entries.end(), [](const MotionEventEntry& e) { return !e.open(); });
        // With every event open the oldest goes anyway, so the count stays bounded.
        if (oldest == m_entries.end())
            oldest = m_entries.begin();
        if (oldest->Frame)
            m_frameBytes -= oldest->Frame->size();
        m_entries.erase(oldest);
    }
    // The oldest frames go first; their thumbnails stay.
    for (auto it = m_entries.begin(); m_frameBytes > kMaxFrameBytes && it != m_entries.end(); ++it) {
        if (it->Frame) {
            m_frameBytes -= it->Frame->size();
            // Gives up only the list's share: a copy of the pointer held elsewhere keeps the
            // bytes.
            it->Frame.reset();
        }
    }
    return m_entries.back().Id;
}

const MotionEventEntry* MotionEventList::find(std::uint64_t id) const
{
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                     [](const MotionEventEntry& e, std::uint64_t wanted) { return e.Id < wanted; });
    return it != m_entries.end() && it->Id == id ? &*it : nullptr;
}

const MotionEventEntry* MotionEventList::end(std::uint64_t id, const QDateTime& end, double peakScore)
{
    auto* entry = const_cast<MotionEventEntry*>(find(id));
    if (!entry)
        return nullptr;
    entry->End = end;
    // A lower closing score never reduces the peak.
    entry->PeakScore = std::max(entry->PeakScore, peakScore);
    return entry;
}

} // namespace livevideo
