#pragma once
#include <string_view>

namespace orvane::demo {

// What the capture window does with each kind of answer. The window is one such sink; anything
// that must read answers exactly as the window does, without a window (a fuzzer, a test), is
// another.
class ContentSink {
public:
    // The picture's caption, for every content type that names an image.
    virtual void ShowCaption(std::string_view contentType) = 0;
    virtual void ParseJPEG(std::string_view body) = 0;
    virtual void ParseXML(std::string_view body) = 0;
    virtual void ParseVFW(std::string_view body) = 0;
    // After every part of a multipart body: the last XML's zones over the picture.
    virtual void UpdateByXML() = 0;

protected:
    ContentSink() = default;
    ~ContentSink() = default;
    ContentSink(const ContentSink&) = default;
    ContentSink& operator=(const ContentSink&) = default;
};

// The dispatch of one answer by its content type, first match wins: "image/jpeg", "text/xml",
// "multipart" (each part dispatched in turn through one reused buffer, then the zones), any other
// "image/" (a compressed frame). A caption is set for every type containing "image/", whichever
// branch reads the body. The tests are plain, case-sensitive substring tests. Errors of the sink
// pass through and end the dispatch.
class ContentDispatch {
public:
    explicit ContentDispatch(ContentSink& sink) : m_sink(sink) {}

    void Parse(std::string_view contentType, std::string_view body);
    void ParseMultiPart(std::string_view body);

    // A multipart part may itself be multipart; past this depth such parts are not opened, so a
    // hostile body cannot exhaust the stack.
    static constexpr int kMaxMultipartDepth = 8;

private:
    ContentSink& m_sink;
    int m_depth = 0;
};

} // namespace orvane::demo
