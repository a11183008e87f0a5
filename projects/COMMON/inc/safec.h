#ifndef VARDEX_COMMON_SAFEC_H
#define VARDEX_COMMON_SAFEC_H

// The Safe C Library's bounds-checked functions (sprintf_s, vsprintf_s,
// sscanf_s, memcpy_s, ...). Include this instead of the library's headers.
extern "C" {
#include <safe_lib.h>
#include <safe_mem_lib.h>
#include <safe_str_lib.h>
}

#endif
