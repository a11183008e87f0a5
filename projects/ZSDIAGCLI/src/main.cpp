#include "checked.h"

#include <cstdio>

// The command-line front end is not built yet: say so and fail.
int main() {
    Common::ensureConstraintHandler();
    std::fputs("vardex: no command is available yet in this build\n", stderr);
    return 1;
}
