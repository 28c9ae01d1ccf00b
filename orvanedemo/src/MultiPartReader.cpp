/*
 * Walks a multipart body with one forward position, p, and hands the visitor a type and a slice of
 * the body for each part found. Nothing is copied.
 */
#include "MultiPartReader.h"

#include <limits>

namespace orvane::demo {
namespace {

constexpr std::string_view kTypeHeader = "Content-Type:";
constexpr std::string_view kLengthHeader = "Content-Length:";

std::size_t lineEnd(std::string_view body, std::size_t from)
{
    const std::size_t end = body.find_first_of("\r\n", from);
    return end == std::string_view::npos ? body.size() : end;
}

} // namespace

void ReadMultiPart(std::string_view body, const PartVisitor& onPart)
{
    std::size_t p = 0;
    for (;;) {
        const std::size_t typeAt = body.find(kTypeHeader, p);
        if (typeAt == std::string_view::npos)
            return;
        const std::size_t typeFrom = typeAt + kTypeHeader.size();
        const std::size_t typeEnd = lineEnd(body, typeFrom);
        const std::string_view contentType = body.substr(typeFrom, typeEnd - typeFrom);

        // The search starts after the type line, so a length line standing before its type line is
        // passed over and the next one further on is used.
        const std::size_t lengthAt = body.find(kLengthHeader, typeEnd);
        if (lengthAt == std::string_view::npos)
            return;
        const std::size_t lengthFrom = lengthAt + kLengthHeader.size();
        const std::size_t lengthEnd = lineEnd(body, lengthFrom);
        // Every digit on the line counts, whatever stands between them. A count beyond the body
        // is cut to the body anyway, so saturating keeps it exact where it matters.
        std::size_t length = 0;
        // Below this bound, length * 10 + 9 still fits in size_t. Once the bound is reached,
        // further digits are ignored.
        constexpr std::size_t kSaturated = std::numeric_limits<std::size_t>::max() / 10 - 10;
        // A line reading " 1 024" gives 1, 10, 102, 1024. A line without digits gives 0, and the
        // visitor then gets an empty part.
        for (std::size_t i = lengthFrom; i < lengthEnd; ++i) {
            const char c = body[i];
            if (c >= '0' && c <= '9' && length < kSaturated)
                length = length * 10 + static_cast<std::size_t>(c - '0');
        }

        std::size_t partFrom = lengthEnd;
        while (partFrom < body.size() && (body[partFrom] == '\r' || body[partFrom] == '\n'))
            ++partFrom;
        const std::size_t available = body.size() - partFrom;
        // A length of 500 with 120 bytes left takes 120. The position then stands at the end of
        // the body, and the next header search ends the loop.
        const std::size_t take = length < available ? length : available;
        onPart(contentType, body.substr(partFrom, take));
        // Going on behind the part's bytes keeps header-like text inside them from being read as
        // the next part.
        p = partFrom + take;
    }
}

} // namespace orvane::demo
