/*
 * Picks language numbers by walking kLanguageOrder with predicates the caller supplies; nothing is
 * loaded or stored here.
 */
#include "app/core/LanguageChoice.h"

const char* ToolkitLanguageName(int32_t Number) {
    // In the order of the language numbers 2..9.
    static constexpr const char* kNames[] = {"de", "en", "ru", "fi", "sv", "pl", "fr", "lt"};
    if (Number < 2 || Number > 9) return nullptr;
    // Example: number 3 gives kNames[1], "en".
    return kNames[Number - 2];
}

int32_t SelectFirstLoadableLanguage(const TLanguagePredicate& Installed, const TLanguagePredicate& Select) {
    for (int32_t number : kLanguageOrder)
        if (Installed(number) && Select(number)) return number;
    return -1;
}

TSettingsLanguageChoice ChooseSettingsLanguage(int32_t SettingsLanguage, int32_t SetupLanguage,
                                               const TLanguagePredicate& Installed) {
    // The range test comes first, so Installed is never asked about a number outside 2..9. An
    // unset settings language such as -1 falls through to the next choice.
    auto known = [&](int32_t number) { return number >= 2 && number <= 9 && Installed(number); };
    if (known(SettingsLanguage)) return {SettingsLanguage, false};
    if (known(SetupLanguage)) return {SetupLanguage, true};
    if (known(kLanguageEnglish)) return {kLanguageEnglish, true};
    for (int32_t number : kLanguageOrder)
        if (known(number)) return {number, true};
    return {-1, true};
}
