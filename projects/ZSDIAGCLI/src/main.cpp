#include "checked.h"
#include "frontend.h"
#include "standarddescriptors.h"

int main(int argc, char *argv[]) {
    ZSDIAGCLI_PRIVATE::holdStandardDescriptors();
    Common::ensureConstraintHandler();
    Common::OutputStreamToConsole console;
    return ZSDIAGCLI_PRIVATE::runFrontEnd(argc, argv, console);
}
