#pragma once
#include <QMetaType>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

#include "orvane/media/MediaWriter.h"
#include "orvane/qt/Worker.h"

namespace orvanevideo {

// How far an export has come, as its progress dialog shows it.
struct TExportProgress {
    std::int64_t frames = 0;
    std::uint64_t bytes = 0;
    std::int64_t elapsedMs = 0;
    double framesPerSecond = 0;
};

// Runs one export job on a thread of its own. What it reports reaches the UI thread by queued
// signals only (the job never waits for the window): progress at most every 100 ms and once at
// the end, then either exported() with the file's final summary (cancelled, stopped, the server
// out of pictures, disk full, a failed write: the file is complete and hashed in every case) or
// failed() with one text when no file could be made at all.
// UI thread, except Cancel(), which any thread may call.
class TExportWorker final : public orvane::qt::Worker {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TExportWorker)

public:
    using Progress = std::function<void(const TExportProgress&)>;
    // The export itself, on the worker's thread: honours `cancel` (ending the file as
    // cancelled), calls `progress` as it goes, returns the closed file's summary. Throws for a
    // file that could not be made.
    using Job = std::function<orvane::media::RecordingSummary(const std::atomic<bool>& cancel, const Progress& progress)>;

    static constexpr std::int64_t kProgressPeriodMs = 100;

    explicit TExportWorker(Job job, QObject* parent = nullptr);
    // Cancels a job under way and waits for its file to be closed.
    ~TExportWorker() override;

    void Cancel() { m_cancel.store(true); }
    bool Cancelled() const { return m_cancel.load(); }

signals:
    void progressed(const orvanevideo::TExportProgress& progress);
    void exported(const orvane::media::RecordingSummary& summary);
    void failed(const QString& text);

private:
    std::atomic<bool> m_cancel{false};
};

} // namespace orvanevideo

Q_DECLARE_METATYPE(orvanevideo::TExportProgress)
Q_DECLARE_METATYPE(orvane::media::RecordingSummary)
