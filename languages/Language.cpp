#include "languages/iResources.h"

#include "languages/LanguageTable.h"
#include "platform/win/SysString.h"

#include <algorithm>

namespace quelvo::languages {

const TTextEntry* FindText(int32_t id) {
    const TTextEntry* first = kTextTable;
    const TTextEntry* last = kTextTable + kTextCount;
    const TTextEntry* row = std::lower_bound(
        first, last, id, [](const TTextEntry& entry, int32_t key) { return entry.id < key; });
    return row != last && row->id == id ? row : nullptr;
}

} // namespace quelvo::languages

extern "C" void GetWRes(TTextId id, char16_t** text) {
    if (!text) return;
    const quelvo::languages::TTextEntry* row = quelvo::languages::FindText(id);
    // The copy is made before the old string is freed. Should the allocation fail, the variable
    // ends up null (the empty text) rather than dangling; no exception leaves the library.
    char16_t* fresh = row ? SysAllocStringLen(row->text, row->length) : nullptr;
    SysFreeString(*text);
    *text = fresh;
}
