// What a scrape of orvane-probe's exporter sends before any search starts: the query (percent
// escapes, repeated parameters), the target it names, the allowed-target rules a module's
// configuration gives, and the scrape time-out header. Input: QUERY, newline, HEADER, newline,
// RULES separated by commas. Only the errors meant for bad input may come out.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ProbeRequest.h"
#include "TargetRules.h"

namespace {

std::string_view nextLine(std::string_view& input)
{
    const auto end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orvaneprobe;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view query = nextLine(input);
    const std::string_view header = nextLine(input);
    std::vector<std::string> rules;
    for (std::string_view rest = input; !rest.empty();) {
        const auto comma = rest.find(',');
        rules.emplace_back(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }

    TargetRules allowed({"127.0.0.1:3107", "10.0.0.0/8", "fd00::/8"});
    try {
        allowed = TargetRules(rules);
    } catch (const TargetError&) {
    }
    try {
        const auto parameters = ParseQuery(query);
        if (const auto target = parameters.find("target"); target != parameters.end())
            (void)allowed.allows(ParseTarget(target->second));
    } catch (const BadRequest&) {
    } catch (const TargetError&) {
    }
    try {
        (void)ScrapeTimeLimit(header.empty() ? std::nullopt : std::optional<std::string>(header),
                              std::chrono::milliseconds(10000), std::chrono::milliseconds(500));
    } catch (const BadRequest&) {
    }
    return 0;
}
