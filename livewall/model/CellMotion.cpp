/*
 * Feeds decoded frames to a motion detector and turns its results into start and end news stamped
 * in both clocks. follow() compares the order's version with the last one read and then creates,
 * adjusts or drops the detector; process() runs it on a frame and notes the times of the latest
 * frame over the threshold; ended() builds the closing news from those notes. The detector counts
 * in steady milliseconds only, so the notes are what ties its events back to the wall clock.
 */
#include "CellMotion.h"

#include <exception>
#include <utility>

namespace livevideo {

namespace {

// The detector's time scale. process() also compares this number with the event's endMs, so both
// must come from the same conversion.
std::int64_t msOf(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

} // namespace

CellMotion::CellMotion(std::shared_ptr<const MotionOrder> order) : m_order(std::move(order)) {}

std::optional<MotionNews> CellMotion::follow()
{
    // Read before get(): if the order changes between the two calls, the older number is stored
    // and the next call fetches the target again.
    const std::uint64_t version = m_order->version();
    if (version == m_version)
        return std::nullopt;
    m_version = version;
    const MotionTarget before = m_target;
    m_target = m_order->get();
    std::optional<MotionNews> end;
    // A changed Turn ends the event even when On was true before and still is. finish() has to
    // come before the reset, because the open event lives in the detector.
    if (m_detector && (!m_target.On || m_target.Turn != before.Turn)) {
        end = finish();
        m_detector.reset();
    }
    if (!m_target.On)
        return end;
    orvane::motion::DetectorSettings settings;
    settings.mask = m_target.Mask;
    try {
        if (!m_detector) {
            settings.sensitivity = m_target.Sensitivity;
            m_detector.emplace(settings);
        } else {
            // The running detector keeps what it has learnt of the scene.
            m_detector->setSensitivity(m_target.Sensitivity);
            m_detector->setMask(m_target.Mask);
        }
    } catch (const std::exception&) {
        // A sensitivity out of range (the model checks it first): the default, or the one before.
        if (!m_detector)
            m_detector.emplace(orvane::motion::DetectorSettings{orvane::motion::kDefaultSensitivity, m_target.Mask});
    }
    return end;
}

MotionFrame CellMotion::process(const QImage& picture, std::string_view jpeg,
                                std::chrono::steady_clock::time_point steady, orvane::media::Clock::time_point wall)
{
    MotionFrame out;
    if (!m_detector || picture.isNull())
        return out;
    const QImage rgb = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                           ? picture
                           : picture.convertToFormat(QImage::Format_RGB32);
    const std::int64_t ms = msOf(steady);
    orvane::motion::FrameResult r;
    try {
        r = m_detector->process({rgb.constBits(), rgb.width(), rgb.height(), rgb.bytesPerLine(),
                                 orvane::motion::PixelFormat::Rgb32},
                                ms);
    } catch (const std::exception&) {
        return out; // a frame it cannot read, or a time before the last: nothing of it counts
    }
    out.Score = r.score;
    out.Changed = r.changed;
    using orvane::motion::EventPhase;
    // An endMs equal to this frame's time means the frame itself was over the threshold. With
    // frames over it at 1000 and 1200 and a quiet one at 1400, endMs stays 1200 and so do the
    // notes.
    if ((r.phase == EventPhase::Started || r.phase == EventPhase::Continues) && r.event.endMs == ms) {
        m_lastOverMs = ms;
        m_lastOverWall = wall;
        m_lastOverSteady = steady;
    }
    out.InEvent = r.phase == EventPhase::Started || r.phase == EventPhase::Continues;
    if (r.phase == EventPhase::Started)
        m_startWall = wall;
    if (out.InEvent) {
        out.EventStart = m_startWall;
        out.LastOver = m_lastOverWall;
        out.EventPeak = r.event.peakScore;
    }
    if (r.phase == EventPhase::Started) {
        MotionNews news;
        news.Started = true;
        news.Start = wall;
        news.End = wall;
        news.EndSteady = steady;
        news.PeakScore = r.event.peakScore;
        news.Thumbnail = rgb.width() > kThumbnailWidth ? rgb.scaledToWidth(kThumbnailWidth, Qt::SmoothTransformation)
                                                        : rgb.copy();
        // The view is the caller's, so the bytes are copied for news that outlives this call.
        news.Frame = std::make_shared<const std::string>(jpeg);
        out.News = std::move(news);
    } else if (r.phase == EventPhase::Ended) {
        out.News = ended(r.event);
    }
    return out;
}

// Leaves the detector in place, so on() stays true afterwards; only follow() drops it.
std::optional<MotionNews> CellMotion::finish()
{
    if (!m_detector)
        return std::nullopt;
    const auto event = m_detector->finish();
    if (!event)
        return std::nullopt;
    return ended(*event);
}

MotionNews CellMotion::ended(const orvane::motion::MotionEvent& event) const
{
    // Started stays false, which marks the news as an end, and the picture fields stay empty.
    MotionNews news;
    news.Start = m_startWall;
    // The detector's end is its last frame over the threshold, which this object noted as it came.
    news.End = event.endMs == m_lastOverMs ? m_lastOverWall : m_startWall;
    news.EndSteady = m_lastOverSteady;
    news.PeakScore = event.peakScore;
    return news;
}

} // namespace livevideo
