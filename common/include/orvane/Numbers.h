#pragma once
#include <cstdint>
#include <string_view>

namespace orvane {

// Decimal text to integer as the time-out, port and proxy-port fields are read: optional
// leading '-' or '+', digits only, nothing else (no blanks). Throws
// Error("'<text>' is not a valid integer value") on anything else or on overflow.
std::int32_t StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);

} // namespace orvane
