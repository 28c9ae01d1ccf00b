/*
 * Finds and loads the site files of the tests under the folder ORVANE_SIM_TEST_DATA, and cuts
 * multipart bodies into parts by their header names, without looking at the boundary.
 */
#include "TestSupport.h"

#include <vector>

namespace orvane::sim::test {

std::string dataPath(std::string_view name) { return std::string(ORVANE_SIM_TEST_DATA) + "/" + std::string(name); }

std::unique_ptr<Site> loadSite(std::string_view name) { return Site::fromFile(dataPath(name)); }

std::vector<Part> splitMultipart(std::string_view b) {
    std::vector<Part> parts;
    std::size_t p = 0;
    for (;;) {
        const auto type = b.find("Content-Type:", p);
        if (type == std::string_view::npos)
            break;
        // 13 is the length of "Content-Type:"; a blank after the colon stays in contentType.
        const auto typeStart = type + 13;
        auto lineEnd = b.find_first_of("\r\n", typeStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = b.size();
        Part part;
        part.contentType = std::string(b.substr(typeStart, lineEnd - typeStart));
        const auto length = b.find("Content-Length:", lineEnd);
        if (length == std::string_view::npos)
            break;
        std::size_t i = length + 15;
        std::size_t n = 0;
        // Non-digits are skipped, so " 1024" gives 1024 and a value without digits gives an empty
        // body.
        for (; i < b.size() && b[i] != '\r' && b[i] != '\n'; ++i)
            if (b[i] >= '0' && b[i] <= '9')
                n = n * 10 + static_cast<std::size_t>(b[i] - '0');
        while (i < b.size() && (b[i] == '\r' || b[i] == '\n'))
            ++i;
        part.body = std::string(b.substr(i, n));
        parts.push_back(std::move(part));
        // Searching resumes behind the body, so header-like bytes inside a picture start no new
        // part.
        p = std::min(b.size(), i + n);
    }
    return parts;
}

} // namespace orvane::sim::test
