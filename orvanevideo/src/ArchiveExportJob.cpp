/*
 * Turns a chosen archive range into a job that a worker can run later. Everything the job needs is
 * prepared here and stored in the returned closure, so it no longer depends on the range or path
 * arguments.
 */
#include "ArchiveExportJob.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "UArchiveForm.h"
#include "orvane/media/RangeExport.h"
#include "orvane/qt/AnsiText.h"

namespace orvanevideo {

TExportWorker::Job MakeArchiveExportJob(const TRangeExportAction::Range& range, const QString& path, int periodMs)
{
    const TTandrilSource& source = range.source;
    orvane::SearchSettings server;
    server.Endpoint = {source.Host, source.Port};
    server.Login = source.Login;
    server.Password = source.Password;
    server.ReadTimeoutMs = TArchiveCaptureThread::kReadTimeoutMs;

    const QString name = orvane::qt::fromAnsi(source.Name);
    // The request side gets the moniker's bytes unchanged, while the file's description gets them
    // converted from ANSI to UTF-8.
    orvane::media::ExportSource exported{source.Moniker, name.toStdString()};

    orvane::media::RecordingInfo info;
    info.displayName = name.toStdString();
    info.moniker = orvane::qt::fromAnsi(source.Moniker).toStdString();
    info.server = source.Host + ':' + source.Port;
    info.program = "OrvaneVideo";
    info.programVersion = ORVANE_VERSION;
    info.timing = orvane::media::Timing::RangeBeginPlusPeriod;
    info.framePeriodMs = periodMs;

    orvane::media::RangeExportOptions options;
    // The same period goes into info and options, so the file's description agrees with its frame
    // times: at 40 ms, frame 25 lies 1000 ms after the begin.
    options.framePeriodMs = periodMs;
    options.readTimeoutMs = TArchiveCaptureThread::kReadTimeoutMs;

    std::vector<orvane::media::ArchiveSegment> segments{{range.beginMs, 0, std::nullopt}};
    std::filesystem::path file = path.toStdString();
    return [server = std::move(server), exported = std::move(exported), info = std::move(info), options,
            segments = std::move(segments), file = std::move(file)](std::stop_token stop,
                                                                   const TExportWorker::Progress& progress) {
        // The writer comes first, so a file that cannot be made throws before any export starts.
        orvane::media::MediaWriter writer(file, info);
        orvane::media::RangeExport job(server, exported, segments, options);
        return job.run(writer, progress, std::move(stop));
    };
}

} // namespace orvanevideo
