#include "CellRecorder.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <utility>

namespace livevideo {

CellRecorder::CellRecorder(std::shared_ptr<const RecordOrder> order, std::shared_ptr<RecordingNames> names)
    : m_order(std::move(order)), m_names(std::move(names))
{
}

CellRecorder::~CellRecorder()
{
    close();
}

void CellRecorder::refresh()
{
    const std::uint64_t version = m_order->version();
    if (version == m_version)
        return;
    m_target = m_order->get();
    m_version = version;
    // The operator asked anew (or the names changed): a refusal of the old target is forgotten.
    if (m_target.On)
        m_status.Problem.clear();
}

bool CellRecorder::follow()
{
    const RecordStatus before = m_status;
    refresh();
    if (m_writer && !m_target.On)
        end(orvane::media::EndReason::Stopped);
    // A tail that runs out while no frame comes (the source failed) still ends its file.
    else if (m_writer && m_target.OnlyMotion)
        endTail(std::chrono::steady_clock::now());
    return m_status != before;
}

bool CellRecorder::take(std::string_view jpeg, orvane::media::Clock::time_point arrived,
                        std::chrono::steady_clock::time_point now, const MotionNews* news,
                        const orvane::media::RecordedEvent* ongoing)
{
    const RecordStatus before = m_status;
    refresh();
    if (m_writer) {
        // Another folder or another name is another file; so is a file that has run its length,
        // one whose recording was turned off and on again, and one of the other kind (every
        // frame, or only what moves).
        const bool moved = m_writing.Folder != m_target.Folder || m_writing.DisplayName != m_target.DisplayName
                           || m_writing.Moniker != m_target.Moniker || m_writing.Server != m_target.Server
                           || m_writing.Turn != m_target.Turn || m_writing.OnlyMotion != m_target.OnlyMotion;
        if (!m_target.On)
            end(orvane::media::EndReason::Stopped);
        else if (moved || fileIsDue(m_openedAt, now, m_target.FileLength))
            endBehind();
    }
    if (!m_target.On || !m_target.OnlyMotion)
        forgetMotion();
    if (m_target.On && m_target.OnlyMotion) {
        takeMotion(jpeg, arrived, now, news, ongoing);
        return m_status != before;
    }
    if (!m_writer && m_target.On && m_version != m_failedVersion && !open(arrived, now))
        return m_status != before;
    if (m_writer)
        write(jpeg, arrived);
    // A new length is a change too: the strip shows it.
    return m_status != before;
}

void CellRecorder::endTail(std::chrono::steady_clock::time_point now)
{
    if (!m_openEvent && m_tailUntil && now > *m_tailUntil) {
        m_tailUntil.reset();
        end(orvane::media::EndReason::Stopped);
    }
}

void CellRecorder::takeMotion(std::string_view jpeg, orvane::media::Clock::time_point arrived,
                              std::chrono::steady_clock::time_point now, const MotionNews* news,
                              const orvane::media::RecordedEvent* ongoing)
{
    // The last event's tail ran out before this frame: its file ends, and this frame waits.
    endTail(now);
    const bool starts = news && news->Started;
    // An event under way that this recording has not heard begin (recording was turned on, or
    // asked again after a failure, during it) is taken up from this frame.
    const bool joins = !starts && ongoing && !m_openEvent;
    if (!starts && !joins && !m_openEvent && !m_tailUntil) {
        m_lead.add(jpeg, arrived, now, m_target.Lead, m_target.LeadBytes);
        return;
    }
    if (!m_writer) {
        if (m_version == m_failedVersion)
            return; // refused: nothing more until the operator asks again
        const auto first = m_lead.frames().empty() ? arrived : m_lead.frames().front().Arrived;
        if (!open(first, now))
            return;
        for (const LeadInBuffer::Frame& f : m_lead.take()) {
            if (!write(f.Jpeg, f.Arrived))
                return;
        }
        // A file that took over from one that ran its length carries the event on.
        if (m_openEvent)
            m_writer->noteEvent(*m_openEvent);
    }
    if (starts) {
        m_openEvent = orvane::media::RecordedEvent{"motion", news->Start, std::nullopt, news->PeakScore};
        m_tailUntil.reset();
        m_writer->noteEvent(*m_openEvent);
    } else if (joins) {
        m_openEvent = orvane::media::RecordedEvent{"motion", ongoing->start, std::nullopt, ongoing->peakScore};
        m_tailUntil.reset();
        m_writer->noteEvent(*m_openEvent);
    }
    if (!write(jpeg, arrived))
        return;
    if (news && !news->Started)
        note(*news);
}

void CellRecorder::note(const MotionNews& news)
{
    if (news.Started || !m_openEvent)
        return;
    m_openEvent->end = news.End;
    m_openEvent->peakScore = std::max(m_openEvent->peakScore, news.PeakScore);
    if (m_writer)
        m_writer->noteEvent(*m_openEvent);
    m_openEvent.reset();
    m_tailUntil = news.EndSteady + m_target.Tail;
}

void CellRecorder::forgetMotion()
{
    m_lead.clear();
    m_openEvent.reset();
    m_tailUntil.reset();
}

bool CellRecorder::write(std::string_view jpeg, orvane::media::Clock::time_point arrived)
{
    try {
        m_writer->addFrame(jpeg, arrived);
        // Whole seconds: what the strip shows, so the status changes once a second.
        m_status.Length = std::chrono::floor<std::chrono::seconds>(m_writer->length());
        return true;
    } catch (const std::exception& e) {
        // The writer has ended the file itself, closed, hashed and described.
        m_status.Problem = e.what();
        m_failedVersion = m_version;
        end(m_writer->summary().reason);
        forgetMotion();
        return false;
    }
}

bool CellRecorder::open(orvane::media::Clock::time_point arrived, std::chrono::steady_clock::time_point now)
{
    // The local time names the file only; the UI thread has set up the time zone before any
    // worker runs, so this reads it without setting it up again.
    const std::time_t seconds = orvane::media::Clock::to_time_t(arrived);
    std::tm local{};
    localtime_r(&seconds, &local);
    std::filesystem::path file;
    try {
        file = m_names->claim(recordingFile(m_target.Folder, m_target.DisplayName, m_target.Moniker, local));
        orvane::media::RecordingInfo info;
        info.displayName = m_target.DisplayName;
        info.moniker = m_target.Moniker;
        info.server = m_target.Server;
        info.program = "LiveVideoAx";
        info.programVersion = ORVANE_VERSION;
        info.timing = orvane::media::Timing::ClientClock;
        m_writer = std::make_unique<orvane::media::MediaWriter>(file, std::move(info));
    } catch (const std::exception& e) {
        if (!file.empty())
            m_names->release(file);
        m_status.Problem = e.what();
        m_status.Writing = false;
        m_failedVersion = m_version;
        return false;
    }
    m_writing = m_target;
    m_openedAt = now;
    m_claimed = file;
    m_status.Writing = true;
    m_status.File = m_writer->summary().file;
    m_status.Length = std::chrono::milliseconds(0);
    m_status.Problem.clear();
    return true;
}

void CellRecorder::end(orvane::media::EndReason reason)
{
    if (!m_writer)
        return;
    const orvane::media::RecordingSummary& summary = m_writer->close(reason);
    // A file that could not be finished (its hash or description not written) is a reason too.
    if (m_status.Problem.empty() && !summary.errorText.empty() && reason == orvane::media::EndReason::Stopped)
        m_status.Problem = summary.errorText;
    m_names->release(m_claimed);
    m_writer.reset();
    m_status.Writing = false;
    m_status.Length = std::chrono::milliseconds(0);
}

void CellRecorder::endBehind()
{
    // At most one file closing: the one before has had a whole file's length to end.
    m_closing.reset();
    std::shared_ptr<orvane::media::MediaWriter> writer(std::move(m_writer));
    m_closing = std::make_unique<orvane::qt::CompanionThread>([writer] { writer->close(orvane::media::EndReason::Stopped); });
    m_names->release(m_claimed);
    m_status.Writing = false;
    m_status.Length = std::chrono::milliseconds(0);
}

void CellRecorder::close()
{
    end(orvane::media::EndReason::Stopped);
    m_closing.reset();
}

} // namespace livevideo
