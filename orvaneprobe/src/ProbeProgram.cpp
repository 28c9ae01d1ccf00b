#include "ProbeProgram.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "ProbeOptions.h"
#include "ReportFormats.h"
#include "SiteProbe.h"
#include "orvane/CodePage.h"

namespace orvaneprobe {

namespace {

// A password is one line; anything longer than this is not one.
constexpr std::size_t kMaxPasswordBytes = 4096;

void write(std::FILE* to, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), to);
    std::fflush(to);
}

// The password's file or standard input could not be opened or read: not a usage error, the
// command was right but its input is missing.
class InputError final : public std::runtime_error {
public:
    explicit InputError(const std::string& message) : std::runtime_error(message) {}
};

std::string systemMessage(int error) { return std::strerror(error); }

// The first line of a stream, without its line end. Throws UsageError (too long) or InputError
// (cannot be read), naming `what`.
std::string firstLine(std::FILE* in, const std::string& what)
{
    errno = 0;
    std::string line;
    for (int c = std::fgetc(in); c != EOF && c != '\n'; c = std::fgetc(in)) {
        if (line.size() == kMaxPasswordBytes)
            throw UsageError("the first line of " + what + " is longer than a password can be");
        line += static_cast<char>(c);
    }
    if (std::ferror(in))
        throw InputError("cannot read " + what + ": " + systemMessage(errno));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::string readPassword(const ProbeOptions& options, std::FILE* in)
{
    switch (options.Password) {
    case PasswordSource::None:
        return {};
    case PasswordSource::StandardInput:
        return firstLine(in, "standard input");
    case PasswordSource::File: {
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(options.PasswordFile.c_str(), "rb"),
                                                                    &std::fclose);
        if (!file)
            throw InputError("cannot open the password file " + options.PasswordFile + ": " + systemMessage(errno));
        return firstLine(file.get(), "the password file");
    }
    }
    return {};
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
        settings.Password = orvane::toAnsi(readPassword(options, in));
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
    for (const SourceReport& source : site.Sources) {
        if (source.State == orvane::SourceState::NoSignal || source.State == orvane::SourceState::Error)
            return kExitDegraded;
    }
    return kExitHealthy;
}

} // namespace orvaneprobe
