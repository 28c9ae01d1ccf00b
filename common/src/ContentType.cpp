/*
 * Recognises XML and JPEG answers by a case-sensitive substring, so parameters after the type do
 * not matter.
 */
#include "orvane/ContentType.h"

namespace orvane {

bool IsXmlResponse(std::string_view contentType) {
    return contentType.find("text/xml") != std::string_view::npos;
}

bool IsJpegResponse(std::string_view contentType) {
    return contentType.find("jpeg") != std::string_view::npos;
}

} // namespace orvane
