#include "CaptureThread.h"

#include <QMetaObject>
#include <chrono>

#include "RequestSetup.h"
#include "UCaptureForm.h"
#include "orvane/qt/AnsiText.h"
#include "orvane/qt/UiHandOver.h"

namespace {

constexpr std::chrono::milliseconds kPause{40};

} // namespace

TCaptureThread::TCaptureThread(TCaptureForm* form) : Form(form)
{
    start();
}

TCaptureThread::~TCaptureThread()
{
    Stop();
    wait();
}

void TCaptureThread::Stop()
{
    {
        std::lock_guard lock(m_pauseMutex);
        m_stop = true;
    }
    m_wake.notify_all();
}

void TCaptureThread::run()
{
    Execute();
}

void TCaptureThread::Execute()
{
    while (!m_stop) {
        try {
            orvane::HttpClient client(orvane::demo::DemoRequestSettings(Form->CurrentProxy()));
            const orvane::ServerResponse response = client.Get(Form->CurrentUrl());
            orvane::qt::runOnUiThreadAndWait(Form, [&] { ShowResponse(response); });
        } catch (const std::exception& e) {
            const QString text = QStringLiteral("Connecting To server ... Failed! ") + orvane::qt::fromAnsi(e.what());
            // Queued to the window itself: dropped, never run, if the window is gone by then.
            TCaptureForm* form = Form;
            QMetaObject::invokeMethod(form, [form, text] { form->SetStatusText(text); }, Qt::QueuedConnection);
            return;
        }
        Pause();
    }
}

void TCaptureThread::ShowResponse(const orvane::ServerResponse& response)
{
    Form->ShowResponse(response.ContentType, response.Body);
}

void TCaptureThread::Pause()
{
    const auto start = std::chrono::steady_clock::now();
    {
        std::unique_lock lock(m_pauseMutex);
        m_wake.wait_for(lock, kPause, [this] { return m_stop.load(); });
    }
    m_pausedNs += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}
