#include "orvane/DisplayNameOrder.h"

#include <array>
#include <cstddef>
#include <utility>

namespace orvane {

namespace {

// The weight of a Windows-1251 byte: a small letter weighs as its capital, and Ё sits between Е
// and Ж as a reader expects (its code, 0xA8, would put it before А); every other byte in code order.
constexpr std::array<unsigned short, 256> makeWeights()
{
    std::array<unsigned char, 256> fold{};
    for (int c = 0; c < 256; ++c)
        fold[c] = static_cast<unsigned char>(c);
    for (int c = 'a'; c <= 'z'; ++c)
        fold[c] = static_cast<unsigned char>(c - 'a' + 'A');
    for (int c = 0xE0; c <= 0xFF; ++c) // а..я
        fold[c] = static_cast<unsigned char>(c - 0x20);
    // The capitals of 0x80-0xBF sit at no fixed distance from their small letters.
    constexpr std::pair<int, int> pairs[] = {
        {0x90, 0x80}, {0x83, 0x81}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D}, {0x9E, 0x8E},
        {0x9F, 0x8F}, {0xA2, 0xA1}, {0xBC, 0xA3}, {0xB4, 0xA5}, {0xB8, 0xA8}, {0xBA, 0xAA},
        {0xBF, 0xAF}, {0xB3, 0xB2}, {0xBE, 0xBD}};
    for (const auto& [small, capital] : pairs)
        fold[small] = static_cast<unsigned char>(capital);
    std::array<unsigned short, 256> weights{};
    for (int c = 0; c < 256; ++c)
        weights[c] = static_cast<unsigned short>(fold[c] * 2);
    weights[0xA8] = weights[0xB8] = static_cast<unsigned short>(0xC5 * 2 + 1);
    return weights;
}

constexpr std::array<unsigned short, 256> kWeight = makeWeights();

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

} // namespace

int CompareDisplayNames(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        if (isDigit(ca) && isDigit(cb)) {
            // Compared as texts, never converted: a run of any length cannot overflow.
            while (i < a.size() && a[i] == '0')
                ++i;
            while (j < b.size() && b[j] == '0')
                ++j;
            std::size_t endA = i;
            std::size_t endB = j;
            while (endA < a.size() && isDigit(static_cast<unsigned char>(a[endA])))
                ++endA;
            while (endB < b.size() && isDigit(static_cast<unsigned char>(b[endB])))
                ++endB;
            if (endA - i != endB - j)
                return endA - i < endB - j ? -1 : 1;
            for (; i < endA; ++i, ++j) {
                if (a[i] != b[j])
                    return a[i] < b[j] ? -1 : 1;
            }
            continue;
        }
        const unsigned short fa = kWeight[ca];
        const unsigned short fb = kWeight[cb];
        if (fa != fb)
            return fa < fb ? -1 : 1;
        ++i;
        ++j;
    }
    const bool restA = i < a.size();
    const bool restB = j < b.size();
    return restA == restB ? 0 : (restA ? 1 : -1);
}

} // namespace orvane
