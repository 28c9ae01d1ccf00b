#pragma once
#include <QDateTime>
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace livevideo {

// One stretch of motion a window's detector found, as the events list shows it.
struct MotionEventEntry {
    std::uint64_t Id = 0;   // given by the list, never reused
    QDateTime Start;        // UTC: the frame the event started on
    QDateTime End;          // UTC: its last frame over the threshold; invalid while it is open
    QString Source;         // the display name
    QString Moniker;
    int Window = 0;         // 1..16
    double PeakScore = 0;   // 0..1
    QImage Thumbnail;       // small, kept for every event
    // The received JPEG the event started on, for showing the frame whole; null once dropped to
    // keep the list's memory bounded (the thumbnail stays).
    std::shared_ptr<const std::string> Frame;

    bool open() const { return !End.isValid(); }
};

// The last kMaxEvents events, newest last, with the full frames of the newest of them up to
// kMaxFrameBytes in all. Headless; one thread.
class MotionEventList final {
public:
    static constexpr std::size_t kMaxEvents = 1000;
    static constexpr std::size_t kMaxFrameBytes = std::size_t{64} << 20;

    // Adds an event (its Id is set here) and returns the Id; beyond kMaxEvents the oldest ended
    // one goes (one still open stays until its end is known).
    std::uint64_t add(MotionEventEntry entry);
    // Ends the event with that Id; nothing when it has left the list. Returns the entry ended.
    const MotionEventEntry* end(std::uint64_t id, const QDateTime& end, double peakScore);
    const std::deque<MotionEventEntry>& entries() const { return m_entries; }
    const MotionEventEntry* find(std::uint64_t id) const;

private:
    std::deque<MotionEventEntry> m_entries;
    std::uint64_t m_nextId = 1;
    std::size_t m_frameBytes = 0;
};

} // namespace livevideo
