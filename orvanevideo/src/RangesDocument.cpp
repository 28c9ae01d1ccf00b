#include "RangesDocument.h"

#include "orvane/Numbers.h"

namespace orvanevideo {

std::vector<ArchiveRange> ReadRanges(const orvane::XmlNode& root)
{
    std::vector<ArchiveRange> ranges;
    if (!root)
        return ranges;
    for (orvane::XmlNode child = root.firstChild(); child; child = child.nextSibling()) {
        // A node without the attribute (a comment, stray text) reads as empty text and so
        // fails the conversion like an element without it.
        ArchiveRange range;
        range.BeginMs = orvane::StrToInt64(child.attribute("begin").value_or(std::string()));
        range.BeginAt = RangeTimeFields(range.BeginMs);
        range.EndMs = orvane::StrToInt64(child.attribute("end").value_or(std::string()));
        range.EndAt = RangeTimeFields(range.EndMs);
        ranges.push_back(range);
    }
    return ranges;
}

} // namespace orvanevideo
