#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvaneprobe {

// A target or a rule that cannot be read. The message is one line that a 400 answer or a
// configuration error can carry.
class TargetError final : public std::runtime_error {
public:
    explicit TargetError(const std::string& message) : std::runtime_error(message) {}
};

// A server to search, as a scrape names it: HOST:PORT, the host a name or an IPv4 address of
// letters, digits, '.', '-' and '_' (nothing that could change the request line or the Host
// header), the port 1 to 65535.
struct Target {
    std::string Host;
    std::string Port;
};

// Throws TargetError("target must be HOST:PORT ...").
Target ParseTarget(std::string_view text);

// The targets a module that carries a login may be used for: each rule either one HOST:PORT
// (the host compared without regard to ASCII letter case) or an address range in CIDR notation
// (IPv4 or IPv6), which matches a target whose host is an address literal inside it and any
// port. A host name never matches a range: it is not resolved here, because the search resolves
// it again and a name can change its address in between. Immutable once built; any thread.
class TargetRules final {
public:
    TargetRules() = default;
    // Throws TargetError naming the rule that cannot be read.
    explicit TargetRules(const std::vector<std::string>& rules);

    bool empty() const { return m_exact.empty() && m_ranges.empty(); }
    bool allows(const Target& target) const;

private:
    struct Range {
        std::vector<std::uint8_t> Network; // 4 or 16 bytes
        unsigned PrefixBits = 0;
    };
    std::vector<Target> m_exact; // hosts in lower case
    std::vector<Range> m_ranges;
};

} // namespace orvaneprobe
