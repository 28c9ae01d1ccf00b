#include "FrameWorker.h"

#include <chrono>
#include <exception>
#include <vector>

#include "orvane/CodePage.h"
#include "orvane/ContentType.h"
#include "orvane/Error.h"
#include "orvane/Escape.h"
#include "orvane/HttpClient.h"
#include "orvane/ObjectTree.h"
#include "orvane/ServerUrl.h"
#include "orvane/jpeg/FrameDecoder.h"
#include "orvane/qt/UiHandOver.h"

namespace livevideo {

namespace {

// Short enough that a silent server is noticed soon; a stop aborts a request at once anyway.
constexpr std::int32_t kReadTimeoutMs = 3000;
constexpr std::chrono::milliseconds kFailurePause{250};
constexpr std::chrono::milliseconds kNoSourcePause{2000};
// About 25 frames a second per window is plenty for a grid of sixteen.
constexpr std::chrono::milliseconds kFramePause{40};

orvane::RequestSettings requestSettings()
{
    orvane::RequestSettings settings;
    settings.ReadTimeoutMs = kReadTimeoutMs;
    return settings;
}

} // namespace

// Everything the thread touches, owned by the thread's body so that it outlives the run.
struct FrameWorker::Loop {
    FrameSource source;
    QObject* receiver; // outlives the worker: its owner ends the worker first
    Deliver deliver;
    Discovered discovered;
    std::shared_ptr<FrameSlot> slot;
    std::shared_ptr<const orvane::qt::SharedSize> area;
    orvane::jpeg::FrameDecoder decoder;

    void run(orvane::qt::WorkerControl& control);
    void post(const QImage* frame, const QString& status, std::string* bytes = nullptr);
    std::string discover(orvane::qt::WorkerControl& control);
};

FrameWorker::FrameWorker(FrameSource source, QObject* receiver, Deliver deliver, Discovered discovered,
                         std::shared_ptr<const orvane::qt::SharedSize> area)
{
    auto loop = std::make_shared<Loop>();
    loop->source = std::move(source);
    loop->receiver = receiver;
    loop->deliver = std::move(deliver);
    loop->discovered = std::move(discovered);
    loop->slot = m_slot;
    loop->area = std::move(area);
    setBody([loop](orvane::qt::WorkerControl& control) { loop->run(control); });
    start();
}

void FrameWorker::Loop::post(const QImage* frame, const QString& status, std::string* bytes)
{
    bool schedule = false;
    {
        std::lock_guard lock(slot->Mutex);
        if (frame) {
            slot->Frame = *frame;
            slot->HasFrame = true;
        }
        // The slot's older buffer comes back to be filled by the next response.
        if (bytes)
            slot->Bytes.swap(*bytes);
        slot->Status = status;
        schedule = !std::exchange(slot->Pending, true);
    }
    if (!schedule)
        return;
    // The slot, not the worker, travels with the call: the worker may be gone when it runs, and
    // a receiver that is gone drops it.
    orvane::qt::postToThreadOf(receiver, [deliver = deliver, slot = slot] { deliver(slot); });
}

std::string FrameWorker::Loop::discover(orvane::qt::WorkerControl& control)
{
    orvane::HttpClient client(requestSettings());
    const orvane::qt::WorkerControl::Connection connection(control, client);
    const orvane::ServerResponse response =
        client.Get(orvane::BuildServerUrl({source.Host, source.Port}, "/enum/all"));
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
    orvane::qt::postToThreadOf(receiver, [discovered = discovered, found] { discovered(found); });
    // The same rule the control applies to every window without a source.
    return monikers[static_cast<std::size_t>(source.Window - 1) % monikers.size()];
}

void FrameWorker::Loop::run(orvane::qt::WorkerControl& control)
{
    std::unique_ptr<orvane::HttpClient> client;
    std::unique_ptr<orvane::qt::WorkerControl::Connection> connection;
    orvane::ServerResponse response;
    std::string url;
    const auto dropClient = [&] {
        connection.reset();
        client.reset();
    };
    while (!control.stopRequested()) {
        try {
            if (source.Moniker.empty()) {
                post(nullptr, QStringLiteral("Looking for video sources ..."));
                source.Moniker = discover(control);
                if (source.Moniker.empty()) {
                    post(nullptr, QStringLiteral("No video sources found"));
                    control.pause(kNoSourcePause);
                    continue;
                }
            }
            if (url.empty())
                url = orvane::BuildObjectUrl({source.Host, source.Port}, orvane::EscapeObjectId(source.Moniker),
                                             "/video?jpeg");
            if (!client) {
                client = std::make_unique<orvane::HttpClient>(requestSettings());
                connection = std::make_unique<orvane::qt::WorkerControl::Connection>(control, *client);
            }
            client->Get(url, response);
            if (!orvane::IsJpegResponse(response.ContentType)) {
                post(nullptr, QStringLiteral("Failed! ContentType = %1")
                                  .arg(QString::fromStdString(response.ContentType).left(80)));
                control.pause(kFailurePause);
                continue;
            }
            // Decoded here, at the size the window shows it: the UI thread only draws it.
            const QImage frame = decoder.decode(response.Body, area->load(), orvane::jpeg::FrameDecoder::Fit::Within);
            if (frame.isNull()) {
                post(nullptr, QStringLiteral("Failed! The frame is not a valid JPEG picture"));
                control.pause(kFailurePause);
                continue;
            }
            post(&frame, QString(), &response.Body);
            control.pause(kFramePause);
        } catch (const std::exception& e) {
            // A fresh connection next time: the old one may be half-read.
            dropClient();
            if (control.stopRequested())
                break;
            post(nullptr, QStringLiteral("Failed! ") + QString::fromUtf8(e.what()));
            control.pause(kFailurePause);
        }
    }
    dropClient();
}

} // namespace livevideo
