#pragma once
#include <cstdio>
#include <stdexcept>
#include <string>

namespace orvaneprobe {

// A password's file or standard input could not be opened or read: not a usage error, the
// command was right but its input is missing. The message names the input, never its contents.
class InputError final : public std::runtime_error {
public:
    explicit InputError(const std::string& message) : std::runtime_error(message) {}
};

// The first line of a stream, without its line end (LF or CRLF). Throws InputError when it cannot
// be read or is longer than a password can be, naming `what`. Any thread; the caller owns `in`.
std::string ReadFirstLine(std::FILE* in, const std::string& what);

// The first line of the file at `path`. Throws InputError ("cannot open the password file PATH:
// reason", "cannot read the password file: reason").
std::string ReadPasswordFile(const std::string& path);

} // namespace orvaneprobe
