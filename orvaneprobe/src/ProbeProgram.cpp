/*
 * Runs one command from its arguments to its exit status. The checked options either end it early,
 * with the help text or a hand-over to the exporter, or fill the search settings. ProbeSite then
 * makes the one search, and its report goes to `out` in the chosen format. A failure on the way
 * becomes a message on `err` with a status of its own; after a search that succeeded, the source
 * states decide the status.
 */
#include "ProbeProgram.h"

#include <string_view>

#include "ExporterProgram.h"
#include "ProbeOptions.h"
#include "ReportFormats.h"
#include "SiteProbe.h"
#include "orvane/CodePage.h"

namespace orvaneprobe {

namespace {

using orvane::console::InputError;

void write(std::FILE* to, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), to);
    std::fflush(to);
}

} // namespace

int RunProbe(const std::vector<std::string>& arguments, std::FILE* in, std::FILE* out, std::FILE* err)
{
    ProbeOptions options;
    orvane::SearchSettings settings;
    try {
        options = ParseProbeOptions(arguments);
        if (options.Help) {
            write(out, kProbeUsage);
            return kExitHealthy;
        }
        // Branches off before the password is read, so `in` is still untouched; a UsageError or
        // InputError from the exporter lands in the handlers below.
        if (!options.Listen.empty())
            return RunExporter(options, out, err);
        settings.Password =
            orvane::toAnsi(orvane::console::readPassword(options.Password, options.PasswordFile, in));
    } catch (const UsageError& error) {
        write(err, std::string("orvane-probe: ") + error.what() + "\nTry 'orvane-probe --help'.\n");
        return kExitUsage;
    } catch (const InputError& error) {
        write(err, std::string("orvane-probe: ") + error.what() + "\n");
        return kExitNoInput;
    }
    // The server gets the texts in the same 8-bit code page as from OrvaneVideo's fields.
    settings.Endpoint = {orvane::toAnsi(options.Host), orvane::toAnsi(options.Port)};
    settings.Login = orvane::toAnsi(options.Login);
    settings.ReadTimeoutMs = options.TimeoutMs;

    const std::string server = "server=\"" + LabelEscape(options.Host) + (options.Port.empty() ? "" : ":") +
                               LabelEscape(options.Port) + "\"";
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    SiteReport site;
    try {
        site = ProbeSite(settings, SearchOptions{options.Jobs, false});
    } catch (const std::exception& error) {
        // A tree that cannot be read still yields a Prometheus report, with success 0 and no
        // sources, so the failure itself can be scraped.
        if (options.Format == OutputFormat::Prometheus)
            write(out, FormatPrometheus({nullptr, false, elapsed(), server}));
        write(err, "orvane-probe: cannot read the object tree: " + orvane::fromAnsi(error.what()) + "\n");
        return kExitTreeUnreadable;
    }

    switch (options.Format) {
    case OutputFormat::Table: write(out, FormatTable(site)); break;
    case OutputFormat::Json: write(out, FormatJson(site, options.Host, options.Port)); break;
    case OutputFormat::Prometheus: write(out, FormatPrometheus({&site, true, elapsed(), server})); break;
    }
    // One source in either state is enough; NotVideoSource does not degrade the result.
    for (const SourceReport& source : site.Sources) {
        if (source.State == orvane::SourceState::NoSignal || source.State == orvane::SourceState::Error)
            return kExitDegraded;
    }
    return kExitHealthy;
}

} // namespace orvaneprobe
