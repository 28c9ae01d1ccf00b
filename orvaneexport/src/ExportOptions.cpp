/*
 * Turns the command line into checked export options and holds the usage text. Parsing goes
 * through the arguments once, checking each value by itself, and only then checks how the options
 * fit together, so their order on the command line does not matter. Times go through a strict
 * parser that yields milliseconds of local wall-clock time. Errors leave as UsageError, thrown at
 * the first problem found.
 */
#include "ExportOptions.h"

#include <chrono>
#include <cstdio>
#include <string_view>

namespace orvaneexport {

const char* const kExportUsage =
    "Usage: orvane-export [OPTION]... --source NAME (--begin TIME --end TIME | --live --duration SECONDS)\n"
    "Takes recorded or live video of Orvane video sources into Matroska files, each with a\n"
    "SHA-256 manifest (FILE.sha256, for sha256sum -c) and a description (FILE.json).\n"
    "\n"
    "  --host HOST           server host (default 127.0.0.1)\n"
    "  --port PORT           server port (default 3107; empty: port 80)\n"
    "  --login NAME          user name for Basic authentication\n"
    "  --password-file FILE  read the password from the first line of FILE\n"
    "  --password-stdin      read the password from the first line of standard input\n"
    "  --timeout MS          read time-out of the object tree and ranges requests (default 60000)\n"
    "  --source NAME         a source's display name or moniker; repeatable\n"
    "  --jobs N              export at most N sources at once, 1 to 16 (default 1)\n"
    "  --begin TIME          start of the period, local time: 2026-12-17T08:30[:15[.250]]\n"
    "  --end TIME            end of the period (not included); every recorded range that\n"
    "                        overlaps the period is taken, cut to it, into one file\n"
    "  --period MS           milliseconds between two archive frames (default 40)\n"
    "  --live                record live video instead of an archive period\n"
    "  --duration SECONDS    how long to record live video\n"
    "  -o, --output PATH     the file for one source, or a folder (made when missing) for\n"
    "                        any number; default: this folder. Files in a folder are named\n"
    "                        \"<display name> <yyyy-MM-dd HH-mm-ss>.mkv\" (the start's local time)\n"
    "  --min-free MIB        free space to leave on the disk (default 1024)\n"
    "  --progress            show the progress line also when standard error is not a terminal\n"
    "  --help                print this text and exit\n"
    "  --version             print the version and exit\n"
    "\n"
    "The password is never taken from the command line and never printed or written.\n"
    "\n"
    "Exit status: 0 every source was written; 1 some source failed; 2 the server cannot be\n"
    "reached (the object tree cannot be read); 64 the command line is wrong; 66 the password\n"
    "cannot be read.\n";

namespace {

using orvane::console::wholeNumber;

// Tells whether count ASCII digits stand at the given place. A text that ends too early gives
// false, so callers may ask about places past its end.
bool digits(std::string_view text, std::size_t at, std::size_t count)
{
    if (at + count > text.size())
        return false;
    for (std::size_t i = at; i < at + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// Has no checks of its own: digits() must have accepted the same place first. The callers read
// four digits at most, so the value cannot overflow.
int number(std::string_view text, std::size_t at, std::size_t count)
{
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

} // namespace

// Reads the fixed layout from left to right: a date, then optionally hour and minute, then
// seconds, then exactly three digits of milliseconds. Each part may be absent only if all after it
// are absent too, and leftover text is refused.
std::int64_t ParseLocalTime(const std::string& text, const std::string& option)
{
    const UsageError bad(option + " needs a local time such as 2026-12-17T08:30:00");
    const std::string_view t = text;
    // The length test stands before the first indexed character, so a short text such as "2026" is
    // refused without reading past its end.
    if (!digits(t, 0, 4) || t.size() < 10 || t[4] != '-' || !digits(t, 5, 2) || t[7] != '-' || !digits(t, 8, 2))
        throw bad;
    int hour = 0, minute = 0, second = 0, millis = 0;
    std::size_t at = 10;
    if (at < t.size()) {
        // at is the separator's place, 10 here. The hour takes the next two characters, the colon
        // stands at at + 3 and the minute follows it, six characters in all.
        if ((t[at] != 'T' && t[at] != ' ') || !digits(t, at + 1, 2) || at + 3 >= t.size() || t[at + 3] != ':'
            || !digits(t, at + 4, 2))
            throw bad;
        hour = number(t, at + 1, 2);
        minute = number(t, at + 4, 2);
        at += 6;
        if (at < t.size()) {
            if (t[at] != ':' || !digits(t, at + 1, 2))
                throw bad;
            second = number(t, at + 1, 2);
            at += 3;
            if (at < t.size()) {
                // The fraction must end the text: ".250" is taken, ".25" and ".2500" are refused.
                if (t[at] != '.' || !digits(t, at + 1, 3) || at + 4 != t.size())
                    throw bad;
                millis = number(t, at + 1, 3);
                at += 4;
            }
        }
    }
    const std::chrono::year_month_day date{std::chrono::year(number(t, 0, 4)),
                                           std::chrono::month(static_cast<unsigned>(number(t, 5, 2))),
                                           std::chrono::day(static_cast<unsigned>(number(t, 8, 2)))};
    // digits() lets any digits through, so the ranges are checked here; ok() also knows month
    // lengths and leap years and refuses 2026-02-30.
    if (!date.ok() || hour > 23 || minute > 59 || second > 59)
        throw bad;
    // The date is only counted in days since 1970-01-01, with no time zone or daylight saving
    // applied. 2026-12-17T08:30 is day 20804, so ((20804 * 24 + 8) * 60 + 30) * 60000 gives
    // 1797496200000.
    const std::int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
    return ((days * 24 + hour) * 60 + minute) * 60'000 + second * 1000 + millis;
}

ExportOptions ParseExportOptions(const std::vector<std::string>& arguments)
{
    ExportOptions options;
    bool durationGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view text = arguments[i];
        // Long options and two-character ones such as -o pass; "-ofile" and plain words stop here.
        // The message gives the position, counted from 1, and not the text.
        if (text.size() < 2 || text[0] != '-' || (text.size() > 2 && text[1] != '-'))
            throw UsageError("unexpected argument in position " + std::to_string(i + 1));
        const orvane::console::OptionText argument = orvane::console::splitOption(text);
        // From here on -o is --output, in the comparisons as well as in messages.
        const std::string name(argument.name == "-o" ? "--output" : argument.name);

        // The loop itself never steps over a value given as the next argument; that is left to
        // OptionAt, which gets the arguments and i for it.
        orvane::console::OptionAt option(name, argument.inlineValue, arguments, i);

        if (name == "--help") {
            option.flag();
            options.Help = true;
        } else if (name == "--version") {
            option.flag();
            options.Version = true;
        } else if (name == "--host") {
            options.Host = option.value();
            if (options.Host.empty())
                throw UsageError("--host needs a host name or address");
        } else if (name == "--port") {
            options.Port = option.value();
            // An empty port is allowed and left as it is. For others wholeNumber only serves as a
            // check: its result is dropped and Port stays text.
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
            // The call is given nothing of the argument, so the password typed there cannot get
            // into the message.
            orvane::console::refusePasswordArgument();
        } else if (name == "--timeout") {
            options.TimeoutMs = wholeNumber(option.value(), name, 1, 2147483647);
        } else if (name == "--source") {
            options.Sources.push_back(option.value());
            if (options.Sources.back().empty())
                throw UsageError("--source needs a display name or moniker");
        } else if (name == "--jobs") {
            options.Jobs = wholeNumber(option.value(), name, 1, kMaxJobs);
        } else if (name == "--begin") {
            options.BeginMs = ParseLocalTime(option.value(), name);
        } else if (name == "--end") {
            options.EndMs = ParseLocalTime(option.value(), name);
        } else if (name == "--period") {
            options.FramePeriodMs = wholeNumber(option.value(), name, 1, 3'600'000);
        } else if (name == "--live") {
            option.flag();
            options.Live = true;
        } else if (name == "--duration") {
            // At most 31 days, 2678400 seconds. The flag lets the checks after the loop tell that
            // the option was given.
            options.DurationSeconds = wholeNumber(option.value(), name, 1, 31 * 86400);
            durationGiven = true;
        } else if (name == "--output") {
            options.Output = option.value();
            if (options.Output.empty())
                throw UsageError("--output needs a file or folder");
        } else if (name == "--min-free") {
            options.FreeSpaceFloorMiB = static_cast<std::uint64_t>(wholeNumber(option.value(), name, 0, 2147483647));
        } else if (name == "--progress") {
            option.flag();
            options.Progress = true;
        } else {
            throw UsageError("unknown option " + name);
        }
    }
    // Help and version need no source or period, so they skip the checks below. A wrong option
    // beside them has already thrown in the loop.
    if (options.Help || options.Version)
        return options;
    if (options.Sources.empty())
        throw UsageError("name at least one --source");
    // The times are optionals, so a bound whose value is 0 still counts as given.
    const bool range = options.BeginMs || options.EndMs;
    // The two are equal when both modes are asked for or neither is. Past this check exactly one
    // of them holds.
    if (options.Live == range)
        throw UsageError("give either --begin and --end, or --live and --duration");
    // Must come before the next check, which reads both values.
    if (range && (!options.BeginMs || !options.EndMs))
        throw UsageError("--begin and --end go together");
    // The end is not part of the period, so equal times would leave it empty.
    if (range && *options.EndMs <= *options.BeginMs)
        throw UsageError("--end must come after --begin");
    if (range && durationGiven)
        throw UsageError("--duration goes with --live");
    if (options.Live && !durationGiven)
        throw UsageError("--live needs --duration");
    return options;
}

} // namespace orvaneexport
