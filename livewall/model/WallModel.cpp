#include "WallModel.h"

#include <QSignalBlocker>

#include <algorithm>
#include <ctime>
#include <stdexcept>
#include <utility>

#include "FrameWorker.h"
#include "NewsBell.h"
#include "SourceAssignment.h"
#include "orvane/qt/AnsiText.h"
#include "orvane/qt/Worker.h"

namespace livevideo {

namespace {

// How often workers that were let go are looked for among the ended, while there are any.
constexpr int kSweepMs = 250;
// A display frame at 60 Hz: how long news waits after the first worker rings. A screen shows no
// more pictures than that, and sixteen cells' frames taken together cost the UI thread one
// wake-up and one paint instead of one of each per frame.
constexpr int kNewsDelayMs = 16;

} // namespace

WallModel::WallModel(QObject* parent) : QObject(parent)
{
    // Recording workers read the local time to name their files. Setting up the time zone here,
    // before any worker runs, leaves them only reading it: glibc's set-up frees and copies the
    // zone's name, which no two threads should do at once.
    tzset();
    m_sweep.setInterval(kSweepMs);
    connect(&m_sweep, &QTimer::timeout, this, &WallModel::sweepRetired);
    m_newsClock.setSingleShot(true);
    m_newsClock.setInterval(kNewsDelayMs);
    connect(&m_newsClock, &QTimer::timeout, this, &WallModel::takeNews);
    m_bell = std::make_shared<NewsBell>(this, [this] {
        if (!m_newsClock.isActive())
            m_newsClock.start();
    });
    publishVisibility();
}

WallModel::~WallModel()
{
    // Nobody hears of events ended as the model goes: its receivers may be gone already.
    const QSignalBlocker quiet(this);
    stopAll();
}

// Sources and names -----------------------------------------------------------------------

QString WallModel::serverText() const
{
    return m_settings.Port.isEmpty() ? m_settings.Host : m_settings.Host + u':' + m_settings.Port;
}

QString WallModel::sourceOf(int window) const
{
    const QString& own = m_settings.Sources[index(window)];
    return own.isEmpty() ? cell(window).Assigned : own;
}

const CatalogSource* WallModel::catalogEntryOf(int window) const
{
    const QString source = sourceOf(window);
    for (const CatalogSource& s : m_catalog) {
        if (s.Moniker == source)
            return &s;
    }
    return nullptr; // a source the server's list does not name (yet)
}

QString WallModel::nameOf(int window) const
{
    const CatalogSource* entry = catalogEntryOf(window);
    return !entry ? sourceOf(window) : entry->Short.isEmpty() ? entry->Name : entry->Short;
}

QString WallModel::fullNameOf(int window) const
{
    const CatalogSource* entry = catalogEntryOf(window);
    return entry ? entry->Name : sourceOf(window);
}

// Workers ---------------------------------------------------------------------------------

std::optional<Login> WallModel::loginFor(const QString& server) const
{
    const auto found = m_logins.constFind(server);
    return found == m_logins.constEnd() ? std::nullopt : found->Given;
}

void WallModel::syncWorker(int window)
{
    Slot& slot = m_slots[index(window)];
    Cell& c = cellAt(window);
    const bool playing = m_settings.PlayingWindows.count(window) != 0;
    const QString source = playing ? sourceOf(window) : QString();
    if (source.isEmpty()) {
        if (slot.Worker) {
            retireRecordOrder(window);
            endMotion(window);
        }
        letGo(std::move(slot.Worker));
        slot.Key = {};
        const CellPhase next = nextPhase(c.Phase, playing ? CellEvent::Wait : CellEvent::Stop);
        if (next != c.Phase) {
            c.Phase = next;
            emit cellChanged(window);
        }
        return;
    }
    WorkerKey key{m_settings.Host, m_settings.Port, source, {}, {}};
    if (const auto login = loginFor(serverText())) {
        key.User = login->User;
        key.Password = login->Password;
    }
    if (slot.Worker && slot.Key == key) {
        updateRecordTarget(window);
        updateMotionTarget(window);
        return; // it runs as it should
    }
    if (slot.Worker) {
        retireRecordOrder(window);
        endMotion(window);
    }
    letGo(std::move(slot.Worker));
    if (slot.Key.Host != key.Host || slot.Key.Port != key.Port || slot.Key.Source != key.Source)
        clearPicture(window); // another source's picture; a new login keeps it
    slot.Key = key;
    // The new worker knows what to record before its first frame.
    updateRecordTarget(window);
    slot.Motion = std::make_shared<MotionOrder>();
    updateMotionTarget(window);
    FrameSource from;
    from.Host = orvane::qt::toAnsi(key.Host);
    from.Port = orvane::qt::toAnsi(key.Port);
    from.Moniker = orvane::qt::toAnsi(key.Source);
    from.User = key.User;
    from.Password = key.Password;
    slot.Worker = std::make_unique<FrameWorker>(
        std::move(from), m_bell, slot.Area, slot.Shown, slot.Record, m_recordingNames, slot.Motion);
    ++c.Starts;
    ++m_workerStarts;
    c.Phase = nextPhase(c.Phase, CellEvent::Start);
    emit cellChanged(window);
}

void WallModel::syncWorkers()
{
    for (int w = 1; w <= kWindowCount; ++w)
        syncWorker(w);
}

void WallModel::letGo(std::unique_ptr<orvane::qt::Worker> worker)
{
    if (!worker)
        return;
    // Aborted, not waited for: nothing it still brings is shown (only the present workers'
    // slots are read), and it is freed once it has ended.
    worker->abortRequest();
    m_retiring.push_back(std::move(worker));
    if (!m_sweep.isActive())
        m_sweep.start();
}

void WallModel::letGoAllCells()
{
    for (int w = 1; w <= kWindowCount; ++w) {
        Slot& slot = m_slots[index(w)];
        if (slot.Worker) {
            retireRecordOrder(w);
            endMotion(w);
        }
        letGo(std::move(slot.Worker));
        slot.Key = {};
    }
}

void WallModel::sweepRetired()
{
    std::erase_if(m_retiring, [](const std::unique_ptr<orvane::qt::Worker>& w) { return w->isFinished(); });
    if (m_retiring.empty())
        m_sweep.stop();
}

void WallModel::stopAll()
{
    std::vector<std::unique_ptr<orvane::qt::Worker>> ending = std::move(m_retiring);
    m_retiring.clear();
    for (int w = 1; w <= kWindowCount; ++w) {
        Slot& slot = m_slots[index(w)];
        if (slot.Worker)
            ending.push_back(std::move(slot.Worker));
        slot.Key = {};
        // An event still open ends now, into the list and the log.
        endMotion(w);
    }
    if (m_catalogReader)
        ending.push_back(std::move(m_catalogReader));
    ++m_catalogGeneration; // a report still on its way finds another generation here
    // Abort all first, then wait, so the waits overlap. These workers only ring this thread,
    // never wait for it, so a plain wait cannot block them; and it serves no events, as this
    // may run while the window is being torn down.
    for (const auto& w : ending)
        w->abortRequest();
    ending.clear();
    m_sweep.stop();
}

void WallModel::clearPicture(int window)
{
    Cell& c = cellAt(window);
    c.Frame = QImage();
    c.Bytes.clear();
    c.FrameTime = QDateTime();
    c.Received = SteadyTime{};
}

void WallModel::takeNews()
{
    m_bell->rearm();
    for (int window = 1; window <= kWindowCount; ++window) {
        // A copy: what a cell's news sets off (a new source list, a login) may let its worker go.
        if (const auto& worker = m_slots[index(window)].Worker) {
            const std::shared_ptr<FrameSlot> slot = worker->slot();
            takeDelivery(window, slot);
        }
    }
}

void WallModel::takeDelivery(int window, const std::shared_ptr<FrameSlot>& slot)
{
    Slot& own = m_slots[index(window)];
    Cell& c = cellAt(window);
    const CellPhase before = c.Phase;
    const Failure kindBefore = c.Kind;
    bool framed = false;
    bool failed = false;
    bool failedEarlier = false; // in an attempt begun before the server last sent a frame
    std::optional<RecordStatus> record;
    std::optional<bool> inEvent;
    double eventPeak = 0;
    std::chrono::system_clock::time_point lastOver{};
    std::vector<MotionNews> news;
    {
        std::lock_guard lock(slot->Mutex);
        if (!std::exchange(slot->Pending, false))
            return; // nothing new
        if (slot->HasFrame) {
            c.Frame = std::move(slot->Frame);
            slot->Frame = QImage();
            c.Bytes.swap(slot->Bytes);
            c.FrameTime = slot->FrameTime;
            c.Received = slot->Received;
            m_lastAnswer = std::max(m_lastAnswer, c.Received);
            slot->HasFrame = false;
            c.Phase = nextPhase(c.Phase, CellEvent::Frame);
            ++c.Frames;
            ++m_framesShown;
            framed = true;
        }
        if (slot->RecordChanged) {
            record = std::move(slot->Record);
            slot->Record = RecordStatus();
            slot->RecordChanged = false;
        }
        if (slot->MotionChanged) {
            // A verdict written before the worker heard the detector was turned off says nothing of now.
            if (m_settings.MotionDetector) {
                inEvent = slot->InEvent;
                eventPeak = slot->EventPeak;
                lastOver = slot->LastOver;
                c.MotionScore = slot->MotionScore;
                c.Changed = slot->Changed;
            }
            news.swap(slot->News);
            slot->MotionChanged = false;
        }
        if (slot->Failed) {
            c.Phase = nextPhase(c.Phase, CellEvent::Fail);
            c.Message = slot->Message;
            c.Kind = slot->Kind;
            c.RetryAt = std::chrono::steady_clock::now() + slot->RetryIn;
            slot->Failed = false;
            failed = true;
            failedEarlier = slot->AttemptStart < m_lastAnswer;
        }
    }
    if (record)
        takeRecordStatus(window, *record);
    for (const MotionNews& n : news)
        takeMotionNews(window, n);
    if (inEvent)
        c.Motion = *inEvent;
    if (inEvent && *inEvent)
        followOpenEvent(window, eventPeak, lastOver);
    if (failed)
        clearMotion(window); // nothing in sight moves while the cell shows a failure
    if (!news.empty())
        emit motionEventsChanged();
    emit cellChanged(window);
    if (failed) {
        // Only a server out of reach is an outage; one source's trouble is its cell's alone. A
        // cell that tried while the server was away and heard of it only after another cell
        // had a frame again does not start the outage anew (the list would be read twice).
        if (c.Kind == Failure::Unreachable && !failedEarlier)
            m_outage = true;
        if (c.Kind == Failure::LoginRequired && !(before == CellPhase::Failed && kindBefore == Failure::LoginRequired))
            noteLoginRefusal(own.Key.User);
    }
    // A server back after an outage may have changed what it offers.
    if (framed && before == CellPhase::Failed && kindBefore == Failure::Unreachable && m_outage && !m_catalogReader) {
        m_outage = false;
        restartCatalog();
    }
}

// The server's list ---------------------------------------------------------------------------

void WallModel::readCatalog()
{
    if (!m_catalogRead && !m_catalogReader)
        restartCatalog();
}

void WallModel::forgetCatalog()
{
    m_catalog.clear();
    m_catalogRead = false;
    m_catalogProblem.clear();
    m_catalogNeedsLogin = false;
}

void WallModel::dropCatalogReader()
{
    if (m_catalogReader)
        letGo(std::move(m_catalogReader));
    ++m_catalogGeneration;
}

void WallModel::restartCatalog()
{
    dropCatalogReader();
    CatalogServer server;
    server.Host = orvane::qt::toAnsi(m_settings.Host);
    server.Port = orvane::qt::toAnsi(m_settings.Port);
    if (const auto login = loginFor(serverText())) {
        server.User = login->User;
        server.Password = login->Password;
    }
    m_catalogUser = server.User;
    ++m_catalogReads;
    m_catalogReader = std::make_unique<SourceCatalog>(
        std::move(server), this, [this, generation = m_catalogGeneration](const CatalogResult& r) {
            if (generation == m_catalogGeneration)
                takeCatalog(r);
        });
}

void WallModel::takeCatalog(const CatalogResult& result)
{
    if (!result.Done) {
        m_catalogProblem = result.Message;
        if (result.LoginRequired) {
            dropCatalogReader(); // it has ended: read again once a login is typed
            m_catalogNeedsLogin = true;
            noteLoginRefusal(m_catalogUser);
        }
        updateRecordTargets(); // recorded under their monikers while no list names them
        emit wallChanged();
        return;
    }
    dropCatalogReader();
    m_catalog = result.Sources;
    m_catalogRead = true;
    m_catalogProblem.clear();
    m_catalogNeedsLogin = false;
    assign();
    syncWorkers();
    emit wallChanged();
}

void WallModel::assign()
{
    WindowTexts before;
    for (int w = 1; w <= kWindowCount; ++w)
        before[index(w)] = cell(w).Assigned;
    std::vector<QString> playable;
    for (const CatalogSource& s : m_catalog)
        playable.push_back(s.Moniker);
    const WindowTexts after = assignSources(m_settings.Sources, before, playable);
    for (int w = 1; w <= kWindowCount; ++w)
        cellAt(w).Assigned = after[index(w)];
}

// The control's calls ---------------------------------------------------------------------------

void WallModel::applySettings(const ControlSettings& settings)
{
    const bool otherServer = settings.Host != m_settings.Host || settings.Port != m_settings.Port;
    // Every playing window starts again, once, from the settings; the old workers end on their own.
    letGoAllCells();
    m_settings = settings;
    if (layoutText(m_settings.Layout).isEmpty())
        m_settings.Layout = 16;
    if (otherServer) {
        dropCatalogReader();
        forgetCatalog();
    }
    m_catalogProblem.clear();
    for (int w = 1; w <= kWindowCount; ++w) {
        clearPicture(w);
        Cell& c = cellAt(w);
        c.Assigned.clear();
        // Record=1 in the settings records every window they say is playing.
        c.Record = m_settings.Record && m_settings.PlayingWindows.count(w) != 0;
        c.Writing = false;
        c.RecordLength = {};
        c.RecordProblem.clear();
    }
    m_grid.Layout = m_settings.Layout;
    m_grid.PageStart = m_grid.pageOf(m_settings.SelectedWindow ? m_settings.SelectedWindow : 1);
    m_grid.Maximised = m_settings.Maximised ? m_settings.SelectedWindow : 0;
    m_settings.Maximised = m_grid.Maximised != 0;
    assign();
    publishVisibility();
    syncWorkers();
    if (!m_settings.PlayingWindows.empty())
        readCatalog();
    emit wallChanged();
}

void WallModel::openWindow(int window)
{
    m_settings.SelectedWindow = window;
    m_settings.PlayingWindows.insert(window);
    bringIntoView(window);
    publishVisibility();
    syncWorker(window);
    readCatalog();
    gridChanged();
}

void WallModel::closeWindow(int window)
{
    // A stopped window records no more: its file is closed as its worker ends.
    Cell& c = cellAt(window);
    c.Record = false;
    c.Writing = false;
    c.RecordProblem.clear();
    m_settings.PlayingWindows.erase(window);
    syncWorker(window);
    clearPicture(window);
    emit cellChanged(window);
}

void WallModel::closeAllWindows()
{
    for (int w = 1; w <= kWindowCount; ++w)
        closeWindow(w);
}

void WallModel::setServer(const QString& host, const QString& port)
{
    if (host != m_settings.Host || port != m_settings.Port) {
        dropCatalogReader();
        forgetCatalog();
        m_settings.Host = host;
        m_settings.Port = port;
        for (int w = 1; w <= kWindowCount; ++w) {
            cellAt(w).Assigned.clear();
            clearPicture(w); // another server's pictures
        }
    }
    // The playing windows start again, as a host that names the server again expects.
    letGoAllCells();
    syncWorkers();
    if (!m_settings.PlayingWindows.empty())
        readCatalog();
    emit wallChanged();
}

void WallModel::setSource(int window, const QString& moniker)
{
    m_settings.Sources[index(window)] = moniker;
    assign();
    syncWorkers();
    if (!m_settings.PlayingWindows.empty())
        readCatalog();
    emit wallChanged();
}

std::string WallModel::snapshotBytes(int window) const
{
    if (window < 1 || window > kWindowCount || cell(window).Bytes.empty())
        throw std::runtime_error("The selected window shows no picture");
    const Cell& c = cell(window);
    const SteadyTime now = std::chrono::steady_clock::now();
    // The same test as the stale mark's, so a picture marked old is never saved as live.
    const auto age = std::chrono::duration_cast<std::chrono::milliseconds>(now - c.Received);
    if (isStale(window, now))
        throw std::runtime_error(QStringLiteral("The last frame of window %1 is %2 s old: a snapshot is taken only "
                                                "of a live picture")
                                     .arg(window)
                                     .arg(age.count() / 1000)
                                     .toStdString());
    return c.Bytes;
}

} // namespace livevideo
