/*
 * Compares the first argument with two exact words, writes the matching text to stdout and turns
 * the outcome into an exit status.
 */
#include "orvane/qt/InfoOptions.h"

#include <cstdio>
#include <string>

namespace orvane::qt {

std::optional<int> AnswerInfoOption(int argc, char** argv, std::string_view program, std::string_view usage)
{
    if (argc < 2 || argv[1] == nullptr)
        return std::nullopt;
    const std::string_view option = argv[1];
    std::string text;
    if (option == "--help")
        text = usage;
    else if (option == "--version")
        text = std::string(program) + " " ORVANE_VERSION "\n";
    else
        return std::nullopt;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // Output is buffered, so a failed write may show only at this flush.
    return std::fflush(stdout) == 0 && written ? 0 : 1;
}

} // namespace orvane::qt
