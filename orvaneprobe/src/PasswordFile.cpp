/*
 * Reads a password as the first line of a stream or file, byte by byte, so nothing after that line
 * is consumed by the loop. ReadPasswordFile() only opens the file and leaves the reading to
 * ReadFirstLine().
 */
#include "PasswordFile.h"

#include <cerrno>
#include <cstring>
#include <memory>

namespace orvaneprobe {

namespace {

// A password is one line; anything longer than this is not one.
constexpr std::size_t kMaxPasswordBytes = 4096;

std::string systemMessage(int error) { return std::strerror(error); }

} // namespace

std::string ReadFirstLine(std::FILE* in, const std::string& what)
{
    // Cleared so that an older error is not reported if the read below fails.
    errno = 0;
    std::string line;
    for (int c = std::fgetc(in); c != EOF && c != '\n'; c = std::fgetc(in)) {
        // Tested before appending: 4096 bytes pass and one more throws. A carriage return counts
        // as one of them.
        if (line.size() == kMaxPasswordBytes)
            throw InputError("the first line of " + what + " is longer than a password can be");
        line += static_cast<char>(c);
    }
    // fgetc returns EOF for an error as well as for the end, so a line cut off by an error must
    // not pass as a password. A real end without a newline is fine, and an empty stream gives an
    // empty string.
    if (std::ferror(in))
        throw InputError("cannot read " + what + ": " + systemMessage(errno));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::string ReadPasswordFile(const std::string& path)
{
    // Closes the file on every way out, including a throw from ReadFirstLine(); the deleter is not
    // called for a null pointer.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        throw InputError("cannot open the password file " + path + ": " + systemMessage(errno));
    return ReadFirstLine(file.get(), "the password file");
}

} // namespace orvaneprobe
