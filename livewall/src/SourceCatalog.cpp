/*
 * Reads from a server which of its objects offer video and hands the list to a receiver on that
 * object's thread. The constructor sets the worker's body and starts it. Each attempt fetches the
 * object tree, picks candidates from it and probes them one after another for their scripts lists.
 * A failed attempt is reported as well and then repeated after a RetryDelay, until a read
 * succeeds, a login is needed or a stop is requested.
 */
#include "SourceCatalog.h"

#include <algorithm>
#include <exception>

#include "Retry.h"
#include "ScriptsList.h"
#include "SourceSearch.h"
#include "orvane/Error.h"
#include "orvane/Escape.h"
#include "orvane/HttpClient.h"
#include "orvane/ServerUrl.h"
#include "orvane/qt/AnsiText.h"
#include "orvane/qt/UiHandOver.h"

namespace livevideo {

namespace {

// A tree of thousands of objects takes a while to send; a probe is one small document.
constexpr std::int32_t kReadTimeoutMs = 5000;

// What the tree alone tells about an object; only the probe in readCatalog decides whether it
// becomes a source.
struct Candidate {
    std::string Moniker; // ANSI, for the probe's address
    QString Text;        // as the document has it
    QString Name;
    QString Short;
};

// Keeps the nodes that have a video signal and a moniker, since without a moniker there is no
// address to probe. The error for an answer that is not XML counts as transient in
// classifyFailure, so the worker tries again.
std::vector<Candidate> readCandidates(orvane::HttpClient& client, const CatalogServer& server)
{
    orvane::ServerResponse answer = client.Get(orvane::BuildServerUrl({server.Host, server.Port}, "/enum/all"));
    std::vector<Candidate> found;
    const bool xml = orvanevideo::WalkSources(std::move(answer), [&](const std::string& name, const orvane::XmlNode& node) {
        if (!orvanevideo::HasVideoSignal(node))
            return;
        const std::string moniker = node.childText("moniker");
        if (moniker.empty())
            return;
        const QString text = QString::fromUtf8(moniker.data(), static_cast<qsizetype>(moniker.size()));
        const std::string description = node.childText("description");
        found.push_back({orvane::qt::toAnsi(text), text, orvane::qt::fromAnsi(name),
                         QString::fromUtf8(description.data(), static_cast<qsizetype>(description.size()))});
    });
    if (!xml)
        throw orvane::Error("The server's object tree is not an XML document");
    return found;
}

// An HTTP refusal or an unreadable scripts list costs only the object concerned. Anything else the
// request throws leaves the function: the partial list is dropped and the worker starts over with
// the tree.
CatalogResult readCatalog(orvane::HttpClient& client, const CatalogServer& server)
{
    CatalogResult result;
    for (Candidate& c : readCandidates(client, server)) {
        orvane::ServerResponse scripts;
        try {
            client.Get(orvane::BuildObjectUrl({server.Host, server.Port}, orvane::EscapeObjectId(c.Moniker), "/"),
                       scripts);
        } catch (const orvane::HttpStatusError& refused) {
            // One object's refusal says nothing about the others; a login makes it playable.
            if (refused.status() == 401)
                result.Sources.push_back({c.Text, c.Name, c.Short, true});
            // Any other status, 404 and 500 alike, leaves the object out of the list.
            continue;
        }
        try {
            const orvanevideo::ScriptsList list = orvanevideo::ReadScriptsList(scripts);
            if (list.Video && !list.Ranges)
                result.Sources.push_back({c.Text, c.Name, c.Short, false});
        } catch (const orvane::Error&) {
            // A scripts list that does not parse: this object plays nothing we can tell.
        }
    }
    // Stable, so names that differ only in case keep the order in which the tree gave them.
    std::stable_sort(result.Sources.begin(), result.Sources.end(), [](const CatalogSource& a, const CatalogSource& b) {
        return QString::compare(a.Name, b.Name, Qt::CaseInsensitive) < 0;
    });
    result.Done = true;
    return result;
}

} // namespace

SourceCatalog::SourceCatalog(CatalogServer server, QObject* receiver, Report report)
{
    // The body captures its own copies and not `this`. The receiver is a bare pointer used from
    // the worker's thread, so it has to live for as long as the worker may report.
    setBody([server = std::move(server), receiver, report = std::move(report)](orvane::qt::WorkerControl& control) {
        const auto hand = [&](CatalogResult result) {
            orvane::qt::postToThreadOf(receiver, [report, result = std::move(result)] { report(result); });
        };
        // Lives outside the loop so that failures in a row add up: the waits are 250, 500, 1000
        // and then 2000 ms.
        RetryDelay delay;
        while (!control.stopRequested()) {
            try {
                orvane::RequestSettings settings;
                settings.ReadTimeoutMs = kReadTimeoutMs;
                settings.Login = server.User;
                settings.Password = server.Password;
                orvane::HttpClient client(std::move(settings));
                // Declared after the client and so destroyed before it: the control is not left
                // connected to a dead client.
                const orvane::qt::WorkerControl::Connection connection(control, client);
                CatalogResult result = readCatalog(client, server);
                // The read can take long, so the stop is checked again before anything is posted.
                if (!control.stopRequested())
                    hand(std::move(result));
                return;
            } catch (const std::exception& e) {
                // A request cut short by a stop can end here as an exception, which is no failure
                // to report.
                if (control.stopRequested())
                    return;
                const Failure failure = classifyFailure(e);
                CatalogResult result;
                result.LoginRequired = failure == Failure::LoginRequired;
                result.Message = QString::fromUtf8(e.what());
                hand(std::move(result));
                if (failure == Failure::LoginRequired)
                    return; // asked again once a login is typed
                // After the wait the loop condition looks for a stop before the next attempt.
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
