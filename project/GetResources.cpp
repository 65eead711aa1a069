#include "project/GetResources.h"

#include "platform/win/DynamicLibrary.h"
#include "platform/win/SpecialFolders.h"
#include "platform/win/SysString.h"
#include "platform/win/WideText.h"
#include "project/Paths.h"
#include "project/TextIds.h"

#include <filesystem>

std::array<std::u16string, 5> MsgDlgCaptions;
std::array<std::u16string, 11> MsgDlgButtonCaptions;
std::array<std::u16string, 18> MenuKeyNames;
std::unique_ptr<TGetResources> LanguageLoader;

namespace {

constexpr const char16_t* kLibraryFileNames[kLanguageCodeCount] = {
    u"QuelvoResources_deu.so", u"QuelvoResources_eng.so", u"QuelvoResources_rus.so",
    u"QuelvoResources_fin.so", u"QuelvoResources_swe.so", u"QuelvoResources_pol.so",
    u"QuelvoResources_fra.so", u"QuelvoResources_ltu.so",
};

constexpr char16_t kSharedLibraryFolder[] = u"Quelvo Shared/DLL/";

constexpr TTextId kCaptionIds[4] = {TextId::CaptionWarning, TextId::CaptionError, TextId::CaptionInformation,
                                    TextId::CaptionConfirmation};
constexpr TTextId kButtonIds[11] = {TextId::ButtonYes,      TextId::ButtonNo,    TextId::ButtonOk,
                                    TextId::ButtonCancel,   TextId::ButtonAbort, TextId::ButtonRetry,
                                    TextId::ButtonIgnore,   TextId::ButtonAll,   TextId::ButtonNoToAll,
                                    TextId::ButtonYesToAll, TextId::ButtonHelp};
constexpr TTextId kKeyNameIds[18] = {
    TextId::KeyBackspace, TextId::KeyTab,      TextId::KeyEsc,  TextId::KeyReturn, TextId::KeySpace,
    TextId::KeyPageUp,    TextId::KeyPageDown, TextId::KeyEnd,  TextId::KeyHome,   TextId::KeyLeft,
    TextId::KeyUp,        TextId::KeyRight,    TextId::KeyDown, TextId::KeyInsert, TextId::KeyDel,
    TextId::KeyShift,     TextId::KeyCtrl,     TextId::KeyAlt};

// The text function handed out while no library is bound: every identifier is undefined.
void EmptyTextFunc(TTextId, char16_t** text) {
    if (text == nullptr) return;
    SysFreeString(*text);
    *text = nullptr;
}

bool IsFile(const std::u16string& path) {
    return Win::FileExists(Win::PathFromWide(path));
}

std::u16string SharedLibraryPath(const std::u16string& fileName) {
    const auto common = GetCommonFilesFolder();
    if (!common) return {};
    return *common + kSharedLibraryFolder + fileName;
}

// Clears the busy flag however the load ends.
struct TBusyGuard {
    bool& flag;
    explicit TBusyGuard(bool& f) : flag(f) { flag = true; }
    ~TBusyGuard() { flag = false; }
};

} // namespace

std::u16string LanguageLibraryFileName(uint8_t Code) {
    if (Code < 1 || Code > kLanguageCodeCount) return {};
    return kLibraryFileNames[Code - 1];
}

TGetResources::TGetResources(uint8_t Code) : record_(TInstallationRecord::BesideProgram()), code_(Code) {
    Load();
}

const Win::TSealedModuleImage* TGetResources::CheckedLibrary(const std::u16string& path, uint8_t code) const {
    if (const auto kept = checked_.find(path); kept != checked_.end()) return kept->second.get();
    std::unique_ptr<Win::TSealedModuleImage> image = record_.SealTrusted(
        Win::PathFromWide(path), Win::Utf16ToUtf8(LanguageLibraryFileName(code)), &loadError_);
    if (!image) return nullptr;
    return checked_.emplace(path, std::move(image)).first->second.get();
}

TGetResources::~TGetResources() {
    textFunc_ = nullptr;
    Win::FreeModule(module_);
    module_ = nullptr;
}

TTextFunc TGetResources::GetTextFunc() const {
    // Loads run to the end before anything else runs in this thread, and the function bound
    // before stays valid until the new one is bound, so there is nothing to wait for.
    return textFunc_ != nullptr ? textFunc_ : &EmptyTextFunc;
}

std::u16string TGetResources::GetText(TTextId id) const {
    char16_t* text = nullptr;
    GetTextFunc()(id, &text);
    std::u16string result = SysStringToU16(text);
    SysFreeString(text);
    return result;
}

void TGetResources::GetLibraryPath(uint8_t Code, std::u16string& Path) const {
    Path.clear();
    const std::u16string fileName = LanguageLibraryFileName(Code);
    if (fileName.empty()) return;
    const std::filesystem::path programFolder = Win::ProgramFolder();
    if (!programFolder.empty()) {
        Path = IncludeTrailingPathDelimiter(Win::WideFromPath(programFolder)) + fileName;
        if (IsFile(Path)) return;
    }
    Path = SharedLibraryPath(fileName);
}

bool TGetResources::Load() {
    std::u16string path;
    GetLibraryPath(code_, path);
    uint8_t code = code_;
    if (!IsFile(path)) {
        // The German library of the shared folder stands in (the one beside the program is
        // not tried here).
        path = SharedLibraryPath(kLibraryFileNames[0]);
        code = 1;
    }
    if (!IsFile(path)) {
        loadError_ =
            "No language library " + Win::Utf16ToUtf8(LanguageLibraryFileName(code_)) + " is installed.";
        return false;
    }

    TBusyGuard guard(busy_);
    // The library runs only when its whole file is the one the build recorded, and it runs from
    // the copy read for that check: what happens to the file afterwards cannot reach it.
    const Win::TSealedModuleImage* image = CheckedLibrary(path, code);
    if (image == nullptr) return false;
    const std::string name = Win::Utf16ToUtf8(LanguageLibraryFileName(code));
    Win::TModuleHandle module = image->Load(&loadError_);
    if (module == nullptr) return false;
    auto func = reinterpret_cast<TTextFunc>(Win::GetProcAddress(module, "GetWRes"));
    if (func == nullptr) {
        Win::FreeModule(module);
        loadError_ = name + " has no text function GetWRes.";
        return false;
    }
    // Bind the new library before the old one goes, so the text function is never dangling.
    void* old = module_;
    module_ = module;
    textFunc_ = func;
    code_ = code;
    Win::FreeModule(old);
    FillTables();
    return true;
}

void TGetResources::FillTables() {
    for (int i = 0; i < 4; ++i) MsgDlgCaptions[i] = GetText(kCaptionIds[i]);
    MsgDlgCaptions[mtCustom].clear();
    for (int i = 0; i < 11; ++i) MsgDlgButtonCaptions[i] = GetText(kButtonIds[i]);
    for (int i = 0; i < 18; ++i) {
        MenuKeyNames[i] = GetText(kKeyNameIds[i]);
        if (i >= mkShift) MenuKeyNames[i] += u'+';
    }
}

bool TGetResources::LanguageAvailable(int32_t Number) const {
    if (Number < 2 || Number > kLanguageCodeCount + 1) return false;
    std::u16string path;
    GetLibraryPath(static_cast<uint8_t>(Number - 1), path);
    // A file that is not byte for byte a recorded language library counts as missing. The
    // check reads the file only: no code of a library runs before it is chosen.
    return IsFile(path) && CheckedLibrary(path, static_cast<uint8_t>(Number - 1)) != nullptr;
}

int32_t TGetResources::FirstAvailableLanguage() const {
    for (int32_t n = 2; n <= kLanguageCodeCount + 1; ++n)
        if (LanguageAvailable(n)) return n;
    return -1;
}

bool TGetResources::SelectLanguage(int32_t Number) {
    if (Number < 2 || Number > kLanguageCodeCount + 1) return false;
    return SetLanguageCode(static_cast<uint8_t>(Number - 1));
}

bool TGetResources::SetLanguageCode(uint8_t Code) {
    // The current language is not loaded again (unless nothing is bound yet).
    if (Code == code_ && textFunc_ != nullptr) return true;
    const uint8_t previous = code_;
    code_ = Code;
    if (!Load()) {
        code_ = previous;
        return false;
    }
    return true;
}
