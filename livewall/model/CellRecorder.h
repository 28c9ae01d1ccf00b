#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "CellMotion.h"
#include "LeadInBuffer.h"
#include "RecordOrder.h"
#include "RecordingFiles.h"
#include "orvane/media/MediaWriter.h"
#include "orvane/qt/Worker.h"

namespace livevideo {

// The recording side of one cell's worker: writes each frame it is given into the current file,
// begins a new file when the file has run its length or the target's folder or names changed,
// and ends the file when recording is no longer asked for. A file that cannot be made or written
// stops recording with its reason until the UI thread asks again (a new target version); the
// writer leaves the file so far closed, hashed and described. A file that gives way to the next
// is closed on a thread of its own (hashing a long file takes seconds, which the picture must not
// wait for); one turned off, or the last, on the worker's. The worker's thread only; the
// destructor closes the file (the container, its hash and its description) and waits for a file
// still closing.
// With the target's OnlyMotion, frames wait in a LeadInBuffer and a file is written only from an
// event's start (with the lead-in before it) until Tail after its end; a new event within the
// tail goes on in the same file. The events' times go into the file's description.
class CellRecorder final {
public:
    CellRecorder(std::shared_ptr<const RecordOrder> order, std::shared_ptr<RecordingNames> names);
    ~CellRecorder();
    CellRecorder(const CellRecorder&) = delete;
    CellRecorder& operator=(const CellRecorder&) = delete;

    bool wanted() const { return m_order->wanted(); }
    // Records one frame as received (the writer keeps only JPEG pictures), taken on arrival at
    // `arrived`, with the news the detector made of it, if any, and the detector's open event when
    // the frame is in one (a recording turned on during an event takes it up). True when the
    // status changed. Throws nothing.
    bool take(std::string_view jpeg, orvane::media::Clock::time_point arrived,
              std::chrono::steady_clock::time_point now, const MotionNews* news = nullptr,
              const orvane::media::RecordedEvent* ongoing = nullptr);
    // An event's end that came with no frame (the detector turned off, the source stopping).
    void note(const MotionNews& news);
    // Follows a target turned off without a frame to record (a cell whose source stopped
    // answering still closes its file when asked). True when the status changed.
    bool follow();
    // Ends the current file as stopped, if any.
    void close();
    const RecordStatus& status() const { return m_status; }

private:
    void refresh();
    void takeMotion(std::string_view jpeg, orvane::media::Clock::time_point arrived,
                    std::chrono::steady_clock::time_point now, const MotionNews* news,
                    const orvane::media::RecordedEvent* ongoing);
    // Ends the file of an event whose tail ran out by `now`.
    void endTail(std::chrono::steady_clock::time_point now);
    // Writes one frame into the open file; false (the file ended, with the reason) when it failed.
    bool write(std::string_view jpeg, orvane::media::Clock::time_point arrived);
    void forgetMotion();
    bool open(orvane::media::Clock::time_point arrived, std::chrono::steady_clock::time_point now);
    void end(orvane::media::EndReason reason);
    // Ends the file as stopped on the closing thread, after the file closing before it.
    void endBehind();

    std::shared_ptr<const RecordOrder> m_order;
    std::shared_ptr<RecordingNames> m_names;
    RecordTarget m_target;
    std::uint64_t m_version = 0; // of m_target; 0: none read yet
    std::uint64_t m_failedVersion = 0;
    std::unique_ptr<orvane::media::MediaWriter> m_writer;
    RecordTarget m_writing; // the target the open file was made for
    std::filesystem::path m_claimed;
    std::unique_ptr<orvane::qt::CompanionThread> m_closing; // a file given way to the next
    std::chrono::steady_clock::time_point m_openedAt{};
    RecordStatus m_status;
    // Recording only what moves: the frames before an event, the event open now, and when the
    // last one's tail runs out.
    LeadInBuffer m_lead;
    std::optional<orvane::media::RecordedEvent> m_openEvent;
    std::optional<std::chrono::steady_clock::time_point> m_tailUntil;
};

} // namespace livevideo
