#include "checked.h"
#include "frontend.h"

int main(int argc, char *argv[]) {
    Common::ensureConstraintHandler();
    Common::OutputStreamToConsole console;
    return ZSDIAGCLI_PRIVATE::runFrontEnd(argc, argv, console);
}
