/*
 * Whole multipart bodies are given to ReadMultiPart, and the type and content pairs its callback
 * receives are compared, in order, with a table. The expected results show a reader led by the
 * Content-Type and Content-Length lines, as several bodies have no boundary at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "MultiPartReader.h"

using Parts = std::vector<std::pair<std::string, std::string>>;

namespace {

Parts read(const std::string& body)
{
    Parts parts;
    // The callback gets string views, so both are copied into strings and the result does not
    // depend on how long the viewed text lives.
    orvane::demo::ReadMultiPart(body, [&](std::string_view type, std::string_view part) {
        parts.emplace_back(std::string(type), std::string(part));
    });
    return parts;
}

struct Case {
    const char* name;
    std::string body;
    Parts expected;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

} // namespace

class MultiPartReaderCase : public ::testing::TestWithParam<Case> {};

TEST_P(MultiPartReaderCase, SplitsAsTheReaderTableSays)
{
    EXPECT_EQ(read(GetParam().body), GetParam().expected);
}

// The type is all that follows the colon, so a leading space is kept. A length of "1x2" counts as
// 12 and takes 12 of the 15 characters; "none" counts as 0, and reading goes on to the next part.
// A part without a length line is not reported, while one whose length exceeds the body gets what
// is left. Line breaks before the content are skipped without being counted, so "\n\rab" with
// length 2 gives "ab".
INSTANTIATE_TEST_SUITE_P(
    Bodies, MultiPartReaderCase,
    ::testing::Values(
        Case{"TwoPartsWithBoundaries",
             "preamble\r\n--b\r\nContent-Type: image/jpeg\r\nContent-Length: 3\r\n\r\nabc\r\n--b\r\n"
             "Content-Type:text/xml\r\nX-Other: 1\r\nContent-Length: 4\r\n\r\n<a/>\r\n--b--\r\n",
             {{" image/jpeg", "abc"}, {"text/xml", "<a/>"}}},
        Case{"EveryDigitOfTheLengthLineCounts", "Content-Type: t\nContent-Length: 1x2\n\n123456789012345",
             {{" t", "123456789012"}}},
        Case{"NoDigitGivesAnEmptyPart", "Content-Type: t\nContent-Length: none\n\nContent-Type: u\nContent-Length: 1\n\nz",
             {{" t", ""}, {" u", "z"}}},
        Case{"LastPartWithoutLengthIsDropped", "Content-Type: a\nContent-Length: 1\n\nxContent-Type: b\n\nyyyy",
             {{" a", "x"}}},
        Case{"LeadingCrLfOfABodyAreLost", "Content-Type: a\r\nContent-Length: 2\r\n\r\n\n\rab", {{" a", "ab"}}},
        Case{"HeaderAfterTheLengthIsBody", "Content-Type: a\nContent-Length: 5\nX: 1\n\nrest", {{" a", "X: 1\n"}}},
        Case{"LengthPastTheEndTakesWhatIsThere", "Content-Type: a\nContent-Length: 100\n\nshort", {{" a", "short"}}},
        Case{"LengthBeyond64BitsTakesWhatIsThere",
             "Content-Type: a\nContent-Length: 99999999999999999999999999999\n\nshort", {{" a", "short"}}},
        Case{"HeaderNamesAreCaseSensitive", "content-type: a\ncontent-length: 1\n\nx", {}},
        Case{"TypeAtTheVeryEnd", "Content-Type: a", {}},
        Case{"LengthLineAtTheVeryEnd", "Content-Type: a\nContent-Length: 3", {{" a", ""}}},
        Case{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });
