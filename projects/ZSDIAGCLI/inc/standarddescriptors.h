#ifndef VARDEX_ZSDIAGCLI_STANDARDDESCRIPTORS_H
#define VARDEX_ZSDIAGCLI_STANDARDDESCRIPTORS_H

namespace ZSDIAGCLI_PRIVATE {

// Opens /dev/null on each of descriptors 0, 1 and 2 that the program was
// started with closed, so that no file it opens later takes one of them (an
// output file on descriptor 1 would get the console's lines). Each is opened
// the other way from its use, so a read of standard input, or a write to
// standard output or error, still fails as it did on the closed descriptor:
// a closed standard output stays a lost console. Called first in main,
// before anything else is opened.
void holdStandardDescriptors();

} // namespace ZSDIAGCLI_PRIVATE

#endif
