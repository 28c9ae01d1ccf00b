/*
 * Percent-encodes object ids for use in a URL, byte by byte; the two public forms differ only in
 * whether '/' is encoded.
 */
#include "orvane/Escape.h"

namespace orvane {
namespace {

bool needsEscape(unsigned char byte, bool escapeSlash) {
    switch (byte) {
    // '%' is in the list, so text already escaped is escaped again: "%20" becomes "%2520".
    case ' ': case '#': case '%': case '*': case '+': case '<': case '>':
        return true;
    case '/':
        return escapeSlash;
    default:
        return byte < 0x20 || byte >= 0x80;
    }
}

std::string escape(std::string_view id, bool escapeSlash) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(id.size());
    for (const char c : id) {
        const auto byte = static_cast<unsigned char>(c);
        if (needsEscape(byte, escapeSlash)) {
            out.push_back('%');
            // High half first: '/' is 0x2F and becomes "%2F".
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace

std::string EscapeObjectId(std::string_view id) { return escape(id, true); }
std::string EscapeObjectPath(std::string_view id) { return escape(id, false); }

} // namespace orvane
