#include "FrameWorker.h"

#include <QMetaObject>

#include <chrono>

#include "orvane/CodePage.h"
#include "orvane/ContentType.h"
#include "orvane/Error.h"
#include "orvane/Escape.h"
#include "orvane/HttpClient.h"
#include "orvane/ObjectTree.h"
#include "orvane/ServerUrl.h"
#include "orvane/qt/AnsiText.h"
#include "orvane/qt/UiHandOver.h"

namespace livevideo {

namespace {

// Short enough that closing the control never waits long for a silent server.
constexpr std::int32_t kReadTimeoutMs = 3000;
constexpr int kFailurePauseMs = 250;
constexpr int kNoSourcePauseMs = 2000;
// About 25 frames a second per window is plenty for a grid of sixteen.
constexpr int kFramePauseMs = 40;

} // namespace

FrameWorker::FrameWorker(FrameSource source, QObject* receiver, Deliver deliver, Discovered discovered)
    : m_source(std::move(source)),
      m_receiver(receiver),
      m_deliver(std::move(deliver)),
      m_discovered(std::move(discovered))
{
    m_thread = std::thread([this] { run(); });
}

FrameWorker::~FrameWorker()
{
    requestStop();
    if (m_thread.joinable())
        m_thread.join();
}

void FrameWorker::requestStop()
{
    {
        std::lock_guard lock(m_wakeMutex);
        m_stop = true;
    }
    m_wake.notify_all();
}

bool FrameWorker::pause(int ms)
{
    std::unique_lock lock(m_wakeMutex);
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
}

void FrameWorker::post(const QImage* frame, const QString& status)
{
    bool schedule = false;
    {
        std::lock_guard lock(m_slot->Mutex);
        if (frame) {
            m_slot->Frame = *frame;
            m_slot->HasFrame = true;
        }
        m_slot->Status = status;
        schedule = !std::exchange(m_slot->Pending, true);
    }
    if (!schedule)
        return;
    // The slot, not the worker, travels with the call: the worker may be gone when it runs, and
    // a receiver that is gone drops it.
    QObject* receiver = m_receiver;
    if (!receiver)
        return;
    orvane::qt::PostToThreadOf(receiver, [deliver = m_deliver, slot = m_slot] { deliver(slot); });
}

std::string FrameWorker::discover()
{
    orvane::HttpClient client(orvane::RequestSettings{kReadTimeoutMs, {}, {}, {}, 0});
    const orvane::ServerResponse response =
        client.Get(orvane::BuildServerUrl({m_source.Host, m_source.Port}, "/enum/all"));
    if (!orvane::IsXmlResponse(response.ContentType))
        throw orvane::Error("ContentType = " + response.ContentType);
    const orvane::XmlDocument document = orvane::ParseObjectTree(response.Body);
    QStringList found;
    std::vector<std::string> monikers;
    orvane::WalkGrandchildren(document.documentElement(),
                              [&](const orvane::XmlNode& node, const std::string&, const std::string&) {
                                  if (node.childText("videosignal") != "true")
                                      return;
                                  const std::string moniker = node.childText("moniker");
                                  if (moniker.empty())
                                      return;
                                  found << QString::fromUtf8(moniker.data(),
                                                             static_cast<qsizetype>(moniker.size()));
                                  monikers.push_back(orvane::toAnsi(moniker));
                              });
    if (monikers.empty())
        return {};
    if (QObject* receiver = m_receiver) {
        orvane::qt::PostToThreadOf(receiver, [discovered = m_discovered, found] { discovered(found); });
    }
    // The same rule the control applies to every window without a source.
    return monikers[static_cast<std::size_t>(m_source.Window - 1) % monikers.size()];
}

void FrameWorker::run()
{
    std::unique_ptr<orvane::HttpClient> client;
    orvane::ServerResponse response;
    std::string url;
    while (!m_stop) {
        try {
            if (m_source.Moniker.empty()) {
                post(nullptr, QStringLiteral("Looking for video sources ..."));
                m_source.Moniker = discover();
                if (m_source.Moniker.empty()) {
                    post(nullptr, QStringLiteral("No video sources found"));
                    pause(kNoSourcePauseMs);
                    continue;
                }
            }
            if (url.empty())
                url = orvane::BuildObjectUrl({m_source.Host, m_source.Port},
                                             orvane::EscapeObjectId(m_source.Moniker), "/video?jpeg");
            if (!client)
                client = std::make_unique<orvane::HttpClient>(
                    orvane::RequestSettings{kReadTimeoutMs, {}, {}, {}, 0});
            client->Get(url, response);
            if (!orvane::IsJpegResponse(response.ContentType)) {
                post(nullptr, QStringLiteral("Failed! ContentType = %1")
                                  .arg(QString::fromStdString(response.ContentType).left(80)));
                pause(kFailurePauseMs);
                continue;
            }
            const QImage frame = QImage::fromData(
                reinterpret_cast<const uchar*>(response.Body.data()),
                static_cast<int>(std::min<std::size_t>(response.Body.size(), INT32_MAX)), "JPEG");
            if (frame.isNull()) {
                post(nullptr, QStringLiteral("Failed! The frame is not a valid JPEG picture"));
                pause(kFailurePauseMs);
                continue;
            }
            post(&frame, QString());
            pause(kFramePauseMs);
        } catch (const std::exception& e) {
            // A fresh connection next time: the old one may be half-read.
            client.reset();
            post(nullptr, QStringLiteral("Failed! ") + QString::fromUtf8(e.what()));
            pause(kFailurePauseMs);
        }
    }
}

} // namespace livevideo
