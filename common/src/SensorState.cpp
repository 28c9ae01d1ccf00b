#include "orvane/SensorState.h"

#include "orvane/Escape.h"

namespace orvane {

std::optional<std::string> EditStateValue(std::string_view text, std::string_view value) {
    constexpr std::string_view kStateTag = "<state type=\"bool\"";
    const auto p = text.find(kStateTag);
    if (p == std::string_view::npos)
        return std::nullopt;
    const std::size_t behind = p + kStateTag.size();

    // The value starts behind the first `">` only when that `">` closes the state element's own
    // start tag (a further attribute follows the type). When the tag ends right after the type
    // attribute, that `">` would belong to a later element, whose value would be overwritten.
    const auto tagEnd = text.find('>', behind);
    if (tagEnd == std::string_view::npos)
        return std::nullopt;
    const auto quoteEnd = text.find("\">", behind);
    std::size_t start;
    if (quoteEnd != std::string_view::npos && quoteEnd + 1 == tagEnd) {
        start = quoteEnd + 2;
    } else {
        if (text[tagEnd - 1] == '/')
            return std::nullopt; // a self-closing state element has no value to replace
        start = tagEnd + 1;
    }
    const auto valueEnd = text.find('<', start);
    if (valueEnd == std::string_view::npos)
        return std::nullopt;

    std::string edited;
    edited.reserve(text.size() - (valueEnd - start) + value.size());
    edited.append(text.substr(0, start));
    edited.append(value);
    edited.append(text.substr(valueEnd));
    return edited;
}


bool IsSensorNamed(std::string_view description, std::string_view sensorName) {
    if (description.size() != sensorName.size())
        return false;
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (std::size_t i = 0; i < description.size(); ++i) {
        if (upper(description[i]) != upper(sensorName[i]))
            return false;
    }
    return true;
}

std::string SensorConfigURL(const ServerEndpoint& endpoint, const std::string& moniker) {
    return BuildObjectUrl(endpoint, EscapeObjectId(moniker), "/config");
}

} // namespace orvane
