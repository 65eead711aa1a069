/*
 * Builds the resource list of a module from the Qt resources compiled into it. Open resets the
 * list and resolves the file name. When the file is the running program it enumerates directly;
 * otherwise it loads the module with dlopen, enumerates and unloads it. Enumerate walks the
 * type-id folders under the module's base name and adds one owned TNuvResource per entry, mapping
 * each numeric folder name through ResourceTypeIndex.
 */
#include "cad/core/NuvResXPlorer.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <dlfcn.h>

namespace {

constexpr uint32_t kTypeTable[19] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 17, 19, 20, 21, 22};

QString BaseName(const std::string& File) {
    return QFileInfo(QString::fromLocal8Bit(File.c_str())).completeBaseName();
}

} // namespace

// Only the low 16 bits of TypeId count, and 21 stays when nothing matches: 0x0001000A compares as
// 10, found at position 9, so 9 is returned; 13 is absent and gives 21.
uint8_t ResourceTypeIndex(uint32_t TypeId) {
    uint8_t index = 21;
    for (uint8_t i = 0; i < 19; ++i)
        if (kTypeTable[i] == (TypeId & 0xFFFF)) index = i;
    return index;
}

void TNuvResourceList::Clear() {
    while (!Items.empty()) Items.pop_back();
}

int32_t TNuvResourceList::Add(TNuvResource* Resource) {
    if (!Resource) return -1;
    Items.emplace_back(Resource);
    return Count() - 1;
}

int32_t TNuvResourceList::IndexOf(const std::string& Name) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items[static_cast<size_t>(i)]->Name == Name) return i;
    return -1;
}

TNuvResource* TNuvResourceList::Find(const std::string& Name) const {
    const int32_t i = IndexOf(Name);
    return i >= 0 ? Items[static_cast<size_t>(i)].get() : nullptr;
}

TNuvResourceReader::TNuvResourceReader() : Resources(std::make_unique<TNuvResourceList>()) {}

TNuvResourceReader::~TNuvResourceReader() = default;

std::string TNuvResourceReader::ProgramFile() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().toStdString();
}

std::string TNuvResourceReader::ResourcePath(const std::string& ModuleFile, uint32_t TypeId,
                                             const std::string& Name) {
    return QStringLiteral(":/%1/%2/%3")
        .arg(BaseName(ModuleFile))
        .arg(TypeId)
        .arg(QString::fromStdString(Name))
        .toStdString();
}

void TNuvResourceReader::Enumerate(const std::string& Base) {
    const QDir root(QStringLiteral(":/") + QString::fromStdString(Base));
    if (!root.exists()) return;
    for (const QString& type : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort)) {
        bool ok = false;
        // A folder whose name is not a number leaves ok false, so every entry under it gets type
        // index 21.
        const uint32_t id = type.toUInt(&ok);
        const QDir dir(root.filePath(type));
        for (const QString& name :
             dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            auto* r = new TNuvResource;
            r->SetName(name.trimmed().toStdString());
            r->SetTypeIndex(ok ? ResourceTypeIndex(id) : 21);
            Resources->Add(r);
        }
    }
}

void TNuvResourceReader::Open(const std::string& FileName) {
    Resources->Clear();
    const QString canonical = QFileInfo(QString::fromLocal8Bit(FileName.c_str())).canonicalFilePath();
    // A file that does not exist has no canonical path, so the list stays empty after the Clear
    // above.
    if (canonical.isEmpty()) return;
    const std::string base = BaseName(FileName).toStdString();
    // Comparing canonical paths lets a symbolic link to the running program match too.
    if (canonical.toStdString() == ProgramFile()) {
        Enumerate(base);
        return;
    }
    // RTLD_NOW resolves every symbol at load, so a module with unresolved symbols fails here and
    // leaves the list empty.
    void* module = dlopen(canonical.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return;
    Enumerate(base);
    dlclose(module);
}
