#include "orvane/RangesDocument.h"

#include "orvane/Numbers.h"

namespace orvane {

std::vector<ArchiveRange> ReadRanges(const XmlNode& root)
{
    std::vector<ArchiveRange> ranges;
    if (!root)
        return ranges;
    for (XmlNode child = root.firstChild(); child; child = child.nextSibling()) {
        // A node without the attribute (a comment, stray text) reads as empty text and so
        // fails the conversion like an element without it.
        ArchiveRange range;
        range.BeginMs = StrToInt64(child.attribute("begin").value_or(std::string()));
        range.BeginAt = RangeTimeFields(range.BeginMs);
        range.EndMs = StrToInt64(child.attribute("end").value_or(std::string()));
        range.EndAt = RangeTimeFields(range.EndMs);
        ranges.push_back(range);
    }
    return ranges;
}

} // namespace orvane
