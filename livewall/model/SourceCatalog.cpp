/*
 * Lists a server's playable sources on a worker thread, repeating the read until it succeeds,
 * needs a login or is stopped. Each attempt builds its own client and ends in one CatalogResult,
 * which is posted to the receiver's thread; WallModel takes it there.
 */
#include "SourceCatalog.h"

#include <exception>

#include "Retry.h"
#include "orvane/HttpClient.h"
#include "orvane/PlayableSources.h"
#include "orvane/qt/AnsiText.h"
#include "orvane/qt/UiHandOver.h"

namespace livevideo {

namespace {

// A tree of thousands of objects takes a while to send; a probe is one small document.
constexpr std::int32_t kReadTimeoutMs = 5000;

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// An exception passes through to the caller's retry loop, so a partly filled list is never handed
// on; Done is set only after the last source.
CatalogResult readCatalog(orvane::HttpClient& client, const CatalogServer& server)
{
    CatalogResult result;
    for (const orvane::PlayableSource& source : orvane::ListPlayableSources(client, {server.Host, server.Port}))
        result.Sources.push_back({fromUtf8(source.MonikerText), orvane::qt::fromAnsi(source.Name),
                                  fromUtf8(source.Description), source.NeedsLogin});
    result.Done = true;
    return result;
}

} // namespace

SourceCatalog::SourceCatalog(CatalogServer server, QObject* receiver, Report report)
{
    setBody([server = std::move(server), receiver, report = std::move(report)](orvane::qt::WorkerControl& control) {
        const auto hand = [&](CatalogResult result) {
            // The posted call runs later on another thread, so it carries its own copies of the
            // callback and the result.
            orvane::qt::postToThreadOf(receiver, [report, result = std::move(result)] { report(result); });
        };
        // Kept outside the loop so that failures in a row add up: a third passing one waits 1000
        // ms, less up to 200 ms of spread.
        RetryDelay delay;
        while (!control.stopRequested()) {
            try {
                orvane::RequestSettings settings;
                settings.ReadTimeoutMs = kReadTimeoutMs;
                settings.Login = server.User;
                settings.Password = server.Password;
                orvane::HttpClient client(std::move(settings));
                const orvane::qt::WorkerControl::Connection connection(control, client);
                CatalogResult result = readCatalog(client, server);
                if (!control.stopRequested())
                    hand(std::move(result));
                return;
            } catch (const std::exception& e) {
                // A failure that surfaces after a stop request is not reported.
                if (control.stopRequested())
                    return;
                const Failure failure = classifyFailure(e);
                CatalogResult result;
                result.LoginRequired = failure == Failure::LoginRequired;
                result.Message = QString::fromUtf8(e.what());
                // Handed over before the pause, with Done false, so the message can be shown while
                // the retries go on.
                hand(std::move(result));
                if (failure == Failure::LoginRequired)
                    return; // asked again once a login is typed
                control.pause(delay.after(failure));
            }
        }
    });
    start();
}

SourceCatalog::~SourceCatalog()
{
    abortRequest();
}

} // namespace livevideo
