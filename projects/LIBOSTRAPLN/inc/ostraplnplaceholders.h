#ifndef VARDEX_LIBOSTRAPLN_OSTRAPLNPLACEHOLDERS_H
#define VARDEX_LIBOSTRAPLN_OSTRAPLNPLACEHOLDERS_H

// The services the report library calls whose work is not written yet, one
// row each, X(service): the shared front-end services (ostracommonservices.h
// and ostrapersonality.h, bodies in ostraplnplaceholders.cpp while the list
// has rows). Every service of the two headers is written today.
// Beside each row, what it answers today.
//
// A row that answers nothing answers it the one way: an action does
// nothing, a text is empty, a verdict is false, and no entry is added to
// what the caller passed in. No caller takes such an answer for a result:
// the report shows no status message. A row that keeps a least
// rule meanwhile says so.
//
// When a service is written, its row is deleted here and its placeholder
// body goes with it. Every row ends in a backslash and the list ends in the
// comment line below the last row, so any row can be deleted alone. The test
// of the rows' answers (tests/LIBOSTRAPLN/ostraplnplaceholders_test.cpp)
// walks the list: a deleted row's answer is deleted there too.
// clang-format off
#define VARDEX_OSTRAPLN_PLACEHOLDERS(X) \
    /* end of the placeholder list */
// clang-format on

#endif
