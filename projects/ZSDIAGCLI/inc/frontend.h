#ifndef VARDEX_ZSDIAGCLI_FRONTEND_H
#define VARDEX_ZSDIAGCLI_FRONTEND_H

#include "libostrapln.h"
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
// written, a report, summary or text that did not all reach standard
// output, a -slot that names no controller, a failed log capture, a device
// node the user may not open. Validation returns the validator's own code
// instead.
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

// The output file of every command that writes one (-kvr, -kvr -txt -f,
// -ssd, -logs), by the kind of what the path leads to (a symbolic link, or a
// chain of them, is followed to its end as the kernel follows it; the links
// themselves are never replaced):
//
//   - absent, or a regular file: staged. Written under a temporary name in
//     the folder of that file and renamed over it only when complete, so a
//     failed or partial write never leaves a file behind (nor replaces an
//     existing one), and a link to it stays a link. While it exists, SIGINT
//     and SIGTERM remove it before they end the process (one staged file at
//     a time). The temporary name is the file's with ".tmp", the process id
//     and a counter appended, or "vardex" and that tail in the file's folder
//     where the longer name does not fit.
//   - a character device, a FIFO or a socket: opened for writing as it
//     stands and written in place, so it keeps its kind. Opening a FIFO
//     waits for its reader; a socket does not open.
//   - a directory, or a block device: not opened, so a mistyped path never
//     writes a report over a disk.
class OutputFile {
public:
    explicit OutputFile(const std::string &path);
    ~OutputFile();

    // The temporary file was created, or the target opened in place.
    bool isOpen() const { return m_stream.isOpen(); }
    // Written under a temporary name and renamed at the commit.
    bool staged() const { return !m_temporary.empty(); }
    // The stream to write the file's content to.
    Common::OutputStreamToFile &stream() { return m_stream; }

    enum CommitResult { COMMITTED, WRITE_FAILED, NOTHING_WRITTEN };

    // Closes the file and, when staged, renames it over the target:
    // WRITE_FAILED when the open, a write, the close or the rename failed,
    // NOTHING_WRITTEN when nothing was written and requireContent is set.
    // Unless committed, a staged file is removed; a file written in place
    // keeps what reached it.
    CommitResult commit(bool requireContent);

    // The temporary name (empty when none was created).
    const std::string &temporaryPath() const { return m_temporary; }

private:
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Opens the target for writing as it stands.
    void openInPlace();
    void discard();
    // Lets go of the temporary name, removing the file unless it was renamed.
    void release(bool renamed);

    // The file written: the path given, or the end of its links.
    std::string m_path;
    std::string m_temporary;
    Common::OutputStreamToFile m_stream;
    // The signal handler knows this file.
    bool m_armed;
};

} // namespace ZSDIAGCLI_PRIVATE

#endif
