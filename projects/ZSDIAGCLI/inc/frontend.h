#ifndef VARDEX_ZSDIAGCLI_FRONTEND_H
#define VARDEX_ZSDIAGCLI_FRONTEND_H

#include "libostrapln.h"
#include "outputfile.h"
#include "outputstream.h"

#include <cstddef>
#include <string>

// The front end's main flow: parse the command line, run the one action it
// names (device listing, diagnostic or SSD report, console summary, log
// capture, report validation) through the report library, and give the exit
// code. Everything it prints goes to one console stream.
namespace ZSDIAGCLI_PRIVATE {

// Exit code of every path that failed to deliver what it was asked for:
// a command line that does not parse (or a report command with neither -f
// nor -txt), an empty report, an output file that cannot be created or
// written, anything printed that did not all reach standard output (then
// with a message on standard error, whatever the command), a -slot that
// names no controller, a failed log capture, a device node refused for lack
// of permission (its open, or a command sent through it; as root too, whose
// output is written all the same). Validation otherwise returns the
// validator's own code.
enum { EXIT_OK = 0, EXIT_FAILED = 1 };

// The whole run of the tool over argv[1] .. argv[argc - 1]; returns the exit
// code. Each run starts from the option targets' start values.
int runFrontEnd(int argc, const char *const argv[], Common::OutputStream &console);

// The length of the longest line the progress printer has printed.
extern std::size_t ptMaxLen;

// Prints "\r" and the text, padded with blanks to cover the longest line
// printed before it; an empty text prints nothing.
void printProgress(Common::OutputStream &console, const std::string &text);

// The progress line for one poll of a running report, dots being 1 to 5;
// "Done" once no report runs (ended is then set).
std::string progressLine(const OSTRAPLN::ReportStatus &status, unsigned int dots, bool &ended);

// The output name of a zip archive: the name with ".zip" appended unless it
// is longer than four characters and already ends in ".zip".
std::string withZipSuffix(const std::string &name);

// Selects the controllers of the class for the log capture and the reports:
// all of them without -slot, else the first listed controller whose "SLOT"
// equals slotNumber. False when -slot names no controller.
bool selectControllers(const std::string &deviceClass);

// The completion function handed to the report start calls; does nothing.
void reportCallback(void *userData);

} // namespace ZSDIAGCLI_PRIVATE

#endif
