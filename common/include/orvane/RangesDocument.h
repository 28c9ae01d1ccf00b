#pragma once
#include <cstdint>
#include <vector>

#include "orvane/ArchiveTime.h"
#include "orvane/XmlDocument.h"

namespace orvane {

// One recorded range as the ranges document gives it: begin and end exactly as sent, and both
// cut to whole seconds as wall-clock fields for display.
struct ArchiveRange {
    std::int64_t BeginMs = 0;
    std::int64_t EndMs = 0;
    CivilDateTime BeginAt;
    CivilDateTime EndAt;
};

// Reads every child node of the ranges document's root, in order, as one range with the
// required attributes "begin" and "end" (signed 64-bit decimal milliseconds). A null root gives
// no ranges. Throws Error on the first child that lacks a usable value (absent,
// not an integer, out of range); the caller then keeps none of the ranges.
// Any thread.
std::vector<ArchiveRange> ReadRanges(const XmlNode& root);

} // namespace orvane
