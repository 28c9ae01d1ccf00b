#pragma once
#include <QMetaType>
#include <QString>

#include <functional>
#include <stop_token>

#include "orvane/media/ExportProgress.h"
#include "orvane/media/MediaWriter.h"
#include <QThread>

namespace orvanevideo {

// Runs one export job on a thread of its own. What it reports reaches the UI thread by queued
// calls only (the job never waits for the window), where this object emits it as signals (the
// object lives on the UI thread): progress as the job reports it, then either
// exported() with the file's final summary (cancelled, finished, the server out of pictures, disk
// full, a failed write: the file is complete and hashed in every case) or failed() with one text
// when no file could be made at all.
// Not one of the polling workers (orvane::qt::Worker): its job has a cancel of its own that also
// cuts the request in flight, and a window that stops its polling workers must not wait for an
// export to run to its end. Cancel() is what ends it.
// UI thread, except Cancel(), which any thread may call.
class TExportWorker final : public QThread {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TExportWorker)

public:
    using Progress = orvane::media::ProgressCallback;
    // The export itself, on the worker's thread: ends the file as cancelled once `stop` is
    // requested, reports through `progress`, returns the closed file's summary. Throws for a
    // file that could not be made.
    using Job = std::function<orvane::media::RecordingSummary(std::stop_token stop, const Progress& progress)>;

    explicit TExportWorker(Job job, QObject* parent = nullptr);
    // Cancels a job under way and waits for its file to be closed.
    ~TExportWorker() override;

    void Cancel() { m_stop.request_stop(); }
    bool Cancelled() const { return m_stop.stop_requested(); }

protected:
    void run() override;

signals:
    void progressed(const orvane::media::ExportProgress& progress);
    void exported(const orvane::media::RecordingSummary& summary);
    void failed(const QString& text);

private:
    Job m_job;
    std::stop_source m_stop;
};

} // namespace orvanevideo

Q_DECLARE_METATYPE(orvane::media::ExportProgress)
Q_DECLARE_METATYPE(orvane::media::RecordingSummary)
