#pragma once
// Registry values kept in plain text hive files: the machine hive (HKEY_LOCAL_MACHINE) and the
// user hive (HKEY_CURRENT_USER), whose places SpecialFolders.h gives. A missing file is an
// empty hive.
//
// Hive file format (UTF-8, one entry per line; key and value names compare case-insensitively
// in ASCII, as registry names do):
//
//     ; comment
//     [SOFTWARE\Microsoft\Windows\CurrentVersion]
//     "CommonFilesDir"="/opt/quelvo/common/"
//     [Software\Quelvo Oy]
//     "SetupLanguage"=dword:00000003
//
// String values are quoted, with the escapes \\, \", \n and \r; DWORD values are "dword:"
// followed by 1 to 8 hexadecimal digits. A hive holding lines that do not follow the format is
// read for what it holds but never rewritten, so that nothing in it is lost.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Win {

enum class TRootKey { LocalMachine, CurrentUser };
enum class TRegDataType { Unknown, String, DWord };

class TRegistry {
public:
    explicit TRegistry(TRootKey root = TRootKey::CurrentUser);

    TRootKey RootKey() const { return root_; }
    // The hive file of the root key.
    std::filesystem::path HivePath() const;
    // Whether the hive file holds what does not follow the format (or is no file the program
    // reads: too large, a folder, a pipe): it is read for what it holds but never rewritten.
    bool HiveDamaged() const;

    // Opens an existing key for reading; false when the hive or the key does not exist.
    bool OpenKeyReadOnly(const std::u16string& key);
    // Opens a key for reading and writing, creating it (and the hive file) when CanCreate is
    // set; false when the key is missing and cannot or may not be created.
    bool OpenKey(const std::u16string& key, bool CanCreate);
    void CloseKey();
    bool KeyExists(const std::u16string& key) const;

    bool ValueExists(const std::u16string& name) const;
    // The type of a value of the open key; Unknown when no key is open or the value is missing.
    TRegDataType GetDataType(const std::u16string& name) const;
    // The value when it exists and has the type asked for; nullopt otherwise.
    std::optional<std::u16string> ReadString(const std::u16string& name) const;
    std::optional<int32_t> ReadInteger(const std::u16string& name) const;
    // Store a value in the open key and write the hive file; false when the key was opened
    // read-only, no key is open, or the hive cannot be written.
    bool WriteString(const std::u16string& name, const std::u16string& value);
    bool WriteInteger(const std::u16string& name, int32_t value);

private:
    struct TValue {
        TRegDataType Type = TRegDataType::Unknown;
        std::u16string Text;
        uint32_t DWord = 0;
    };
    bool Write(const std::u16string& name, const TValue& value);
    std::optional<TValue> Find(const std::u16string& name) const;

    TRootKey root_;
    std::u16string key_;
    bool open_ = false;
    bool readOnly_ = true;
};

} // namespace Win
