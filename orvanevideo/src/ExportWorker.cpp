#include "ExportWorker.h"

#include <exception>
#include <utility>

#include "orvane/qt/UiHandOver.h"

namespace orvanevideo {

TExportWorker::TExportWorker(Job job, QObject* parent) : QThread(parent), m_job(std::move(job)) {}

TExportWorker::~TExportWorker()
{
    // The job ends at once, closing its file as cancelled.
    Cancel();
    wait();
}

void TExportWorker::run()
{
    // Each report is posted to the UI thread as a call of its own that carries a copy and emits
    // the signal there; a queued signal's copy would be ordered by Qt's internals alone, which a
    // race checker cannot see. A report still queued when this object goes is dropped with it.
    const Progress progress = [this](const orvane::media::ExportProgress& now) {
        orvane::qt::postToThreadOf(this, [this, now] { emit progressed(now); });
    };
    try {
        orvane::media::RecordingSummary summary = m_job(m_stop.get_token(), progress);
        orvane::qt::postToThreadOf(this, [this, summary = std::move(summary)] { emit exported(summary); });
    } catch (const std::exception& error) {
        orvane::qt::postToThreadOf(this, [this, text = QString::fromStdString(error.what())] { emit failed(text); });
    }
}

} // namespace orvanevideo
