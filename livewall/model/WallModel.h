#pragma once
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CellMachine.h"
#include "RecordOrder.h"
#include "RecordingFiles.h"
#include "ControlSettings.h"
#include "MotionEvents.h"
#include "MotionOrder.h"
#include "GridLayout.h"
#include "Retry.h"
#include "SourceCatalog.h"
#include "orvane/qt/SharedSize.h"

namespace orvane::qt {
class Worker;
}

namespace livevideo {

class FrameWorker;
struct FrameSlot;
class NewsBell;
struct MotionNews;

using SteadyTime = std::chrono::steady_clock::time_point;

// A login typed for a server, as the requests send it (ANSI texts). Never written anywhere.
struct Login {
    std::string User;
    std::string Password;
};

// One window of the wall as the model keeps it. Ages come from the steady clock; FrameTime, from
// the wall clock in UTC, only labels a picture and names its snapshot (in local time).
struct Cell {
    CellPhase Phase = CellPhase::Stopped;
    Failure Kind = Failure::Transient; // of the last failure, while Failed
    QString Message;                   // of the last failure
    SteadyTime RetryAt{};              // when the worker tries again, while Failed
    QImage Frame;
    std::string Bytes;                 // what Frame was decoded from, as received
    QDateTime FrameTime;
    SteadyTime Received{};
    std::uint64_t Frames = 0;
    int Starts = 0;                    // workers started for this window
    QString Assigned;                  // the source the server's list gave it, when it has none of its own
    // Recording: asked for by the operator (or the settings), and what the worker reports.
    bool Record = false;
    std::uint64_t RecordTurn = 0;      // counts the times Record was turned on
    bool Writing = false;              // a file is being written
    QString RecordFile;                // the file written last
    std::chrono::milliseconds RecordLength{0};
    QString RecordProblem;             // why recording stopped by itself
    // Motion, while the detector runs for the window's source.
    bool Motion = false;               // in an event
    double MotionScore = 0;            // of the newest frame (0..1)
    orvane::motion::BlockSet Changed;  // the blocks that changed in the newest frame
};

// The live wall without its window: the control's settings, the sixteen cells and their workers,
// the server's list of playable sources, the logins typed for servers, the detection of an
// outage, and which cells are in sight. Every change of what a cell plays goes through one place
// that starts, keeps or lets go its worker, so calling it twice changes nothing. A worker let go
// is aborted and freed once it has ended: the UI thread never waits for one, except in stopAll().
// Lives on the UI thread and is used from it only; its workers hand their results to it there.
class WallModel final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WallModel)

public:
    // A picture with no new frame for longer than this is marked as old.
    static constexpr std::chrono::milliseconds kStaleAfter{2000};

    explicit WallModel(QObject* parent = nullptr);
    ~WallModel() override;

    // The control's calls. `window` is 1..16 (checked by the caller).
    const ControlSettings& settings() const { return m_settings; }
    // Takes the settings and (re)starts each window they say is playing, once.
    void applySettings(const ControlSettings& settings);
    // Selects the window, plays it and brings it into view.
    void openWindow(int window);
    void closeWindow(int window);
    void closeAllWindows();
    // Another server: its list is read anew; the playing windows start again.
    void setServer(const QString& host, const QString& port);
    // An empty moniker gives the window back to the server's list of sources.
    void setSource(int window, const QString& moniker);
    // The Record property: recording on for every playing window, or off for every window; the
    // settings keep what was asked.
    void setRecord(bool on);
    // The "Record" of one window's menu; a window that does not play is not recorded. The settings
    // then record when any window does.
    void setWindowRecord(int window, bool on);
    // Whether any window records (the Record property as read).
    bool recording() const;
    // The MotionDetector property: every playing window runs the detector on its frames.
    void setMotionDetector(bool on);
    bool motionDetector() const { return m_settings.MotionDetector; }
    // The detector's settings for the window's source (the defaults when it plays none); setting
    // them keeps them in the settings by source and tells the window's worker.
    SourceMotion motionOf(int window) const;
    void setSensitivity(int window, int sensitivity); // 1..10, checked by the caller
    void setMask(int window, const orvane::motion::BlockSet& mask);
    // The events found, newest last, and the file each ended one is appended to
    // (motion-events.csv in the recordings folder).
    const MotionEventList& motionEvents() const { return m_motionEvents; }
    QString motionLogPath() const;
    // Why the last line could not be appended to that file (empty once one is): the wall goes on
    // without it.
    QString motionLogProblem() const { return m_motionLogProblem; }
    // The received bytes of the window's newest frame. Throws std::runtime_error when it shows
    // none, or when that frame is older than kStaleAfter.
    std::string snapshotBytes(int window) const;
    // Ends every worker and waits for them (within a second, whatever the server does); an
    // event still open ends with them.
    void stopAll();

    // What is in sight.
    const GridView& grid() const { return m_grid; }
    void select(int window);
    void setLayout(int cells);
    void setMaximised(int window); // 0 restores
    // Turns `pages` pages on (back when negative), stopping at the first and the last.
    void turnPage(int pages);
    // Moves the selection by `step` windows in reading order, turning to the page that shows it.
    void moveSelection(int step);
    // The size a visible window's picture is shown at, in device pixels, for its worker to decode at.
    void setCellArea(int window, QSize devicePixels);

    // What the cells show.
    const Cell& cell(int window) const { return m_cells[index(window)]; }
    QString serverText() const;
    QString sourceOf(int window) const;
    QString nameOf(int window) const;     // short, for the cell
    QString fullNameOf(int window) const; // the display name
    bool isStale(int window, SteadyTime now) const;
    QString stateText(int window, SteadyTime now) const;
    // The failure a cell shows over its picture, and why its recording stopped by itself.
    QString problemText(int window, SteadyTime now) const;
    // "REC" and the running length of the file while the window records, "REC" while it waits
    // for its first frame, "REC stopped" when recording stopped by itself; empty otherwise.
    QString recordText(int window) const;
    // "MOTION" while the window's source is in an event; empty otherwise.
    QString motionText(int window) const;
    std::uint64_t framesShown() const { return m_framesShown; }

    // The server's list of playable sources.
    bool catalogRead() const { return m_catalogRead; }
    const std::vector<CatalogSource>& catalog() const { return m_catalog; }
    // Starts a read unless the list is read or being read.
    void readCatalog();
    // Reads of the list begun so far.
    int catalogReads() const { return m_catalogReads; }

    // A cell lost its server (no connection, a reset, a time-out) since the list was last read.
    bool outage() const { return m_outage; }
    int workerStarts() const { return m_workerStarts; }
    // Workers let go that have not ended yet.
    int retiringWorkers() const { return static_cast<int>(m_retiring.size()); }

    // Logins, kept in this object's memory only, by server.
    bool loginNeeded() const;
    // The server answered the last login given for it with a refusal.
    bool loginRefused() const;
    QString lastLoginUser() const;
    // Every cell of the current server (and a read of its list) asks again with this login.
    void giveLogin(const QString& user, const QString& password);

signals:
    // The window's picture or state changed: only its cell needs drawing.
    void cellChanged(int window);
    // More than one cell, or what is in sight, or the list changed.
    void wallChanged();
    // A login given for the current server was refused: the operator is asked once more.
    void loginRefusedAgain();
    // An event began, ended or was dropped from the list.
    void motionEventsChanged();

private:
    struct WorkerKey {
        QString Host;
        QString Port;
        QString Source;
        std::string User;
        std::string Password;
        friend bool operator==(const WorkerKey&, const WorkerKey&) = default;
    };
    struct Slot {
        std::unique_ptr<FrameWorker> Worker;
        WorkerKey Key;
        std::shared_ptr<orvane::qt::SharedSize> Area = std::make_shared<orvane::qt::SharedSize>();
        std::shared_ptr<std::atomic<bool>> Shown = std::make_shared<std::atomic<bool>>(false);
        // Each worker gets an order of its own: one let go never takes the next source's names.
        std::shared_ptr<RecordOrder> Record = std::make_shared<RecordOrder>();
        // Likewise for the detector: each worker has its own.
        std::shared_ptr<MotionOrder> Motion = std::make_shared<MotionOrder>();
    };
    struct LoginRecord {
        std::optional<Login> Given;
        QString User;
        bool Refused = false;
    };

    static std::size_t index(int window) { return static_cast<std::size_t>(window - 1); }
    Cell& cellAt(int window) { return m_cells[index(window)]; }
    const CatalogSource* catalogEntryOf(int window) const;
    std::optional<Login> loginFor(const QString& server) const;

    // The one place that starts and lets go workers: makes the window's worker match what it
    // plays (none, or one for its server, source and login).
    void syncWorker(int window);
    void syncWorkers();
    void letGo(std::unique_ptr<orvane::qt::Worker> worker);
    // Ends the recording of the window's worker (its file closes as the worker ends, on its
    // thread) and gives the next worker a fresh order.
    void retireRecordOrder(int window);
    // Tells the window's worker what to record, from the settings, the window and its source.
    void updateRecordTarget(int window);
    void updateRecordTargets();
    void takeRecordStatus(int window, const RecordStatus& status);
    // Tells the window's worker whether its detector runs, with the settings of its source.
    void updateMotionTarget(int window);
    void updateMotionTargets();
    void takeMotionNews(int window, const MotionNews& news);
    // The window's open event as its newest frame left it (still over the threshold or not).
    void followOpenEvent(int window, double peak, std::chrono::system_clock::time_point lastOver);
    // The window's worker goes, or its detector stops: an open event ends at the last frame the
    // cell showed, and the cell shows no motion.
    void endMotion(int window);
    void clearMotion(int window);
    void logMotionEvent(const MotionEventEntry& entry);
    void letGoAllCells();
    void sweepRetired();
    void clearPicture(int window);
    void takeNews();
    void takeDelivery(int window, const std::shared_ptr<FrameSlot>& slot);
    void noteLoginRefusal(const std::string& userSent);

    void restartCatalog();
    void dropCatalogReader();
    void forgetCatalog();
    void takeCatalog(const CatalogResult& result);
    void assign();

    // problemText() without the recording's reason.
    QString sourceProblemText(int window, SteadyTime now) const;
    void bringIntoView(int window);
    void gridChanged();
    void publishVisibility();

    ControlSettings m_settings;
    GridView m_grid;
    std::array<Cell, kWindowCount> m_cells;
    std::array<Slot, kWindowCount> m_slots;
    std::vector<std::unique_ptr<orvane::qt::Worker>> m_retiring;
    std::shared_ptr<RecordingNames> m_recordingNames = std::make_shared<RecordingNames>();
    QTimer m_sweep;
    // Workers ring when their slots hold news; the news is taken one display frame later, for
    // every cell at once.
    std::shared_ptr<NewsBell> m_bell;
    QTimer m_newsClock;
    std::uint64_t m_framesShown = 0;
    int m_workerStarts = 0;

    std::unique_ptr<SourceCatalog> m_catalogReader;
    std::string m_catalogUser; // the login user its read sends
    int m_catalogGeneration = 0;
    int m_catalogReads = 0;
    std::vector<CatalogSource> m_catalog;
    bool m_catalogRead = false;       // m_catalog holds the current server's list
    bool m_catalogNeedsLogin = false; // the last read ended asking for a login
    QString m_catalogProblem;         // the last read's failure, while it is tried again
    bool m_outage = false;
    // When a frame last came from the server: a failure to reach it in an attempt begun before
    // then is older news, not a new outage.
    SteadyTime m_lastAnswer{};
    QHash<QString, LoginRecord> m_logins;
    MotionEventList m_motionEvents;
    // The open event of each window in m_motionEvents, with its peak and its last frame over the
    // threshold as far as the worker has told: an event the model ends itself ends there.
    struct OpenEvent {
        std::uint64_t Id = 0; // 0: none
        double Peak = 0;
        QDateTime LastOver;
    };
    std::array<OpenEvent, kWindowCount> m_openEvents{};
    std::uint64_t m_motionTurn = 0; // counts the times the detector was turned on
    QString m_motionLogProblem;
};

} // namespace livevideo
