/*
 * Helpers for reading a command line: they split an option from its inline value, check numbers
 * and fetch a password from a file or standard input. OptionAt hands out the value of the current
 * option, inline or from the next argument. Mistakes in usage are thrown as UsageError and failed
 * reads as InputError, so a caller can tell them apart.
 */
#include "orvane/ConsoleOptions.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "orvane/Error.h"
#include "orvane/Numbers.h"

namespace orvane::console {
namespace {

// A password is one line; anything longer than this is not one.
constexpr std::size_t kMaxPasswordBytes = 4096;

std::string systemMessage(int error)
{
    return std::strerror(error);
}

// The first line of a stream, without its line end. Throws UsageError (too long) or InputError
// (cannot be read), naming `what`.
std::string firstLine(std::FILE* in, const std::string& what)
{
    // Cleared so that the message below does not report an error left by an earlier call.
    errno = 0;
    std::string line;
    for (int c = std::fgetc(in); c != EOF && c != '\n'; c = std::fgetc(in)) {
        // Tested before the append: 4096 bytes pass and one more throws. A '\r' before the line
        // end counts too.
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

} // namespace

OptionText splitOption(std::string_view text)
{
    // Splits at the first '=', so "--a=b=c" gives the value "b=c". "--a=" gives an empty value,
    // which differs from no value. The parts are views into text and live no longer than it does.
    const auto equals = text.find('=');
    if (equals == std::string_view::npos)
        return {text, std::nullopt};
    return {text.substr(0, equals), text.substr(equals + 1)};
}

// Both bounds are allowed values. A parse error is rethrown with the option's name in it.
std::int32_t wholeNumber(const std::string& text, std::string_view option, std::int32_t low, std::int32_t high)
{
    std::int32_t value = 0;
    try {
        value = StrToInt(text);
    } catch (const Error&) {
        throw UsageError(std::string(option) + " needs a whole number");
    }
    if (value < low || value > high)
        throw UsageError(std::string(option) + " must lie between " + std::to_string(low) + " and " +
                         std::to_string(high));
    return value;
}

std::string readPassword(PasswordSource source, const std::string& file, std::FILE* in)
{
    switch (source) {
    case PasswordSource::None:
        return {};
    case PasswordSource::StandardInput:
        return firstLine(in, "standard input");
    case PasswordSource::File: {
        // Binary mode leaves line ends as they are; firstLine strips the '\r'. The pointer closes
        // the file also when firstLine throws.
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> opened(std::fopen(file.c_str(), "rb"), &std::fclose);
        if (!opened)
            throw InputError("cannot open the password file " + file + ": " + systemMessage(errno));
        return firstLine(opened.get(), "the password file");
    }
    }
    return {};
}

void OptionAt::flag() const
{
    if (m_inline)
        throw UsageError(m_name + " takes no value");
}

std::string OptionAt::value()
{
    if (m_inline)
        return std::string(*m_inline);
    // "--login --json" forgot the login; taking the option as one would hide the mistake.
    if (m_index + 1 >= m_arguments.size() || m_arguments[m_index + 1].rfind("--", 0) == 0)
        throw UsageError(m_name + " needs a value");
    // Moves the index onto the argument taken, so that it is not read as an option next. A value
    // that starts with "--" has to be given inline, after '='.
    return m_arguments[++m_index];
}

void choosePassword(PasswordSource& chosen, PasswordSource source)
{
    // Giving the same source twice is refused as well.
    if (chosen != PasswordSource::None)
        throw UsageError("give the password once, with --password-file or --password-stdin");
    chosen = source;
}

void refusePasswordArgument()
{
    throw UsageError("a password is not taken from the command line, where every user "
                     "can read it; use --password-file FILE or --password-stdin");
}

} // namespace orvane::console
