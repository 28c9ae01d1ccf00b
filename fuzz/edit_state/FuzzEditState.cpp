// Edits arbitrary configuration text and checks that only the state value changed: the edited
// text keeps everything before the value and everything from the next "<" on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "orvane/SensorState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kValue = "false";
    const auto edited = orvane::EditStateValue(text, kValue);
    if (!edited)
        return 0;
    // Some occurrence of the value must split the edited text into a prefix of the original and
    // a suffix of it that starts with "<".
    const std::string_view out(*edited);
    std::size_t common = 0;
    while (common < out.size() && common < text.size() && out[common] == text[common])
        ++common;
    for (auto at = out.find(kValue); at != std::string_view::npos && at <= common;
         at = out.find(kValue, at + 1)) {
        const std::string_view tail = out.substr(at + kValue.size());
        if (!tail.empty() && tail.front() == '<' && tail.size() <= text.size() - at &&
            text.substr(text.size() - tail.size()) == tail)
            return 0;
    }
    std::abort();
}
