#pragma once
#include <QImage>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "JpegFrame.h"
#include "orvane/HttpClient.h"

namespace orvanevideo {

// What a frame worker draws into; implemented by the viewer windows, called on the UI thread only.
class IFrameView {
public:
    virtual void ShowStatusText(const QString& text) = 0;
    // A null image (empty body) clears the picture.
    virtual void ShowPicture(const QImage& picture) = 0;
    // The picture's area on screen in device pixels: a picture is never decoded much larger.
    virtual QSize PictureArea() const = 0;

protected:
    ~IFrameView() = default;
};

// The polling loop shared by the live and the archive worker: one HttpClient for the worker's
// whole life (so the connection is kept alive), every status text and frame handed to the UI
// thread by a blocking call, a 250 ms pause after a failure only, a yield after a good frame, and
// a stop flag looked at at the top of each pass. The window must outlive the running thread: it
// is released only after finished(), and waits for its workers (serving events) when destroyed.
class TFrameWorker : public QThread {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrameWorker)

public:
    // window: the QObject living on the UI thread that view belongs to; neither is owned.
    TFrameWorker(QObject* window, IFrameView* view, int readTimeoutMs);
    ~TFrameWorker() override;

    // Before start() only.
    void SetCredentials(std::string login, std::string password);

    // UI thread; takes effect at the top of the next pass, cutting a failure pause short.
    void RequestStop();
    bool StopRequested() const { return m_stop.load(); }

    static constexpr int kFailurePauseMs = 250;
    static const char* const kConnecting;

protected:
    void run() final;
    void Execute();

    // The address of the next request, its success text, and what follows a shown frame.
    virtual std::string RequestUrl() const = 0;
    virtual std::string DoneStatus(std::size_t bytes) const = 0;
    virtual void FrameShown() {}

private:
    // Runs on the worker as finished() is emitted, after the queued notices of the owners.
    void PublishEnd();
    void ShowStatus();
    void ShowFrame();
    void ReportFailure(const std::string& text);
    void Pause();

    QObject* m_window;
    IFrameView* m_view;
    const int m_readTimeoutMs;
    std::string m_login;
    std::string m_password;
    std::string m_statusText;
    orvane::ServerResponse m_response;
    TJpegDecoder m_decoder; // used on the UI thread only, inside a hand-over

    std::atomic<bool> m_stop{false};
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseWake;
};

} // namespace orvanevideo
