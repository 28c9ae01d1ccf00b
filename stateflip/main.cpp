/*
 * Drops the program name and hands the remaining arguments to RunStateFlip with standard output.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "StateFlip.h"

int main(int argc, char** argv) {
    std::vector<std::string> parameters;
    for (int i = 1; i < argc; ++i)
        parameters.emplace_back(argv[i]);
    return orvane::stateflip::RunStateFlip(parameters, stdout);
}
