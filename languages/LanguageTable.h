#pragma once
// The text table of one language library. The table source is generated at build time from
// texts/<lang>.txt; its rows are sorted by ascending identifier without duplicates.

#include <cstdint>

namespace quelvo::languages {

struct TTextEntry {
    int32_t id;
    const char16_t* text; // NUL-terminated
    uint32_t length;      // in UTF-16 code units, without the NUL
};

extern const TTextEntry kTextTable[];
extern const uint32_t kTextCount;

// The row of id, or null when the table does not define it.
const TTextEntry* FindText(int32_t id);

} // namespace quelvo::languages
