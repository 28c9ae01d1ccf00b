// Reads arbitrary bytes as the ranges document, as the archive window does with an answer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "orvane/RangesDocument.h"
#include "orvane/Error.h"
#include "orvane/XmlDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const orvane::XmlDocument document =
            orvane::XmlDocument::parse(std::string_view(reinterpret_cast<const char*>(data), size));
        const auto ranges = orvane::ReadRanges(document.documentElement());
        for (const orvane::ArchiveRange& range : ranges) {
            // Every displayed field must stay a valid clock value, whatever the milliseconds.
            if (range.BeginAt.Second < 0 || range.BeginAt.Second > 59 || range.EndAt.Second < 0 ||
                range.EndAt.Second > 59)
                __builtin_trap();
        }
    } catch (const orvane::Error&) {
    }
    return 0;
}
