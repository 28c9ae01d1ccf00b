// The capture window's reading of an answer, without a window: which sink calls each content
// type leads to, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContentDispatch.h"
#include "orvane/Error.h"

namespace {

using orvane::demo::ContentDispatch;

struct RecordingSink final : orvane::demo::ContentSink {
    std::vector<std::string> calls;
    bool failOnJpeg = false;

    void ShowCaption(std::string_view type) override { calls.push_back("caption:" + std::string(type)); }
    void ParseJPEG(std::string_view body) override
    {
        calls.push_back("jpeg:" + std::string(body));
        if (failOnJpeg)
            throw orvane::Error("JPEG error");
    }
    void ParseXML(std::string_view body) override { calls.push_back("xml:" + std::string(body)); }
    void ParseVFW(std::string_view body) override { calls.push_back("vfw:" + std::string(body)); }
    void UpdateByXML() override { calls.push_back("zones"); }
};

std::string part(const std::string& type, const std::string& body)
{
    return "--b\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body + "\r\n";
}

// A body wrapped in `levels` multipart parts, the innermost of type `type`.
std::string nest(std::string type, std::string body, int levels)
{
    for (int i = 0; i < levels; ++i) {
        body = part(type, body);
        type = "multipart/mixed";
    }
    return body;
}

struct Case {
    const char* type;
    std::string body;
    std::vector<std::string> calls;
};

TEST(ContentDispatch, EachContentTypeReachesItsReaderInTheWindowsOrder)
{
    const std::vector<Case> cases = {
        {"image/jpeg", "J", {"caption:image/jpeg", "jpeg:J"}},
        {"text/xml; charset=utf-8", "<a/>", {"xml:<a/>"}},
        {"multipart/mixed; type=\"text/xml\"", "<a/>", {"xml:<a/>"}}, // text/xml is tested first
        {"image/x-orvane-frame", "F", {"caption:image/x-orvane-frame", "vfw:F"}},
        {"image/JPEG", "F", {"caption:image/JPEG", "vfw:F"}}, // case-sensitive: a frame, not a JPEG
        {"IMAGE/jpeg", "J", {}},
        {"application/octet-stream", "x", {}},
        {"multipart/x-mixed-replace", part("text/xml", "<z/>") + part("image/jpeg", "J"),
         {"xml:<z/>", "caption: image/jpeg", "jpeg:J", "zones"}},
        {"multipart/mixed", "no parts at all", {"zones"}},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        ContentDispatch(sink).Parse(c.type, c.body);
        EXPECT_EQ(sink.calls, c.calls) << c.type;
    }
}

TEST(ContentDispatch, NestedMultipartOpensUpToItsDepthLimit)
{
    constexpr int limit = ContentDispatch::kMaxMultipartDepth;
    RecordingSink deep;
    ContentDispatch(deep).Parse("multipart/mixed", nest("image/jpeg", "J", limit));
    EXPECT_EQ(deep.calls.size(), 2u + limit) << "caption, jpeg and one zone drawing per level";

    RecordingSink tooDeep;
    ContentDispatch(tooDeep).Parse("multipart/mixed", nest("image/jpeg", "J", limit + 1));
    // The level past the limit is not opened, though its zones are still drawn.
    EXPECT_EQ(tooDeep.calls, std::vector<std::string>(limit + 1, "zones"));

    RecordingSink hostile; // deeper than a small stack would bear if every level were opened
    ContentDispatch(hostile).Parse("multipart/mixed", nest("image/jpeg", "J", 3000));
    EXPECT_EQ(hostile.calls.size(), static_cast<std::size_t>(limit + 1));
}

TEST(ContentDispatch, ReaderErrorEndsTheAnswerAndTheNextAnswerStartsAtTheTop)
{
    RecordingSink sink;
    ContentDispatch dispatch(sink);
    sink.failOnJpeg = true;
    const std::string body = nest("image/jpeg", "J", 3);
    EXPECT_THROW(dispatch.Parse("multipart/mixed", body), orvane::Error);
    EXPECT_EQ(sink.calls.back(), "jpeg:J"); // no zones after the failure

    // The depth the failure left behind is undone: the same nesting is read in full again.
    sink.failOnJpeg = false;
    sink.calls.clear();
    dispatch.Parse("multipart/mixed", nest("image/jpeg", "J", ContentDispatch::kMaxMultipartDepth));
    EXPECT_EQ(sink.calls.size(), 2u + ContentDispatch::kMaxMultipartDepth);
}

} // namespace
