/*
 * Carries out one planned export, from the settings to a result that holds a line for the user. A
 * live export opens its file at once and records for the given number of seconds. A range export
 * first asks the server what it has recorded, and opens the file only when there is something to
 * fetch and no stop was requested. Both end in outcomeOf(), and exceptions become a message, so
 * one failing source reaches the caller as an ordinary result.
 */
#include "SourceExport.h"

#include <cstdio>

#include "orvane/CodePage.h"
#include "orvane/VideoServer.h"
#include "orvane/files/FileName.h"
#include "orvane/media/LiveRecording.h"
#include "orvane/media/RangeExport.h"

namespace orvaneexport {
namespace {

using namespace orvane::media;

std::string wallClockText(std::int64_t ms, bool forFileName)
{
    // Rounding down rather than towards zero keeps times before 1970 right: -1000 ms falls on day
    // -1 with 23:59:59 left over, where truncation would give day 0 and a negative time.
    const auto days = std::chrono::floor<std::chrono::days>(std::chrono::milliseconds(ms));
    const std::chrono::year_month_day date{std::chrono::sys_days(days)};
    const std::chrono::hh_mm_ss<std::chrono::milliseconds> time{std::chrono::milliseconds(ms) - days};
    char text[64];
    // File names take dashes in the time as well, because Windows does not allow a colon in a
    // name.
    std::snprintf(text, sizeof text, forFileName ? "%04d-%02u-%02u %02d-%02d-%02d" : "%04d-%02u-%02u %02d:%02d:%02d",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
    return text;
}

const char* endText(EndReason reason)
{
    switch (reason) {
    case EndReason::Stopped: return "complete";
    case EndReason::Cancelled: return "cancelled";
    case EndReason::ServerStopped: return "complete (the server gave no more frames)";
    case EndReason::DiskFull: return "disk full";
    case EndReason::Failed: return "failed";
    }
    return "failed";
}

SourceOutcome outcomeOf(const RecordingSummary& summary, bool live)
{
    SourceOutcome outcome;
    outcome.summary = summary;
    // A range counts as written even when the server runs out of frames first; a live recording
    // that ends that way does not.
    outcome.written = summary.reason == EndReason::Stopped || (!live && summary.reason == EndReason::ServerStopped);
    outcome.message = summary.file.string() + ": " + std::to_string(summary.frames) + " frames, "
                      + std::to_string(summary.bytes) + " bytes, " + endText(summary.reason);
    if (!summary.errorText.empty())
        outcome.message += ": " + summary.errorText;
    return outcome;
}

} // namespace

// The value is formatted as it stands, with no time zone applied: a start of 0 gives "1970-01-01
// 00-00-00" after the name.
std::string FileNameFor(const std::string& displayName, std::int64_t startWallClockMs)
{
    return orvane::files::safeFileName(displayName, "source") + " " + wallClockText(startWallClockMs, true) + ".mkv";
}

SourceOutcome ExportOneSource(const ExportOptions& options, const orvane::SearchSettings& server,
                           const PlannedSource& source, const ProgressCallback& progress, std::stop_token stop)
{
    RecordingInfo info;
    info.displayName = source.displayName;
    info.moniker = orvane::fromAnsi(source.found.Moniker);
    info.server = options.Port.empty() ? options.Host : options.Host + ":" + options.Port;
    info.program = "orvane-export";
    info.programVersion = ORVANE_VERSION;
    info.timing = options.Live ? Timing::ClientClock : Timing::RangeBeginPlusPeriod;
    if (!options.Live)
        info.framePeriodMs = options.FramePeriodMs;
    WriterLimits limits;
    // Mebibytes to bytes: 2 becomes 2097152.
    limits.freeSpaceFloor = options.FreeSpaceFloorMiB << 20;
    const orvane::media::ExportSource job{source.found.Moniker, source.displayName};
    try {
        if (options.Live) {
            MediaWriter writer(source.file, info, limits);
            LiveRecording recording(server, job, std::chrono::seconds(options.DurationSeconds));
            return outcomeOf(recording.run(writer, progress, stop), true);
        }
        const std::vector<orvane::ArchiveRange> ranges =
            orvane::VideoServer(server).listRanges(source.found.Moniker, *options.BeginMs, *options.EndMs);
        const std::vector<ArchiveSegment> segments =
            segmentsWithin(ranges, *options.BeginMs, *options.EndMs, options.FramePeriodMs);
        // Returning before the writer is constructed leaves `written` false and `summary` empty.
        if (segments.empty()) {
            SourceOutcome outcome;
            outcome.message = source.displayName + ": nothing recorded between " + wallClockText(*options.BeginMs, false)
                              + " and " + wallClockText(*options.EndMs, false);
            return outcome;
        }
        // listRanges() is not given the stop token, so a stop requested while it ran is noticed
        // here, before a writer exists.
        if (stop.stop_requested()) {
            SourceOutcome outcome;
            outcome.message = source.displayName + ": cancelled";
            return outcome;
        }
        MediaWriter writer(source.file, info, limits);
        RangeExportOptions exportOptions;
        exportOptions.framePeriodMs = options.FramePeriodMs;
        RangeExport exporting(server, job, segments, exportOptions);
        return outcomeOf(exporting.run(writer, progress, stop), false);
    } catch (const std::exception& error) {
        // Reached from either kind of export; the outcome then has no summary, even if a writer
        // had already been constructed.
        SourceOutcome outcome;
        outcome.message = source.displayName + ": " + error.what();
        return outcome;
    }
}

} // namespace orvaneexport
