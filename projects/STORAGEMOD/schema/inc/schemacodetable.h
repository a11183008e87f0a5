#ifndef VARDEX_STORAGEMOD_SCHEMACODETABLE_H
#define VARDEX_STORAGEMOD_SCHEMACODETABLE_H

#include <cstddef>

namespace Schema {

// One row of a table that turns a code a controller or drive reports into an
// identifier value. The row holds the address of the identifier variable, not
// its text, so that a table never depends on the order in which units
// initialise their globals.
struct CodeRow {
    unsigned int code;
    const char *const *value;
};

// The text of the first row with that code; the fallback identifier's text
// when no row has it.
template <size_t N>
const char *lookUpCode(const CodeRow (&rows)[N], unsigned int code, const char *const *fallback) {
    for (const CodeRow &row : rows)
        if (row.code == code)
            return *row.value;
    return *fallback;
}

} // namespace Schema

#endif
