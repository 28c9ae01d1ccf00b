/*
 * Reads HOST:PORT targets and decides whether a target falls under a set of configured rules.
 * ParseTarget limits the host's characters and rewrites the port in its shortest form. The
 * TargetRules constructor sorts rules by whether they hold a slash, into exact targets with
 * lower-case hosts or into address ranges kept as bytes, and allows tries the exact ones first.
 * Ports are compared as text, so a target passed to allows needs the port form that ParseTarget
 * produces.
 */
#include "TargetRules.h"

#include <algorithm>
#include <optional>

#include <boost/asio/ip/address.hpp>

namespace orvaneprobe {

namespace {

// Changes ASCII letters only and does not depend on the locale; other bytes pass unchanged.
std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

bool hostCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
}

bool allDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number within [low, high], or none.
std::optional<unsigned> number(std::string_view text, unsigned low, unsigned high)
{
    // Five digits are enough for the largest bound in use, 65535, and keep the sum below from
    // overflowing. A sixth digit is refused even when it is a leading zero.
    if (!allDigits(text) || text.size() > 5)
        return std::nullopt;
    unsigned value = 0;
    for (const char c : text)
        value = value * 10 + static_cast<unsigned>(c - '0');
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// The bytes of an address literal (4 for IPv4, 16 for IPv6), or none.
std::optional<std::vector<std::uint8_t>> addressBytes(const std::string& text)
{
    // With an error_code, make_address reports a text that is no address literal without throwing;
    // for a host name that is an ordinary outcome.
    boost::system::error_code ec;
    const boost::asio::ip::address address = boost::asio::ip::make_address(text, ec);
    if (ec)
        return std::nullopt;
    if (address.is_v4()) {
        const auto bytes = address.to_v4().to_bytes();
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }
    const auto bytes = address.to_v6().to_bytes();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// IPv4 and IPv6 differ in length and so never match each other. A prefix of 0 skips the loop and
// matches every address of the same family.
bool inRange(const std::vector<std::uint8_t>& address, const std::vector<std::uint8_t>& network, unsigned bits)
{
    if (address.size() != network.size())
        return false;
    for (std::size_t i = 0; i < address.size() && bits > 0; ++i) {
        const unsigned take = std::min(bits, 8u);
        const auto mask = static_cast<std::uint8_t>(0xFF << (8 - take));
        if ((address[i] & mask) != (network[i] & mask))
            return false;
        bits -= take;
    }
    return true;
}

} // namespace

Target ParseTarget(std::string_view text)
{
    // Splitting at the last colon leaves an earlier one in the host, where hostCharacter refuses
    // it, as it does the brackets of [::1]:80.
    const auto colon = text.rfind(':');
    const std::string_view host = colon == std::string_view::npos ? text : text.substr(0, colon);
    const std::string_view port = colon == std::string_view::npos ? std::string_view{} : text.substr(colon + 1);
    if (colon == std::string_view::npos || host.empty() || host.size() > 253 ||
        !std::all_of(host.begin(), host.end(), hostCharacter))
        throw TargetError("target must be HOST:PORT, the host a name or an IPv4 address");
    const auto portNumber = number(port, 1, 65535);
    if (!portNumber)
        throw TargetError("target must be HOST:PORT with a port from 1 to 65535");
    // "03107" and "3107" are one server, to the rules as to the search.
    return {std::string(host), std::to_string(*portNumber)};
}

TargetRules::TargetRules(const std::vector<std::string>& rules)
{
    for (const std::string& rule : rules) {
        const auto slash = rule.find('/');
        if (slash == std::string::npos) {
            try {
                Target target = ParseTarget(rule);
                // allows lowers the target's host in the same way, so the two can be compared byte
                // for byte.
                target.Host = lower(target.Host);
                m_exact.push_back(std::move(target));
            } catch (const TargetError&) {
                // Replaces ParseTarget's message, which does not say which rule was wrong.
                throw TargetError("'" + rule + "' is neither HOST:PORT nor an address range such as 10.0.0.0/24");
            }
            continue;
        }
        const auto network = addressBytes(rule.substr(0, slash));
        // The upper bound follows the address family: 32 for 4 bytes, 128 for 16.
        const auto bits = network ? number(std::string_view(rule).substr(slash + 1), 0,
                                           static_cast<unsigned>(network->size() * 8))
                                  : std::nullopt;
        if (!network || !bits)
            throw TargetError("'" + rule + "' is not an address range such as 10.0.0.0/24");
        m_ranges.push_back({*network, *bits});
    }
}

bool TargetRules::allows(const Target& target) const
{
    const std::string host = lower(target.Host);
    for (const Target& exact : m_exact) {
        if (exact.Host == host && exact.Port == target.Port)
            return true;
    }
    if (m_ranges.empty())
        return false;
    const auto address = addressBytes(target.Host);
    // A host name ends here, refused by all ranges.
    if (!address)
        return false;
    return std::any_of(m_ranges.begin(), m_ranges.end(),
                       [&](const Range& range) { return inRange(*address, range.Network, range.PrefixBits); });
}

} // namespace orvaneprobe
