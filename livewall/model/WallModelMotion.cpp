#include "WallModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "FrameWorker.h"
#include "MotionLog.h"

// The model's side of motion detection: what the windows' workers are told, what the cells show
// of it, the events list and its file. The detector itself runs on the workers (CellMotion).
namespace livevideo {

namespace {

QDateTime utcOf(orvane::media::Clock::time_point t)
{
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count(), Qt::UTC);
}

} // namespace

void WallModel::setMotionDetector(bool on)
{
    if (on && !m_settings.MotionDetector)
        ++m_motionTurn;
    m_settings.MotionDetector = on;
    if (!on) {
        for (int w = 1; w <= kWindowCount; ++w)
            endMotion(w);
    }
    updateMotionTargets();
    // Recording keeps every frame, or only what moves.
    updateRecordTargets();
    emit wallChanged();
}

SourceMotion WallModel::motionOf(int window) const
{
    const auto it = m_settings.Motion.find(sourceOf(window));
    return it == m_settings.Motion.end() ? SourceMotion{} : it->second;
}

void WallModel::setSensitivity(int window, int sensitivity)
{
    const QString source = sourceOf(window);
    if (source.isEmpty())
        return;
    m_settings.Motion[source].Sensitivity = sensitivity;
    // Every window that plays the source takes it.
    updateMotionTargets();
}

void WallModel::setMask(int window, const orvane::motion::BlockSet& mask)
{
    const QString source = sourceOf(window);
    if (source.isEmpty())
        return;
    m_settings.Motion[source].Mask = mask;
    updateMotionTargets();
}

QString WallModel::motionLogPath() const
{
    return recordFolderOf(m_settings) + QStringLiteral("/motion-events.csv");
}

QString WallModel::motionText(int window) const
{
    return m_settings.MotionDetector && cell(window).Motion ? QStringLiteral("MOTION") : QString();
}

void WallModel::updateMotionTarget(int window)
{
    const QString source = sourceOf(window);
    MotionTarget target;
    target.On = m_settings.MotionDetector && m_settings.PlayingWindows.count(window) != 0 && !source.isEmpty();
    if (target.On) {
        const SourceMotion motion = motionOf(window);
        target.Sensitivity = motion.Sensitivity;
        target.Mask = motion.Mask;
        target.Turn = m_motionTurn;
    }
    m_slots[index(window)].Motion->set(target);
}

void WallModel::updateMotionTargets()
{
    for (int w = 1; w <= kWindowCount; ++w)
        updateMotionTarget(w);
}

void WallModel::takeMotionNews(int window, const MotionNews& news)
{
    OpenEvent& event = m_openEvents[index(window)];
    std::uint64_t& open = event.Id;
    if (news.Started) {
        // A start the model has not seen the end of before: the earlier one ends where this begins.
        if (open) {
            if (const MotionEventEntry* ended = m_motionEvents.end(open, utcOf(news.Start), 0))
                logMotionEvent(*ended);
            open = 0;
        }
        if (!m_settings.MotionDetector)
            return; // told before the worker heard the detector was turned off
        MotionEventEntry entry;
        entry.Start = utcOf(news.Start);
        entry.Source = fullNameOf(window);
        entry.Moniker = sourceOf(window);
        entry.Window = window;
        entry.PeakScore = news.PeakScore;
        entry.Thumbnail = news.Thumbnail;
        entry.Frame = news.Frame;
        event = {m_motionEvents.add(std::move(entry)), news.PeakScore, utcOf(news.End)};
        return;
    }
    // An end the model made itself already (the detector off, the worker let go) is not told twice.
    if (!open)
        return;
    if (const MotionEventEntry* ended = m_motionEvents.end(open, utcOf(news.End), news.PeakScore))
        logMotionEvent(*ended);
    open = 0;
}

void WallModel::followOpenEvent(int window, double peak, std::chrono::system_clock::time_point lastOver)
{
    OpenEvent& event = m_openEvents[index(window)];
    if (event.Id) {
        event.Peak = peak;
        event.LastOver = utcOf(lastOver);
    }
}

void WallModel::endMotion(int window)
{
    OpenEvent& event = m_openEvents[index(window)];
    if (event.Id) {
        // It ends at its last frame over the threshold that the worker told of, with the peak
        // so far: the same end and peak the recording's description gets.
        if (const MotionEventEntry* entry = m_motionEvents.find(event.Id)) {
            const QDateTime end = event.LastOver.isValid() ? std::max(event.LastOver, entry->Start) : entry->Start;
            if (const MotionEventEntry* ended = m_motionEvents.end(event.Id, end, event.Peak))
                logMotionEvent(*ended);
        }
        event = {};
        emit motionEventsChanged();
    }
    clearMotion(window);
}

void WallModel::clearMotion(int window)
{
    Cell& c = cellAt(window);
    c.Motion = false;
    c.MotionScore = 0;
    c.Changed.reset();
}

void WallModel::logMotionEvent(const MotionEventEntry& entry)
{
    try {
        appendMotionLine(motionLogPath(), entry);
        m_motionLogProblem.clear();
    } catch (const std::exception& e) {
        // The wall goes on; the reason waits where the window can show it.
        m_motionLogProblem = QString::fromUtf8(e.what());
    }
}

} // namespace livevideo
