#pragma once
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

#include "LiveWorker.h"
#include "TandrilSource.h"

class QStatusBar;

namespace orvanevideo {

class TFrameActions;
class TRecordAction;
class TVideoFrame;
class TCaptureForm;

// The live worker: GETs the source's one live frame address again and again through one client
// (2500 ms read time-out) and shows every JPEG answer in its window.
class TVideoCaptureThread final : public TLiveWorker {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TVideoCaptureThread)

public:
    TVideoCaptureThread(TCaptureForm* form, std::shared_ptr<const orvane::qt::SharedSize> area);

    static constexpr int kReadTimeoutMs = 2500;

    // Starts polling the live frame address.
    void Start(std::string url);
};

// The live view window of one realtime source. Owned by the main window; a closed window hides,
// stops its worker, closes its recording and deletes itself once the worker has ended, so it is
// never shown again.
class TCaptureForm final : public QWidget, public IFrameView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCaptureForm)

public:
    explicit TCaptureForm(QWidget* owner);
    ~TCaptureForm() override;

    // Caption, credentials and address from the source, then the worker starts.
    void SetSource(const TTandrilSource& source);

    TVideoCaptureThread* Thread() const { return m_thread; }
    // Pictures shown so far (UI thread), for measurements.
    std::uint64_t FramesShown() const { return m_framesShown; }

    void ShowStatusText(const QString& text) override;
    void ShowFrame(const QImage& picture, std::string& bytes, std::int32_t frame) override;
    TFrameActions* Actions() const { return m_actions; }
    TRecordAction* Record() const { return m_record; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void ThreadFinished();

    TVideoFrame* VideoFrame = nullptr;
    QStatusBar* StatusBar = nullptr;
    TVideoCaptureThread* m_thread = nullptr; // child object; ended before the window goes
    TFrameActions* m_actions = nullptr;
    TRecordAction* m_record = nullptr;
    QString m_name; // the source's display name
    std::uint64_t m_framesShown = 0;
    bool m_closed = false;
    bool m_destroying = false;
};

} // namespace orvanevideo
