#pragma once
// The language loader: finds, loads and switches the language library whose GetWRes hands out
// every text of the user interface, and fills the localized dialog captions and key names.

#include "languages/iResources.h"
#include "platform/win/DynamicLibrary.h"
#include "project/InstallationRecord.h"

#include <array>
#include <cstdint>
#include <map>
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
// The library file name of a code ("QuelvoResources_deu.so"); empty for codes outside 1..8.
std::u16string LanguageLibraryFileName(uint8_t Code);

// Only a library file that is byte for byte the one the build recorded under its name in the
// installation record (InstallationRecord.h) is loaded. The loader reads the record when it is
// made and each library file once, when it is first asked for; the checked bytes are kept, and
// every later question or load of that file takes them: a file changed afterwards cannot reach
// the program.
class TGetResources {
public:
    // Reads the record beside the program, stores the code and loads its library at once.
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
    // only when it matches the record, and from a sealed copy of its checked bytes. False when no
    // library could be loaded and bound (LoadError says why): the library loaded before, its
    // text function, the code and the filled tables then stay as they were.
    bool Load();
    // Why the last load or availability question failed (English, naming the file); empty
    // before the first failure.
    const std::string& LoadError() const { return loadError_; }
    // The installation record the loader read.
    const TInstallationRecord& Record() const { return record_; }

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
    // The checked bytes of the library file at path, recorded under the file name of code: read
    // and checked at the first question, kept when they match. Null (with LoadError) otherwise.
    const Win::TSealedModuleImage* CheckedLibrary(const std::u16string& path, uint8_t code) const;

    TInstallationRecord record_;
    mutable std::map<std::u16string, std::unique_ptr<Win::TSealedModuleImage>> checked_;
    mutable std::string loadError_;
    uint8_t code_;
    TTextFunc textFunc_ = nullptr;
    void* module_ = nullptr;
    bool busy_ = false;
};

// The program's one loader, created first by the main window and freed last.
extern std::unique_ptr<TGetResources> LanguageLoader;
