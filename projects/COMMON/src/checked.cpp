#include "checked.h"

#include "safec.h"

#include <mutex>

namespace Common {

void ensureConstraintHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        set_mem_constraint_handler_s(ignore_handler_s);
        set_str_constraint_handler_s(ignore_handler_s);
    });
}

namespace {
// Installed before main as well, for code that calls the library directly.
struct InstallAtStart {
    InstallAtStart() { ensureConstraintHandler(); }
} installAtStart;
} // namespace

int checkedMemcpy(void *dest, size_t destSize, const void *src, size_t count, const char *, int) {
    ensureConstraintHandler();
    return memcpy_s(dest, destSize, src, count);
}

int checkedStrcpy(char *dest, size_t destSize, const char *src, const char *, int) {
    ensureConstraintHandler();
    return strcpy_s(dest, destSize, src);
}

int checkedStrncpy(char *dest, size_t destSize, const char *src, size_t count, const char *, int) {
    ensureConstraintHandler();
    return strncpy_s(dest, destSize, src, count);
}

int checkedStrcat(char *dest, size_t destSize, const char *src, const char *, int) {
    ensureConstraintHandler();
    return strcat_s(dest, destSize, src);
}

int checkedStrncat(char *dest, size_t destSize, const char *src, size_t count) {
    ensureConstraintHandler();
    return strncat_s(dest, destSize, src, count);
}

} // namespace Common
