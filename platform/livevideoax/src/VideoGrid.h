#pragma once
#include <QImage>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <string>

#include "ControlSettings.h"
#include "FrameWorker.h"

namespace livevideo {

// The control's window: sixteen video windows in a 4 x 4 grid; the selected one is drawn over
// its neighbours at twice the size. Holds the control's settings and one frame worker per
// playing window. UI thread only. For tests and automation it publishes its state as dynamic
// properties: "server", "selectedWindow", "playingWindows", "sources", "framesShown".
class VideoGrid final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VideoGrid)

public:
    VideoGrid();
    ~VideoGrid() override;

    const ControlSettings& settings() const { return m_settings; }
    // Stops every worker, takes the settings and starts the windows they say are playing.
    void applySettings(const ControlSettings& settings);

    // `window` is 1..16 (checked by the caller).
    void openWindow(int window);
    void closeWindow(int window);
    void closeAllWindows();
    void setServer(const QString& host, const QString& port);
    void setSourceOfSelected(const QString& moniker);
    // The received bytes of the selected window's newest frame, empty when it shows none.
    const std::string& selectedFrameBytes() const;
    void setRecord(bool on);
    void setMotionDetector(bool on);

    // Ends every worker and waits for them.
    void stopAll();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Pane {
        QImage Frame;
        std::string Bytes;    // what Frame was decoded from, as received
        QImage Scaled;        // Frame at another size, while the pane's size differs from it
        qint64 ScaledKey = 0; // cacheKey of the frame Scaled was made from
        QString Status;
        int Frames = 0;
        // Where the pane's picture goes, in device pixels, for its worker to decode at.
        std::shared_ptr<orvane::qt::SharedSize> Area = std::make_shared<orvane::qt::SharedSize>();
        std::unique_ptr<FrameWorker> Worker;
    };

    void startWorker(int window);
    void stopWorker(int window);
    void restartPlaying();
    void takeDelivery(int window, const std::shared_ptr<FrameSlot>& slot);
    void assignDiscovered(const QStringList& monikers);
    QRect cellRect(int window) const;
    QRect paneRect(int window) const;
    int windowAt(const QPoint& point) const;
    void publishState();
    void publishAreas();
    Pane& pane(int window) { return m_panes[static_cast<std::size_t>(window - 1)]; }

    ControlSettings m_settings;
    std::array<Pane, kWindowCount> m_panes;
    int m_framesShown = 0;
};

} // namespace livevideo
