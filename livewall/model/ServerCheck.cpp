/*
 * Runs one GET of the object tree on a worker thread and boils the outcome down to a text. The
 * constructor stores the whole job as the worker's body and then starts it, and the body posts its
 * text to the receiver's thread when done.
 */
#include "ServerCheck.h"

#include <exception>

#include "orvane/HttpClient.h"
#include "orvane/ServerUrl.h"
#include "orvane/XmlDocument.h"
#include "orvane/qt/AnsiText.h"
#include "orvane/qt/UiHandOver.h"

namespace livevideo {

namespace {

constexpr std::int32_t kReadTimeoutMs = 5000;

} // namespace

ServerCheck::ServerCheck(const QString& host, const QString& port, QObject* receiver, Report report)
{
    // The body runs on another thread, so it holds its own converted copies of host and port, not
    // references to the caller's strings.
    setBody([host = orvane::qt::toAnsi(host), port = orvane::qt::toAnsi(port), receiver,
             report = std::move(report)](orvane::qt::WorkerControl& control) {
        // Stays empty when the reply parses and also on a 401; a 404 or a reply that is no XML
        // fills it.
        QString failure;
        try {
            orvane::RequestSettings settings;
            settings.ReadTimeoutMs = kReadTimeoutMs;
            orvane::HttpClient client(std::move(settings));
            const orvane::qt::WorkerControl::Connection connection(control, client);
            const orvane::ServerResponse answer = client.Get(orvane::BuildServerUrl({host, port}, "/enum/all"));
            (void)orvane::XmlDocument::parse(answer.Body); // a server of ours answers with a document
        } catch (const orvane::HttpStatusError& e) {
            // A server that asks for a login for its tree is still a server of ours.
            if (e.status() != 401)
                failure = QString::fromUtf8(e.what());
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        // Once a stop is requested, the outcome is dropped instead of posted.
        if (!control.stopRequested())
            orvane::qt::postToThreadOf(receiver, [report, failure] { report(failure); });
    });
    start();
}

ServerCheck::~ServerCheck()
{
    abortRequest();
}

} // namespace livevideo
