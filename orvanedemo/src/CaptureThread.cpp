#include "CaptureThread.h"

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
    orvane::qt::AcceptQueuedCall(); // everything the thread touched, up to its finished()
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
    // Whoever frees this object after wait() reads what the thread left, finished() included;
    // QThread's own end-of-run handshake lives inside Qt, out of a race checker's sight.
    connect(this, &QThread::finished, this, &TCaptureThread::PublishEnd,
            static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::UniqueConnection));
    Execute();
}

void TCaptureThread::PublishEnd()
{
    orvane::qt::PublishForQueuedCall();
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
            orvane::qt::PostToThreadOf(form, [form, text] { form->SetStatusText(text); });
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
