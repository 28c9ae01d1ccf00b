// Writes an indented object tree document with the given number of sources to standard output:
// services of 100 groups of 100 sources, with Cyrillic and Latin descriptions.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const long sources = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
    constexpr long kPerGroup = 100;
    constexpr long kGroupsPerService = 100;
    std::string out;
    // Roughly 240 bytes a source spares the string most of its regrowth and copying. It is only an
    // estimate: the string still grows if the text turns out longer.
    out.reserve(static_cast<std::size_t>(sources) * 240 + 4096);
    out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<site>\n  <name>Benchmark site</name>\n  <servers>\n";
    long made = 0;
    char line[512];
    // Opens services until enough sources are made. A service holds 100 * 100 = 10000, so 25000
    // sources give three services, the last with 50 groups; with 0 the server list stays empty.
    for (long s = 0; made < sources; ++s) {
        std::snprintf(line, sizeof line,
                      "    <service>\n      <clsid>Orvane.Video.%ld</clsid>\n      <moniker>service-%ld</moniker>\n"
                      "      <description>Видеосервер %ld</description>\n      <children>\n",
                      s, s, s);
        out += line;
        for (long c = 0; c < kGroupsPerService && made < sources; ++c) {
            std::snprintf(line, sizeof line,
                          "        <child>\n          <moniker>group-%ld-%ld</moniker>\n"
                          "          <description>Корпус %ld / этаж %ld</description>\n"
                          "          <grandchildren>\n",
                          s, c, s, c);
            out += line;
            // The count runs on across groups and services, and testing it here lets the last
            // group be short: 250 sources make groups of 100, 100 and 50.
            for (long g = 0; g < kPerGroup && made < sources; ++g, ++made) {
                // The running number at both ends keeps monikers distinct: source 1 starts with
                // 00000001 and ends in 1EEF, which is 7919. Sources 0, 3, 6 and so on get
                // videosignal false.
                std::snprintf(line, sizeof line,
                              "            <grandchild>\n"
                              "              <moniker>{%08lX-4F2A-11D3-9C4B-%012lX}</moniker>\n"
                              "              <description>Камера %ld, вход %ld</description>\n"
                              "              <videosignal>%s</videosignal>\n"
                              "            </grandchild>\n",
                              made, made * 7919, made, g, (made % 3) != 0 ? "true" : "false");
                out += line;
            }
            out += "          </grandchildren>\n        </child>\n";
        }
        out += "      </children>\n    </service>\n";
    }
    out += "  </servers>\n</site>\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
