/*
 * Runs an export from the command line to the exit status. Options and password come first, then
 * the server's object tree is read once and each wanted name is matched to a source and an output
 * file. Worker threads take the planned sources one by one and leave progress and outcomes on a
 * shared board under a mutex. The calling thread reads that board, prints a finished source's
 * message and redraws the progress line, and works out the exit status after the workers have
 * ended.
 */
#include "ExportProgram.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <thread>

#include "ExportOptions.h"
#include "ProgressLine.h"
#include "SourceExport.h"
#include "orvane/CodePage.h"
#include "orvane/files/LocalTime.h"

namespace orvaneexport {
namespace {

using namespace std::chrono_literals;

void write(std::FILE* to, std::string_view text)
{
    // The length is passed on, so the view needs no closing zero. Flushing each time makes the
    // text appear at once even when the stream is a pipe or a file.
    std::fwrite(text.data(), 1, text.size(), to);
    std::fflush(to);
}

// Where each source's file goes: with one source and an output that is not a folder, that file;
// otherwise a named file in the output folder (this folder when none was given).
std::vector<PlannedSource> plan(const ExportOptions& options, const std::vector<orvane::FoundSource>& found,
                                std::vector<std::string>& unknown)
{
    namespace fs = std::filesystem;
    // A closing slash means a folder even if none exists yet: "videos/" gets a named file inside
    // it, while "videos" with one source and no such folder is the file itself.
    const bool intoFolder = options.Sources.size() > 1 || options.Output.empty() || options.Output.back() == '/'
                            || fs::is_directory(options.Output);
    // Taken once, so all files of a live run carry the same start in their names.
    const std::int64_t start = options.BeginMs ? *options.BeginMs
                                               : orvane::files::toLocalWallClockMs(std::chrono::system_clock::now());
    std::vector<PlannedSource> planned;
    for (const std::string& wanted : options.Sources) {
        // The display name (the path of descriptions) or the moniker; else the object's own
        // description when no other source bears it.
        auto match = std::find_if(found.begin(), found.end(), [&](const orvane::FoundSource& source) {
            // The server's texts are in an 8-bit code page and the wanted names in UTF-8, so they
            // are converted before comparing. The first match in the tree's order wins.
            return orvane::fromAnsi(source.Name) == wanted || orvane::fromAnsi(source.Moniker) == wanted;
        });
        if (match == found.end()) {
            const auto described = [&](const orvane::FoundSource& source) {
                return orvane::fromAnsi(source.Description) == wanted;
            };
            // With two sources described as "Door 1" the count is 2, match stays at the end and
            // the name is reported as unknown.
            if (std::count_if(found.begin(), found.end(), described) == 1)
                match = std::find_if(found.begin(), found.end(), described);
        }
        if (match == found.end()) {
            // An unknown name does not stop the others; it is reported and later makes the exit
            // status a failure.
            unknown.push_back(wanted);
            continue;
        }
        PlannedSource source{*match, orvane::fromAnsi(match->Name), {}};
        source.file = intoFolder ? fs::path(options.Output.empty() ? "." : options.Output)
                                       / FileNameFor(source.displayName, start)
                                 : fs::path(options.Output);
        planned.push_back(std::move(source));
    }
    return planned;
}

// The workers' shared state: each source's latest progress and outcome, under one mutex.
struct Board {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<orvane::media::ExportProgress> progress;
    std::vector<std::optional<SourceOutcome>> outcomes;
    std::size_t finished = 0;
};

} // namespace

int RunExport(const std::vector<std::string>& arguments, const Console& console, std::stop_token stop)
{
    ExportOptions options;
    orvane::SearchSettings settings;
    try {
        options = ParseExportOptions(arguments);
        // Help and version return before a password is read or the server is asked.
        if (options.Help) {
            write(console.out, kExportUsage);
            return kExitWritten;
        }
        if (options.Version) {
            write(console.out, "orvane-export " ORVANE_VERSION "\n");
            return kExitWritten;
        }
        // Only an existing path that is no folder is refused; a missing one is accepted.
        if (options.Sources.size() > 1 && !options.Output.empty() && std::filesystem::exists(options.Output)
            && !std::filesystem::is_directory(options.Output))
            throw UsageError("with several sources, --output names a folder");
        settings.Password =
            orvane::toAnsi(orvane::console::readPassword(options.Password, options.PasswordFile, console.in));
    } catch (const UsageError& error) {
        write(console.err, std::string("orvane-export: ") + error.what() + "\nTry 'orvane-export --help'.\n");
        return kExitUsage;
    } catch (const orvane::console::InputError& error) {
        write(console.err, std::string("orvane-export: ") + error.what() + "\n");
        return kExitNoInput;
    }
    // The server gets the texts in the same 8-bit code page as from OrvaneVideo's fields.
    settings.Endpoint = {orvane::toAnsi(options.Host), orvane::toAnsi(options.Port)};
    settings.Login = orvane::toAnsi(options.Login);
    settings.ReadTimeoutMs = options.TimeoutMs;

    std::vector<orvane::FoundSource> found;
    try {
        found = orvane::FindSources(settings);
    } catch (const std::exception& error) {
        write(console.err, "orvane-export: cannot read the object tree: " + orvane::fromAnsi(error.what()) + "\n");
        return kExitNoServer;
    }
    std::vector<std::string> unknown;
    const std::vector<PlannedSource> sources = plan(options, found, unknown);
    for (const std::string& name : unknown)
        write(console.err, "orvane-export: " + name + ": no such source on the server (or more than one bears that description)\n");

    Board board;
    board.progress.resize(sources.size());
    board.outcomes.resize(sources.size());
    // Hands out the sources: next++ gives each index to one worker only. With five sources and two
    // jobs, 0 and 1 go first, and whichever worker is done sooner takes 2.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < sources.size(); i = next++) {
            const auto report = [&board, i](const orvane::media::ExportProgress& progress) {
                const std::lock_guard lock(board.mutex);
                board.progress[i] = progress;
            };
            // Runs without the lock, so exports go on side by side. After a stop the remaining
            // sources are still taken, with the same token, so each one gets an outcome and the
            // loop below can end.
            SourceOutcome outcome = ExportOneSource(options, settings, sources[i], report, stop);
            const std::lock_guard lock(board.mutex);
            // Set after the export has returned, because each report replaces the whole entry.
            board.progress[i].finished = true;
            board.outcomes[i] = std::move(outcome);
            ++board.finished;
            board.changed.notify_all();
        }
    };

    const bool showProgress = options.Progress || console.errIsTerminal;
    const std::optional<std::chrono::system_clock::time_point> liveEnd =
        options.Live ? std::optional(std::chrono::system_clock::now() + std::chrono::seconds(options.DurationSeconds))
                     : std::nullopt;
    const auto refresh = console.errIsTerminal ? 250ms : 1000ms;
    {
        // The threads are joined when this block ends. The lock is declared after them and so
        // released before that, and board outlives both.
        std::vector<std::jthread> workers;
        // No more threads than sources. When no name was found there are none, and the loop below
        // is skipped.
        const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(options.Jobs), sources.size());
        for (std::size_t n = 0; n < count; ++n)
            workers.emplace_back(work);
        std::size_t told = 0;
        std::vector<bool> shown(sources.size(), false);
        std::unique_lock lock(board.mutex);
        while (told < sources.size()) {
            // The lock is let go only while waiting here. No condition is passed: a notification,
            // a time-out and a spurious wake-up all lead to the same scan, and a notification sent
            // before the wait costs one refresh at most.
            board.changed.wait_for(lock, refresh);
            // Each file's line as soon as it is done, in place of the progress line.
            for (std::size_t i = 0; i < sources.size(); ++i) {
                if (shown[i] || !board.outcomes[i])
                    continue;
                shown[i] = true;
                ++told;
                const SourceOutcome& outcome = *board.outcomes[i];
                if (console.errIsTerminal)
                    write(console.err, "\r\x1b[K");
                // The two flags are independent: an outcome with a summary that was not written
                // puts its message on both streams.
                if (outcome.summary)
                    write(console.out, outcome.message + "\n");
                if (!outcome.written)
                    write(console.err, "orvane-export: " + outcome.message + "\n");
            }
            if (showProgress && told < sources.size()) {
                const std::string line = ProgressLineText(board.progress, liveEnd, std::chrono::system_clock::now());
                // On a terminal the line is drawn over the old one and the rest of a longer old
                // line is erased; elsewhere each refresh is a line of its own.
                write(console.err, console.errIsTerminal ? "\r" + line + "\x1b[K" : line + "\n");
            }
        }
    }
    if (showProgress && console.errIsTerminal)
        write(console.err, "\r\x1b[K");
    bool all = unknown.empty();
    // Read without the lock, since the workers have been joined.
    for (const auto& outcome : board.outcomes)
        all = all && outcome && outcome->written;
    return all ? kExitWritten : kExitSomeFailed;
}

} // namespace orvaneexport
