/*
 * Turns the argument list into a ProbeOptions or throws UsageError. One loop handles each option
 * in turn and also notes which mode it belongs to: a single search or the exporter. Since the two
 * modes exclude each other, that is judged only after the last argument. The help text stands
 * beside the parser and has to be kept in step with it by hand.
 */
#include "ProbeOptions.h"

#include <optional>
#include <string_view>


namespace orvaneprobe {

// The defaults and ranges are plain text here, so a change to a default, to kMaxJobs or to
// kMaxSearches must be repeated in it.
const char* const kProbeUsage =
    "Usage: orvane-probe [OPTION]...\n"
    "Searches an Orvane server for video sources as OrvaneVideo does (object tree, then each\n"
    "source's scripts list) and prints one line per source, in display-name order.\n"
    "\n"
    "  --host HOST           server host (default 127.0.0.1)\n"
    "  --port PORT           server port (default 3107; empty: port 80)\n"
    "  --login NAME          user name for Basic authentication\n"
    "  --password-file FILE  read the password from the first line of FILE\n"
    "  --password-stdin      read the password from the first line of standard input\n"
    "  --timeout MS          read time-out of the object tree request (default 60000);\n"
    "                        each scripts-list probe keeps its own 2500 ms\n"
    "  --jobs N              probes at most N sources at once, 1 to 64 (default 8)\n"
    "  --json                print one JSON document instead of the table\n"
    "  --prometheus          print the Prometheus text format (for a text-file collector)\n"
    "  --help                print this text and exit\n"
    "\n"
    "As a Prometheus exporter for many servers:\n"
    "  --listen ADDRESS:PORT serve /probe?target=HOST:PORT&module=NAME, /metrics and / on\n"
    "                        this address (port 0: a free one); prints the port on a line\n"
    "  --config FILE         the modules, in YAML (default: one module \"default\" without a\n"
    "                        login, with --jobs and --timeout)\n"
    "  --max-searches N      at most N searches at once, 1 to 256 (default 4)\n"
    "  --max-queued N        at most N more waiting; beyond, 503 (default 100)\n"
    "\n"
    "The password is never taken from the command line and never printed.\n"
    "\n"
    "Exit status: 0 every video source is Realtime or Archive; 1 some are \"No signal\" or\n"
    "\"Error\"; 2 the object tree cannot be read; 64 the command line is wrong; 66 the password\n"
    "cannot be read.\n";

using orvane::console::wholeNumber;

ProbeOptions ParseProbeOptions(const std::vector<std::string>& arguments)
{
    ProbeOptions options;
    bool formatGiven = false;
    bool serverGiven = false;   // an option of a single search
    bool exporterGiven = false; // an option of the exporter
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view text = arguments[i];
        // Refuses plain words, short options and a bare "--". The message gives the 1-based
        // position instead of the text, so a password typed in the wrong place is not printed.
        if (text.size() < 3 || text.substr(0, 2) != "--")
            throw UsageError("unexpected argument in position " + std::to_string(i + 1));
        const orvane::console::OptionText argument = orvane::console::splitOption(text);
        const std::string name(argument.name);

        orvane::console::OptionAt option(name, argument.inlineValue, arguments, i);
        // Shared by --json and --prometheus. Naming the same format twice is allowed; naming both
        // throws, whichever comes first. formatGiven is needed because options.Format holds a
        // default that the user did not choose.
        const auto format = [&](OutputFormat chosen) {
            option.flag();
            if (formatGiven && options.Format != chosen)
                throw UsageError("--json and --prometheus exclude each other");
            formatGiven = true;
            options.Format = chosen;
        };

        if (name == "--help") {
            option.flag();
            // Only noted: parsing goes on, so --help followed by an unknown option still throws.
            options.Help = true;
        } else if (name == "--host") {
            options.Host = option.value();
            if (options.Host.empty())
                throw UsageError("--host needs a host name or address");
        } else if (name == "--port") {
            // The port stays text because empty is a valid value, meaning port 80. Any other value
            // is only checked for 1 to 65535 and the converted number is dropped.
            options.Port = option.value();
            if (!options.Port.empty())
                wholeNumber(options.Port, name, 1, 65535);
        } else if (name == "--login") {
            options.Login = option.value();
        } else if (name == "--password-file") {
            orvane::console::choosePassword(options.Password, PasswordSource::File);
            options.PasswordFile = option.value();
        } else if (name == "--password-stdin") {
            option.flag();
            orvane::console::choosePassword(options.Password, PasswordSource::StandardInput);
        } else if (name == "--password") {
            orvane::console::refusePasswordArgument();
        } else if (name == "--timeout") {
            // The upper bound is the largest 32-bit signed integer, since the time-out is handed
            // on as an std::int32_t.
            options.TimeoutMs = wholeNumber(option.value(), name, 1, 2147483647);
        } else if (name == "--jobs") {
            options.Jobs = wholeNumber(option.value(), name, 1, kMaxJobs);
        } else if (name == "--listen") {
            // Only the presence of a colon is checked here; RunExporter() relies on it to split
            // the address. An empty value is refused as well, so after the loop an empty Listen
            // means that the option was not given.
            options.Listen = option.value();
            if (options.Listen.find(':') == std::string::npos)
                throw UsageError("--listen needs ADDRESS:PORT");
        } else if (name == "--config") {
            options.ConfigFile = option.value();
        } else if (name == "--max-searches") {
            options.MaxSearches = wholeNumber(option.value(), name, 1, kMaxSearches);
        } else if (name == "--max-queued") {
            // Unlike the other limits this one may be 0: then no search waits, and those beyond
            // --max-searches are turned away.
            options.MaxQueued = wholeNumber(option.value(), name, 0, kMaxQueued);
        } else if (name == "--json") {
            format(OutputFormat::Json);
        } else if (name == "--prometheus") {
            format(OutputFormat::Prometheus);
        } else {
            // Names the option without any inline value, which splitOption() has separated from
            // it.
            throw UsageError("unknown option " + name);
        }
        // Both flags gather over the whole loop, so the order of options does not matter: --json
        // before or after --listen is refused alike. --timeout and --jobs are in neither list,
        // because both modes use them: the exporter builds its default module from them when there
        // is no --config.
        serverGiven |= name == "--host" || name == "--port" || name == "--login" || name == "--password-file" ||
                       name == "--password-stdin" || formatGiven;
        exporterGiven |= name == "--config" || name == "--max-searches" || name == "--max-queued";
    }
    // The exporter is told its servers by each scrape and its logins by the modules.
    if (!options.Listen.empty() && serverGiven)
        throw UsageError("with --listen, servers come from the scrapes and logins from --config; "
                         "--host, --port, --login, the password and the output format do not apply");
    // The reverse case: without --listen a single search runs, and these options would have no
    // effect, so they are refused rather than ignored.
    if (options.Listen.empty() && exporterGiven)
        throw UsageError("--config, --max-searches and --max-queued need --listen");
    return options;
}

} // namespace orvaneprobe
