#pragma once
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "orvane/qt/SharedSize.h"
#include "orvane/qt/Worker.h"

namespace orvanevideo {

// What a frame worker draws into; implemented by the viewer windows, called on the UI thread only.
class IFrameView {
public:
    virtual void ShowStatusText(const QString& text) = 0;
    // A picture decoded for the view's current area, and the received bytes it came from, which
    // the view may keep (swap out) to decode again at another size. A null picture (empty body)
    // clears the view. `frame` is the frame number the request named (playback counts them).
    virtual void ShowFrame(const QImage& picture, std::string& bytes, std::int32_t frame) = 0;

protected:
    ~IFrameView() = default;
};

// The polling loop shared by the live and the archive worker: one HttpClient for the worker's
// whole life (so the connection is kept alive), each frame decoded here for the view's current
// area, then every status text and frame handed to the UI thread by a blocking call; a 250 ms
// pause after a failure only, a yield after a good frame, and a stop flag looked at at the top of
// each pass. A stop aborts the request under way. The window must outlive the running thread: it
// is released only after finished(), and waits for its workers (serving events) when destroyed.
//
// With decode-ahead (for addresses that do not depend on the frame count) a second lane takes
// turns with the first while a core is free: once a frame's header has been read, the next
// request goes out on the same connection while this frame is decoded. Requests, status texts
// and frames keep their order, each hand-over stays blocking, and a failure is shown, then paused
// on, before the next frame; after a failure the lanes run one cycle at a time until a frame is
// shown again.
class TFrameWorker : public orvane::qt::Worker {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrameWorker)

public:
    // The address of the next request, and the status of a pass that got a frame, given how
    // many frames have been shown so far (the counter stops at its largest value).
    using NextUrl = std::function<std::string(std::int32_t framesShown)>;
    using DoneStatus = std::function<std::string(std::size_t bytes, std::int32_t framesShown)>;

    // window: the QObject living on the UI thread that view belongs to; neither is owned.
    // area: where the view publishes the size its pictures are shown at.
    TFrameWorker(QObject* window, IFrameView* view, std::shared_ptr<const orvane::qt::SharedSize> area,
                 int readTimeoutMs);

    // Before the start only.
    void SetCredentials(std::string login, std::string password);

    // Playback control, UI thread. A paused worker makes no request; a step while paused asks
    // once for the frame one after (+1) or before (-1) the one on show, never below frame 0,
    // and playing on goes on from the frame after the one on show.
    void SetPaused(bool paused);
    bool Paused() const;
    void Step(int delta);

    static constexpr int kFailurePauseMs = 250;
    static const char* const kConnecting;

protected:
    enum class Pipeline { OneAtATime, DecodeAhead };

    // Sets the loop up and starts the thread; once only.
    void StartPolling(NextUrl nextUrl, DoneStatus doneStatus, Pipeline pipeline = Pipeline::OneAtATime);

private:
    struct Lane;
    struct Loop;
    std::shared_ptr<Loop> m_loop;
    QObject* m_window;
    IFrameView* m_view;
    std::shared_ptr<const orvane::qt::SharedSize> m_area;
    int m_readTimeoutMs;
    std::string m_login;
    std::string m_password;
};

} // namespace orvanevideo
