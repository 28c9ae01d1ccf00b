/*
 * Converts decimal text to signed 32-bit and 64-bit integers through one shared template. After an
 * optional sign only digits may follow, and at least one, so empty text, a lone sign, blanks and
 * values out of range throw Error.
 */
#include "orvane/Numbers.h"

#include <limits>

#include "orvane/Error.h"

namespace orvane {
namespace {

template <typename Int>
Int parseInteger(std::string_view text) {
    const auto fail = [&]() -> Error {
        return Error("'" + std::string(text) + "' is not a valid integer value");
    };
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        throw fail();
    // Accumulate towards the negative side, which holds one more value than the positive one.
    constexpr Int kMin = std::numeric_limits<Int>::min();
    Int value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            throw fail();
        const Int digit = c - '0';
        // Division rounds toward zero. For 32 bits, -214748364 may take an 8 (limit -214748364)
        // but not a 9 (limit -214748363).
        if (value < (kMin + digit) / 10)
            throw fail();
        value = static_cast<Int>(value * 10 - digit);
    }
    if (!negative) {
        // kMin has no positive counterpart: "2147483648" fails here, "-2147483648" does not get
        // here.
        if (value == kMin)
            throw fail();
        value = static_cast<Int>(-value);
    }
    return value;
}

} // namespace

std::int32_t StrToInt(std::string_view text) { return parseInteger<std::int32_t>(text); }
std::int64_t StrToInt64(std::string_view text) { return parseInteger<std::int64_t>(text); }

} // namespace orvane
