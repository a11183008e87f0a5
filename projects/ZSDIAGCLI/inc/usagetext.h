#ifndef VARDEX_ZSDIAGCLI_USAGETEXT_H
#define VARDEX_ZSDIAGCLI_USAGETEXT_H

#include "outputstream.h"

#include <string>

namespace ZSDIAGCLI_PRIVATE {

// The tool's version, "5.10.44.0 2021-01-20", formatted afresh at each call.
std::string versionText();

// An empty line, then the tool's name and version.
void printBanner(Common::OutputStream &out);

// The banner, then the commands -kvr, -ssd, -val and -logs with their
// options and the validation codes. The program name shown is always
// "vardex".
void printUsage(Common::OutputStream &out);

} // namespace ZSDIAGCLI_PRIVATE

#endif
