#pragma once
/* The text lookup that every language library exports, shared by the program, the calculation
 * library and the language libraries themselves. Plain C so that separately built binaries agree
 * on it; no code lives here. */

#ifdef __cplusplus
#include <cstdint>
#else
#include <stdint.h>
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A text identifier: group * 10000 + number, the group 2..27 standing for the letters A..Z. */
typedef int32_t TTextId;

/* Sets *text to a new system string (SysAllocString) holding the text of id in the library's
 * language, after freeing what *text held before. For an identifier the library does not define,
 * the old string is freed and *text becomes null, the empty text. The caller owns the result and
 * frees it with SysFreeString. A null text address is ignored. */
__attribute__((visibility("default"))) void GetWRes(TTextId id, char16_t** text);

/* The type of GetWRes, as bound by name from a loaded library. */
typedef void (*TGetWRes)(TTextId id, char16_t** text);

#ifdef __cplusplus
}
#endif
