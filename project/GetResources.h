#pragma once
// The language loader: finds, loads and switches the language library whose GetWRes hands out
// every text of the user interface, and fills the localized dialog captions and key names.

#include "languages/iResources.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// Message types and dialog buttons (TMsgDlgType, TMsgDlgBtn), in the order of the caption tables.
#include "dataobjects/MsgDlgTypes.h"

// Dialog caption per message type; filled by every successful load, empty before the first.
extern std::array<std::u16string, 5> MsgDlgCaptions;
// Caption per dialog button.
extern std::array<std::u16string, 11> MsgDlgButtonCaptions;
// Key names from which shortcut texts are composed, in the order Backspace, Tab, Esc, Enter,
// Space, Page up, Page down, End, Home, Left, Up, Right, Down, Ins, Del, Shift+, Ctrl+, Alt+
// (the three modifiers end in "+").
enum TMenuKeyName : int {
    mkBackspace,
    mkTab,
    mkEsc,
    mkEnter,
    mkSpace,
    mkPageUp,
    mkPageDown,
    mkEnd,
    mkHome,
    mkLeft,
    mkUp,
    mkRight,
    mkDown,
    mkIns,
    mkDel,
    mkShift,
    mkCtrl,
    mkAlt
};
extern std::array<std::u16string, 18> MenuKeyNames;

// The text function: GetWRes of the loaded library.
using TTextFunc = TGetWRes;

// Language codes 1..8 (the language number used elsewhere is the code + 1).
inline constexpr int kLanguageCodeCount = 8;
// The record of the language libraries the build made, beside the program: one line
// "<SHA-256 in hexadecimal>  <library file name>" per library. Only a library file whose digest
// matches the line of its name is loaded.
inline constexpr char16_t kLanguageDigestRecord[] = u"QuelvoResources.sha256";
// The library file name of a code ("QuelvoResources_deu.so"); empty for codes outside 1..8.
std::u16string LanguageLibraryFileName(uint8_t Code);

class TGetResources {
public:
    // Stores the code and loads its library at once.
    explicit TGetResources(uint8_t Code);
    ~TGetResources();
    TGetResources(const TGetResources&) = delete;
    TGetResources& operator=(const TGetResources&) = delete;

    // The text function of the loaded library. Always callable: without a bound library it is
    // a function that answers the empty text (null).
    TTextFunc GetTextFunc() const;
    // The text of an identifier through the text function (empty when undefined).
    std::u16string GetText(TTextId id) const;
    // Whether a library's GetWRes is bound.
    bool HasTextFunction() const { return textFunc_ != nullptr; }

    // The library path of a code: beside the program when the file is there, else in
    // "Quelvo Shared/DLL/" of the common-files folder (whether or not it exists there). Empty
    // for codes outside 1..8 and when neither folder is known.
    void GetLibraryPath(uint8_t Code, std::u16string& Path) const;
    // (Re)loads the library of the current code, falling back to the German library of the
    // shared folder (code 1) when the code's library is not installed. A library file is loaded
    // only when it matches the record (kLanguageDigestRecord), and from a copy in memory. False
    // when no library could be loaded and bound: the library loaded before, its text function, the code and
    // the filled tables then stay as they were.
    bool Load();

    // Whether a library file of the language number (2..9) is installed and matches the record;
    // the file is only read, never loaded.
    bool LanguageAvailable(int32_t Number) const;
    // The first installed language number in the order 2..9; -1 when none.
    int32_t FirstAvailableLanguage() const;
    // Selects the language number 2..9 (code = number - 1). False for other numbers (nothing
    // happens) and when the library could not be loaded (the previous language stays).
    bool SelectLanguage(int32_t Number);
    // Switches to a code; the current code does nothing while its library is bound. False when
    // the load failed (the code and the library stay as they were).
    bool SetLanguageCode(uint8_t Code);
    uint8_t LanguageCode() const { return code_; }

private:
    void FillTables();

    uint8_t code_;
    TTextFunc textFunc_ = nullptr;
    void* module_ = nullptr;
    bool busy_ = false;
};

// The program's one loader, created first by the main window and freed last.
extern std::unique_ptr<TGetResources> LanguageLoader;
