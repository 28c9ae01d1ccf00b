/*
 * Passes the command-line arguments and standard streams to RunProbe and returns its result.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "ProbeProgram.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return orvaneprobe::RunProbe(arguments, stdin, stdout, stderr);
}
