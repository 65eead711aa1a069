#pragma once
// Lists the pictures and data a program module carries. ELF modules have no Windows resources:
// a module's resources are the Qt resources compiled into it under
// ":/<module base name>/<type id>/<name>" (type ids as Windows numbers them: 2 bitmap, 10 raw
// data, ...). The running program is listed without loading anything; another file is loaded,
// listed and unloaded; a file that does not load gives an empty list.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TNuvResource {
public:
    std::string Name;
    uint8_t TypeIndex = 21;

    void Assign(const TNuvResource& Source) {
        Name = Source.Name;
        TypeIndex = Source.TypeIndex;
    }
    void SetName(const std::string& v) { Name = v; }
    void SetTypeIndex(uint8_t v) { TypeIndex = v; }
};

// Resource type ids of the pictures a material can come from.
inline constexpr uint32_t kResourceBitmap = 2;
inline constexpr uint32_t kResourceRawData = 10;

// The position of a resource type id in the type table, 21 when it is not there.
uint8_t ResourceTypeIndex(uint32_t TypeId);

class TNuvResourceList {
public:
    std::vector<std::unique_ptr<TNuvResource>> Items;

    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    void Clear();
    // Takes ownership; -1 (nothing added) for null.
    int32_t Add(TNuvResource* Resource);
    // The first entry with exactly this name (case-sensitive), -1 when none.
    int32_t IndexOf(const std::string& Name) const;
    TNuvResource* Find(const std::string& Name) const;
};

class TNuvResourceReader {
public:
    TNuvResourceReader();
    ~TNuvResourceReader();
    TNuvResourceList* GetResourceList() const { return Resources.get(); }
    // Clears the list and lists the resources of the module FileName.
    void Open(const std::string& FileName);
    // The path under which a resource of the module is read (":/<base>/<type>/<name>").
    static std::string ResourcePath(const std::string& ModuleFile, uint32_t TypeId, const std::string& Name);
    // The running program's file (the operating system's record, not the command line).
    static std::string ProgramFile();

private:
    std::unique_ptr<TNuvResourceList> Resources;
    void Enumerate(const std::string& Base);
};
