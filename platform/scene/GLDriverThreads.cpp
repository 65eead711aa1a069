// The driver's code and threads: the process's thread creation goes through here first, and the
// driver's code is noted where it is mapped.
//
// The program's own pthread_create and thrd_create come before the C library's in the lookup
// order of every library, a driver loaded later included (the link exports them from the
// program); each hands on to the C library's. A thread started inside a driver call starts in a
// trampoline that names the call, and gets an alternate signal stack of its own so that its
// stack overflow is seen too. A thread started past them (the C library's creation looked up
// directly, a library bound to itself first, a pool its constructor started) is known by its
// start routine in the driver's code.
#include "platform/scene/GLDriverThreads.h"

#include "platform/process/SignalHooks.h"
#include "platform/scene/GLCallTable.h"
#include "platform/scene/GLDriverCall.h"
#include "platform/scene/GLDriverRecord.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <iterator>
#include <link.h>
#include <mutex>
#include <new>
#include <optional>
#include <pthread.h>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

thread_local const char* StartedInCall = nullptr;
thread_local bool WindowThread = false;
std::atomic<bool> SeenOnce{false};

constexpr const char* kDriverThread = "driver-thread";
constexpr const char* kDriverCode = "driver-code";

// The driver's code: the executable segments of its files, added as they are found (a library
// unloaded leaves its range, which nothing else then holds code of the program's). Beside them,
// the executable segments of the preloaded libraries that are not the driver's (a memory probe, a
// runtime's write barrier): code of another library that handles its own faults.
struct TRange {
    std::uintptr_t Begin, End;
    bool Driver;
};
std::array<TRange, 1024> Code;
std::atomic<std::size_t> CodeCount{0};
std::mutex NoteMutex;
unsigned long long NotedAdds = 0, NotedSubs = 0; // the loader's counts at the last note
bool NotedOnce = false;

// Where a thread's start routine and its argument stand in the C library's thread descriptor
// (pthread_self()); -1: not known.
std::atomic<long> RoutineOffset{-1};

template <typename TFunction> TFunction Next(const char* Name) {
    return reinterpret_cast<TFunction>(dlsym(RTLD_NEXT, Name));
}
using TPthreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
using TThrdCreate = int (*)(unsigned long*, int (*)(void*), void*);
TPthreadCreate NextPthreadCreate() {
    static const TPthreadCreate next = Next<TPthreadCreate>("pthread_create");
    return next;
}

std::string_view BaseName(std::string_view Path) {
    const std::size_t slash = Path.rfind('/');
    return slash == std::string_view::npos ? Path : Path.substr(slash + 1);
}

struct TNoting {
    std::vector<std::string> Preloaded; // LD_PRELOAD's entries: paths and names
    bool First = true;                  // the first object of this note
};

// The Vulkan drivers the Vulkan loader loads (VulkanDriverLibraries), read once the loader is
// found loaded: under an OpenGL driver that runs on Vulkan, they are the driver.
std::optional<std::vector<std::string>> VulkanDrivers;

void ReadVulkanDrivers() {
    if (VulkanDrivers) return;
    std::vector<std::pair<std::string, std::string>> environment;
    for (const char* name : {"VK_DRIVER_FILES", "VK_ICD_FILENAMES", "VK_ADD_DRIVER_FILES", "XDG_CONFIG_DIRS",
                             "XDG_DATA_HOME", "HOME", "XDG_DATA_DIRS"})
        if (const char* value = std::getenv(name)) environment.emplace_back(name, value);
    VulkanDrivers = VulkanDriverLibraries(environment);
}

bool IsVulkanDriver(std::string_view Path) {
    if (!VulkanDrivers) return false;
    for (const std::string& entry : *VulkanDrivers)
        if (entry == Path || (entry.find('/') == std::string::npos && entry == BaseName(Path))) return true;
    return false;
}

bool IsPreloaded(const TNoting& Noting, std::string_view Path) {
    for (const std::string& entry : Noting.Preloaded)
        if (entry == Path || (entry.find('/') == std::string::npos && entry == BaseName(Path))) return true;
    return false;
}

void AddRange(std::uintptr_t Begin, std::uintptr_t End, bool Driver) {
    const std::size_t count = CodeCount.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < count; ++i)
        if (Code[i].Begin == Begin && Code[i].End == End && Code[i].Driver == Driver) return;
    if (count == Code.size()) return;
    Code[count] = {Begin, End, Driver};
    CodeCount.store(count + 1, std::memory_order_release);
}

int NoteObject(dl_phdr_info* Info, std::size_t Size, void* Data) {
    auto* noting = static_cast<TNoting*>(Data);
    if (noting->First && Size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof Info->dlpi_subs) {
        noting->First = false;
        // Nothing loaded or unloaded since the last note: nothing to add.
        if (NotedOnce && Info->dlpi_adds == NotedAdds && Info->dlpi_subs == NotedSubs) return 1;
        NotedAdds = Info->dlpi_adds;
        NotedSubs = Info->dlpi_subs;
    }
    // The program itself (no name) is never the driver.
    if (!Info->dlpi_name || !*Info->dlpi_name) return 0;
    const std::string_view path = Info->dlpi_name;
    // The Vulkan loader: the drivers it loads come after it.
    if (BaseName(path).starts_with("libvulkan.so")) ReadVulkanDrivers();
    bool driver = IsDriverLibrary(BaseName(path)) || IsVulkanDriver(path);
    const bool preloaded = !driver && IsPreloaded(*noting, path);
    if (preloaded) driver = GLDriverThreads::DefinesCalledEntryPoints(*Info);
    if (!driver && !preloaded) return 0;
    for (int i = 0; i < Info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = Info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
        const std::uintptr_t begin = Info->dlpi_addr + segment.p_vaddr;
        AddRange(begin, begin + segment.p_memsz, driver);
    }
    return 0;
}

bool InCode(const void* Address, bool Driver) {
    if (!Address) return false;
    const auto address = reinterpret_cast<std::uintptr_t>(Address);
    const std::size_t count = CodeCount.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < count; ++i)
        if (Code[i].Driver == Driver && address >= Code[i].Begin && address < Code[i].End) return true;
    return false;
}

// Whether a dynamic symbol's name is an entry point of the driver's that the program calls: a
// function of the call table (GLCallTable.h), or a getter of the driver's functions through which
// the program and its toolkit reach the others.
bool IsCalledEntryPoint(std::string_view Name) {
    // Most of a library's symbols are none: only gl... and egl... names are looked up.
    if (!Name.starts_with("gl") && !Name.starts_with("egl")) return false;
#define QUELVO_GL_REGION_NAME(Ret, Method, Params, Args, Region, Default, Real, Record) #Region,
    static constexpr const char* table[] = {QUELVO_GL_CALLS(QUELVO_GL_REGION_NAME)
                                                QUELVO_GL_STACK_CALLS(QUELVO_GL_REGION_NAME)};
#undef QUELVO_GL_REGION_NAME
    static constexpr const char* getters[] = {"glXGetProcAddress", "glXGetProcAddressARB",
                                              "eglGetProcAddress"};
    const auto named = [&](const char* entry) { return Name == entry; };
    return std::any_of(std::begin(table), std::end(table), named) ||
           std::any_of(std::begin(getters), std::end(getters), named);
}

// The start routine of the calling thread, as its descriptor holds it (null: not known).
const void* ThisThreadsStartRoutine() {
    const long offset = RoutineOffset.load(std::memory_order_relaxed);
    if (offset < 0) return nullptr;
    const void* routine = nullptr;
    std::memcpy(&routine, reinterpret_cast<const char*>(pthread_self()) + offset, sizeof routine);
    return routine;
}

// Finding the start routine in the descriptor: a probe thread of a known routine and argument,
// on a stack of ours with room above its descriptor, looks for the pair in it; a second probe of
// another routine, on a stack of the C library's, finds its own pair at the same place.
constexpr std::size_t kDescriptorScan = 4096;
constexpr std::size_t kProbeStack = 256 * 1024, kProbeRoom = 32 * 1024;

struct TProbe {
    long Offset = -1;
};

void* FindStartRoutine(void* Data) {
    auto* probe = static_cast<TProbe*>(Data);
    const void* pair[2] = {reinterpret_cast<const void*>(&FindStartRoutine), Data};
    const char* self = reinterpret_cast<const char*>(pthread_self());
    for (std::size_t offset = 0; offset + sizeof pair <= kDescriptorScan; offset += alignof(void*))
        if (std::memcmp(self + offset, pair, sizeof pair) == 0) {
            probe->Offset = static_cast<long>(offset);
            break;
        }
    return nullptr;
}

void* CheckStartRoutine(void* Data) {
    auto* probe = static_cast<TProbe*>(Data);
    const void* pair[2] = {reinterpret_cast<const void*>(&CheckStartRoutine), Data};
    if (probe->Offset < 0 || static_cast<std::size_t>(probe->Offset) + sizeof pair > kDescriptorScan ||
        std::memcmp(reinterpret_cast<const char*>(pthread_self()) + probe->Offset, pair, sizeof pair) != 0)
        probe->Offset = -1;
    return nullptr;
}

bool RunProbe(void* (*Routine)(void*), TProbe& Probe, void* Stack) {
    const TPthreadCreate create = NextPthreadCreate();
    if (!create) return false;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    bool ok = !Stack || pthread_attr_setstack(&attributes, Stack, kProbeStack - kProbeRoom) == 0;
    pthread_t thread;
    ok = ok && create(&thread, &attributes, Routine, &Probe) == 0;
    pthread_attr_destroy(&attributes);
    return ok && pthread_join(thread, nullptr) == 0;
}

void FindStartRoutineOffset() {
    if (RoutineOffset.load() >= 0) return;
    void* stack = std::calloc(1, kProbeStack);
    if (!stack) return;
    TProbe probe;
    const bool found = RunProbe(FindStartRoutine, probe, stack) && probe.Offset >= 0;
    std::free(stack);
    if (found && GLDriverThreads::ConfirmsStartRoutineOffset(probe.Offset)) RoutineOffset.store(probe.Offset);
}

// The call a thread started now by the calling thread belongs to, or null.
const char* DriverCallOfNewThread() {
    if (StartedInCall) return StartedInCall;
    if (WindowThread) return GLDriverCalls::Progress.Call.load(std::memory_order_relaxed);
    // A thread the driver started past the creation seen here starts its own as the driver's.
    if (GLDriverThreads::InDriverCode(ThisThreadsStartRoutine())) return kDriverThread;
    return nullptr;
}

template <typename TStart> struct TStartOf {
    TStart Start;
    void* Argument;
    const char* Call;
};

template <typename TResult, typename TStart> TResult Trampoline(void* data) {
    auto* start = static_cast<TStartOf<TStart>*>(data);
    StartedInCall = start->Call;
    Proc::UseAlternateStack();
    const TStart function = start->Start;
    void* argument = start->Argument;
    delete start;
    return function(argument);
}

void* PthreadTrampoline(void* data) {
    return Trampoline<void*, void* (*)(void*)>(data);
}
int ThrdTrampoline(void* data) {
    return Trampoline<int, int (*)(void*)>(data);
}

} // namespace

namespace GLDriverThreads {

void SetWindowThread() {
    WindowThread = true;
    FindStartRoutineOffset();
    NoteDriverCode();
}

bool IsWindowThread() {
    return WindowThread;
}

void NoteDriverCode() {
    const std::lock_guard lock(NoteMutex);
    TNoting noting;
    if (const char* preload = std::getenv("LD_PRELOAD")) {
        const std::string_view entries(preload);
        for (std::size_t begin = 0; begin < entries.size();) {
            const std::size_t end = std::min(entries.find_first_of(": \t", begin), entries.size());
            if (end > begin) noting.Preloaded.emplace_back(entries.substr(begin, end - begin));
            begin = end + 1;
        }
    }
    dl_iterate_phdr(NoteObject, &noting);
    NotedOnce = true;
}

bool InDriverCode(const void* Address) {
    return InCode(Address, true);
}

bool InOtherPreloadedCode(const void* Address) {
    return InCode(Address, false);
}

bool DefinesCalledEntryPoints(const dl_phdr_info& Info) {
    // The dynamic section: where the symbols and their names are, and how many there are.
    const ElfW(Dyn)* dynamic = nullptr;
    for (int i = 0; i < Info.dlpi_phnum && !dynamic; ++i)
        if (Info.dlpi_phdr[i].p_type == PT_DYNAMIC)
            dynamic = reinterpret_cast<const ElfW(Dyn)*>(Info.dlpi_addr + Info.dlpi_phdr[i].p_vaddr);
    if (!dynamic) return false;
    // The loader has relocated the addresses in place on most systems; an offset is made one.
    const auto at = [&](ElfW(Addr) Value) -> std::uintptr_t {
        return Value < Info.dlpi_addr ? Info.dlpi_addr + Value : Value;
    };
    const ElfW(Sym)* symbols = nullptr;
    const char* names = nullptr;
    std::size_t namesSize = 0, count = 0;
    const std::uint32_t* hash = nullptr;
    const std::uint32_t* gnuHash = nullptr;
    for (const ElfW(Dyn)* entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
        switch (entry->d_tag) {
        case DT_SYMTAB:
            symbols = reinterpret_cast<const ElfW(Sym)*>(at(entry->d_un.d_ptr));
            break;
        case DT_STRTAB:
            names = reinterpret_cast<const char*>(at(entry->d_un.d_ptr));
            break;
        case DT_STRSZ:
            namesSize = entry->d_un.d_val;
            break;
        case DT_HASH:
            hash = reinterpret_cast<const std::uint32_t*>(at(entry->d_un.d_ptr));
            break;
        case DT_GNU_HASH:
            gnuHash = reinterpret_cast<const std::uint32_t*>(at(entry->d_un.d_ptr));
            break;
        default:
            break;
        }
    }
    if (!symbols || !names || namesSize == 0) return false;
    if (hash) {
        count = hash[1]; // its chain has one entry per symbol
    } else if (gnuHash) {
        // The last symbol is the end of the longest chain: past the highest bucket's first symbol
        // to the entry with the chain's end bit.
        const std::uint32_t buckets = gnuHash[0], offset = gnuHash[1], bloomWords = gnuHash[2];
        const auto* bucket = reinterpret_cast<const std::uint32_t*>(
            reinterpret_cast<const char*>(gnuHash + 4) + bloomWords * sizeof(ElfW(Addr)));
        const std::uint32_t* chain = bucket + buckets;
        std::uint32_t last = 0;
        for (std::uint32_t i = 0; i < buckets; ++i) last = std::max(last, bucket[i]);
        if (last >= offset) {
            while ((chain[last - offset] & 1) == 0) ++last;
            count = last + 1;
        } else {
            count = offset;
        }
    }
    for (std::size_t i = 1; i < count; ++i) {
        const ElfW(Sym)& symbol = symbols[i];
        const unsigned type = ELF64_ST_TYPE(symbol.st_info);
        if (symbol.st_shndx == SHN_UNDEF || (type != STT_FUNC && type != STT_GNU_IFUNC) ||
            symbol.st_name >= namesSize)
            continue;
        if (IsCalledEntryPoint(names + symbol.st_name)) return true;
    }
    return false;
}

bool ConfirmsStartRoutineOffset(long Offset) {
    TProbe check;
    check.Offset = Offset;
    return Offset >= 0 && RunProbe(CheckStartRoutine, check, nullptr) && check.Offset == Offset;
}

bool StartRoutinesKnown() {
    return RoutineOffset.load() >= 0;
}

long StartRoutineOffset() {
    return RoutineOffset.load();
}

const char* StartedIn() {
    return StartedInCall;
}

const char* DriverCallOfFault(int Signal, const siginfo_t* Info, const void* Context) {
    if (!Proc::IsOwnFault(Signal, Info)) return nullptr;
    const void* instruction = Proc::FaultingInstruction(Context);
    if (InOtherPreloadedCode(instruction)) return nullptr;
    const char* current = GLDriverCalls::Progress.Call.load(std::memory_order_relaxed);
    const bool inDriverCode = InDriverCode(instruction);
    if (WindowThread) {
        if (current) return current;
        return inDriverCode ? kDriverCode : nullptr;
    }
    const char* started = StartedInCall;
    if (!started && InDriverCode(ThisThreadsStartRoutine())) started = kDriverThread;
    if (!started && inDriverCode) started = kDriverCode;
    if (!started) return nullptr;
    return current ? current : started;
}

bool OtherLibrarysFault(int Signal, const siginfo_t* Info, const void* Context) {
    return Proc::IsOwnFault(Signal, Info) && InOtherPreloadedCode(Proc::FaultingInstruction(Context));
}

bool Seen() {
    if (SeenOnce.load()) return true;
    // A thread started here shows whether the creation came through this file.
    pthread_t probe;
    if (pthread_create(
            &probe, nullptr, [](void*) -> void* { return nullptr; }, nullptr) == 0)
        pthread_join(probe, nullptr);
    return SeenOnce.load();
}

} // namespace GLDriverThreads

extern "C" {

int pthread_create(pthread_t* Thread, const pthread_attr_t* Attributes, void* (*Start)(void*),
                   void* Argument) noexcept {
    const TPthreadCreate next = NextPthreadCreate();
    SeenOnce.store(true, std::memory_order_relaxed);
    if (!next) return EAGAIN;
    const char* call = DriverCallOfNewThread();
    if (!call) return next(Thread, Attributes, Start, Argument);
    auto* start = new (std::nothrow) TStartOf<void* (*)(void*)>{Start, Argument, call};
    if (!start) return EAGAIN;
    const int result = next(Thread, Attributes, PthreadTrampoline, start);
    if (result != 0) delete start;
    return result;
}

// C11 threads: the C library starts them without going through pthread_create.
int thrd_create(unsigned long* Thread, int (*Start)(void*), void* Argument) {
    static const TThrdCreate next = Next<TThrdCreate>("thrd_create");
    SeenOnce.store(true, std::memory_order_relaxed);
    if (!next) return 2; // thrd_error
    const char* call = DriverCallOfNewThread();
    if (!call) return next(Thread, Start, Argument);
    auto* start = new (std::nothrow) TStartOf<int (*)(void*)>{Start, Argument, call};
    if (!start) return 3; // thrd_nomem
    const int result = next(Thread, ThrdTrampoline, start);
    if (result != 0) delete start;
    return result;
}

} // extern "C"
