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
    // clears the view.
    virtual void ShowFrame(const QImage& picture, std::string& bytes) = 0;

protected:
    ~IFrameView() = default;
};

// The polling loop shared by the live and the archive worker: one HttpClient for the worker's
// whole life (so the connection is kept alive), each frame decoded here for the view's current
// area, then every status text and frame handed to the UI thread by a blocking call; a 250 ms
// pause after a failure only, a yield after a good frame, and a stop flag looked at at the top of
// each pass. A stop aborts the request under way. The window must outlive the running thread: it
// is released only after finished(), and waits for its workers (serving events) when destroyed.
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

    static constexpr int kFailurePauseMs = 250;
    static const char* const kConnecting;

protected:
    // Sets the loop up and starts the thread; once only.
    void StartPolling(NextUrl nextUrl, DoneStatus doneStatus);

private:
    struct Loop;
    QObject* m_window;
    IFrameView* m_view;
    std::shared_ptr<const orvane::qt::SharedSize> m_area;
    int m_readTimeoutMs;
    std::string m_login;
    std::string m_password;
};

} // namespace orvanevideo
