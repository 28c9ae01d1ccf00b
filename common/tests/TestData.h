#pragma once
#include <fstream>
#include <iterator>
#include <string>

// Reads a fixture from the tests' data folder as raw bytes.
inline std::string readTestData(const std::string& name) {
    std::ifstream in(std::string(ORVANE_TEST_DATA) + "/" + name, std::ios::binary);
    if (!in)
        throw std::runtime_error("missing fixture " + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
