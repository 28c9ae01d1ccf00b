#pragma once
#include <string_view>

namespace orvane {

// Case-sensitive substring tests on the whole Content-Type value as received:
// "text/xml; charset=utf-8" is XML, "TEXT/XML" and "application/xml" are not.
bool IsXmlResponse(std::string_view contentType);
bool IsJpegResponse(std::string_view contentType);

} // namespace orvane
