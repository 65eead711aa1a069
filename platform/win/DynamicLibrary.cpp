#include "platform/win/DynamicLibrary.h"

#include <dlfcn.h>

namespace Win {

TModuleHandle LoadModule(const std::filesystem::path& path, std::string* Error) {
    if (!path.is_absolute()) {
        if (Error) *Error = "not an absolute path: " + path.string();
        return nullptr;
    }
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr && Error) {
        const char* reason = dlerror();
        *Error = reason ? reason : "cannot load " + path.string();
    }
    return handle;
}

void* GetProcAddress(TModuleHandle module, const char* name) {
    if (module == nullptr || name == nullptr) return nullptr;
    dlerror();
    return dlsym(module, name);
}

void FreeModule(TModuleHandle module) {
    if (module != nullptr) dlclose(module);
}

} // namespace Win
