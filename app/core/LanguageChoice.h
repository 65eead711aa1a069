#pragma once
// The choice of the start-up language: the first installed language library that loads, and the
// language the settings keep when the library of their language is not installed.

#include <cstdint>
#include <functional>

// The language numbers in the order in which an installed language is looked for: German,
// English, Russian, Finnish, Swedish, Polish, French, Lithuanian.
inline constexpr int32_t kLanguageOrder[] = {2, 3, 4, 5, 6, 7, 8, 9};
inline constexpr int32_t kLanguageEnglish = 3;

// The note shown when the settings' language is not installed (fixed English text).
inline constexpr char16_t kLanguageFallbackNote[] =
    u"Could not load last used language. Setting another available language.";

// The start of the message shown when a chosen language's library could not be loaded; the
// loader's reason follows (fixed English text, like the note above).
inline constexpr char16_t kLanguageNotLoadedMessage[] = u"The language could not be loaded. ";

// The toolkit's two-letter name of a language number, which names its translation files
// ("de" for German, qtbase_de.qm); null for numbers outside 2..9.
const char* ToolkitLanguageName(int32_t Number);

using TLanguagePredicate = std::function<bool(int32_t number)>;

// Tries Select on each installed language in the order above until one succeeds; its number,
// or -1 when none loads.
int32_t SelectFirstLoadableLanguage(const TLanguagePredicate& Installed, const TLanguagePredicate& Select);

struct TSettingsLanguageChoice {
    int32_t Language = -1; // the language the settings keep
    bool ShowNote = false; // the settings' language was not installed
};

// The settings' language when its library is installed; else the setup language when installed,
// else English when installed, else the first installed language (-1 when none), with the note.
TSettingsLanguageChoice ChooseSettingsLanguage(int32_t SettingsLanguage, int32_t SetupLanguage,
                                               const TLanguagePredicate& Installed);
