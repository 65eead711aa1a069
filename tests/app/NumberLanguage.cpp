// A language library for the window tests: every identifier answers its own number, so a test
// sees which identifier a control's text came from.

#include "languages/iResources.h"

#include "platform/win/SysString.h"

#include <string>

extern "C" __attribute__((visibility("default"))) void GetWRes(TTextId id, char16_t** text) {
    if (!text) return;
    const std::string digits = std::to_string(id);
    const std::u16string wide(digits.begin(), digits.end());
    char16_t* fresh = SysAllocStringLen(wide.data(), static_cast<uint32_t>(wide.size()));
    SysFreeString(*text);
    *text = fresh;
}
