#ifndef VARDEX_TESTS_LIBOSTRAPLN_COMMANDOUTPUTTESTSUPPORT_H
#define VARDEX_TESTS_LIBOSTRAPLN_COMMANDOUTPUTTESTSUPPORT_H

#include <cstdio>
#include <string>

namespace CommandOutputTest {

// Runs a shell command and returns what it wrote on its standard output;
// empty when it could not be started.
inline std::string commandOutput(const std::string &command) {
    std::string printed;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return printed;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        printed.append(buffer, got);
    pclose(pipe);
    return printed;
}

} // namespace CommandOutputTest

#endif
