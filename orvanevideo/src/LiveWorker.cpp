#include "LiveWorker.h"

#include <QThread>

#include <atomic>
#include <exception>
#include <memory>

#include "FrameMailbox.h"
#include "orvane/ContentType.h"
#include "orvane/jpeg/FrameDecoder.h"

namespace orvanevideo {

namespace {

// One answer on its way from the fetcher to the decoder: a frame (its body and its "Done!" line)
// or a failure (its line). The buffers go round: the mailbox hands each side back an older one.
struct Answer {
    bool isFrame = false;
    bool headerRead = false; // the fetcher read the frame's header (an empty body has none)
    std::string body;
    std::string text;
};

void swap(Answer& a, Answer& b) noexcept
{
    using std::swap;
    swap(a.isFrame, b.isFrame);
    swap(a.headerRead, b.headerRead);
    a.body.swap(b.body);
    a.text.swap(b.text);
}

} // namespace

// Everything the two threads touch, owned by the worker's body so that it outlives the run.
struct TLiveWorker::Pipeline {
    Reporter reporter;
    orvane::RequestSettings settings;
    std::string url;
    std::shared_ptr<TFrameTap> tap;
    FrameMailbox<Answer> mailbox;
    // Written by the decoder: the last answer it dealt with was a frame it showed. The fetcher
    // reads it only to decide whether a header is worth reading early.
    std::atomic<bool> showing{false};

    Pipeline(Reporter r, orvane::RequestSettings s, std::string u, std::shared_ptr<TFrameTap> t)
        : reporter(std::move(r)), settings(std::move(s)), url(std::move(u)), tap(std::move(t))
    {
    }

    bool ahead() const { return showing.load() && CoreToSpare(); }
    void fetch(orvane::qt::WorkerControl& control);
    void decodeAndShow(orvane::qt::WorkerControl& control);
    // One answer on the view: a frame decoded and shown, or a failure's line and pause. Whoever
    // runs it has the picture side to itself (the mailbox's protocol); `letNextGo` runs before
    // the decode when the next request may go meanwhile.
    template <class LetNextGo>
    void show(Answer& answer, orvane::qt::WorkerControl& control, LetNextGo letNextGo);

    // The picture side, used by one thread at a time: the companion between take() and done(),
    // the fetcher after waitUntilIdle() until its next put().
    orvane::jpeg::FrameDecoder decoder;
    std::int32_t shown = 0;
};

void TLiveWorker::StartLive(std::string url)
{
    auto pipeline = std::make_shared<Pipeline>(reporter(), requestSettings(), std::move(url), m_tap);
    setBody([pipeline](orvane::qt::WorkerControl& control) { pipeline->fetch(control); });
    start();
}

void TLiveWorker::Pipeline::fetch(orvane::qt::WorkerControl& control)
{
    const Running running;
    orvane::HttpClient http(settings);
    const orvane::qt::WorkerControl::Connection connection(control, http);
    reporter.showConnecting();

    orvane::ServerResponse response;
    Answer answer;
    orvane::jpeg::FrameDecoder headerReader;
    {
        const orvane::qt::CompanionThread decoder([this, &control] { decodeAndShow(control); });
        for (;;) {
            // The decoder frees the slot once the next request may go: at once for a frame
            // decoded ahead, else when it is done (a failure's pause included).
            mailbox.waitUntilFree();
            if (control.stopRequested())
                break;
            try {
                response.Body.clear();
                http.Get(url, response);
                if (orvane::IsJpegResponse(response.ContentType)) {
                    // Recorded as it came, stamped on arrival; the recording judges the bytes.
                    tap->offer(response.Body, orvane::media::Clock::now());
                    // A body without a readable header fails here, before the next request. An
                    // empty one has no header to read: it clears the picture, as one at a time.
                    answer.headerRead = ahead();
                    if (answer.headerRead && !response.Body.empty())
                        headerReader.checkHeader(response.Body);
                    answer.isFrame = true;
                    composeDone(answer.text, response.Body.size());
                    answer.body.swap(response.Body);
                } else {
                    answer.isFrame = false;
                    answer.text.assign(kConnecting);
                    answer.text += " Failed! ContentType = ";
                    answer.text += response.ContentType;
                    answer.text += '.';
                }
            } catch (const std::exception& error) {
                answer.isFrame = false;
                answer.text.assign(kConnecting);
                answer.text += " Failed! ";
                answer.text += error.what();
            }
            if (answer.isFrame && answer.headerRead) {
                mailbox.put(answer);
                QThread::yieldCurrentThread();
            } else {
                // Nothing to do meanwhile: handing the answer over would only add two thread
                // switches to a frame's way (many windows, or a failure), so this thread shows it.
                mailbox.waitUntilIdle();
                show(answer, control, [] {});
            }
        }
        // The decoder shows what is in the slot still, then ends; joined before the client goes.
        mailbox.close();
    }
}

void TLiveWorker::Pipeline::decodeAndShow(orvane::qt::WorkerControl& control)
{
    Answer answer;
    while (mailbox.take(answer)) {
        show(answer, control, [this] { mailbox.release(); });
        mailbox.done();
    }
}

template <class LetNextGo>
void TLiveWorker::Pipeline::show(Answer& answer, orvane::qt::WorkerControl& control, LetNextGo letNextGo)
{
    // A frame whose header was read lets the next request go while it is decoded, unless a
    // failure came since it was fetched.
    if (answer.isFrame && answer.headerRead && ahead())
        letNextGo();
    bool failed = !answer.isFrame;
    if (answer.isFrame) {
        try {
            // Decoded at the smallest scale that covers the view as it is now, and stretched to
            // it as the view paints: a stretch here would be one more pass over every picture.
            // A damaged body fails here and the previous frame stays.
            const QImage picture = decoder.decode(answer.body, reporter.area(), orvane::jpeg::FrameDecoder::Fit::Cover);
            reporter.showFrame(picture, answer.body, answer.text, shown);
            shown = nextFrame(shown);
            showing = true;
        } catch (const std::exception& error) {
            failed = true;
            answer.text.assign(kConnecting);
            answer.text += " Failed! ";
            answer.text += error.what();
        }
    }
    if (failed) {
        showing = false;
        reporter.showFailure(control, answer.text);
        control.pause(std::chrono::milliseconds(kFailurePauseMs));
    }
}

} // namespace orvanevideo
