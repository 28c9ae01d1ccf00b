#pragma once
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Runs the built program with the given parameters and gives what it wrote to standard output.
// ctest runs test processes side by side, so the capture file's name must be unique across
// processes, not just within one.
inline std::string runStateFlip(const std::vector<std::string>& parameters) {
    static const std::string processTag = std::to_string(std::random_device{}());
    static std::atomic<int> counter{0};
    const auto output = std::filesystem::temp_directory_path() /
                        ("stateflip-test-" + processTag + "-" + std::to_string(counter++) + ".out");
    std::string command = "'" STATEFLIP_PATH "'";
    for (const auto& p : parameters)
        command += " '" + p + "'";
    command += " > '" + output.string() + "'";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << "the exit code is always 0";
    std::ifstream in(output, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    std::filesystem::remove(output);
    return text;
}
