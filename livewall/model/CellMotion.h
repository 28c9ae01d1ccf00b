#pragma once
#include <QImage>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "MotionOrder.h"
#include "orvane/media/MediaWriter.h"
#include "orvane/motion/Detector.h"

namespace livevideo {

// The start or the end of one event, as a worker reports it: queued for the UI thread (never
// overwritten by a newer frame) and told to the cell's recording.
struct MotionNews {
    bool Started = false; // false: it ended
    // Wall-clock times of the frames concerned, as they arrived: the frame the event started on,
    // and (with an end) the last frame over the threshold.
    orvane::media::Clock::time_point Start{};
    orvane::media::Clock::time_point End{};
    std::chrono::steady_clock::time_point EndSteady{}; // the same end, for ages
    double PeakScore = 0;
    // At the start only: a small picture of the start frame and the JPEG it came from.
    QImage Thumbnail;
    std::shared_ptr<const std::string> Frame;
};

// What the detector made of one frame, for the cell to show.
struct MotionFrame {
    double Score = 0;
    orvane::motion::BlockSet Changed;
    bool InEvent = false;
    std::optional<MotionNews> News;
    // While InEvent, the open event as far as it has come: its start, its last frame over the
    // threshold and its peak. A recording turned on during the event takes it up from these, and
    // an event the wall ends itself (its window stopped) ends with them.
    orvane::media::Clock::time_point EventStart{};
    orvane::media::Clock::time_point LastOver{};
    double EventPeak = 0;
};

// The motion side of one cell's worker: runs an orvane::motion::Detector on each decoded frame
// while the order asks for it, and turns its results (in steady milliseconds) into news with
// wall-clock times. New settings reach the running detector; turning it off (or on anew) ends an
// open event. The worker's thread only; throws nothing.
class CellMotion final {
public:
    static constexpr int kThumbnailWidth = 160;

    explicit CellMotion(std::shared_ptr<const MotionOrder> order);

    // Follows the order. Returns the end of an event the detector had open when it was turned
    // off or turned on anew.
    std::optional<MotionNews> follow();
    bool on() const { return m_detector.has_value(); }
    // The detector's verdict on one decoded frame (Format_RGB32), received at `steady` / `wall`.
    // A frame it cannot read scores nothing.
    MotionFrame process(const QImage& picture, std::string_view jpeg, std::chrono::steady_clock::time_point steady,
                        orvane::media::Clock::time_point wall);
    // Ends an open event now (the source stops).
    std::optional<MotionNews> finish();

private:
    MotionNews ended(const orvane::motion::MotionEvent& event) const;

    std::shared_ptr<const MotionOrder> m_order;
    std::uint64_t m_version = 0;
    MotionTarget m_target;
    std::optional<orvane::motion::Detector> m_detector;
    // The open event's start and its last frame over the threshold, in both clocks.
    orvane::media::Clock::time_point m_startWall{};
    std::int64_t m_lastOverMs = 0;
    orvane::media::Clock::time_point m_lastOverWall{};
    std::chrono::steady_clock::time_point m_lastOverSteady{};
};

} // namespace livevideo
