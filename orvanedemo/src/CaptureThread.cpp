/*
 * Polls the server on a worker thread and shows each response in the capture form, until a stop is
 * requested or a request fails. Requests are made on the worker, while the form's display is
 * updated on the UI thread.
 */
#include "CaptureThread.h"

#include "RequestSetup.h"
#include "UCaptureForm.h"
#include "orvane/qt/AnsiText.h"
#include "orvane/qt/UiHandOver.h"

namespace {

constexpr std::chrono::milliseconds kPause{40};

} // namespace

TCaptureThread::TCaptureThread(TCaptureForm* form) : Form(form)
{
    // The body must be set before start, which sets it running.
    setBody([form](orvane::qt::WorkerControl& control) { Execute(form, control); });
    start();
}

void TCaptureThread::Execute(TCaptureForm* form, orvane::qt::WorkerControl& control)
{
    while (!control.stopRequested()) {
        try {
            // A new client for every pass picks up a proxy changed in the form since the last one.
            orvane::HttpClient client(orvane::demo::DemoRequestSettings(form->CurrentProxy()));
            const orvane::qt::WorkerControl::Connection connection(control, client);
            const orvane::ServerResponse response = client.Get(form->CurrentUrl());
            // Waiting here keeps the response, captured by reference, alive while the window reads
            // it.
            orvane::qt::runOnUiThreadAndWait(form, [&] { ShowResponse(form, response); });
        } catch (const std::exception& e) {
            // A stop aborted the request on purpose: nothing to tell the window.
            if (control.stopRequested())
                return;
            const QString text = QStringLiteral("Connecting To server ... Failed! ") + orvane::qt::fromAnsi(e.what());
            // Queued to the window itself: dropped, never run, if the window is gone by then.
            orvane::qt::postToThreadOf(form, [form, text] { form->SetStatusText(text); });
            return;
        }
        control.pause(kPause);
    }
}

void TCaptureThread::ShowResponse(TCaptureForm* form, const orvane::ServerResponse& response)
{
    form->ShowResponse(response.ContentType, response.Body);
}
