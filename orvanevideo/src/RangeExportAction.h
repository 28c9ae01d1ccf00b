#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "ExportWorker.h"
#include "TandrilSource.h"

class QAction;
class QWidget;

namespace orvanevideo {

class TExportFileDialog;
class TExportProgressDialog;
class TVideoFrame;

// The archive window's "Export range..." (Ctrl+E anywhere in the window, and the picture's context
// menu): a save dialog proposing "<display name> <range begin yyyy-MM-dd HH-mm-ss>.mkv" with the
// frame period, then the export on a worker of its own while a progress dialog shows how far it
// has come and offers Cancel. One export at a time per window; asking again while one runs
// brings its dialog forward. A failure is shown in a message box with its one text.
// UI thread only.
class TRangeExportAction final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TRangeExportAction)

public:
    // What an export is made of: the source and the range's begin exactly as the ranges
    // document gave it. None when there is nothing to export.
    struct Range {
        TTandrilSource source;
        std::int64_t beginMs = 0;
    };
    using RangeFinder = std::function<std::optional<Range>()>;
    // Makes the job that exports `range` into `path` with `periodMs` per frame.
    using JobMaker = std::function<TExportWorker::Job(const Range& range, const QString& path, int periodMs)>;

    TRangeExportAction(QWidget* window, TVideoFrame* frame, RangeFinder range, JobMaker makeJob);
    // Cancels an export under way and waits for its file to be closed.
    ~TRangeExportAction() override;

    QAction* Action() const { return m_action; }
    // What Ctrl+E would export now.
    std::optional<Range> RangeToExport() const { return m_range(); }
    bool Exporting() const { return m_worker != nullptr; }
    // The dialogs open now, if any.
    TExportFileDialog* FileDialog() const;
    TExportProgressDialog* ProgressDialog() const;
    // The last export's final summary, once it has ended.
    const std::optional<orvane::media::RecordingSummary>& LastSummary() const { return m_last; }

    // Ctrl+E: asks for the file, then exports.
    void ExportRange();
    // Starts exporting `range` into `path` at once (what the save dialog's acceptance does).
    void Start(const Range& range, const QString& path, int periodMs);

private:
    void Exported(const orvane::media::RecordingSummary& summary);
    void Failed(const QString& text);
    void ShowError(const QString& text);

    QWidget* m_window;
    QAction* m_action = nullptr;
    RangeFinder m_range;
    JobMaker m_makeJob;
    QPointer<TExportFileDialog> m_fileDialog;
    QPointer<TExportProgressDialog> m_progress;
    TExportWorker* m_worker = nullptr; // child; the export under way
    std::optional<orvane::media::RecordingSummary> m_last;
};

} // namespace orvanevideo
