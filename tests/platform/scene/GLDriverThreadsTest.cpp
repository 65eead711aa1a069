// Whose fault it is: the driver's code and threads against the program's, and signals sent by
// another process. No display, no context: the faults are described as a signal handler is given
// them.
#include "platform/scene/GLDriverThreads.h"
#include "platform/scene/GLDriverCall.h"
#include "platform/scene/GLDriverRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <link.h>
#include <string>
#include <thread>
#include <threads.h>
#include <ucontext.h>
#include <unistd.h>
#include <vector>

namespace {

// The GL library, loaded once the guard looks (as a driver loads libraries in its calls).
void* GLLibrary() {
    static void* const library = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
    return library;
}

// The libraries preloaded beside the driver (LD_PRELOAD names them; loaded once asked for, by their
// paths): a memory probe's, an interposer of the driver's calls, a wrapper of one call, a helper
// with a gl-named function of its own.
void* PreloadedLibrary(const char* Path) {
    static const bool named = [] {
        const std::string preload = std::string(QUELVO_TEST_PRELOADED_PROBE) + ":" +
                                    QUELVO_TEST_PRELOADED_INTERPOSER + ":" + QUELVO_TEST_PRELOADED_WRAPPER +
                                    ":" + QUELVO_TEST_PRELOADED_HELPER;
        return setenv("LD_PRELOAD", preload.c_str(), 1) == 0;
    }();
    return named ? dlopen(Path, RTLD_NOW | RTLD_LOCAL) : nullptr;
}
// Where the faulting instruction lies.
enum class TCode { Program, Driver, CLibrary, Probe, Interposer, Wrapper, Helper };
__attribute__((noinline)) void ProgramCode() {
    asm volatile("");
}
const void* AddressIn(TCode Code) {
    switch (Code) {
    case TCode::Program:
        return reinterpret_cast<const void*>(&ProgramCode);
    case TCode::Driver:
        return dlsym(GLLibrary(), "glGetError");
    case TCode::CLibrary:
        return reinterpret_cast<const void*>(&getpid);
    case TCode::Probe:
        return dlsym(PreloadedLibrary(QUELVO_TEST_PRELOADED_PROBE), "QuelvoPreloadedCode");
    case TCode::Interposer:
        return dlsym(PreloadedLibrary(QUELVO_TEST_PRELOADED_INTERPOSER), "QuelvoPreloadedCode");
    case TCode::Wrapper:
        return dlsym(PreloadedLibrary(QUELVO_TEST_PRELOADED_WRAPPER), "QuelvoPreloadedCode");
    case TCode::Helper:
        return dlsym(PreloadedLibrary(QUELVO_TEST_PRELOADED_HELPER), "QuelvoPreloadedCode");
    }
    return nullptr;
}

// How the signal came: a fault of the code, raised by the process, sent by another one.
enum class TOrigin { Fault, Raised, Killed, Queued, ThreadKilled };

// The thread the fault comes to.
enum class TThread { Window, Program, StartedInACall, C11StartedInACall };

const char* CallOfFault(TOrigin Origin, TCode Code) {
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    info.si_signo = Origin == TOrigin::Raised ? SIGABRT : SIGSEGV;
    const pid_t other = getpid() + 1;
    switch (Origin) {
    case TOrigin::Fault:
        info.si_code = SEGV_MAPERR;
        break;
    case TOrigin::Raised:
        info.si_code = SI_TKILL;
        info.si_pid = getpid();
        break;
    case TOrigin::Killed:
        info.si_code = SI_USER;
        info.si_pid = other;
        break;
    case TOrigin::Queued:
        info.si_code = SI_QUEUE;
        info.si_pid = other;
        break;
    case TOrigin::ThreadKilled:
        info.si_code = SI_TKILL;
        info.si_pid = other;
        break;
    }
    ucontext_t context;
    std::memset(&context, 0, sizeof context);
#if defined(__x86_64__)
    context.uc_mcontext.gregs[REG_RIP] = reinterpret_cast<greg_t>(AddressIn(Code));
#elif defined(__aarch64__)
    context.uc_mcontext.pc = reinterpret_cast<std::uintptr_t>(AddressIn(Code));
#endif
    const char* call = GLDriverThreads::DriverCallOfFault(info.si_signo, &info, &context);
    // Another library's fault: nothing is written for it.
    if (GLDriverThreads::OtherLibrarysFault(info.si_signo, &info, &context))
        return call ? "(both: contradiction)" : "(another library's)";
    return call;
}

// The call the fault is charged to, asked on a thread of that kind while Call is in progress on
// the window thread (this one); a driver's thread is started inside "glFinish".
std::string ChargedTo(TThread Thread, const char* Call, TOrigin Origin, TCode Code) {
    GLDriverCalls::TProgress& progress = GLDriverCalls::Progress;
    const char* charged = nullptr;
    std::atomic<bool> go{false};
    const auto ask = [&] {
        while (!go.load()) std::this_thread::yield();
        charged = CallOfFault(Origin, Code);
    };
    if (Thread == TThread::Window) {
        progress.Call.store(Call);
        charged = CallOfFault(Origin, Code);
    } else if (Thread == TThread::C11StartedInACall) {
        progress.Call.store("glFinish");
        thrd_t thread;
        const std::function<void()> body = ask;
        EXPECT_EQ(thrd_create(
                      &thread,
                      [](void* data) {
                          (*static_cast<const std::function<void()>*>(data))();
                          return 0;
                      },
                      const_cast<std::function<void()>*>(&body)),
                  thrd_success);
        progress.Call.store(Call);
        go.store(true);
        thrd_join(thread, nullptr);
    } else {
        progress.Call.store(Thread == TThread::StartedInACall ? "glFinish" : nullptr);
        std::thread thread(ask);
        progress.Call.store(Call);
        go.store(true);
        thread.join();
    }
    progress.Call.store(nullptr);
    return charged ? charged : "(not the driver's)";
}

// One row of a table of faults: where it comes and what it is charged to.
struct TChargeRow {
    TThread Thread;
    const char* Call;
    TOrigin Origin;
    TCode Code;
    const char* Charged;
};

template <std::size_t N> void ExpectCharged(const TChargeRow (&Rows)[N]) {
    constexpr const char* threads[] = {"window", "program", "started in a call", "C11, started in a call"};
    constexpr const char* origins[] = {"fault", "raised", "kill", "sigqueue", "tgkill"};
    constexpr const char* codes[] = {"program",    "driver",  "C library", "probe",
                                     "interposer", "wrapper", "helper"};
    for (const TChargeRow& row : Rows) {
        SCOPED_TRACE(::testing::Message()
                     << threads[static_cast<int>(row.Thread)] << " thread, call "
                     << (row.Call ? row.Call : "none") << ", " << origins[static_cast<int>(row.Origin)]
                     << " in the " << codes[static_cast<int>(row.Code)] << "'s code");
        EXPECT_EQ(ChargedTo(row.Thread, row.Call, row.Origin, row.Code), row.Charged);
    }
}

TEST(GLDriverThreads, AFaultIsTheDriversInItsCallOnItsThreadsAndInItsCode) {
    GLDriverThreads::SetWindowThread();
    ASSERT_TRUE(GLLibrary()) << dlerror();
    ASSERT_TRUE(AddressIn(TCode::Driver));
    // Loaded after the code was noted: noted again.
    GLDriverThreads::NoteDriverCode();
    ASSERT_TRUE(GLDriverThreads::Seen());
#ifndef __SANITIZE_ADDRESS__
    // (The address sanitizer starts every thread in a routine of its own, so no thread's routine
    // is known under it.)
    ASSERT_TRUE(GLDriverThreads::StartRoutinesKnown());
#endif
    ASSERT_TRUE(GLDriverThreads::InDriverCode(AddressIn(TCode::Driver)));
    EXPECT_FALSE(GLDriverThreads::InDriverCode(AddressIn(TCode::Program)));
    EXPECT_FALSE(GLDriverThreads::InDriverCode(AddressIn(TCode::CLibrary)));
    constexpr const char* kNot = "(not the driver's)";
    const TChargeRow rows[] = {
        // The window thread: inside a call whatever code faults, outside one only in the driver's.
        {TThread::Window, "glClear", TOrigin::Fault, TCode::Program, "glClear"},
        {TThread::Window, "glClear", TOrigin::Fault, TCode::CLibrary, "glClear"},
        {TThread::Window, "glClear", TOrigin::Raised, TCode::CLibrary, "glClear"},
        {TThread::Window, nullptr, TOrigin::Fault, TCode::Program, kNot},
        {TThread::Window, nullptr, TOrigin::Fault, TCode::Driver, "driver-code"},
        // Sent by another process: never.
        {TThread::Window, "glClear", TOrigin::Killed, TCode::Driver, kNot},
        {TThread::Window, "glClear", TOrigin::Queued, TCode::Driver, kNot},
        {TThread::Window, "glClear", TOrigin::ThreadKilled, TCode::Driver, kNot},
        // The program's own threads: only in the driver's code, while a call runs or not.
        {TThread::Program, "glClear", TOrigin::Fault, TCode::Program, kNot},
        {TThread::Program, "glClear", TOrigin::Raised, TCode::CLibrary, kNot},
        {TThread::Program, nullptr, TOrigin::Fault, TCode::Driver, "driver-code"},
        {TThread::Program, "glClear", TOrigin::Fault, TCode::Driver, "glClear"},
        // The driver's threads, started in a call: by the call in progress, else the one that
        // started them.
        {TThread::StartedInACall, nullptr, TOrigin::Fault, TCode::Program, "glFinish"},
        {TThread::StartedInACall, "glClear", TOrigin::Fault, TCode::CLibrary, "glClear"},
        {TThread::StartedInACall, "glClear", TOrigin::ThreadKilled, TCode::Program, kNot},
        {TThread::C11StartedInACall, nullptr, TOrigin::Fault, TCode::Program, "glFinish"},
    };
    ExpectCharged(rows);
}

// The driver's code is only the executable segments of its libraries: the data of the GL library
// (its other loaded segments) is none.
TEST(GLDriverThreads, OnlyExecutableSegmentsAreTheDriversCode) {
    GLDriverThreads::SetWindowThread();
    ASSERT_TRUE(GLLibrary()) << dlerror();
    GLDriverThreads::NoteDriverCode();
    struct TSegments {
        std::vector<std::pair<const void*, bool>> Loaded; // an address in each, executable
    } found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/libGL.so.1") == std::string::npos) return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || segment.p_memsz == 0) continue;
                const auto begin = info->dlpi_addr + segment.p_vaddr;
                for (const auto address : {begin, begin + segment.p_memsz / 2, begin + segment.p_memsz - 1})
                    static_cast<TSegments*>(data)->Loaded.emplace_back(reinterpret_cast<const void*>(address),
                                                                       (segment.p_flags & PF_X) != 0);
            }
            return 0;
        },
        &found);
    ASSERT_TRUE(
        std::any_of(found.Loaded.begin(), found.Loaded.end(), [](const auto& a) { return a.second; }));
    ASSERT_TRUE(
        std::any_of(found.Loaded.begin(), found.Loaded.end(), [](const auto& a) { return !a.second; }));
    for (const auto& [address, executable] : found.Loaded)
        EXPECT_EQ(GLDriverThreads::InDriverCode(address), executable) << address;
}

// A preloaded library is the driver's only where it defines an entry point the program calls into
// the driver (an interposer of the getters, a wrapper of a call of the call table); a memory
// probe's, which only uses one, and a helper with a gl-named function of its own are other
// libraries: their own faults are never the driver's and write nothing, on any thread, inside a
// driver call or not.
TEST(GLDriverThreads, APreloadedLibraryIsTheDriversOnlyWhereItProvidesTheCallsEntryPoints) {
    GLDriverThreads::SetWindowThread();
    const struct {
        const char* Name;
        const char* Path;
        bool Driver;
    } libraries[] = {{"probe", QUELVO_TEST_PRELOADED_PROBE, false},
                     {"interposer", QUELVO_TEST_PRELOADED_INTERPOSER, true},
                     {"wrapper", QUELVO_TEST_PRELOADED_WRAPPER, true},
                     {"helper", QUELVO_TEST_PRELOADED_HELPER, false}};
    for (const auto& library : libraries) ASSERT_TRUE(PreloadedLibrary(library.Path)) << dlerror();
    GLDriverThreads::NoteDriverCode();
    for (const auto& library : libraries) {
        SCOPED_TRACE(library.Name);
        void* const loaded = PreloadedLibrary(library.Path);
        // The symbols as the dynamic table holds them.
        struct TFound {
            const char* Path;
            int Defines = -1;
        } found{library.Path};
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* data) {
                auto* f = static_cast<TFound*>(data);
                if (info->dlpi_name && std::string(info->dlpi_name) == f->Path)
                    f->Defines = GLDriverThreads::DefinesCalledEntryPoints(*info);
                return 0;
            },
            &found);
        EXPECT_EQ(found.Defines, library.Driver ? 1 : 0);
        const void* code = dlsym(loaded, "QuelvoPreloadedCode");
        EXPECT_EQ(GLDriverThreads::InDriverCode(code), library.Driver);
        EXPECT_EQ(GLDriverThreads::InOtherPreloadedCode(code), !library.Driver);
        // Its data is not code either.
        EXPECT_FALSE(GLDriverThreads::InOtherPreloadedCode(dlsym(loaded, "QuelvoPreloadedData")));
        EXPECT_FALSE(GLDriverThreads::InDriverCode(dlsym(loaded, "QuelvoPreloadedData")));
    }

    constexpr const char* kOthers = "(another library's)";
    const TChargeRow rows[] = {
        {TThread::Window, "glClear", TOrigin::Fault, TCode::Probe, kOthers},
        {TThread::Window, nullptr, TOrigin::Fault, TCode::Probe, kOthers},
        {TThread::Program, "glClear", TOrigin::Fault, TCode::Probe, kOthers},
        {TThread::Program, nullptr, TOrigin::Fault, TCode::Probe, kOthers},
        {TThread::StartedInACall, nullptr, TOrigin::Fault, TCode::Probe, kOthers},
        {TThread::Program, nullptr, TOrigin::Fault, TCode::Helper, kOthers},
        {TThread::Window, "glClear", TOrigin::Fault, TCode::Helper, kOthers},
        // Sent by another process: asks the process to end, as ever.
        {TThread::Window, "glClear", TOrigin::Killed, TCode::Probe, "(not the driver's)"},
        {TThread::Window, "glClear", TOrigin::Fault, TCode::Interposer, "glClear"},
        {TThread::Window, nullptr, TOrigin::Fault, TCode::Interposer, "driver-code"},
        {TThread::Program, nullptr, TOrigin::Fault, TCode::Interposer, "driver-code"},
        {TThread::Program, nullptr, TOrigin::Fault, TCode::Wrapper, "driver-code"},
    };
    ExpectCharged(rows);
    unsetenv("LD_PRELOAD");
}

// An OpenGL driver may run on a Vulkan driver: the Vulkan loader and the drivers its manifests name
// (a path, one relative to the manifest, or a name the loader searches for; in the manifests chosen
// or found, and in those added to them) are the driver's code, loaded once the guard looks; a
// library no manifest names is not.
TEST(GLDriverThreads, TheVulkanDriverUnderTheOpenGLDriverIsTheDriver) {
    for (const char* name : {"libvulkan.so.1", "libvulkan_lvp.so", "libvulkan_radeon.so", "libGLX_mesa.so.0"})
        EXPECT_TRUE(IsDriverLibrary(name)) << name;
    for (const char* name : {"libvkhelper.so", "libQt6Gui.so.6", "libc.so.6"})
        EXPECT_FALSE(IsDriverLibrary(name)) << name;

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quelvo-vulkan-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "icd.d");
    const auto manifest = [&](const std::string& file, const std::string& library) {
        std::ofstream(folder / "icd.d" / file)
            << "{\n  \"file_format_version\" : \"1.0.0\",\n  \"ICD\": {\n    \"library_path\": \"" << library
            << "\",\n    \"api_version\": \"1.3.0\"\n  }\n}\n";
        return (folder / "icd.d" / file).string();
    };
    const std::string absolute = manifest("absolute.json", "/opt/vk/libabsolute_icd.so");
    const std::string relative = manifest("relative.json", "./drivers/librelative_icd.so");
    const std::string bare = manifest("bare.json", "amdvlk64.so");
    EXPECT_EQ(VulkanDriverLibraries({{"VK_DRIVER_FILES", absolute + ":" + relative + ":" + bare}}),
              (std::vector<std::string>{"/opt/vk/libabsolute_icd.so", "amdvlk64.so",
                                        (folder / "icd.d" / "drivers" / "librelative_icd.so").string()}));
    std::filesystem::create_directories(folder / "added");
    std::ofstream(folder / "added" / "added.json")
        << "{\"ICD\": {\"library_path\": \"/opt/vk/libadded_icd.so\"}}\n";
    const std::string added = (folder / "added" / "added.json").string();
    std::vector<std::string> chosenAndAdded =
        VulkanDriverLibraries({{"VK_DRIVER_FILES", absolute}, {"VK_ADD_DRIVER_FILES", added}});
    std::sort(chosenAndAdded.begin(), chosenAndAdded.end());
    EXPECT_EQ(chosenAndAdded,
              (std::vector<std::string>{"/opt/vk/libabsolute_icd.so", "/opt/vk/libadded_icd.so"}));
    // Without a chosen list: the icd.d folders of the data folders, and the manifests added.
    const std::string data = folder.string();
    std::filesystem::create_directories(folder / "vulkan");
    std::filesystem::rename(folder / "icd.d", folder / "vulkan" / "icd.d");
    const std::vector<std::string> found = VulkanDriverLibraries(
        {{"XDG_DATA_DIRS", data}, {"XDG_CONFIG_DIRS", data + "/none"}, {"VK_ADD_DRIVER_FILES", added}});
    EXPECT_EQ(found.size(), 4u) << ::testing::PrintToString(found);
    for (const char* library : {"amdvlk64.so", "/opt/vk/libadded_icd.so"})
        EXPECT_NE(std::find(found.begin(), found.end(), library), found.end()) << library;

    // The stand-in Vulkan drivers, loaded by the loader's side: one that a chosen manifest names by
    // its file name (the loader finds it on the library path: loaded here from its folder), one that
    // a manifest added to the chosen ones names.
    std::filesystem::remove_all(folder / "vulkan");
    std::filesystem::create_directories(folder / "icd.d");
    const std::string bareName =
        std::filesystem::path(QUELVO_TEST_PRELOADED_VULKAN_DRIVER).filename().string();
    setenv("VK_DRIVER_FILES", manifest("standin.json", bareName).c_str(), 1);
    setenv("VK_ADD_DRIVER_FILES", manifest("added.json", QUELVO_TEST_PRELOADED_VULKAN_ADDED_DRIVER).c_str(),
           1);
    GLDriverThreads::SetWindowThread();
    void* loader = dlopen("libvulkan.so.1", RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(loader) << dlerror();
    void* driver = dlopen(QUELVO_TEST_PRELOADED_VULKAN_DRIVER, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(driver) << dlerror();
    void* addedDriver = dlopen(QUELVO_TEST_PRELOADED_VULKAN_ADDED_DRIVER, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(addedDriver) << dlerror();
    GLDriverThreads::NoteDriverCode();
    EXPECT_TRUE(GLDriverThreads::InDriverCode(dlsym(loader, "vkGetInstanceProcAddr")));
    EXPECT_TRUE(GLDriverThreads::InDriverCode(dlsym(driver, "QuelvoPreloadedCode")))
        << "named by its file name";
    EXPECT_TRUE(GLDriverThreads::InDriverCode(dlsym(addedDriver, "QuelvoPreloadedCode"))) << "added";
    EXPECT_FALSE(GLDriverThreads::InDriverCode(AddressIn(TCode::Program)));
    unsetenv("VK_DRIVER_FILES");
    unsetenv("VK_ADD_DRIVER_FILES");
    std::filesystem::remove_all(folder);
}

// The start routine's place in the thread descriptor, as a first probe found it, is taken only
// where a second probe, on a stack of the C library's, finds its own there too: a place next to
// it (the argument's, the word before) is refused.
TEST(GLDriverThreads, TheStartRoutinesPlaceIsTakenOnlyWhereASecondProbeFindsItToo) {
    GLDriverThreads::SetWindowThread();
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer starts every thread in a routine of its own";
#endif
    const long found = GLDriverThreads::StartRoutineOffset();
    ASSERT_GE(found, 0);
    EXPECT_TRUE(GLDriverThreads::ConfirmsStartRoutineOffset(found));
    const long word = static_cast<long>(sizeof(void*));
    for (const long other : {found - word, found + word, 0L, -1L, 1L << 20})
        if (other != found) {
            EXPECT_FALSE(GLDriverThreads::ConfirmsStartRoutineOffset(other)) << other;
        }
}

} // namespace
