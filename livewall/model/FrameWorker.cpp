#include "FrameWorker.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>

#include "CellRecorder.h"
#include "orvane/ContentType.h"
#include "orvane/Error.h"
#include "orvane/Escape.h"
#include "orvane/HttpClient.h"
#include "orvane/ServerUrl.h"
#include "orvane/jpeg/FrameDecoder.h"

namespace livevideo {

namespace {

// Short enough that a silent server is noticed soon; a stop aborts a request at once anyway.
constexpr std::int32_t kReadTimeoutMs = 3000;
// At most 25 frames a second per cell, the rate cameras send: a period, not a pause after each
// frame, so the time a frame takes to fetch and decode does not slow a cell below it.
constexpr std::chrono::milliseconds kFramePeriod{40};
// A hidden cell decodes for its detector only: the smallest of the decoder's scales that covers
// the detector's grey picture (1/8 of a camera's frame, typically).
const QSize kDetectorArea(orvane::motion::kGreyWidth, orvane::motion::kMinGreyHeight);

// A failure whose class the worker decides itself rather than the request.
class Refused final : public std::runtime_error {
public:
    explicit Refused(const std::string& message) : std::runtime_error(message) {}
};

// A frame that came whole from a server that answers, but does not decode: this source's trouble.
class Damaged final : public std::runtime_error {
public:
    explicit Damaged(const std::string& message) : std::runtime_error(message) {}
};

Failure failureOf(const std::exception& e)
{
    if (dynamic_cast<const Refused*>(&e))
        return Failure::Permanent;
    if (dynamic_cast<const Damaged*>(&e))
        return Failure::Transient;
    return classifyFailure(e);
}

} // namespace

// Everything the thread touches, owned by the thread's body so that it outlives the run.
struct FrameWorker::Loop {
    FrameSource source;
    std::shared_ptr<NewsBell> bell;
    std::shared_ptr<FrameSlot> slot;
    std::shared_ptr<const orvane::qt::SharedSize> area;
    std::shared_ptr<const std::atomic<bool>> shown;
    std::shared_ptr<const RecordOrder> record;
    std::shared_ptr<RecordingNames> names;
    std::shared_ptr<const MotionOrder> motion;
    orvane::jpeg::FrameDecoder decoder;
    RetryDelay delay;

    void run(orvane::qt::WorkerControl& control);
    // Fills the slot under its lock and rings unless the slot held news already (the UI thread
    // has been told then). A template, not a std::function: it runs for every frame.
    template <class Fill>
    void post(const Fill& fill)
    {
        bool schedule = false;
        {
            std::lock_guard lock(slot->Mutex);
            fill(*slot);
            schedule = !std::exchange(slot->Pending, true);
        }
        if (schedule)
            bell->ring();
    }
};

FrameWorker::FrameWorker(FrameSource source, std::shared_ptr<NewsBell> bell,
                         std::shared_ptr<const orvane::qt::SharedSize> area, std::shared_ptr<const std::atomic<bool>> shown,
                         std::shared_ptr<const RecordOrder> record, std::shared_ptr<RecordingNames> names,
                         std::shared_ptr<const MotionOrder> motion)
{
    auto loop = std::make_shared<Loop>();
    loop->source = std::move(source);
    loop->bell = std::move(bell);
    loop->slot = m_slot;
    loop->area = std::move(area);
    loop->shown = std::move(shown);
    loop->record = std::move(record);
    loop->names = std::move(names);
    loop->motion = std::move(motion);
    setBody([loop](orvane::qt::WorkerControl& control) { loop->run(control); });
    start();
}

void FrameWorker::Loop::run(orvane::qt::WorkerControl& control)
{
    std::unique_ptr<orvane::HttpClient> client;
    std::unique_ptr<orvane::qt::WorkerControl::Connection> connection;
    orvane::ServerResponse response;
    const std::string url = orvane::BuildObjectUrl({source.Host, source.Port}, orvane::EscapeObjectId(source.Moniker),
                                                   "/video?jpeg");
    const auto dropClient = [&] {
        connection.reset();
        client.reset();
    };
    // Made and ended on this thread: closing a file (its hash, its description) is work for it,
    // not for whoever frees the worker.
    CellRecorder recorder(record, names);
    CellMotion detector(motion);
    const auto postRecord = [&] {
        post([&](FrameSlot& s) {
            s.Record = recorder.status();
            s.RecordChanged = true;
        });
    };
    const auto fillMotion = [&](FrameSlot& s, const MotionFrame& seen) {
        s.MotionChanged = true;
        s.InEvent = seen.InEvent;
        s.MotionScore = seen.Score;
        s.EventPeak = seen.EventPeak;
        s.LastOver = seen.LastOver;
        s.Changed = seen.Changed;
        if (seen.News)
            s.News.push_back(*seen.News);
    };
    // The detector turned off or anew ends its event: the recording and the cell hear of it.
    const auto followMotion = [&] {
        const bool was = detector.on();
        auto end = detector.follow();
        if (end)
            recorder.note(*end);
        if (end || was != detector.on())
            post([&](FrameSlot& s) { fillMotion(s, MotionFrame{0, {}, false, std::move(end)}); });
    };
    auto due = std::chrono::steady_clock::now(); // when the present frame was due
    // A frame that took longer than its period is followed at once, never by a burst.
    const auto waitForNextFrame = [&] {
        due = std::max(due + kFramePeriod, std::chrono::steady_clock::now());
        control.pauseUntil(due);
    };
    while (!control.stopRequested()) {
        // A recording turned off ends its file before the worker waits.
        if (recorder.follow())
            postRecord();
        followMotion();
        // A cell going out of sight unrecorded watches nothing more: its event ends here rather
        // than standing open until the cell is shown again.
        if (!shown->load() && !record->wanted()) {
            if (auto end = detector.finish()) {
                recorder.note(*end);
                post([&](FrameSlot& s) { fillMotion(s, MotionFrame{0, {}, false, std::move(end)}); });
            }
        }
        // A cell out of sight costs nothing unless it records: no request until it is shown again.
        control.waitUntil([this] { return shown->load() || record->wanted(); });
        if (control.stopRequested())
            break;
        // Frames are due one period apart on a fixed schedule, so a late wake-up does not push
        // every later frame back: the cell keeps the camera's rate. One that comes back from a
        // wait (out of sight, after a failure) starts a new schedule rather than catch up.
        const auto cycleStart = std::chrono::steady_clock::now();
        if (cycleStart - due > kFramePeriod)
            due = cycleStart;
        try {
            if (!client) {
                orvane::RequestSettings settings;
                settings.ReadTimeoutMs = kReadTimeoutMs;
                settings.Login = source.User;
                settings.Password = source.Password;
                client = std::make_unique<orvane::HttpClient>(std::move(settings));
                connection = std::make_unique<orvane::qt::WorkerControl::Connection>(control, *client);
            }
            client->Get(url, response);
            const auto arrived = orvane::media::Clock::now();
            const auto arrivedSteady = std::chrono::steady_clock::now();
            if (!orvane::IsJpegResponse(response.ContentType))
                throw Refused("ContentType = " + response.ContentType.substr(0, 80));
            followMotion();
            const bool visible = shown->load();
            // Decoded here, at the size the cell shows it: the UI thread only draws it. Out of
            // sight, only the detector needs a picture, and the smallest scale serves it.
            QImage frame;
            std::string damage;
            if (visible || (detector.on() && recorder.wanted())) {
                try {
                    frame = visible ? decoder.decode(response.Body, area->load(), orvane::jpeg::FrameDecoder::Fit::Within)
                                    : decoder.decode(response.Body, kDetectorArea, orvane::jpeg::FrameDecoder::Fit::Cover);
                    if (frame.isNull())
                        damage = "The frame is not a valid JPEG picture";
                } catch (const std::exception& e) {
                    damage = e.what();
                    frame = QImage();
                }
            }
            MotionFrame seen;
            if (detector.on() && damage.empty())
                seen = detector.process(frame, response.Body, arrivedSteady, arrived);
            // Recorded as received: the file keeps what the server sent, a frame that does not
            // decode included.
            const orvane::media::RecordedEvent ongoing{"motion", seen.EventStart, std::nullopt, seen.EventPeak};
            const bool recordChanged = recorder.take(response.Body, arrived, arrivedSteady, seen.News ? &*seen.News : nullptr,
                                                     seen.InEvent ? &ongoing : nullptr);
            if (!damage.empty()) {
                if (recordChanged)
                    postRecord();
                throw Damaged(damage);
            }
            if (!visible) {
                // Out of sight: recorded (and watched) only, not shown.
                delay.reset();
                // The detector saw the frame only when it was decoded for it (a cell that records).
                const bool watched = detector.on() && !frame.isNull();
                if (recordChanged || watched)
                    post([&](FrameSlot& s) {
                        if (recordChanged) {
                            s.Record = recorder.status();
                            s.RecordChanged = true;
                        }
                        if (watched)
                            fillMotion(s, seen);
                    });
                waitForNextFrame();
                continue;
            }
            // In UTC: local time is for labels, made on the UI thread, so workers never set up time zones.
            const QDateTime received = QDateTime::currentDateTimeUtc();
            delay.reset();
            post([&](FrameSlot& s) {
                s.Frame = std::move(frame);
                // The slot's older buffer comes back to be filled by the next response.
                s.Bytes.swap(response.Body);
                s.FrameTime = received;
                s.Received = arrivedSteady;
                s.HasFrame = true;
                s.Failed = false;
                if (recordChanged) {
                    s.Record = recorder.status();
                    s.RecordChanged = true;
                }
                if (detector.on())
                    fillMotion(s, seen);
            });
            waitForNextFrame();
        } catch (const std::exception& e) {
            // A fresh connection next time: the old one may be half-read.
            dropClient();
            if (control.stopRequested())
                break;
            const Failure kind = failureOf(e);
            const std::chrono::milliseconds wait = delay.after(kind);
            post([&](FrameSlot& s) {
                s.Failed = true;
                s.Message = QString::fromUtf8(e.what());
                s.Kind = kind;
                s.RetryIn = wait;
                s.AttemptStart = cycleStart;
            });
            control.pause(wait);
        }
    }
    // The source stops: an event still open ends with it, in the file too.
    if (auto end = detector.finish())
        recorder.note(*end);
    dropClient();
    recorder.close();
}

} // namespace livevideo
