#include "VideoGrid.h"

#include <QVariantList>

#include <set>
#include <stdexcept>

#include "Logins.h"
#include "orvane/qt/AnsiText.h"
#include "orvane/qt/LoginDialog.h"

namespace livevideo {

namespace {

// Often enough that the age a cell shows never lags by more than a quarter of a second.
constexpr int kAgeCheckMs = 250;

} // namespace

VideoGrid::VideoGrid()
{
    setObjectName(QStringLiteral("LiveVideoAxWindow"));
    setAccessibleName(QStringLiteral("Live video windows"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(64, 64);
    m_ageTimer.setInterval(kAgeCheckMs);
    connect(&m_ageTimer, &QTimer::timeout, this, &VideoGrid::checkAges);
    m_ageTimer.start();
    publishVisibility();
    publishState();
}

VideoGrid::~VideoGrid()
{
    stopAll();
}

// Sources and workers ---------------------------------------------------------------------

QString VideoGrid::serverText() const
{
    return m_settings.Port.isEmpty() ? m_settings.Host : m_settings.Host + u':' + m_settings.Port;
}

QString VideoGrid::sourceOf(int window) const
{
    const QString& own = m_settings.Sources[static_cast<std::size_t>(window - 1)];
    return own.isEmpty() ? pane(window).Assigned : own;
}

const CatalogSource* VideoGrid::catalogEntryOf(int window) const
{
    const QString source = sourceOf(window);
    for (const CatalogSource& s : m_catalog) {
        if (s.Moniker == source)
            return &s;
    }
    return nullptr; // a source the server's list does not name (yet)
}

QString VideoGrid::nameOf(int window) const
{
    const CatalogSource* entry = catalogEntryOf(window);
    return !entry ? sourceOf(window) : entry->Short.isEmpty() ? entry->Name : entry->Short;
}

QString VideoGrid::fullNameOf(int window) const
{
    const CatalogSource* entry = catalogEntryOf(window);
    return entry ? entry->Name : sourceOf(window);
}

void VideoGrid::stopAll()
{
    if (m_catalogReader)
        m_catalogReader->abortRequest();
    stopWorkers();
    dropCatalogReader();
}

void VideoGrid::stopWorkers()
{
    // Abort all first, then wait, so the waits overlap. Nothing a stopped worker still brings
    // is shown, so there is no answer worth waiting for.
    for (Pane& p : m_panes) {
        if (p.Worker)
            p.Worker->abortRequest();
    }
    for (int w = 1; w <= kWindowCount; ++w)
        stopWorker(w);
}

void VideoGrid::startWorker(int window)
{
    Pane& p = pane(window);
    const QString source = sourceOf(window);
    if (source.isEmpty()) {
        p.State = Phase::NoSource; // until the server's list gives it one
        return;
    }
    FrameSource from;
    from.Host = orvane::qt::toAnsi(m_settings.Host);
    from.Port = orvane::qt::toAnsi(m_settings.Port);
    from.Moniker = orvane::qt::toAnsi(source);
    if (const auto login = findLogin(serverText())) {
        from.User = login->User;
        from.Password = login->Password;
    }
    p.State = Phase::Connecting;
    p.Worker = std::make_unique<FrameWorker>(
        std::move(from), this, [this, window](const std::shared_ptr<FrameSlot>& slot) { takeDelivery(window, slot); },
        p.Area, p.Shown);
}

void VideoGrid::stopWorker(int window)
{
    Pane& p = pane(window);
    if (p.Worker)
        p.Worker->abortRequest();
    p.Worker.reset();
    p.State = Phase::Idle;
}

void VideoGrid::restartPlaying()
{
    stopWorkers();
    startPlaying();
}

void VideoGrid::startPlaying()
{
    for (int window : m_settings.PlayingWindows)
        startWorker(window);
    needCatalog();
    publishState();
    update();
}

void VideoGrid::clearPicture(int window)
{
    Pane& p = pane(window);
    p.Frame = QImage();
    p.Bytes.clear();
    p.Scaled = QImage();
    p.FrameTime = QDateTime();
}

void VideoGrid::applySettings(const ControlSettings& settings)
{
    const bool otherServer = settings.Host != m_settings.Host || settings.Port != m_settings.Port;
    stopAll();
    m_settings = settings;
    if (layoutText(m_settings.Layout).isEmpty())
        m_settings.Layout = 16;
    if (otherServer)
        forgetCatalog();
    m_catalogProblem.clear();
    for (int w = 1; w <= kWindowCount; ++w) {
        clearPicture(w);
        pane(w).Assigned.clear();
    }
    m_view.Layout = m_settings.Layout;
    m_view.PageStart = m_view.pageOf(m_settings.SelectedWindow ? m_settings.SelectedWindow : 1);
    m_view.Maximised = m_settings.Maximised ? m_settings.SelectedWindow : 0;
    m_settings.Maximised = m_view.Maximised != 0;
    assignSources();
    publishVisibility();
    publishAreas();
    startPlaying();
}

void VideoGrid::openWindow(int window)
{
    m_settings.SelectedWindow = window;
    m_settings.PlayingWindows.insert(window);
    bringIntoView(window);
    publishVisibility();
    publishAreas();
    if (!pane(window).Worker)
        startWorker(window);
    needCatalog();
    viewChanged();
}

void VideoGrid::closeWindow(int window)
{
    stopWorker(window);
    m_settings.PlayingWindows.erase(window);
    clearPicture(window);
    publishState();
    update();
}

void VideoGrid::closeAllWindows()
{
    for (int w = 1; w <= kWindowCount; ++w)
        closeWindow(w);
}

void VideoGrid::setServer(const QString& host, const QString& port)
{
    if (host != m_settings.Host || port != m_settings.Port) {
        dropCatalogReader();
        forgetCatalog();
        m_settings.Host = host;
        m_settings.Port = port;
        for (int w = 1; w <= kWindowCount; ++w) {
            pane(w).Assigned.clear();
            clearPicture(w); // another server's pictures
        }
    }
    restartPlaying();
}

void VideoGrid::setSource(int window, const QString& moniker)
{
    m_settings.Sources[static_cast<std::size_t>(window - 1)] = moniker;
    if (m_settings.PlayingWindows.count(window)) {
        stopWorker(window);
        clearPicture(window);
        startWorker(window);
    }
    // Sources given by hand are no longer free for the windows that take the server's list.
    assignSources();
    needCatalog();
    publishState();
    update();
}

void VideoGrid::setSourceOfSelected(const QString& moniker)
{
    setSource(m_settings.SelectedWindow ? m_settings.SelectedWindow : 1, moniker);
}

void VideoGrid::setRecord(bool on)
{
    // Kept and saved for the host; this control records nothing, so no cell claims it does.
    m_settings.Record = on;
}

void VideoGrid::setMotionDetector(bool on)
{
    m_settings.MotionDetector = on;
}

void VideoGrid::takeDelivery(int window, const std::shared_ptr<FrameSlot>& slot)
{
    Pane& p = pane(window);
    const Phase before = p.State;
    const Failure kindBefore = p.Kind;
    bool framed = false;
    {
        std::lock_guard lock(slot->Mutex);
        slot->Pending = false;
        if (!p.Worker || p.Worker->slot() != slot)
            return; // a late call from a worker that was stopped since
        if (slot->HasFrame) {
            p.Frame = std::move(slot->Frame);
            slot->Frame = QImage();
            p.Bytes.swap(slot->Bytes);
            p.FrameTime = slot->FrameTime;
            p.Scaled = QImage();
            slot->HasFrame = false;
            p.State = Phase::Live;
            ++p.Frames;
            ++m_framesShown;
            framed = true;
        }
        if (slot->Failed) {
            p.State = Phase::Failed;
            p.Message = slot->Message;
            p.Kind = slot->Kind;
            p.RetryIn = slot->RetryIn;
            slot->Failed = false;
        }
    }
    setProperty("framesShown", m_framesShown);
    update(cellRect(window));
    if (p.State == before && !(p.State == Phase::Failed))
        return;
    if (p.State == Phase::Failed && p.Kind == Failure::Transient)
        m_outage = true;
    if (p.State == Phase::Failed && p.Kind == Failure::LoginRequired)
        askLogin(false);
    // A server back after an outage may have changed what it offers.
    if (framed && before == Phase::Failed && kindBefore == Failure::Transient && m_outage && !m_catalogReader) {
        m_outage = false;
        restartCatalog();
    }
    publishState();
}

void VideoGrid::needCatalog()
{
    if (!m_catalogRead && !m_catalogReader && !m_settings.PlayingWindows.empty())
        restartCatalog();
}

void VideoGrid::forgetCatalog()
{
    m_catalog.clear();
    m_catalogRead = false;
    m_catalogProblem.clear();
}

void VideoGrid::dropCatalogReader()
{
    if (m_catalogReader)
        m_catalogReader->abortRequest();
    m_catalogReader.reset();
    ++m_catalogGeneration; // a report still on its way from it finds another generation here
}

void VideoGrid::restartCatalog()
{
    dropCatalogReader();
    CatalogServer server;
    server.Host = orvane::qt::toAnsi(m_settings.Host);
    server.Port = orvane::qt::toAnsi(m_settings.Port);
    if (const auto login = findLogin(serverText())) {
        server.User = login->User;
        server.Password = login->Password;
    }
    m_catalogReader = std::make_unique<SourceCatalog>(
        std::move(server), this, [this, generation = m_catalogGeneration](const CatalogResult& r) {
            if (generation == m_catalogGeneration)
                takeCatalog(r);
        });
}

void VideoGrid::takeCatalog(const CatalogResult& result)
{
    if (!result.Done) {
        m_catalogProblem = result.Message;
        if (result.LoginRequired) {
            dropCatalogReader(); // it has ended: asked again once a login is typed
            askLogin(false);
        }
        publishState();
        update();
        return;
    }
    dropCatalogReader();
    m_catalog = result.Sources;
    m_catalogRead = true;
    m_catalogProblem.clear();
    assignSources();
    for (int window : m_settings.PlayingWindows) {
        if (!pane(window).Worker)
            startWorker(window);
    }
    publishState();
    update();
}

void VideoGrid::assignSources()
{
    // Windows without a source of their own take the server's playable sources in order of their
    // names, each one once, leaving out those some window was given by hand.
    std::set<QString> taken;
    for (const QString& own : m_settings.Sources) {
        if (!own.isEmpty())
            taken.insert(own);
    }
    std::size_t next = 0;
    for (int w = 1; w <= kWindowCount; ++w) {
        Pane& p = pane(w);
        QString assigned;
        if (m_settings.Sources[static_cast<std::size_t>(w - 1)].isEmpty()) {
            while (next < m_catalog.size() && taken.count(m_catalog[next].Moniker))
                ++next;
            if (next < m_catalog.size())
                assigned = m_catalog[next++].Moniker;
        }
        if (assigned == p.Assigned)
            continue;
        p.Assigned = assigned;
        if (m_settings.PlayingWindows.count(w)) {
            stopWorker(w);
            clearPicture(w);
            startWorker(w);
        }
    }
}

void VideoGrid::askLogin(bool again)
{
    const QString server = serverText();
    if (m_loginOpen || (!again && m_loginAsked.contains(server)))
        return;
    m_loginAsked.insert(server);
    m_loginOpen = true;
    auto* dialog = new orvane::qt::LoginDialog(
        QStringLiteral("The server %1 asks for a login to show its video.").arg(server), this);
    dialog->setObjectName(QStringLiteral("LiveVideoLoginDialog"));
    dialog->setWindowTitle(QStringLiteral("Login for live video"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Not a blocking call: the cells go on while the operator types.
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::finished, this, [this, dialog, server](int result) {
        m_loginOpen = false;
        if (result != QDialog::Accepted)
            return;
        rememberLogin(server, Login{orvane::qt::toAnsi(dialog->user()), orvane::qt::toAnsi(dialog->password())});
        if (server != serverText())
            return; // the control moved to another server meanwhile
        // Every cell of this server asks again, with the login.
        if (!m_catalogRead)
            restartCatalog();
        restartPlaying();
    });
    dialog->open();
}

} // namespace livevideo
