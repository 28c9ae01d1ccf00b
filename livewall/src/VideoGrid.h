#pragma once
#include <QDateTime>
#include <QImage>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "ControlSettings.h"
#include "FrameWorker.h"
#include "GridLayout.h"
#include "SourceCatalog.h"

class QMenu;

namespace livevideo {

// The control's window: a live wall of sixteen video windows shown 1, 4, 9 or 16 at a time, one
// of them maximised on demand. Holds the control's settings, the server's playable sources (read
// once per server) and one frame worker per playing window; a window out of sight keeps its
// worker idle. UI thread only. For tests and automation it publishes its state as dynamic
// properties: "server", "selectedWindow", "playingWindows", "sources", "framesShown", "layout",
// "maximisedWindow", "visibleWindows", "names", "states", "problems", "staleWindows", "catalog".
class VideoGrid final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VideoGrid)

public:
    // A picture with no new frame for longer than this is marked as old.
    static constexpr qint64 kStaleAfterMs = 2000;

    VideoGrid();
    ~VideoGrid() override;

    const ControlSettings& settings() const { return m_settings; }
    // Stops every worker, takes the settings and starts the windows they say are playing.
    void applySettings(const ControlSettings& settings);

    // `window` is 1..16 (checked by the caller). Opening selects the window, plays it and brings
    // it into view.
    void openWindow(int window);
    void closeWindow(int window);
    void closeAllWindows();
    void setServer(const QString& host, const QString& port);
    // An empty moniker gives the window back to the server's list of sources.
    void setSource(int window, const QString& moniker);
    void setSourceOfSelected(const QString& moniker);
    void setLayout(int cells);
    void setMaximised(int window); // 0 restores
    void setRecord(bool on);
    void setMotionDetector(bool on);

    // The received bytes of the window's newest frame. Throws std::runtime_error when it shows
    // none, or when that frame is older than the stale limit.
    std::string snapshotBytes(int window) const;

    // Ends every worker and waits for them.
    void stopAll();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class Phase { Idle, NoSource, Connecting, Live, Failed };

    struct Pane {
        QImage Frame;
        std::string Bytes;    // what Frame was decoded from, as received
        QDateTime FrameTime;  // when Frame was received
        QImage Scaled;        // Frame at another size, while the cell's size differs from it
        qint64 ScaledKey = 0; // cacheKey of the frame Scaled was made from
        Phase State = Phase::Idle;
        QString Message;      // of the last failure
        Failure Kind = Failure::Transient;
        std::chrono::milliseconds RetryIn{0};
        bool StaleDrawn = false;
        qint64 AgeDrawn = -1; // whole seconds of age last drawn
        int Frames = 0;
        QString Assigned;     // the source the server's list gave this window, when it has none of its own
        // Where the cell's picture goes, in device pixels, for its worker to decode at.
        std::shared_ptr<orvane::qt::SharedSize> Area = std::make_shared<orvane::qt::SharedSize>();
        std::shared_ptr<std::atomic<bool>> Shown = std::make_shared<std::atomic<bool>>(false);
        std::unique_ptr<FrameWorker> Worker;
    };

    // Sources and workers
    QString serverText() const;
    QString sourceOf(int window) const;
    const CatalogSource* catalogEntryOf(int window) const;
    QString nameOf(int window) const;     // short, for the cell
    QString fullNameOf(int window) const; // the display name
    void startWorker(int window);
    void stopWorker(int window);
    void stopWorkers();
    void restartPlaying();
    // Starts the playing windows' workers, asks for the source list and shows the state.
    void startPlaying();
    void clearPicture(int window);
    void takeDelivery(int window, const std::shared_ptr<FrameSlot>& slot);
    void needCatalog();
    void restartCatalog();
    void dropCatalogReader();
    void forgetCatalog(); // another server's list is no list
    void takeCatalog(const CatalogResult& result);
    void assignSources();
    void askLogin(bool again);

    // View
    void bringIntoView(int window);
    void viewChanged();
    void publishVisibility();
    void publishAreas();
    void publishState();
    void checkAges();
    QString stateText(const Pane& p, bool stale, qint64 ageSeconds) const;
    QString problemText(const Pane& p) const;
    QRect cellRect(int window) const { return m_view.cellRect(window, size()); }
    void select(int window);
    void saveSnapshotAs(int window);
    void fillMenu(QMenu& menu, int window);
    Pane& pane(int window) { return m_panes[static_cast<std::size_t>(window - 1)]; }
    const Pane& pane(int window) const { return m_panes[static_cast<std::size_t>(window - 1)]; }

    ControlSettings m_settings;
    GridView m_view;
    std::array<Pane, kWindowCount> m_panes;
    int m_framesShown = 0;

    std::unique_ptr<SourceCatalog> m_catalogReader;
    int m_catalogGeneration = 0;
    std::vector<CatalogSource> m_catalog;
    bool m_catalogRead = false;  // m_catalog holds the current server's list
    QString m_catalogProblem;    // the last read's failure, while it is tried again
    bool m_outage = false;       // a cell lost its server since the list was read
    QSet<QString> m_loginAsked;  // servers this control has asked a login for
    bool m_loginOpen = false;
    QTimer m_ageTimer;
};

} // namespace livevideo
