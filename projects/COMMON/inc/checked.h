#ifndef VARDEX_COMMON_CHECKED_H
#define VARDEX_COMMON_CHECKED_H

#include <cstddef>

// Bounds-checked copy and concatenation. Each passes straight through to the
// Safe C Library; a violation clears the destination and returns the library's
// non-zero error code, and never aborts. The caller's file and line are
// accepted for the record and not used.
namespace Common {

// Installs the library's ignoring constraint handler (once per process).
// Called at start-up and by every wrapper, so no violation can abort.
void ensureConstraintHandler();

int checkedMemcpy(void *dest, size_t destSize, const void *src, size_t count,
                  const char *file = __builtin_FILE(), int line = __builtin_LINE());
int checkedStrcpy(char *dest, size_t destSize, const char *src, const char *file = __builtin_FILE(),
                  int line = __builtin_LINE());
int checkedStrncpy(char *dest, size_t destSize, const char *src, size_t count,
                   const char *file = __builtin_FILE(), int line = __builtin_LINE());
int checkedStrcat(char *dest, size_t destSize, const char *src, const char *file = __builtin_FILE(),
                  int line = __builtin_LINE());
int checkedStrncat(char *dest, size_t destSize, const char *src, size_t count);

} // namespace Common

#endif
