#pragma once
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

#include "orvane/HttpClient.h"
#include "orvane/qt/SharedSize.h"
#include "orvane/qt/Worker.h"

namespace orvanevideo {

// What a frame worker draws into; implemented by the viewer windows, called on the UI thread only.
class IFrameView {
public:
    virtual void ShowStatusText(const QString& text) = 0;
    // A picture decoded for the view's current area, and the received bytes it came from, which
    // the view may keep (swap out) to decode again at another size. A null picture (empty body)
    // clears the view. `frame` is the frame's number: the one the request named for playback, the
    // count of frames shown before it for live video.
    virtual void ShowFrame(const QImage& picture, std::string& bytes, std::int32_t frame) = 0;

protected:
    ~IFrameView() = default;
};

// The base of the live and the playback worker: the window they report to, the texts and the
// pause they share, and the blocking hand-overs of status texts and frames. A worker's loop lives
// in its body (see orvane::qt::Worker), which owns one HttpClient for the worker's whole life, so
// the connection is kept alive. The window must outlive the running thread: it is released only
// after finished(), and waits for its workers (serving events) when destroyed.
// UI thread, except where a member says otherwise.
class TFrameWorker : public orvane::qt::Worker {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrameWorker)

public:
    // window: the QObject living on the UI thread that view belongs to; neither is owned.
    // area: where the view publishes the size its pictures are shown at.
    TFrameWorker(QObject* window, IFrameView* view, std::shared_ptr<const orvane::qt::SharedSize> area,
                 int readTimeoutMs);

    // Before the start only.
    void SetCredentials(std::string login, std::string password);

    static constexpr int kFailurePauseMs = 250;
    static const char* const kConnecting;

    // Any thread: whether a frame worker may keep a second core busy, as fewer of them run than
    // the machine has cores (more keep every core busy on their own).
    static bool CoreToSpare();

protected:
    // A loop's way to its window: copied into the body, any thread.
    class Reporter final {
    public:
        Reporter(QObject* window, IFrameView* view, std::shared_ptr<const orvane::qt::SharedSize> area);

        // The size the view shows pictures at now.
        QSize area() const { return m_area->load(); }
        // Blocking hand-overs; throw what the view throws, or Error when the window is gone.
        void showStatus(const std::string& text) const;
        // A worker's first line, kConnecting. A window already going is no failure of the worker:
        // its stop flag ends the loop that follows.
        void showConnecting() const;
        // The picture, then `status` (so the "Done!" line comes with its frame). The view may swap
        // `bytes` for an older buffer, which the next answer then fills.
        void showFrame(const QImage& picture, std::string& bytes, const std::string& status,
                       std::int32_t frame) const;
        // A failed pass's text, unless the worker was stopped (its last request was aborted on
        // purpose: nothing to tell anyone) or the window has gone.
        void showFailure(const orvane::qt::WorkerControl& control, const std::string& text) const;

    private:
        QObject* m_window;
        IFrameView* m_view;
        std::shared_ptr<const orvane::qt::SharedSize> m_area;
    };

    // While one lives on a worker's thread, the worker counts as running (for CoreToSpare()).
    class Running final {
    public:
        Running();
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
    };

    Reporter reporter() const { return Reporter(m_window, m_view, m_area); }
    orvane::RequestSettings requestSettings() const;
    // The number after `frame`, stopping at the largest there is.
    static std::int32_t nextFrame(std::int32_t frame);
    // "Connecting to video source .... Done! <bytes> bytes recived." into `text`, reusing it.
    static void composeDone(std::string& text, std::size_t bytes);

private:
    QObject* m_window;
    IFrameView* m_view;
    std::shared_ptr<const orvane::qt::SharedSize> m_area;
    int m_readTimeoutMs;
    std::string m_login;
    std::string m_password;
};

} // namespace orvanevideo
