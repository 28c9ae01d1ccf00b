#pragma once
#include <functional>
#include <string_view>

namespace orvane::demo {

// Splits a multipart body the way the capture window reads it: for each part, the text after
// "Content-Type:" up to the line end, then the decimal digits of the next "Content-Length:" line,
// then (after every CR and LF that follows) that many bytes. The boundary is never read. Parsing
// ends quietly when either header cannot be found any more. A length past the end of the body
// takes what is there. onPart gets views into body, valid during the call only. Pure; any thread.
using PartVisitor = std::function<void(std::string_view contentType, std::string_view part)>;
void ReadMultiPart(std::string_view body, const PartVisitor& onPart);

} // namespace orvane::demo
