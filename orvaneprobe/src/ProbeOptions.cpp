#include "ProbeOptions.h"

#include <optional>
#include <string_view>


namespace orvaneprobe {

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
        if (text.size() < 3 || text.substr(0, 2) != "--")
            throw UsageError("unexpected argument in position " + std::to_string(i + 1));
        const orvane::console::OptionText argument = orvane::console::splitOption(text);
        const std::string name(argument.name);

        const auto flag = [&] {
            if (argument.inlineValue)
                throw UsageError(name + " takes no value");
        };
        const auto value = [&]() -> std::string {
            if (argument.inlineValue)
                return std::string(*argument.inlineValue);
            // "--login --json" forgot the login; taking the option as one would hide the mistake.
            if (i + 1 >= arguments.size() || arguments[i + 1].rfind("--", 0) == 0)
                throw UsageError(name + " needs a value");
            return arguments[++i];
        };
        const auto format = [&](OutputFormat chosen) {
            flag();
            if (formatGiven && options.Format != chosen)
                throw UsageError("--json and --prometheus exclude each other");
            formatGiven = true;
            options.Format = chosen;
        };

        if (name == "--help") {
            flag();
            options.Help = true;
        } else if (name == "--host") {
            options.Host = value();
            if (options.Host.empty())
                throw UsageError("--host needs a host name or address");
        } else if (name == "--port") {
            options.Port = value();
            if (!options.Port.empty())
                wholeNumber(options.Port, name, 1, 65535);
        } else if (name == "--login") {
            options.Login = value();
        } else if (name == "--password-file") {
            if (options.Password != PasswordSource::None)
                throw UsageError("give the password once, with --password-file or --password-stdin");
            options.PasswordFile = value();
            options.Password = PasswordSource::File;
        } else if (name == "--password-stdin") {
            flag();
            if (options.Password != PasswordSource::None)
                throw UsageError("give the password once, with --password-file or --password-stdin");
            options.Password = PasswordSource::StandardInput;
        } else if (name == "--password") {
            // Refused outright, value unread: whatever follows it must not reach a message.
            throw UsageError("a password is not taken from the command line, where every user "
                             "can read it; use --password-file FILE or --password-stdin");
        } else if (name == "--timeout") {
            options.TimeoutMs = wholeNumber(value(), name, 1, 2147483647);
        } else if (name == "--jobs") {
            options.Jobs = wholeNumber(value(), name, 1, kMaxJobs);
        } else if (name == "--listen") {
            options.Listen = value();
            if (options.Listen.find(':') == std::string::npos)
                throw UsageError("--listen needs ADDRESS:PORT");
        } else if (name == "--config") {
            options.ConfigFile = value();
        } else if (name == "--max-searches") {
            options.MaxSearches = wholeNumber(value(), name, 1, kMaxSearches);
        } else if (name == "--max-queued") {
            options.MaxQueued = wholeNumber(value(), name, 0, kMaxQueued);
        } else if (name == "--json") {
            format(OutputFormat::Json);
        } else if (name == "--prometheus") {
            format(OutputFormat::Prometheus);
        } else {
            throw UsageError("unknown option " + name);
        }
        serverGiven |= name == "--host" || name == "--port" || name == "--login" || name == "--password-file" ||
                       name == "--password-stdin" || formatGiven;
        exporterGiven |= name == "--config" || name == "--max-searches" || name == "--max-queued";
    }
    // The exporter is told its servers by each scrape and its logins by the modules.
    if (!options.Listen.empty() && serverGiven)
        throw UsageError("with --listen, servers come from the scrapes and logins from --config; "
                         "--host, --port, --login, the password and the output format do not apply");
    if (options.Listen.empty() && exporterGiven)
        throw UsageError("--config, --max-searches and --max-queued need --listen");
    return options;
}

} // namespace orvaneprobe
