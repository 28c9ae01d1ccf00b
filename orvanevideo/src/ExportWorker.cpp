#include "ExportWorker.h"

#include <exception>
#include <utility>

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
    const Progress progress = [this](const orvane::media::ExportProgress& now) { emit progressed(now); };
    try {
        const orvane::media::RecordingSummary summary = m_job(m_stop.get_token(), progress);
        emit exported(summary);
    } catch (const std::exception& error) {
        emit failed(QString::fromStdString(error.what()));
    }
}

} // namespace orvanevideo
