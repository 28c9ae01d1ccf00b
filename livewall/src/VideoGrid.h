#pragma once
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QWidget>

#include <array>
#include <string>

#include "CellPainter.h"
#include "WallModel.h"

class QMenu;

namespace orvane::qt {
class LoginDialog;
}

namespace livevideo {

// The control's window: draws the wall's model (a grid of 1, 4, 9 or 16 cells, or one maximised)
// and takes the mouse, the keys and the context menu. Everything the wall does lives in the model,
// which this window owns; the control's calls are passed on to it. A few read-only properties
// tell a host (and its tests) what the wall does without reaching into the model. UI thread only.
class VideoGrid final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VideoGrid)
    Q_PROPERTY(qulonglong framesShown READ framesShown)
    Q_PROPERTY(int selectedWindow READ selectedWindow)
    Q_PROPERTY(int maximisedWindow READ maximisedWindow)
    Q_PROPERTY(QString server READ server)
    Q_PROPERTY(QVariantList playingWindows READ playingWindows)
    Q_PROPERTY(QVariantList liveWindows READ liveWindows)
    Q_PROPERTY(QVariantList recordingWindows READ recordingWindows)
    Q_PROPERTY(QVariantList motionWindows READ motionWindows)

public:
    VideoGrid();
    ~VideoGrid() override;

    WallModel& model() { return m_model; }
    const WallModel& model() const { return m_model; }

    // The control's calls, as the model takes them.
    const ControlSettings& settings() const { return m_model.settings(); }
    void applySettings(const ControlSettings& settings) { m_model.applySettings(settings); }
    void openWindow(int window) { m_model.openWindow(window); }
    void closeWindow(int window) { m_model.closeWindow(window); }
    void closeAllWindows() { m_model.closeAllWindows(); }
    void setServer(const QString& host, const QString& port) { m_model.setServer(host, port); }
    void setSourceOfSelected(const QString& moniker);
    void setRecord(bool on) { m_model.setRecord(on); }
    bool recording() const { return m_model.recording(); }
    // The MotionDetector property and the menu's "Motion detector" both come here.
    void setMotionDetector(bool on) { m_model.setMotionDetector(on); }
    std::string snapshotBytes(int window) const { return m_model.snapshotBytes(window); }
    void stopAll() { m_model.stopAll(); }

    qulonglong framesShown() const { return m_model.framesShown(); }
    int selectedWindow() const { return m_model.settings().SelectedWindow; }
    int maximisedWindow() const { return m_model.grid().Maximised; }
    QString server() const { return m_model.serverText(); }
    QVariantList playingWindows() const;
    // The playing windows whose newest frame is fresh (not marked old).
    QVariantList liveWindows() const;
    // The windows writing a recording file now.
    QVariantList recordingWindows() const;
    // The windows whose source is in a motion event now (none while the detector is off).
    QVariantList motionWindows() const;

    // Opens the login box for the current server, unless it is open; it does not block the wall.
    void askLogin();
    // Opens the box that changes the server.
    void askServer();
    // Opens the mask editor on the window's current frame (or raises the one open).
    void editMask(int window);
    // Opens "Motion events..." (or raises the one open); it follows the model while open.
    Q_INVOKABLE void showMotionEvents();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    // What a cell's strip last showed that changes with time alone.
    struct Drawn {
        bool Stale = false;
        QString State;
        QString Problem;
    };
    // A frame that did not come at its cell's size, scaled once.
    struct Scaled {
        QImage Image;
        qint64 Key = 0; // cacheKey of the frame it was made from
    };

    QRect cellRect(int window) const { return m_model.grid().cellRect(window, size()); }
    void cellChanged(int window);
    void wallChanged();
    void publishAreas();
    void checkTimes();
    void saveSnapshotAs(int window);
    void fillMenu(QMenu& menu, int window);
    // The entries of the window's menu for its detector (sensitivity, mask), and the control's
    // own (the detector on or off, the events list).
    void addMotionEntries(QMenu& menu, int window);
    void addDetectorEntries(QMenu& menu);

    WallModel m_model;
    std::array<Drawn, kWindowCount> m_drawn;
    std::array<Scaled, kWindowCount> m_scaled;
    std::array<StripCache, kWindowCount> m_strips;
    QTimer m_clock;
    QPointer<orvane::qt::LoginDialog> m_login;
    QPointer<QWidget> m_serverBox;
    QPointer<QWidget> m_maskEditor;
    QPointer<QWidget> m_eventsBox;
};

} // namespace livevideo
