#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// What the console programs share on their command lines: "--name value" and "--name=value",
// whole numbers within bounds, and the password, which never comes from the command line (every
// user can read a process list) but from a file or standard input. Plain functions: any thread.
namespace orvane::console {

// A command line that cannot be run. The message never repeats an argument's value, which may
// be a password typed where it does not belong.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// The password's file or standard input could not be opened or read: not a usage error, the
// command was right but its input is missing.
class InputError : public std::runtime_error {
public:
    explicit InputError(const std::string& message) : std::runtime_error(message) {}
};

// "--host=x" comes apart into "--host" and "x"; "--host" has no inline value.
struct OptionText {
    std::string_view name;
    std::optional<std::string_view> inlineValue;
};
OptionText splitOption(std::string_view text);

// The option a parser has come to, and what it may take. value() is its value, given inline
// ("--host=x") or as the next argument, which it then consumes; flag() refuses a value. Throws
// UsageError naming the option, never a value.
class OptionAt {
public:
    OptionAt(std::string name, std::optional<std::string_view> inlineValue, const std::vector<std::string>& arguments,
             std::size_t& index)
        : m_name(std::move(name)), m_inline(inlineValue), m_arguments(arguments), m_index(index)
    {
    }

    const std::string& name() const { return m_name; }
    void flag() const;
    std::string value();

private:
    std::string m_name;
    std::optional<std::string_view> m_inline;
    const std::vector<std::string>& m_arguments;
    std::size_t& m_index;
};

// `text` as a whole number from low to high. Throws UsageError naming the option, not the text.
std::int32_t wholeNumber(const std::string& text, std::string_view option, std::int32_t low, std::int32_t high);

// Where the password comes from.
enum class PasswordSource { None, File, StandardInput };

// The password: the first line of the file or of `in`, without its line end; empty for None.
// Throws UsageError for a first line longer than a password can be, InputError when the file
// cannot be opened or read.
std::string readPassword(PasswordSource source, const std::string& file, std::FILE* in);

// Sets where the password comes from; a second source is refused with UsageError.
void choosePassword(PasswordSource& chosen, PasswordSource source);

// "--password": refused outright, its value unread, so whatever follows never reaches a message.
[[noreturn]] void refusePasswordArgument();

} // namespace orvane::console
