#include "ExportWorker.h"

#include <chrono>
#include <exception>
#include <utility>

namespace orvanevideo {

TExportWorker::TExportWorker(Job job, QObject* parent) : orvane::qt::Worker(parent)
{
    setBody([this, job = std::move(job)](orvane::qt::WorkerControl& /*control*/) {
        using Steady = std::chrono::steady_clock;
        Steady::time_point lastShown{};
        TExportProgress last;
        const Progress progress = [&](const TExportProgress& now) {
            last = now;
            // A job reports every frame; the window needs a few lines a second.
            const Steady::time_point at = Steady::now();
            if (at - lastShown >= std::chrono::milliseconds(kProgressPeriodMs)) {
                lastShown = at;
                emit progressed(now);
            }
        };
        try {
            const orvane::media::RecordingSummary summary = job(m_cancel, progress);
            last.frames = summary.frames;
            last.bytes = summary.bytes;
            emit progressed(last);
            emit exported(summary);
        } catch (const std::exception& error) {
            emit failed(QString::fromStdString(error.what()));
        }
    });
}

TExportWorker::~TExportWorker()
{
    // The job ends at its next frame, closing its file as cancelled. Waited for here, not in the
    // base: the body emits this class's signals until it returns.
    Cancel();
    wait();
    acceptEnd();
}

} // namespace orvanevideo
