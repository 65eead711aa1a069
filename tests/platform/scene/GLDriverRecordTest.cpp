// The graphics driver record: the driver's identity, the record's text, the rules on its verdicts
// and its files. No display, no context.
#include "platform/scene/GLDriverRecord.h"
#include "platform/process/StartLiveness.h"
#include "platform/win/FailureLog.h"
#include "platform/win/FileSave.h"
#include "platform/win/Sha256.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/ChildStart.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kDay = 24 * 3600;

// A small driver installation: a dispatch library loaded, a vendor library and a DRI driver beside
// it, an EGL vendor file.
struct TDriverTree {
    fs::path Root;
    fs::path Lib() const { return Root / "lib"; }
    explicit TDriverTree(fs::path root) : Root(std::move(root)) {
        WriteTextFile(Lib() / "libGLX.so.0", "dispatch");
        WriteTextFile(Lib() / "libGLX_mesa.so.0", "vendor");
        WriteTextFile(Lib() / "libGLU.so.1", "tessellator");
        WriteTextFile(Lib() / "dri" / "swrast_dri.so", "software driver");
        WriteTextFile(Lib() / "libQt6Core.so.6", "not the driver");
        WriteTextFile(Root / "egl" / "50_mesa.json", "{\"library\": \"libEGL_mesa.so.0\"}");
    }
    TGLDriverSources Sources() const {
        TGLDriverSources s;
        s.Environment = {{"DISPLAY", ":39"}, {"LD_LIBRARY_PATH", "/opt/a:/opt/b"}, {"HOME", "/home/e"}};
        s.Loaded = {(Lib() / "libGLX.so.0").string()};
        s.LibraryFolders = {Lib().string()};
        s.EglVendorFolders = {(Root / "egl").string()};
        return s;
    }
};

void SetVariable(TGLDriverSources& s, const std::string& name, const std::string& value) {
    auto it = std::find_if(s.Environment.begin(), s.Environment.end(),
                           [&](const auto& e) { return e.first == name; });
    if (it != s.Environment.end())
        it->second = value;
    else
        s.Environment.emplace_back(name, value);
}

// Replaces a file by a new one (a new inode and time), as a package update does.
void Reinstall(const fs::path& file, const std::string& bytes) {
    fs::remove(file);
    WriteTextFile(file, bytes);
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::hours(1));
}

std::string Key(const TGLDriverSources& sources) {
    std::vector<TGLFileDigest> cache;
    return DriverIdentity(sources, cache).Key;
}

// The identity is the driver, not its names: each row changes a fresh copy of the installation (or
// its selection) and tells whether the driver is still the one of the untouched copy.
TEST(GLDriverRecord, IdentityIsTheDriverNotItsNames) {
    TTempFolder temp;
    const std::string base = Key(TDriverTree(temp.Path() / "base").Sources());
    ASSERT_EQ(base.size(), 64u);
    struct TRow {
        const char* What;
        std::function<void(TDriverTree&, TGLDriverSources&)> Change;
        bool Same;
    };
    const TRow rows[] = {
        {"a copy of the same bytes elsewhere", [](TDriverTree&, TGLDriverSources&) {}, true},
        {"display :39.0", [](TDriverTree&, TGLDriverSources& s) { SetVariable(s, "DISPLAY", ":39.0"); },
         true},
        {"display :40", [](TDriverTree&, TGLDriverSources& s) { SetVariable(s, "DISPLAY", ":40"); }, true},
        {"display unix:39", [](TDriverTree&, TGLDriverSources& s) { SetVariable(s, "DISPLAY", "unix:39"); },
         true},
        {"display host:10.0",
         [](TDriverTree&, TGLDriverSources& s) { SetVariable(s, "DISPLAY", "host:10.0"); }, false},
        {"search path reordered",
         [](TDriverTree&, TGLDriverSources& s) { SetVariable(s, "LD_LIBRARY_PATH", "/opt/b/:/opt/a::"); },
         true},
        {"search path shorter",
         [](TDriverTree&, TGLDriverSources& s) { SetVariable(s, "LD_LIBRARY_PATH", "/opt/a"); }, false},
        {"DRI_PRIME=1", [](TDriverTree&, TGLDriverSources& s) { SetVariable(s, "DRI_PRIME", "1"); }, false},
        {"DRI_PRIME empty", [](TDriverTree&, TGLDriverSources& s) { SetVariable(s, "DRI_PRIME", ""); }, true},
        {"a variable that chooses nothing",
         [](TDriverTree&, TGLDriverSources& s) { SetVariable(s, "HOME", "/x"); }, true},
        {"identical bytes reinstalled",
         [](TDriverTree& t, TGLDriverSources&) {
             Reinstall(t.Lib() / "libGLX_mesa.so.0", "vendor");
             Reinstall(t.Lib() / "dri" / "swrast_dri.so", "software driver");
         },
         true},
        {"a link to a vendor library added",
         [](TDriverTree& t, TGLDriverSources&) {
             fs::create_symlink("libGLX_mesa.so.0", t.Lib() / "libGLX_indirect.so.0");
         },
         true},
        {"the driver hard-linked under another name",
         [](TDriverTree& t, TGLDriverSources&) {
             fs::create_hard_link(t.Lib() / "dri" / "swrast_dri.so", t.Lib() / "dri" / "kms_swrast_dri.so");
         },
         true},
        {"the dispatch library not loaded yet", [](TDriverTree&, TGLDriverSources& s) { s.Loaded.clear(); },
         true},
        {"what a context loads besides",
         [](TDriverTree& t, TGLDriverSources& s) {
             WriteTextFile(t.Root / "llvm" / "libLLVM-15.so.1", "shader compiler");
             WriteTextFile(t.Lib() / "libdrm.so.2", "drm");
             s.Loaded.push_back((t.Root / "llvm" / "libLLVM-15.so.1").string());
             s.Loaded.push_back((t.Lib() / "libdrm.so.2").string());
         },
         true},
        {"another library beside it",
         [](TDriverTree& t, TGLDriverSources&) { WriteTextFile(t.Lib() / "libz.so", "z"); }, true},
        {"the vendor library updated",
         [](TDriverTree& t, TGLDriverSources&) { Reinstall(t.Lib() / "libGLX_mesa.so.0", "vendor 2"); },
         false},
        {"GLU replaced",
         [](TDriverTree& t, TGLDriverSources&) { Reinstall(t.Lib() / "libGLU.so.1", "tessellator 2"); },
         false},
        {"the loaded dispatch library updated",
         [](TDriverTree& t, TGLDriverSources&) { Reinstall(t.Lib() / "libGLX.so.0", "dispatch 2"); }, false},
        {"a new DRI driver, never loaded",
         [](TDriverTree& t, TGLDriverSources&) {
             WriteTextFile(t.Lib() / "dri" / "radeonsi_dri.so", "radeon");
         },
         false},
        {"the DRI driver updated",
         [](TDriverTree& t, TGLDriverSources&) {
             Reinstall(t.Lib() / "dri" / "swrast_dri.so", "software 2");
         },
         false},
        {"an EGL vendor file changed",
         [](TDriverTree& t, TGLDriverSources&) { Reinstall(t.Root / "egl" / "50_mesa.json", "{}"); }, false},
        {"a new vendor library beside the dispatch library",
         [](TDriverTree& t, TGLDriverSources&) { WriteTextFile(t.Lib() / "libGLX_nvidia.so.0", "nvidia"); },
         false},
        {"a vendor library in a folder of the search path",
         [](TDriverTree& t, TGLDriverSources& s) {
             WriteTextFile(t.Root / "opt" / "libGLX_nvidia.so.0", "nvidia");
             SetVariable(s, "LD_LIBRARY_PATH", "/opt/a:/opt/b:" + (t.Root / "opt").string());
             SetVariable(s, "DISPLAY", ":0");
         },
         false},
        {"drivers from another folder",
         [](TDriverTree& t, TGLDriverSources& s) {
             WriteTextFile(t.Root / "mydri" / "swrast_dri.so", "built at home");
             SetVariable(s, "LIBGL_DRIVERS_PATH", (t.Root / "mydri").string());
         },
         false},
        {"a preloaded file",
         [](TDriverTree& t, TGLDriverSources& s) {
             WriteTextFile(t.Root / "shim.so", "shim");
             SetVariable(s, "LD_PRELOAD", (t.Root / "shim.so").string());
         },
         false},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].What);
        TDriverTree tree(temp.Path() / ("row" + std::to_string(i)));
        TGLDriverSources sources = tree.Sources();
        rows[i].Change(tree, sources);
        EXPECT_EQ(Key(sources) == base, rows[i].Same);
    }
}

TEST(GLDriverRecord, SelectionIsNormalised) {
    using TEnv = std::vector<std::pair<std::string, std::string>>;
    const std::pair<TEnv, TEnv> rows[] = {
        {{{"DISPLAY", ":0.1"}, {"HOME", "/h"}}, {{"DISPLAY", "local"}}},
        {{{"DISPLAY", "/tmp/launch/org.x:0"}}, {{"DISPLAY", "local"}}},
        {{{"DISPLAY", "localhost:11.0"}}, {{"DISPLAY", "host localhost"}}},
        {{{"WAYLAND_DISPLAY", "wayland-1"}, {"DRI_PRIME", "1"}},
         {{"DRI_PRIME", "1"}, {"WAYLAND_DISPLAY", "set"}}},
        {{{"LD_PRELOAD", "/b.so /a.so:/b.so"}, {"GALLIUM_DRIVER", ""}}, {{"LD_PRELOAD", "/a.so:/b.so"}}},
        {{{"__EGL_VENDOR_LIBRARY_FILENAMES", "/z.json:/y.json"}},
         {{"__EGL_VENDOR_LIBRARY_FILENAMES", "/y.json:/z.json"}}},
    };
    for (const auto& [environment, selection] : rows)
        EXPECT_EQ(NormalisedSelection(environment), selection) << ::testing::PrintToString(environment);
}

// A start hashes only what changed since the record's digests were taken; the cache keeps the
// files found now, and a file reached by two names is one digest.
TEST(GLDriverRecord, DigestsAreCachedByPlaceSizeAndTime) {
    TTempFolder temp;
    TDriverTree tree(temp.Path());
    fs::create_hard_link(tree.Lib() / "dri" / "swrast_dri.so", tree.Lib() / "dri" / "kms_swrast_dri.so");
    std::vector<TGLFileDigest> cache = {{"/gone/libGLX_old.so", 1, 2, 3, 4, std::string(64, 'a')}};
    const TGLDriverIdentity cold = DriverIdentity(tree.Sources(), cache);
    std::vector<std::string> paths;
    for (const TGLFileDigest& d : cache) paths.push_back(d.Path);
    const std::vector<std::string> expected = {
        (tree.Lib() / "dri" / "kms_swrast_dri.so").string(),
        (tree.Lib() / "dri" / "swrast_dri.so").string(),
        (tree.Lib() / "libGLU.so.1").string(),
        (tree.Lib() / "libGLX.so.0").string(),
        (tree.Lib() / "libGLX_mesa.so.0").string(),
        (temp.Path() / "egl" / "50_mesa.json").string(),
    };
    std::vector<std::string> sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, sortedExpected);
    auto digestOf = [&](const fs::path& file) {
        for (const TGLFileDigest& d : cache)
            if (d.Path == file.string()) return d.Digest;
        return std::string();
    };
    EXPECT_EQ(digestOf(tree.Lib() / "dri" / "kms_swrast_dri.so"),
              digestOf(tree.Lib() / "dri" / "swrast_dri.so"));
    EXPECT_EQ(digestOf(tree.Lib() / "dri" / "swrast_dri.so"), Win::Sha256Hex("software driver"));
    EXPECT_EQ(digestOf(tree.Lib() / "libGLX.so.0"), Win::Sha256Hex("dispatch"));

    // Warm: a cached digest is taken as it is while the file's place, size and time hold.
    std::vector<TGLFileDigest> planted = cache;
    for (TGLFileDigest& d : planted)
        if (d.Path.ends_with("libGLX_mesa.so.0")) d.Digest = std::string(64, 'b');
    std::vector<TGLFileDigest> warm = cache;
    EXPECT_EQ(DriverIdentity(tree.Sources(), warm), cold);
    EXPECT_EQ(warm, cache);
    std::vector<TGLFileDigest> trusted = planted;
    EXPECT_NE(DriverIdentity(tree.Sources(), trusted).Key, cold.Key) << "the cached digest was not used";
    // Once the file's time moves, it is hashed again.
    fs::last_write_time(tree.Lib() / "libGLX_mesa.so.0",
                        fs::last_write_time(tree.Lib() / "libGLX_mesa.so.0") + std::chrono::seconds(5));
    std::vector<TGLFileDigest> moved = planted;
    EXPECT_EQ(DriverIdentity(tree.Sources(), moved).Key, cold.Key);
    EXPECT_NE(cold.Text.find("libGLX_mesa.so.0"), std::string::npos);
    EXPECT_NE(cold.Text.find("DISPLAY=local"), std::string::npos);
}

// This process: the driver libraries loaded (the dispatch library, loaded here as the program's
// toolkit loads it, without a context) and their folder; the same identity before they were
// loaded and at a second look.
TEST(GLDriverRecord, IdentityOfThisProcess) {
    std::vector<TGLFileDigest> before;
    const TGLDriverIdentity unloaded = DriverIdentityOfThisProcess(before);
    void* gl = dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(gl, nullptr) << dlerror();
    const TGLDriverSources sources = TGLDriverSources::OfThisProcess();
    const auto libGL = std::find_if(sources.Loaded.begin(), sources.Loaded.end(), [](const std::string& p) {
        return p.find("/libGL.so.1") != std::string::npos;
    });
    ASSERT_NE(libGL, sources.Loaded.end());
    const std::string folder = fs::canonical(fs::path(*libGL).parent_path()).string();
    EXPECT_NE(std::find(sources.LibraryFolders.begin(), sources.LibraryFolders.end(), folder),
              sources.LibraryFolders.end());
    std::vector<TGLFileDigest> cache;
    const TGLDriverIdentity first = DriverIdentityOfThisProcess(cache);
    EXPECT_TRUE(
        std::any_of(cache.begin(), cache.end(), [&](const TGLFileDigest& d) { return d.Path == *libGL; }));
    EXPECT_EQ(DriverIdentityOfThisProcess(cache), first);
    EXPECT_EQ(first.Key, unloaded.Key) << "the same driver before its libraries are loaded";
    dlclose(gl);
}

TEST(GLDriverRecord, DriverLibrariesAreToldFromOthers) {
    const std::pair<const char*, bool> rows[] = {
        {"libGL.so.1", true},
        {"libGLX.so.0", true},
        {"libGLX_mesa.so.0", true},
        {"libGLdispatch.so.0", true},
        {"libEGL.so.1", true},
        {"libEGL_nvidia.so.0", true},
        {"libOpenGL.so.0", true},
        {"swrast_dri.so", true},
        {"libgallium-24.2.8.so", true},
        {"libnvidia-glcore.so.550", true},
        {"libdrm.so.2", true},
        {"libLLVM-15.so.1", true},
        {"libGLU.so.1", true},
        {"libQt6OpenGL.so.6", false},
        {"libc.so.6", false},
        {"libqxcb-glx-integration.so", false},
        {"quelvo_test_faulty_gl.so", false},
        {"", false},
    };
    for (const auto& [name, driver] : rows) EXPECT_EQ(IsDriverLibrary(name), driver) << name;
}

std::string DriverKey(char c) {
    return std::string(64, c);
}

std::string DriverKey(int i) {
    static constexpr char digits[] = "0123456789abcdef";
    return std::string(62, '0') + digits[i / 16 % 16] + digits[i % 16];
}

std::int64_t Now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

const std::string kHeading = "Quelvo OpenGL driver record 4\n";
// The record's file name on this host.
const std::string kRecordName = "OpenGLStart." + Proc::ThisMachine() + ".guard";

std::string VerdictLine(const std::string& Driver, std::int64_t Since, const char* How = "crashed",
                        const char* Call = "glClear") {
    char line[256];
    const size_t length = VerdictLineInto(line, sizeof line, Driver, Since, How, Call, "", 0);
    EXPECT_GT(length, 0u);
    return std::string(line, length);
}

// A start's token, by a number.
std::string Token(int i) {
    static constexpr char digits[] = "0123456789abcdef";
    return std::string(30, 'c') + digits[i / 16 % 16] + digits[i % 16];
}

std::string ClosedLine(const std::string& Token) {
    char line[256];
    const size_t length = ClosedLineInto(line, sizeof line, Token);
    EXPECT_GT(length, 0u);
    return std::string(line, length);
}

std::string OpenLine(const std::string& Driver, std::int64_t Since, const std::string& Token,
                     const std::string& Call = "glClear") {
    return "open " + Driver + " " + std::to_string(Since) + " " + Call + " " + Token + "\n";
}

std::string ClearedLine(const std::string& Driver, std::int64_t Since) {
    return "cleared " + Driver + " " + std::to_string(Since) + "\n";
}

// Whether a start runs, as a table says: the tokens given run, any other has ended.
TGLLivenessCheck Running(std::vector<std::string> Tokens = {}) {
    return [Tokens = std::move(Tokens)](std::string_view Token) {
        return std::find(Tokens.begin(), Tokens.end(), Token) != Tokens.end() ? Proc::TStartLiveness::Running
                                                                              : Proc::TStartLiveness::Ended;
    };
}

TGLDriverRecord FullRecord() {
    TGLDriverRecord r;
    r.Verdicts = {{DriverKey('a'), 2000, 3, "crashed", "glReadPixels", "Mesa | llvmpipe \\ 4.5\nsecond line",
                   Token(1), 7},
                  {DriverKey('b'), 1000, 0, "stalled", "QOpenGLContext::create", "", {}, 0}};
    r.Open = {{DriverKey('c'), "glBlitFramebuffer", 3000, Token(2)},
              {DriverKey('a'), "context.create", 2500, Token(3)}};
    r.Cleared = {{DriverKey('d'), 1500}};
    r.Closed = {{Token(4)}};
    r.Withdrawn = {{Token(5), 2}};
    r.Digests = {{"/usr/lib/dri/swrast_dri.so", 2049, 77, 12345, 1700000000123456789, std::string(64, 'e')},
                 {"/home/e/my drivers/libGLX_x.so\n", 1, 2, 3, 4, std::string(64, 'f')}};
    r.Kept = {"frobnicate 1 2 3", "verdict " + DriverKey('e') + " 12 0 exploded glClear"};
    return r;
}

TEST(GLDriverRecord, TextRoundTrip) {
    for (const TGLDriverRecord& record : {FullRecord(), TGLDriverRecord{}}) {
        const std::string text = RecordText(record);
        EXPECT_EQ(RecordFromText(text), record) << text;
    }
    // Names that cannot stand in a line are written as tokens; what cannot be read back is left
    // out, never the whole record.
    TGLDriverRecord odd;
    odd.Verdicts = {{DriverKey('a'), 5, -2, "exploded", "gl Read\nPixels", "", {}, 0},
                    {"", 6, 0, "crashed", "glClear", "", {}, 0}};
    odd.Open = {{"not a key", "glClear", 7, Token(1)},
                {DriverKey('c'), "gl Clear", 8, Token(2)},
                {DriverKey('c'), "glClear", 9, "no token"}};
    odd.Cleared = {{DriverKey('b'), -9}};
    odd.Closed = {{""}, {"no token"}};
    odd.Withdrawn = {{"", 1}};
    odd.Digests = {{"relative.so", 1, 2, 3, 4, std::string(64, 'e')}, {"/lib/x.so", 1, 2, 3, 4, "short"}};
    odd.Kept = {"", "# a comment", std::string(kGLMaxKeptLineBytes + 1, 'x'), "two\nlines", "kept", "kept"};
    const std::optional<TGLDriverRecord> back = RecordFromText(RecordText(odd));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Verdicts.size(), 1u);
    EXPECT_EQ(back->Verdicts[0], (TGLVerdict{DriverKey('a'), 5, 0, "ended", "gl_Read_Pixels", "", {}, 0}));
    EXPECT_EQ(back->Open, (std::vector<TGLOpenMark>{{DriverKey('c'), "gl_Clear", 8, Token(2)}}));
    EXPECT_EQ(back->Cleared, (std::vector<TGLCleared>{{DriverKey('b'), 0}}));
    EXPECT_TRUE(back->Closed.empty());
    EXPECT_TRUE(back->Withdrawn.empty());
    EXPECT_TRUE(back->Digests.empty());
    EXPECT_EQ(back->Kept, std::vector<std::string>{"kept"});
}

// A record is a text whose first line is its heading, of this release or a later one; anything
// else is none. In a record, a line that does not read is kept as it stands, and costs nothing
// else.
TEST(GLDriverRecord, DamagedLinesAreKeptNotTheRecordLost) {
    std::vector<std::string> none = {
        "",
        "Quelvo OpenGL driver record 2\nopen contexts\nenv DISPLAY=:0\n",
        "Quelvo OpenGL driver record x\n",
        "Quelvo OpenGL driver record 3\r\n",
        "An OpenGL context is being made or drawn with by process 12.\n",
        kHeading.substr(0, 20),
    };
    std::mt19937 random(71);
    std::vector<std::string> randomTexts;
    for (int i = 0; i < 20; ++i) {
        std::string bytes(3000, '\0');
        for (char& c : bytes) c = static_cast<char>(random() & 0xff);
        none.push_back(bytes);
        randomTexts.push_back(bytes);
    }
    for (const std::string& text : none) EXPECT_FALSE(RecordFromText(text)) << ::testing::PrintToString(text);

    const std::string k = DriverKey('a');
    const std::string verdict = VerdictLine(DriverKey('b'), 40);
    const std::vector<std::string> damaged = {
        "verdict " + k + " 12 0 crashed",
        "verdict " + k + " 12 0 crashed glClear extra",
        "verdict " + k + " 12  0 crashed glClear",
        "verdict XYZ 12 0 crashed glClear",
        "verdict " + k + " -12 0 crashed glClear",
        "verdict " + k + " 12 0 exploded glClear",
        "verdict " + k + " 12 0 crashed glClear\r",
        "verdict " + k + " 12 0 crashed glClear " + Token(1),
        "verdict " + k + " 12 0 crashed glClear " + Token(1) + " -1",
        "open " + k + " 12",
        "open " + k + " 12 glClear",
        "open " + k + " 12 glClear 5 6 boot host 1",
        "open " + k + " 12 glClear to/ken",
        "cleared " + k,
        "closed",
        "closed " + Token(1) + " 12",
        "withdrawn " + Token(1),
        "withdrawn " + Token(1) + " x",
        "digest 1 2 3 4 abc /lib/x.so",
        "digest 1 2 3 4 " + std::string(64, 'e') + " relative.so",
        "strings " + k + " x text",
        "frobnicate",
        "verdict2 " + k + " 12 0 crashed glClear",
    };
    for (const std::string& line : damaged) {
        SCOPED_TRACE(line);
        const std::optional<TGLDriverRecord> read =
            RecordFromText(kHeading + verdict + line + "\n" + verdict);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Kept, std::vector<std::string>{line});
        EXPECT_EQ(read->Verdicts.size(), 1u);
        EXPECT_TRUE(read->Open.empty() && read->Cleared.empty() && read->Closed.empty() &&
                    read->Withdrawn.empty() && read->Digests.empty());
    }
    for (const std::string& bytes : randomTexts) {
        const std::optional<TGLDriverRecord> read = RecordFromText(kHeading + bytes + "\n" + verdict);
        ASSERT_TRUE(read);
        EXPECT_TRUE(VerdictOn(*read, DriverKey('b')));
        EXPECT_LE(read->Kept.size(), kGLMaxKeptLines);
        for (const std::string& line : read->Kept) EXPECT_LE(line.size(), kGLMaxKeptLineBytes);
    }

    // Kept once each, at most kGLMaxKeptLines of at most kGLMaxKeptLineBytes.
    std::string many = kHeading + "hint 0\n" + std::string(kGLMaxKeptLineBytes + 1, 'x') + "\n" +
                       std::string(kGLMaxKeptLineBytes, 'y') + "\n";
    for (int i = 0; i < 100; ++i) many += "hint " + std::to_string(i) + "\n";
    const std::optional<TGLDriverRecord> bounded = RecordFromText(many);
    ASSERT_TRUE(bounded);
    ASSERT_EQ(bounded->Kept.size(), kGLMaxKeptLines);
    EXPECT_EQ(bounded->Kept[0], "hint 0");
    EXPECT_EQ(bounded->Kept[1], std::string(kGLMaxKeptLineBytes, 'y'));
    EXPECT_EQ(bounded->Kept.back(), "hint " + std::to_string(kGLMaxKeptLines - 2));

    // A later release's record: what this one knows is read, the rest kept.
    const std::optional<TGLDriverRecord> later =
        RecordFromText("Quelvo OpenGL driver record 5\n" + VerdictLine(k, 50) + "affinity " + k + " 3\n");
    ASSERT_TRUE(later);
    EXPECT_EQ(VerdictOn(*later, k)->Since, 50);
    EXPECT_EQ(later->Kept, std::vector<std::string>{"affinity " + k + " 3"});
}

// What a fatal-signal handler appends: a verdict line after the last line is read, and it is
// newer than what the text held on that driver (including the mark it was written under).
TEST(GLDriverRecord, AppendedVerdictIsRead) {
    TGLDriverRecord prepared = FullRecord();
    prepared.Open.push_back({DriverKey('a'), "glClear", 5000, Token(77)});
    const std::string text =
        RecordText(prepared) + VerdictLine(DriverKey('a'), 5000, "crashed", "glTexImage2D");
    const std::optional<TGLDriverRecord> read = RecordFromText(text);
    ASSERT_TRUE(read);
    const TGLDriverRecord settled = Settled(*read, Running({Token(2), Token(3)}));
    const std::optional<TGLVerdict> verdict = VerdictOn(settled, DriverKey('a'));
    ASSERT_TRUE(verdict);
    EXPECT_EQ(*verdict, (TGLVerdict{DriverKey('a'), 5000, 0, "crashed", "glTexImage2D", "", {}, 0}));
    EXPECT_TRUE(std::none_of(settled.Open.begin(), settled.Open.end(),
                             [](const TGLOpenMark& m) { return m.Token == Token(77); }));
    EXPECT_EQ(VerdictOn(settled, DriverKey('b'))->Call, "QOpenGLContext::create") << "others stay";
}

// The lines a signal handler makes read back as what they say; one that does not fit, or with a
// field that cannot stand in a line, is not made. A withdrawn line takes back the verdict of its
// token and number only.
TEST(GLDriverRecord, LinesMadeForSignalHandlersReadBack) {
    const std::string k = DriverKey('a');
    const std::string token = "0123456789abcdef0123456789abcdef";
    struct TLine {
        const char* What;
        std::function<std::size_t(char*, std::size_t)> Make;
        std::string Text;
    };
    const TLine lines[] = {
        {"verdict of a start",
         [&](char* b, std::size_t n) {
             return VerdictLineInto(b, n, k, 1800000000, "stalled", "glReadPixels", token, UINT64_MAX);
         },
         "verdict " + k + " 1800000000 0 stalled glReadPixels " + token + " 18446744073709551615\n"},
        {"verdict without a token",
         [&](char* b, std::size_t n) {
             return VerdictLineInto(b, n, k, 1800000000, "crashed", "glClear", "", 7);
         },
         "verdict " + k + " 1800000000 0 crashed glClear\n"},
        {"withdrawn", [&](char* b, std::size_t n) { return WithdrawnLineInto(b, n, token, 2); },
         "withdrawn " + token + " 2\n"},
        {"closed", [&](char* b, std::size_t n) { return ClosedLineInto(b, n, token); },
         "closed " + token + "\n"},
    };
    char buffer[512];
    for (const TLine& line : lines) {
        ASSERT_EQ(line.Make(buffer, sizeof buffer), line.Text.size()) << line.What;
        EXPECT_EQ(std::string(buffer, line.Text.size()), line.Text) << line.What;
        // Exactly the line's size fits; one byte less, nothing.
        EXPECT_EQ(line.Make(buffer, line.Text.size()), line.Text.size()) << line.What;
        EXPECT_EQ(line.Make(buffer, line.Text.size() - 1), 0u) << line.What;
        EXPECT_EQ(line.Make(nullptr, 0), 0u) << line.What;
    }

    const std::optional<TGLDriverRecord> read = RecordFromText(kHeading + lines[0].Text + lines[3].Text);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->Kept.empty());
    EXPECT_EQ(read->Verdicts, (std::vector<TGLVerdict>{
                                  {k, 1800000000, 0, "stalled", "glReadPixels", "", token, UINT64_MAX}}));
    EXPECT_EQ(read->Closed, (std::vector<TGLClosed>{{token}}));

    // A withdrawn line takes back the verdict of its token and number, not another.
    const auto line = [&](std::uint64_t number, const std::string& t, std::int64_t since) {
        const std::size_t n =
            VerdictLineInto(buffer, sizeof buffer, k, since, "crashed", "glClear", t, number);
        return std::string(buffer, n);
    };
    const std::string withdrawn2 = "withdrawn " + token + " 2\n";
    const std::string otherToken = "fedcba9876543210fedcba9876543210";
    struct TRow {
        const char* What;
        std::string Lines;
        bool Stands;
        std::size_t WithdrawnKept = Stands ? 0 : 1;
    };
    const TRow rows[] = {
        {"its verdict", line(2, token, 1000) + withdrawn2, false},
        {"withdrawn first", withdrawn2 + line(2, token, 1000), false},
        {"another number", line(1, token, 1000) + withdrawn2, true},
        {"another token", line(2, otherToken, 1000) + withdrawn2, true},
        {"no token", line(2, "", 1000) + withdrawn2, true},
        // Two threads' faults on one driver, the later one recovered from: the earlier stands.
        {"an earlier verdict beside", line(1, token, 1000) + line(2, token, 1001) + withdrawn2, true, 1},
        {"another start's earlier verdict", line(1, otherToken, 1000) + line(2, token, 1001) + withdrawn2,
         true, 1},
    };
    for (const TRow& r : rows) {
        const std::optional<TGLDriverRecord> record = RecordFromText(kHeading + r.Lines);
        ASSERT_TRUE(record) << r.What;
        EXPECT_TRUE(record->Kept.empty()) << r.What;
        const TGLDriverRecord settled = Settled(*record, Running());
        EXPECT_EQ(VerdictOn(settled, k).has_value(), r.Stands) << r.What;
        // The withdrawn line stays while the verdict it takes back is read, and goes after.
        EXPECT_EQ(settled.Withdrawn.size(), r.WithdrawnKept) << r.What;
    }

    struct TInvalid {
        const char* What;
        std::string Driver;
        std::int64_t Since;
        const char* How;
        const char* Call;
        const char* Token;
    };
    const TInvalid invalid[] = {
        {"no key", "XYZ", 1, "crashed", "glClear", ""}, {"negative time", k, -1, "crashed", "glClear", ""},
        {"how", k, 1, "exploded", "glClear", ""},       {"call", k, 1, "crashed", "gl Clear", ""},
        {"empty call", k, 1, "crashed", "", ""},        {"token", k, 1, "crashed", "glClear", "a token"},
    };
    for (const TInvalid& r : invalid)
        EXPECT_EQ(VerdictLineInto(buffer, sizeof buffer, r.Driver, r.Since, r.How, r.Call, r.Token, 1), 0u)
            << r.What;
    EXPECT_EQ(WithdrawnLineInto(buffer, sizeof buffer, "", 1), 0u);
    EXPECT_EQ(WithdrawnLineInto(buffer, sizeof buffer, "a token", 1), 0u);
    EXPECT_EQ(ClosedLineInto(buffer, sizeof buffer, ""), 0u);
    EXPECT_EQ(ClosedLineInto(buffer, sizeof buffer, "a token"), 0u);
}

// Several lines on one driver, in any order: the newest verdict counts; a cleared line takes back
// what is older than it (a verdict wins a tie).
TEST(GLDriverRecord, NewestVerdictWins) {
    const std::string k = DriverKey('a');
    auto v = [&](int since, int starts, const char* call) {
        return "verdict " + k + " " + std::to_string(since) + " " + std::to_string(starts) + " crashed " +
               call + "\n";
    };
    auto cleared = [&](int since) { return "cleared " + k + " " + std::to_string(since) + "\n"; };
    struct TRow {
        std::string Lines;
        std::optional<std::pair<std::int64_t, std::string>> Standing; // since, call
        std::int32_t Starts;
    };
    const TRow rows[] = {
        {v(100, 0, "glA") + v(200, 0, "glB"), std::pair<std::int64_t, std::string>{200, "glB"}, 0},
        {v(200, 0, "glB") + v(100, 0, "glA"), std::pair<std::int64_t, std::string>{200, "glB"}, 0},
        {v(100, 0, "glA") + v(100, 0, "glB"), std::pair<std::int64_t, std::string>{100, "glB"}, 0},
        {v(100, 4, "glA") + v(100, 2, "glA"), std::pair<std::int64_t, std::string>{100, "glA"}, 4},
        {v(100, 0, "glA") + cleared(150), std::nullopt, 0},
        {cleared(150) + v(100, 0, "glA"), std::nullopt, 0},
        {cleared(100) + v(100, 0, "glA"), std::pair<std::int64_t, std::string>{100, "glA"}, 0},
        {v(100, 0, "glA") + cleared(150) + v(160, 0, "glC"), std::pair<std::int64_t, std::string>{160, "glC"},
         0},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Lines);
        const std::optional<TGLDriverRecord> read = RecordFromText(kHeading + r.Lines);
        ASSERT_TRUE(read);
        const std::optional<TGLVerdict> verdict = VerdictOn(Settled(*read, Running()), k);
        ASSERT_EQ(verdict.has_value(), r.Standing.has_value());
        if (!verdict) continue;
        EXPECT_EQ(verdict->Since, r.Standing->first);
        EXPECT_EQ(verdict->Call, r.Standing->second);
        EXPECT_EQ(verdict->Starts, r.Starts);
    }
}

// At most kGLMaxVerdicts drivers are remembered, the newest; a start on another driver never
// takes a verdict away.
TEST(GLDriverRecord, ListIsBoundedNewestKept) {
    TGLDriverRecord record;
    std::string lines;
    for (int i = 0; i < 12; ++i) {
        AddVerdict(record, {DriverKey(i), 100 + i, 0, "crashed", "glClear", "", {}, 0});
        lines += VerdictLine(DriverKey(i), 100 + i);
    }
    const std::optional<TGLDriverRecord> read = RecordFromText(kHeading + lines);
    ASSERT_TRUE(read);
    for (const TGLDriverRecord& r : {record, Settled(*read, Running())}) {
        ASSERT_EQ(r.Verdicts.size(), kGLMaxVerdicts);
        EXPECT_EQ(r.Verdicts.front().Since, 111);
        EXPECT_EQ(r.Verdicts.back().Since, 104);
    }
    RemoveVerdict(record, DriverKey(11), 500);
    CountStartWithoutOpenGL(record, DriverKey(10));
    EXPECT_EQ(record.Verdicts.size(), kGLMaxVerdicts - 1);
    EXPECT_EQ(VerdictOn(record, DriverKey(10))->Starts, 1);
    EXPECT_FALSE(VerdictOn(record, DriverKey(11)));
}

// Off while a verdict on this driver stands, one guarded retry after 10 starts without OpenGL or
// 30 days, whichever comes first; a verdict on another driver, or one taken back, is no reason.
TEST(GLDriverRecord, SettledAndDecide) {
    const TGLDriverIdentity me{DriverKey('a'), "me"};
    const std::int64_t now = 1'800'000'000;
    auto verdict = [&](char driver, std::int64_t age, std::int32_t starts) {
        TGLDriverRecord r;
        r.Verdicts = {{DriverKey(driver), now - age, starts, "crashed", "glClear", "", {}, 0}};
        return r;
    };
    // The mark of a start that ended there.
    auto mark = [&](char driver) {
        TGLDriverRecord r;
        r.Open = {TGLOpenMark{DriverKey(driver), "glBindFramebuffer", now - 60, Token(1)}};
        return r;
    };
    TGLDriverRecord takenBack = verdict('a', kDay, 0);
    RemoveVerdict(takenBack, DriverKey('a'), now - 10);
    TGLDriverRecord counted = verdict('a', kDay, 0);
    for (int i = 0; i < 10; ++i) CountStartWithoutOpenGL(counted, DriverKey('a'));
    TGLDriverRecord clockBack = verdict('a', -kDay, 0);
    using D = TGLDecision;
    const std::pair<TGLDriverRecord, D> rows[] = {
        {TGLDriverRecord{}, D::Use},
        {verdict('b', kDay, 0), D::Use},
        {verdict('a', kDay, 0), D::Off},
        {verdict('a', kDay, 9), D::Off},
        {verdict('a', kDay, 10), D::Retry},
        {counted, D::Retry},
        {verdict('a', 30 * kDay - 1, 0), D::Off},
        {verdict('a', 30 * kDay, 0), D::Retry},
        {clockBack, D::Off},
        {mark('a'), D::Off},
        {mark('b'), D::Use},
        {takenBack, D::Use},
    };
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(Decide(rows[i].first, me, now, Running()), rows[i].second) << i;

    // The open mark becomes a verdict that names the call the start ended in.
    const TGLDriverRecord settled = Settled(mark('a'), Running());
    EXPECT_TRUE(settled.Open.empty());
    EXPECT_EQ(VerdictOn(settled, DriverKey('a')),
              (TGLVerdict{DriverKey('a'), now - 60, 0, "ended", "glBindFramebuffer", "", {}, 0}));
    // ... even over a verdict taken back before the mark was written.
    TGLDriverRecord markAfterTry = takenBack;
    markAfterTry.Open = {TGLOpenMark{DriverKey('a'), "glClear", now - 5, Token(1)}};
    EXPECT_EQ(Decide(markAfterTry, me, now, Running()), D::Off);
}

// A mark is judged only when its start has ended, and only where its start did not say that it
// ended otherwise (a closed line, in whichever file); a judged mark is a verdict on its driver
// unless a newer verdict or cleared line stands. Each row is two files of one record, read in
// both orders.
TEST(GLDriverRecord, MarksAreJudgedOnlyOnceTheirStartEnded) {
    const std::int64_t t = 1'800'000'000;
    const std::string a = DriverKey('a'), b = DriverKey('b');
    const std::string ended = Token(1), running = Token(2), other = Token(3);
    struct TRow {
        const char* What;
        std::string First, Second;
        TGLDecision Decision; // on driver a
        const char* How;      // of the verdict on a, where one stands
        std::int64_t Since;   // of that verdict
        const char* Call;
        size_t MarksKept;
    };
    using D = TGLDecision;
    char line[256];
    const std::string crashedAtTheMark(
        line, VerdictLineInto(line, sizeof line, a, t, "crashed", "glDrawArrays", ended, 1));
    const TRow rows[] = {
        {"the mark of a start that ended", OpenLine(a, t, ended), "", D::Off, "ended", t, "glClear", 0},
        {"the mark of a start that runs", OpenLine(a, t, running), "", D::Use, nullptr, 0, nullptr, 1},
        {"a running start's mark under a newer cleared line", OpenLine(a, t, running), ClearedLine(a, t + 1),
         D::Use, nullptr, 0, nullptr, 1},
        {"closed by its start", OpenLine(a, t, ended), ClosedLine(ended), D::Use, nullptr, 0, nullptr, 0},
        {"closed by another start", OpenLine(a, t, ended), ClosedLine(other), D::Off, "ended", t, "glClear",
         0},
        {"the start's verdict of the same second names the call that ran", OpenLine(a, t, ended),
         crashedAtTheMark, D::Off, "crashed", t, "glDrawArrays", 0},
        {"a newer verdict", OpenLine(a, t, ended), VerdictLine(a, t + 1, "stalled", "glFinish"), D::Off,
         "stalled", t + 1, "glFinish", 0},
        {"a verdict older than the mark", OpenLine(a, t, ended), VerdictLine(a, t - 1), D::Off, "ended", t,
         "glClear", 0},
        {"a cleared line after the mark", OpenLine(a, t, ended), ClearedLine(a, t + 60), D::Use, nullptr, 0,
         nullptr, 0},
        {"a cleared line of the mark's second", OpenLine(a, t, ended), ClearedLine(a, t), D::Off, "ended", t,
         "glClear", 0},
        {"a verdict taken back before the mark", VerdictLine(a, t - 100) + ClearedLine(a, t - 50),
         OpenLine(a, t, ended), D::Off, "ended", t, "glClear", 0},
        {"a mark on another driver", OpenLine(b, t, ended), "", D::Use, nullptr, 0, nullptr, 0},
    };
    for (const TRow& r : rows) {
        for (bool swapped : {false, true}) {
            SCOPED_TRACE(std::string(r.What) + (swapped ? ", files swapped" : ""));
            const std::optional<TGLDriverRecord> first =
                RecordFromText(kHeading + (swapped ? r.Second : r.First));
            const std::optional<TGLDriverRecord> second =
                RecordFromText(kHeading + (swapped ? r.First : r.Second));
            ASSERT_TRUE(first && second);
            ASSERT_TRUE(first->Kept.empty() && second->Kept.empty());
            const TGLDriverRecord merged = MergedRecords({*first, *second});
            EXPECT_EQ(Decide(merged, {a, ""}, t + 100, Running({running})), r.Decision);
            const TGLDriverRecord settled = Settled(merged, Running({running}));
            EXPECT_EQ(settled.Open.size(), r.MarksKept);
            const std::optional<TGLVerdict> verdict = VerdictOn(settled, a);
            ASSERT_EQ(verdict.has_value(), r.How != nullptr);
            if (!verdict) continue;
            EXPECT_EQ(verdict->How, r.How);
            EXPECT_EQ(verdict->Since, r.Since);
            EXPECT_EQ(verdict->Call, r.Call);
        }
    }
}

// An ended start's mark names the call it was written or renamed for; the start's note names the
// first call it was in last (stored before that call, when the mark was not renamed yet): the
// verdict names the note's call, where the note names a call. A verdict its start wrote at the
// fault still wins; the note of a start that runs, or of another start, changes nothing.
TEST(GLDriverRecord, AnEndedStartsNoteNamesTheCallItWasIn) {
    const std::int64_t t = 1'800'000'000;
    const std::string a = DriverKey('a');
    const std::string ended = Token(1), running = Token(2);
    char line[256];
    const std::string crashedAtTheMark(
        line, VerdictLineInto(line, sizeof line, a, t, "crashed", "glDrawArrays", ended, 1));
    struct TRow {
        const char* What;
        std::string Lines;
        std::map<std::string, std::string> Notes; // by token
        const char* Call;                         // of the verdict on a; none: no verdict
    };
    const TRow rows[] = {
        {"no note", OpenLine(a, t, ended, "glTestA"), {}, "glTestA"},
        {"a note", OpenLine(a, t, ended, "glTestA"), {{ended, "glTestB"}}, "glTestB"},
        {"an empty note", OpenLine(a, t, ended, "glTestA"), {{ended, ""}}, "glTestA"},
        {"a note that is no call's name",
         OpenLine(a, t, ended, "glTestA"),
         {{ended, "gl Test B"}},
         "glTestA"},
        {"a note too long for a name",
         OpenLine(a, t, ended, "glTestA"),
         {{ended, std::string(65, 'g')}},
         "glTestA"},
        {"another start's note", OpenLine(a, t, ended, "glTestA"), {{running, "glTestB"}}, "glTestA"},
        {"the start's verdict of the same second",
         OpenLine(a, t, ended, "glTestA") + crashedAtTheMark,
         {{ended, "glTestB"}},
         "glDrawArrays"},
        {"a running start's note", OpenLine(a, t, running, "glTestA"), {{running, "glTestB"}}, nullptr},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.What);
        const std::optional<TGLDriverRecord> record = RecordFromText(kHeading + r.Lines);
        ASSERT_TRUE(record);
        const TGLDriverRecord settled = Settled(*record, Running({running}), [&](std::string_view Token) {
            const auto note = r.Notes.find(std::string(Token));
            return note != r.Notes.end() ? note->second : std::string();
        });
        const std::optional<TGLVerdict> verdict = VerdictOn(settled, a);
        ASSERT_EQ(verdict.has_value(), r.Call != nullptr);
        if (verdict) {
            EXPECT_EQ(verdict->Call, r.Call);
        }
    }
}

// A start's mark replaces its earlier one (and its closed line) and leaves the others; removing it
// leaves a closed line for as long as a mark of that start is read; taking a verdict back takes
// the older marks on its driver.
TEST(GLDriverRecord, MarksOfOneStart) {
    const std::string me = Token(1), other = Token(2);
    TGLDriverRecord record;
    SetMark(record, {DriverKey('a'), "glClear", 10, me});
    SetMark(record, {DriverKey('a'), "glClear", 11, other});
    SetMark(record, {DriverKey('b'), "glReadPixels", 12, me});
    EXPECT_EQ(record.Open, (std::vector<TGLOpenMark>{{DriverKey('a'), "glClear", 11, other},
                                                     {DriverKey('b'), "glReadPixels", 12, me}}));
    TGLDriverRecord stale = record; // a file this start could not write again
    RemoveMark(record, me);
    RemoveMark(record, me);
    EXPECT_EQ(record.Open, (std::vector<TGLOpenMark>{{DriverKey('a'), "glClear", 11, other}}));
    EXPECT_EQ(record.Closed, (std::vector<TGLClosed>{{me}}));
    const std::optional<TGLDriverRecord> read = RecordFromText(RecordText(record));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Closed, record.Closed);
    // Beside the stale file the closed line stays and keeps the mark there from being judged;
    // alone, it goes.
    const TGLDriverRecord beside = Settled(MergedRecords({stale, record}), Running({other}));
    EXPECT_EQ(beside.Closed, record.Closed);
    EXPECT_FALSE(VerdictOn(beside, DriverKey('b')));
    EXPECT_TRUE(Settled(record, Running({other})).Closed.empty());

    SetMark(record, {DriverKey('a'), "glClear", 30, me});
    EXPECT_TRUE(record.Closed.empty());
    RemoveVerdict(record, DriverKey('a'), 30);
    EXPECT_EQ(record.Open, (std::vector<TGLOpenMark>{{DriverKey('a'), "glClear", 30, me}}));
    EXPECT_EQ(record.Cleared, (std::vector<TGLCleared>{{DriverKey('a'), 30}}));
}

// The record's files: every one read (a verdict anywhere counts), written in the first folder
// where a write works, with the atomic save, under the lock.
class GLDriverRecordFiles : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = Win::SetFailureSink([this](const std::string& line) { logged_.push_back(line); });
    }
    void TearDown() override { Win::SetFailureSink(previous_); }
    std::vector<fs::path> Files() const {
        return TGLRecordFiles::FilesIn(temp_.Path() / "config", temp_.Path() / "cache",
                                       temp_.Path() / "runtime");
    }
    static TGLDriverRecord OneVerdict(char driver, std::int64_t since) {
        TGLDriverRecord r;
        r.Verdicts = {{DriverKey(driver), since, 0, "crashed", "glClear", "", {}, 0}};
        return r;
    }
    static std::function<void(TGLDriverRecord&)> Adding(char driver, std::int64_t since) {
        return [=](TGLDriverRecord& r) {
            AddVerdict(r, {DriverKey(driver), since, 0, "crashed", "glClear", "", {}, 0});
        };
    }
    static std::vector<std::string> EntriesIn(const fs::path& folder) {
        std::vector<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> Logged(const std::string& part) const {
        std::vector<std::string> lines;
        for (const std::string& line : logged_)
            if (line.find(part) != std::string::npos) lines.push_back(line);
        return lines;
    }
    TTempFolder temp_;
    std::vector<std::string> logged_;
    Win::TFailureSink previous_;
};

// The record goes to the first folder that can hold it, alone; where none can, the failure is
// logged. Only a regular file counts: a folder or a pipe at its place is neither read nor
// replaced, and the record goes to the next folder.
TEST_F(GLDriverRecordFiles, WhereTheyCanBeWrittenAndOnlyRegularOnes) {
    TGLRecordFiles files(Files());
    ASSERT_EQ(files.Files().size(), 3u);
    EXPECT_EQ(files.Files()[0], temp_.Path() / "config" / ".quelvo" / "Helmquad" / kRecordName);
    EXPECT_FALSE(files.ReadRecord().Found);
    ASSERT_TRUE(files.Update(Adding('a', 10)).Written);
    const TGLRecordUpdate second = files.Update(Adding('b', 20));
    ASSERT_TRUE(second.Written);
    EXPECT_EQ(ReadTextFile(files.Files()[0]), RecordText(second.Record));
    EXPECT_TRUE(VerdictOn(second.Record, DriverKey('a')) && VerdictOn(second.Record, DriverKey('b')));
    EXPECT_EQ(EntriesIn(files.Files()[0].parent_path()),
              (std::vector<std::string>{kRecordName, kRecordName + ".lock"}))
        << "no temporary file is left";

    fs::remove(files.Files()[0]);
    fs::create_directories(files.Files()[0]);
    WriteTextFile(files.Files()[0] / "mine.txt", "the user's");
    fs::create_directories(files.Files()[1].parent_path());
    ASSERT_TRUE(MakeNamedPipe(files.Files()[1]));
    EXPECT_FALSE(files.ReadRecord().Found);
    const TGLRecordUpdate third = files.Update(Adding('c', 30));
    ASSERT_TRUE(third.Written);
    EXPECT_EQ(ReadTextFile(files.Files()[2]), RecordText(third.Record));
    EXPECT_EQ(ReadTextFile(files.Files()[0] / "mine.txt"), "the user's");
    EXPECT_TRUE(fs::is_fifo(files.Files()[1]));
    EXPECT_TRUE(logged_.empty()) << logged_.front();

    WriteTextFile(temp_.Path() / "blocked", "a file where the folders would be");
    const TGLRecordUpdate blocked =
        TGLRecordFiles(TGLRecordFiles::FilesIn(temp_.Path() / "blocked")).Update(Adding('d', 1));
    EXPECT_FALSE(blocked.Written);
    EXPECT_TRUE(VerdictOn(blocked.Record, DriverKey('d'))) << "the record as it would stand";
    EXPECT_FALSE(TGLRecordFiles(TGLRecordFiles::FilesIn({})).Update({}).Written);
    EXPECT_FALSE(TGLRecordFiles(TGLRecordFiles::FilesIn({})).PrepareSignalAppend());
    const std::vector<std::string> notWritten = Logged("OpenGL start guard not written");
    ASSERT_EQ(notWritten.size(), 2u);
    EXPECT_NE(notWritten[0].find("blocked"), std::string::npos);
}

TEST_F(GLDriverRecordFiles, FoldersOfThisUser) {
    struct TRow {
        const char* Cache;
        const char* Home;
        const char* Runtime;
        std::vector<fs::path> Folders;
    };
    const TRow rows[] = {
        {"/c", "/h", "/r", {"/conf", "/c", "/r"}},
        {nullptr, "/h", "/r", {"/conf", "/h/.cache", "/r"}},
        {"relative", "/h", nullptr, {"/conf", "/h/.cache"}},
        {nullptr, nullptr, "relative", {"/conf"}},
    };
    for (const TRow& r : rows) {
        TScopedEnv cache("XDG_CACHE_HOME", r.Cache), home("HOME", r.Home),
            runtime("XDG_RUNTIME_DIR", r.Runtime);
        std::vector<fs::path> expected;
        for (const fs::path& folder : r.Folders)
            expected.push_back(folder / ".quelvo" / "Helmquad" / kRecordName);
        EXPECT_EQ(TGLRecordFiles::FilesOfThisUser("/conf"), expected);
    }
}

// A verdict anywhere counts; of one verdict in two files the one that counted more starts; an
// unreadable file costs nothing but itself (logged) and is replaced at the next write.
TEST_F(GLDriverRecordFiles, ReadEverywhereMerged) {
    TGLRecordFiles files(Files());
    TGLDriverRecord config = OneVerdict('a', 100);
    TGLDriverRecord cache = OneVerdict('b', 200);
    cache.Verdicts.push_back({DriverKey('a'), 100, 4, "crashed", "glClear", "", {}, 0});
    cache.Digests = {{"/usr/lib/libGL.so.1", 1, 2, 3, 4, std::string(64, 'e')}};
    WriteTextFile(files.Files()[0], RecordText(config));
    WriteTextFile(files.Files()[1], RecordText(cache));
    WriteTextFile(files.Files()[2], "\x7f"
                                    "ELF random bytes");
    const TGLRecordRead read = files.ReadRecord();
    EXPECT_TRUE(read.Found);
    EXPECT_EQ(read.Unreadable, std::vector<std::string>{files.Files()[2].string()});
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_NE(logged_[0].find(files.Files()[2].string()), std::string::npos);
    EXPECT_EQ(VerdictOn(read.Record, DriverKey('a'))->Starts, 4);
    EXPECT_TRUE(VerdictOn(read.Record, DriverKey('b')));
    EXPECT_EQ(read.Record.Digests, cache.Digests);

    // Only unreadable: no verdict, so no note names a call.
    TTempFolder other;
    TGLRecordFiles damaged(TGLRecordFiles::FilesIn(other.Path()));
    WriteTextFile(damaged.Files()[0], std::string(3000, '\x13'));
    const TGLRecordRead none = damaged.ReadRecord();
    EXPECT_TRUE(none.Found);
    EXPECT_TRUE(none.Record.Verdicts.empty());
    EXPECT_TRUE(none.Record.Open.empty());
    EXPECT_EQ(Decide(none.Record, {DriverKey('a'), ""}, 1000, Running()), TGLDecision::Use);
    const TGLRecordUpdate replaced = damaged.Update({});
    EXPECT_EQ(replaced.Unreadable, std::vector<std::string>{damaged.Files()[0].string()});
    EXPECT_TRUE(replaced.Written);
    EXPECT_TRUE(damaged.ReadRecord().Unreadable.empty());
}

// Lines of another release, and damaged ones, are written back after the known lines, each once,
// whichever file held them; a later release's record is read and rewritten with them.
TEST_F(GLDriverRecordFiles, UnknownAndDamagedLinesKeptAcrossAWrite) {
    TGLRecordFiles files(Files());
    const std::string a = DriverKey('a');
    WriteTextFile(files.Files()[0], "Quelvo OpenGL driver record 4\n" + VerdictLine(a, 100) + "affinity " +
                                        a + " 3\nverdict " + a + " 12 0 crashed glClear extra\n");
    WriteTextFile(files.Files()[1], kHeading + "affinity " + a + " 3\nfrobnicate\n");
    const TGLRecordUpdate update = files.Update([&](TGLDriverRecord& r) { CountStartWithoutOpenGL(r, a); });
    ASSERT_TRUE(update.Written);
    const std::string text = ReadTextFile(files.Files()[0]);
    EXPECT_EQ(text.substr(0, kHeading.size()), kHeading);
    const std::string kept =
        "affinity " + a + " 3\nverdict " + a + " 12 0 crashed glClear extra\nfrobnicate\n";
    ASSERT_GE(text.size(), kept.size());
    EXPECT_EQ(text.substr(text.size() - kept.size()), kept) << text;
    EXPECT_FALSE(fs::exists(files.Files()[1]));
    const std::optional<TGLDriverRecord> back = RecordFromText(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(VerdictOn(*back, a)->Starts, 1);
    EXPECT_EQ(back->Kept.size(), 3u);
    // Written again, they stay once.
    ASSERT_TRUE(files.Update([&](TGLDriverRecord& r) { CountStartWithoutOpenGL(r, a); }).Written);
    EXPECT_EQ(RecordFromText(ReadTextFile(files.Files()[0]))->Kept, back->Kept);

    // A line of up to kGLMaxKeptLineBytes is kept across writes, a longer one is not.
    const std::string longest = "hint " + std::string(kGLMaxKeptLineBytes - 5, 'y');
    const std::string tooLong = "hint " + std::string(kGLMaxKeptLineBytes - 4, 'z');
    WriteTextFile(files.Files()[1], kHeading + longest + "\n" + tooLong + "\n");
    ASSERT_TRUE(files.Update({}).Written);
    ASSERT_TRUE(files.Update({}).Written);
    const std::vector<std::string> keptNow = RecordFromText(ReadTextFile(files.Files()[0]))->Kept;
    EXPECT_EQ(std::count(keptNow.begin(), keptNow.end(), longest), 1);
    EXPECT_EQ(std::count(keptNow.begin(), keptNow.end(), tooLong), 0);
}

// In a child process: the super-user (who writes anywhere) becomes user nobody.
void BecomeOrdinaryUser() {
    if (::geteuid() == 0 && (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0))
        _exit(90);
}

// In a child process: ends it, saying what failed, unless ok.
void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "failed: %s\n", what);
    _exit(1);
}

// Sets the permissions of the folders from the file's folder up to (not including) Top.
void SetFolders(const fs::path& File, const fs::path& Top, fs::perms Perms) {
    for (fs::path folder = File.parent_path(); folder != Top; folder = folder.parent_path())
        fs::permissions(folder, Perms);
}

constexpr fs::perms kReadOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;

// As user nobody, with the folders of the record its own: a start marks its first call in the
// configuration folder, which then turns read-only; its mark's removal goes to the cache folder,
// and it ends normally. Later starts judge no driver for the mark left standing, and once the
// folder can be written again the record is whole there. Ends with 0 when everything holds, else
// says what failed.
void AMarkLeftInAFolderTurnedReadOnly(const std::vector<fs::path>& Files, const fs::path& Top,
                                      std::int64_t Now) {
    BecomeOrdinaryUser();
    const TGLDriverIdentity healthy{DriverKey('b'), ""}, crashed{DriverKey('a'), ""};
    const pid_t start = fork();
    if (start == 0) {
        TGLRecordFiles files(Files);
        const std::string token = Proc::ThisStartToken(files.StartsFolder());
        Check(!token.empty(), "a token");
        Check(files.Update([&](TGLDriverRecord& r) {
                       SetMark(r, {healthy.Key, "glClear", Now, token});
                   })
                  .Written,
              "the mark written");
        SetFolders(Files[0], Top, kReadOnlyFolder);
        fs::permissions(files.StartsFolder(), fs::perms::owner_all);
        Check(files.Update([&](TGLDriverRecord& r) { RemoveMark(r, token); }).Written, "the mark removed");
        _exit(0);
    }
    int status = 0;
    Check(::waitpid(start, &status, 0) == start && WIFEXITED(status) && WEXITSTATUS(status) == 0,
          "the start ended normally");
    const std::string before = ReadTextFile(Files[0]);
    const std::optional<TGLDriverRecord> stale = RecordFromText(before);
    Check(stale && stale->Open.size() == 1, "its mark stands in the read-only folder");
    // A start that crashed meanwhile at a mark of its own (no token file: ended).
    TGLRecordFiles crashedStart(Files);
    Check(
        crashedStart.Update([&](TGLDriverRecord& r) {
                        SetMark(r, {crashed.Key, "glClear", Now, Token(9)});
                    })
            .Written,
        "the crashed start's mark");
    const TGLLivenessCheck none = Running();
    for (int i = 0; i < 3; ++i) {
        const TGLRecordUpdate update = TGLRecordFiles(Files).Update({});
        Check(update.Written, "written to the cache folder");
        Check(Decide(update.Record, healthy, Now, none) == TGLDecision::Use, "the closed line holds");
        Check(Decide(update.Record, crashed, Now, none) == TGLDecision::Off, "the crash is judged");
    }
    // The engineer answers Yes, then eight other drivers are taken back: the Yes stays.
    Check(TGLRecordFiles(Files)
              .Update([&](TGLDriverRecord& r) {
                  RemoveVerdict(r, crashed.Key, Now + 1);
                  for (int i = 0; i < static_cast<int>(kGLMaxVerdicts); ++i)
                      RemoveVerdict(r, DriverKey(i), Now + 2);
              })
              .Written,
          "Yes written");
    const TGLRecordUpdate afterYes = TGLRecordFiles(Files).Update({});
    Check(Decide(afterYes.Record, crashed, Now + 3, none) == TGLDecision::Use, "Yes holds over the mark");
    Check(ReadTextFile(Files[0]) == before, "the read-only one stays");
    const std::optional<TGLDriverRecord> cache = RecordFromText(ReadTextFile(Files[1]));
    Check(cache && cache->Closed.size() == 1 && cache->Closed[0].Token == stale->Open[0].Token,
          "the cache holds the closed line");

    SetFolders(Files[0], Top, fs::perms::owner_all);
    const TGLRecordUpdate again = TGLRecordFiles(Files).Update({});
    Check(again.Written && !fs::exists(Files[1]), "written to the configuration folder, the cache's removed");
    const std::optional<TGLDriverRecord> config = RecordFromText(ReadTextFile(Files[0]));
    Check(config && config->Open.empty() && config->Closed.empty(), "no mark, no closed line");
    for (const TGLDriverIdentity* driver : {&healthy, &crashed})
        Check(Decide(*config, *driver, Now + 4, none) == TGLDecision::Use, "OpenGL on both drivers");
    _exit(0);
}

// A configuration folder that turns read-only while a start's mark stands judges no healthy
// driver: the mark's removal goes to the cache folder as a closed line that stays as long as the
// mark does. Run as an ordinary user (the super-user writes anywhere).
TEST_F(GLDriverRecordFiles, AMarkLeftInAFolderTurnedReadOnly) {
    const TGLRecordFiles files(Files());
    for (const fs::path& file : files.Files()) fs::create_directories(file.parent_path());
    fs::create_directories(files.StartsFolder());
    fs::permissions(temp_.Path(), fs::perms::all);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(temp_.Path()))
        ASSERT_EQ(::chown(entry.path().c_str(), 65534, 65534), 0);
    EXPECT_EXIT(AMarkLeftInAFolderTurnedReadOnly(Files(), temp_.Path(), Now()), ::testing::ExitedWithCode(0),
                "");
    SetFolders(files.Files()[0], temp_.Path(), fs::perms::owner_all);
}

// The write never goes through a link: not at the record's place, not at a temporary's name.
// Leftover temporaries of the save's form are removed, nothing else.
TEST_F(GLDriverRecordFiles, NoLinkFollowedLeftoversRemoved) {
    TGLRecordFiles files(Files());
    const fs::path folder = files.Files()[0].parent_path();
    const fs::path mine = temp_.Path() / "mine.txt";
    WriteTextFile(mine, "the user's");
    fs::create_directories(folder);
    fs::create_symlink(mine, folder / (kRecordName + "." + std::to_string(getpid()) + ".tmp"));
    fs::create_symlink(mine, folder / (Win::SaveTemporaryStem(kRecordName) + "AAAAAA"));
    WriteTextFile(folder / (Win::SaveTemporaryStem(kRecordName) + "Xy12ab"), "left by a crash");
    WriteTextFile(folder / (kRecordName + ".old"), "the user's copy");
    const TGLRecordUpdate update = files.Update(Adding('a', 10));
    ASSERT_TRUE(update.Written);
    EXPECT_EQ(ReadTextFile(mine), "the user's");
    EXPECT_EQ(ReadTextFile(files.Files()[0]), RecordText(update.Record));
    EXPECT_FALSE(fs::exists(folder / (Win::SaveTemporaryStem(kRecordName) + "Xy12ab")));
    EXPECT_TRUE(fs::is_symlink(folder / (Win::SaveTemporaryStem(kRecordName) + "AAAAAA")));
    EXPECT_TRUE(fs::exists(folder / (kRecordName + ".old")));

    // A link at the record's place (or the lock's): neither written through nor read; the next
    // folder holds them.
    TTempFolder other;
    TGLRecordFiles linked(
        TGLRecordFiles::FilesIn(other.Path() / "config", other.Path() / "cache", other.Path() / "runtime"));
    fs::create_directories(linked.Files()[0].parent_path());
    fs::create_symlink(mine, linked.Files()[0]);
    fs::create_symlink(mine, linked.Files()[0].string() + ".lock");
    EXPECT_FALSE(linked.ReadRecord().Found);
    const TGLRecordUpdate next = linked.Update(Adding('a', 10));
    ASSERT_TRUE(next.Written);
    EXPECT_EQ(ReadTextFile(mine), "the user's");
    EXPECT_EQ(ReadTextFile(linked.Files()[1]), RecordText(next.Record));
    EXPECT_TRUE(fs::is_regular_file(linked.Files()[1].string() + ".lock"));
    EXPECT_TRUE(Logged("without its lock").empty());
}

// A write drops a verdict taken back together with the line that takes it back, so that the lines
// a start appends for faults it recovered from go at its next write; the withdrawn line stays
// only where a file that is not written (an earlier release's record) still holds the verdict.
TEST_F(GLDriverRecordFiles, AWriteDropsAWithdrawnVerdictWithItsWithdrawnLine) {
    const std::string verdict = "verdict " + DriverKey('a') + " 500 0 crashed glFinish start-1 3\n";
    const std::string withdrawn = "withdrawn start-1 3\n";
    const struct {
        const char* Name;
        std::string Record, Earlier;
        bool WithdrawnStays;
    } rows[] = {
        {"both in the record", kHeading + verdict + withdrawn, "", false},
        {"the withdrawn line alone", kHeading + withdrawn, "", false},
        {"the verdict in an earlier release's record", kHeading + withdrawn, kHeading + verdict, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TTempFolder temp;
        TGLRecordFiles files(TGLRecordFiles::FilesIn(temp.Path() / "config"));
        fs::create_directories(files.Files()[0].parent_path());
        WriteTextFile(files.Files()[0], row.Record);
        if (!row.Earlier.empty())
            WriteTextFile(files.Files()[0].parent_path() / "OpenGLStart.guard", row.Earlier);
        const TGLRecordUpdate update = files.Update({});
        ASSERT_TRUE(update.Written);
        const std::string text = ReadTextFile(files.Files()[0]);
        EXPECT_EQ(text.find("verdict "), std::string::npos) << text;
        EXPECT_EQ(text.find(withdrawn) != std::string::npos, row.WithdrawnStays) << text;
        EXPECT_EQ(update.Record.Withdrawn.size(), row.WithdrawnStays ? 1u : 0u);
        EXPECT_FALSE(VerdictOn(Settled(files.ReadRecord().Record, {}), DriverKey('a'))) << "taken back";
    }
}

// The record is rewritten only when its text changes; a write removes the records in later
// folders (their entries were read into the text).
TEST_F(GLDriverRecordFiles, WrittenOnlyWhenChanged) {
    TGLRecordFiles files(Files());
    WriteTextFile(files.Files()[2], RecordText(OneVerdict('b', 50)));
    ASSERT_TRUE(files.Update(Adding('a', 100)).Written);
    EXPECT_FALSE(fs::exists(files.Files()[2]));
    EXPECT_TRUE(VerdictOn(files.ReadRecord().Record, DriverKey('b')));
    struct stat before {
    }, after{};
    ASSERT_EQ(::stat(files.Files()[0].c_str(), &before), 0);
    const TGLRecordUpdate same = files.Update(Adding('a', 100));
    EXPECT_TRUE(same.Written);
    ASSERT_EQ(::stat(files.Files()[0].c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    ASSERT_TRUE(files.Update(Adding('a', 101)).Written);
    ASSERT_EQ(::stat(files.Files()[0].c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
}

// A write without sync is in place at once; the sync after it may come from another thread while
// writes go on.
TEST_F(GLDriverRecordFiles, UnsyncedWriteSyncedLater) {
    TGLRecordFiles files(Files());
    files.SyncLastWrite(); // nothing written yet: nothing to do
    std::atomic<bool> writing{true};
    std::thread syncer([&] {
        while (writing.load()) files.SyncLastWrite();
    });
    TGLRecordUpdate last;
    for (int i = 0; i < 50; ++i) last = files.Update(Adding('a', 100 + i), false);
    writing.store(false);
    syncer.join();
    ASSERT_TRUE(last.Written);
    EXPECT_EQ(VerdictOn(last.Record, DriverKey('a'))->Since, 149);
    EXPECT_EQ(ReadTextFile(files.Files()[0]), RecordText(last.Record));
    files.SyncLastWrite();
    EXPECT_TRUE(logged_.empty());
}

// What a fatal-signal handler does: the line goes to the first record file there (made where there
// is none), never through a link, into a pipe or onto what is no record; a temporary of the save's
// form that it leaves is removed by the next write.
TEST_F(GLDriverRecordFiles, AppendInSignal) {
    const std::string line = VerdictLine(DriverKey('a'), 500, "crashed", "glFinish");
    auto verdictIn = [](const fs::path& file) -> std::optional<TGLVerdict> {
        const std::optional<TGLDriverRecord> record = RecordFromText(ReadTextFile(file));
        if (!record) return std::nullopt;
        return VerdictOn(*record, DriverKey('a'));
    };
    {
        SCOPED_TRACE("no record anywhere: made at the first place");
        TTempFolder temp;
        const TGLRecordFiles files(TGLRecordFiles::FilesIn(temp.Path() / "config", temp.Path() / "cache"));
        const std::optional<TGLSignalAppend> prepared = files.PrepareSignalAppend();
        ASSERT_TRUE(prepared);
        ASSERT_EQ(prepared->Files.size(), 2u);
        EXPECT_FALSE(fs::exists(files.Files()[1].parent_path()))
            << "a folder is made for the first place only";
        EXPECT_GE(prepared->LockFd, 0);
        for (const std::string& temporary : prepared->Files[0].Temporaries)
            EXPECT_TRUE(Win::IsSaveTemporaryOf(fs::path(temporary).filename(), kRecordName));
        ASSERT_TRUE(AppendInSignal(*prepared, line));
        EXPECT_EQ(ReadTextFile(files.Files()[0]), kHeading + line);
        EXPECT_EQ(EntriesIn(files.Files()[0].parent_path()),
                  (std::vector<std::string>{kRecordName, kRecordName + ".lock"}));
        EXPECT_FALSE(AppendInSignal(*prepared, "verdict without its line end"));
        EXPECT_FALSE(AppendInSignal(*prepared, line + line));
    }
    {
        SCOPED_TRACE("a record in a later folder only, written there after the preparation: appended there");
        TTempFolder temp;
        const TGLRecordFiles files(TGLRecordFiles::FilesIn(temp.Path() / "config", temp.Path() / "cache"));
        const std::optional<TGLSignalAppend> prepared = files.PrepareSignalAppend();
        WriteTextFile(files.Files()[1], RecordText(OneVerdict('b', 10)));
        ASSERT_TRUE(prepared && AppendInSignal(*prepared, line));
        EXPECT_FALSE(fs::exists(files.Files()[0]));
        EXPECT_EQ(ReadTextFile(files.Files()[1]), RecordText(OneVerdict('b', 10)) + line);
    }
    {
        SCOPED_TRACE("a pipe, a link to the user's file, no record: made at the first free place");
        TTempFolder temp;
        const TGLRecordFiles files(
            TGLRecordFiles::FilesIn(temp.Path() / "config", temp.Path() / "cache", temp.Path() / "runtime"));
        const fs::path mine = temp.Path() / "mine.txt";
        WriteTextFile(mine, kHeading);
        fs::create_directories(files.Files()[0].parent_path());
        ASSERT_TRUE(MakeNamedPipe(files.Files()[0]));
        fs::create_directories(files.Files()[1].parent_path());
        fs::create_symlink(mine, files.Files()[1]);
        fs::create_directories(files.Files()[2].parent_path());
        const std::optional<TGLSignalAppend> prepared = files.PrepareSignalAppend();
        ASSERT_TRUE(prepared && AppendInSignal(*prepared, line));
        EXPECT_EQ(ReadTextFile(mine), kHeading);
        EXPECT_TRUE(fs::is_fifo(files.Files()[0]));
        EXPECT_EQ(verdictIn(files.Files()[2])->Call, "glFinish");
    }
    {
        SCOPED_TRACE("no record at the first place, a record cut short at the second");
        TTempFolder temp;
        const TGLRecordFiles files(TGLRecordFiles::FilesIn(temp.Path() / "config", temp.Path() / "cache"));
        WriteTextFile(files.Files()[0], "random bytes\nno record\n");
        WriteTextFile(files.Files()[1], kHeading + "verdict " + DriverKey('b') + " 12 0 cra");
        const std::optional<TGLSignalAppend> prepared = files.PrepareSignalAppend();
        ASSERT_TRUE(prepared && AppendInSignal(*prepared, line));
        EXPECT_EQ(ReadTextFile(files.Files()[0]), "random bytes\nno record\n");
        EXPECT_EQ(verdictIn(files.Files()[1])->Call, "glFinish");
        EXPECT_EQ(RecordFromText(ReadTextFile(files.Files()[1]))->Kept,
                  std::vector<std::string>{"verdict " + DriverKey('b') + " 12 0 cra"});
    }
    {
        SCOPED_TRACE("a temporary left behind goes at the next write");
        TTempFolder temp;
        TGLRecordFiles files(TGLRecordFiles::FilesIn(temp.Path() / "config"));
        const std::optional<TGLSignalAppend> prepared = files.PrepareSignalAppend();
        ASSERT_TRUE(prepared);
        WriteTextFile(prepared->Files[0].Temporaries[0], "half");
        ASSERT_TRUE(files.Update({}).Written);
        EXPECT_FALSE(fs::exists(prepared->Files[0].Temporaries[0]));
    }
}

// ---------------------------------------------------------------------------------------------
// Other processes on the record: this test program run again with QUELVO_RECORD_FOLDER set. It
// reads commands from its standard input, one a line, does each as a start of the program does
// it, and answers "ok" (or what failed).

std::vector<fs::path> FilesUnder(const fs::path& Folder) {
    return TGLRecordFiles::FilesIn(Folder / "config", Folder / "cache", Folder / "runtime");
}

std::optional<TGLSignalAppend> CrashAppend;
char CrashLine[256];
size_t CrashLineLength = 0;

void OnCrash(int Signal) {
    AppendInSignal(*CrashAppend, std::string_view(CrashLine, CrashLineLength));
    ::signal(Signal, SIG_DFL);
    ::raise(Signal);
}

// "mark <driver>", "remove", "token" (answers its token), "crash <driver>" (a crash in a driver call: the
// verdict appended by the handler), "loop <driver> <mark-driver> <n>" (a verdict on driver, then n times a
// mark on mark-driver and its removal, each removal counting a start on driver).
int ServeRecordCommands(const char* Folder) {
    TGLRecordFiles files(FilesUnder(Folder));
    const std::string me = Proc::ThisStartToken(files.StartsFolder());
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, stdin) != nullptr) {
        std::istringstream in(buffer);
        std::string command, driver, marked;
        int times = 0;
        in >> command;
        bool ok = false;
        if (command == "token") {
            std::fprintf(stdout, "%s\n", me.c_str());
            std::fflush(stdout);
            continue;
        } else if (command == "mark" && in >> driver) {
            ok = files.Update([&](TGLDriverRecord& r) {
                          SetMark(r, {driver, "glClear", Now(), me});
                      })
                     .Written;
        } else if (command == "remove") {
            ok = files.Update([&](TGLDriverRecord& r) { RemoveMark(r, me); }).Written;
        } else if (command == "crash" && in >> driver) {
            CrashAppend = files.PrepareSignalAppend();
            CrashLineLength =
                VerdictLineInto(CrashLine, sizeof CrashLine, driver, Now(), "crashed", "glClear", me, 1);
            if (CrashAppend && CrashLineLength > 0) {
                const rlimit noCore{0, 0};
                ::setrlimit(RLIMIT_CORE, &noCore);
                struct sigaction action {};
                action.sa_handler = OnCrash;
                sigemptyset(&action.sa_mask);
                ::sigaction(SIGSEGV, &action, nullptr);
                ::raise(SIGSEGV);
            }
        } else if (command == "loop" && in >> driver >> marked >> times) {
            ok = files
                     .Update([&](TGLDriverRecord& r) {
                         AddVerdict(r, {driver, 1000, 0, "crashed", "glClear", "", {}, 0});
                     })
                     .Written;
            for (std::uint64_t i = 1; ok && i <= static_cast<std::uint64_t>(times); ++i)
                ok = files
                         .Update(
                             [&](TGLDriverRecord& r) {
                                 SetMark(r, {marked, "glClear", Now(), me});
                             },
                             false)
                         .Written &&
                     files
                         .Update(
                             [&](TGLDriverRecord& r) {
                                 RemoveMark(r, me);
                                 CountStartWithoutOpenGL(r, driver);
                             },
                             false)
                         .Written;
        }
        std::fprintf(stdout, "%s\n", ok ? "ok" : "failed");
        std::fflush(stdout);
    }
    return 0;
}

[[maybe_unused]] const bool ServedAsAnotherProcess = [] {
    if (const char* folder = std::getenv("QUELVO_RECORD_FOLDER")) std::_Exit(ServeRecordCommands(folder));
    return false;
}();

// Another start of the program on the record in Folder (see above).
class TAnotherStart {
public:
    explicit TAnotherStart(const fs::path& Folder) {
        std::vector<std::string> environment = {"QUELVO_RECORD_FOLDER=" + Folder.string()};
        for (char** e = environ; *e != nullptr; ++e)
            if (std::string_view(*e).substr(0, 21) != "QUELVO_RECORD_FOLDER=") environment.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        char name[] = "another-start";
        char* argv[] = {name, nullptr};
        int toChild[2], fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return;
        FPid = ::fork();
        if (FPid == 0) {
            ::dup2(toChild[0], STDIN_FILENO);
            ::dup2(fromChild[1], STDOUT_FILENO);
            ::execve("/proc/self/exe", argv, envp.data());
            _exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        FIn = toChild[1];
        FOut = fromChild[0];
    }
    ~TAnotherStart() {
        if (FIn >= 0) ::close(FIn); // its input ends: it exits
        if (FPid > 0 && !FReaped) ::waitpid(FPid, nullptr, 0);
        if (FOut >= 0) ::close(FOut);
    }
    TAnotherStart(const TAnotherStart&) = delete;
    TAnotherStart& operator=(const TAnotherStart&) = delete;
    pid_t Pid() const { return FPid; }
    void Send(const std::string& Command) {
        const std::string line = Command + "\n";
        EXPECT_EQ(::write(FIn, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }
    // Its answer to the last command; empty when it ended without one.
    std::string Answer() {
        std::string answer;
        char c;
        while (::read(FOut, &c, 1) == 1 && c != '\n') answer += c;
        return answer;
    }
    std::string Do(const std::string& Command) {
        Send(Command);
        return Answer();
    }
    int Wait() {
        int status = 0;
        ::waitpid(FPid, &status, 0);
        FReaped = true;
        return status;
    }

private:
    pid_t FPid = -1;
    int FIn = -1, FOut = -1;
    bool FReaped = false;
};

// Two installations of the program in one home, the same driver: one start crashes inside a driver
// call while the other, healthy, is past its first calls; whichever writes last, the verdict stays,
// and the healthy start's mark goes.
TEST_F(GLDriverRecordFiles, ACrashingAndAHealthyStartOnOneRecord) {
    const std::string k = DriverKey('a');
    for (bool crashFirst : {true, false}) {
        SCOPED_TRACE(crashFirst ? "the crash before the healthy start removes its mark"
                                : "the crash after it");
        TTempFolder folder;
        TAnotherStart healthy(folder.Path()), crashing(folder.Path());
        ASSERT_EQ(healthy.Do("mark " + k), "ok");
        ASSERT_EQ(crashing.Do("mark " + k), "ok");
        const std::string healthyToken = healthy.Do("token");
        const auto crash = [&] {
            EXPECT_EQ(crashing.Do("crash " + k), "");
            const int status = crashing.Wait();
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
        };
        if (crashFirst) crash();
        ASSERT_EQ(healthy.Do("remove"), "ok");
        if (!crashFirst) crash();

        const TGLDriverRecord read = TGLRecordFiles(FilesUnder(folder.Path())).ReadRecord().Record;
        EXPECT_TRUE(std::none_of(read.Open.begin(), read.Open.end(),
                                 [&](const TGLOpenMark& m) { return m.Token == healthyToken; }));
        const TGLDriverRecord settled = Settled(read, Running({healthyToken}));
        EXPECT_TRUE(settled.Open.empty());
        const std::optional<TGLVerdict> verdict = VerdictOn(settled, k);
        ASSERT_TRUE(verdict);
        EXPECT_EQ(verdict->How, "crashed");
        EXPECT_EQ(Decide(read, {k, ""}, Now(), Running({healthyToken})), TGLDecision::Off);
    }
}

// Two starts at once, each writing many times: nothing one writes is undone by the other.
TEST_F(GLDriverRecordFiles, TwoStartsAtOnceLoseNothing) {
    constexpr int kTimes = 150;
    TAnotherStart first(temp_.Path()), second(temp_.Path());
    first.Send("loop " + DriverKey('a') + " " + DriverKey('c') + " " + std::to_string(kTimes));
    second.Send("loop " + DriverKey('b') + " " + DriverKey('c') + " " + std::to_string(kTimes));
    EXPECT_EQ(first.Answer(), "ok");
    EXPECT_EQ(second.Answer(), "ok");
    const TGLDriverRecord read = TGLRecordFiles(FilesUnder(temp_.Path())).ReadRecord().Record;
    ASSERT_TRUE(VerdictOn(read, DriverKey('a')) && VerdictOn(read, DriverKey('b')));
    EXPECT_EQ(VerdictOn(read, DriverKey('a'))->Starts, kTimes);
    EXPECT_EQ(VerdictOn(read, DriverKey('b'))->Starts, kTimes);
    EXPECT_FALSE(VerdictOn(read, DriverKey('c'))) << "a running start's mark was judged";
    EXPECT_TRUE(read.Open.empty());
    EXPECT_TRUE(read.Closed.empty());
}

// A start while other starts' marks stand, each start a process holding its token: the mark of
// one that runs is no verdict and stays as it is; once that process is gone without removing it
// (killed, or ended at once), the mark is a verdict; a start that removed its mark (a closed line)
// leaves none.
TEST_F(GLDriverRecordFiles, MarksOfRunningAndEndedStarts) {
    struct TRow {
        const char* What;
        const char* DriverSuffix;
        bool Removes; // the start removes its mark
        bool Killed;  // then it is killed
        TGLDecision Decision;
        const char* How;
    };
    using D = TGLDecision;
    const TRow rows[] = {
        {"running", "1", false, false, D::Use, nullptr},
        {"killed at its mark", "2", false, true, D::Off, "ended"},
        {"removed its mark, then killed", "3", true, true, D::Use, nullptr},
    };
    std::vector<std::unique_ptr<TAnotherStart>> starts;
    for (const TRow& r : rows) {
        starts.push_back(std::make_unique<TAnotherStart>(temp_.Path()));
        ASSERT_EQ(starts.back()->Do("mark " + DriverKey(std::stoi(r.DriverSuffix))), "ok") << r.What;
        if (r.Removes) {
            ASSERT_EQ(starts.back()->Do("remove"), "ok") << r.What;
        }
    }
    TGLRecordFiles files(FilesUnder(temp_.Path()));
    const TGLRecordUpdate before = files.Update({});
    ASSERT_TRUE(before.Written);
    EXPECT_EQ(before.Record.Open.size(), 2u) << "while all run";
    for (size_t i = 0; i < std::size(rows); ++i)
        if (rows[i].Killed) {
            ::kill(starts[i]->Pid(), SIGKILL);
            starts[i]->Wait();
        }
    const TGLRecordUpdate after = files.Update({});
    ASSERT_TRUE(after.Written);
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.What);
        const std::string k = DriverKey(std::stoi(r.DriverSuffix));
        const auto liveness = [&](std::string_view t) { return files.StartStateOf(t); };
        EXPECT_EQ(Decide(after.Record, {k, ""}, Now(), liveness), r.Decision);
        const std::optional<TGLVerdict> verdict = VerdictOn(after.Record, k);
        ASSERT_EQ(verdict.has_value(), r.How != nullptr);
        if (verdict) {
            EXPECT_EQ(verdict->How, r.How);
        }
    }
    ASSERT_EQ(after.Record.Open.size(), 1u);
    EXPECT_EQ(after.Record.Open[0].Token, starts[0]->Do("token"));
    EXPECT_EQ(files.ReadRecord().Record.Open, after.Record.Open);
}

// A start in a PID namespace of its own (a sandbox, a container sharing the home and the host),
// where it is process 1: its mark is that of a running start while it runs, and a verdict once it
// ended at it.
TEST_F(GLDriverRecordFiles, AStartInItsOwnPidNamespace) {
    int marked[2], go[2];
    ASSERT_EQ(::pipe(marked), 0);
    ASSERT_EQ(::pipe(go), 0);
    const std::vector<fs::path> files = Files();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(marked[0]);
        ::close(go[1]);
        if (::unshare(CLONE_NEWPID) != 0) _exit(3);
        const pid_t start = ::fork();
        if (start == 0) {
            TGLRecordFiles record(files);
            const std::string token = Proc::ThisStartToken(record.StartsFolder());
            const bool ok = ::getpid() == 1 && !token.empty() &&
                            record
                                .Update([&](TGLDriverRecord& r) {
                                    SetMark(r, {DriverKey('a'), "glClear", Now(), token});
                                })
                                .Written;
            if (::write(marked[1], ok ? "y" : "n", 1) != 1) _exit(4);
            char c;
            while (::read(go[0], &c, 1) < 0 && errno == EINTR) {
            }
            _exit(0);
        }
        int status = 0;
        ::waitpid(start, &status, 0);
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 5);
    }
    ::close(marked[1]);
    ::close(go[0]);
    char answer = 0;
    ASSERT_EQ(::read(marked[0], &answer, 1), 1);
    ::close(marked[0]);
    EXPECT_EQ(answer, 'y');
    TGLRecordFiles record(files);
    const TGLRecordUpdate running = record.Update({});
    EXPECT_EQ(running.Record.Open.size(), 1u);
    EXPECT_FALSE(VerdictOn(running.Record, DriverKey('a')));
    ::close(go[1]); // the start ends, its mark standing
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const TGLRecordUpdate ended = record.Update({});
    EXPECT_TRUE(ended.Record.Open.empty());
    ASSERT_TRUE(VerdictOn(ended.Record, DriverKey('a')));
    EXPECT_EQ(VerdictOn(ended.Record, DriverKey('a'))->How, "ended");
}

// Another host's record (a network home shared by two machines) is neither judged nor written:
// the marks in it of starts that no token here names stay as they are, and count for nothing here.
TEST_F(GLDriverRecordFiles, AnotherHostsRecordIsLeftAlone) {
    const std::vector<fs::path> mine = Files();
    const std::vector<fs::path> theirs = TGLRecordFiles::FilesIn(
        temp_.Path() / "config", temp_.Path() / "cache", temp_.Path() / "runtime", "other-host");
    ASSERT_NE(mine[0], theirs[0]);
    EXPECT_EQ(mine[0].parent_path(), theirs[0].parent_path());
    EXPECT_EQ(mine[0].filename(), "OpenGLStart." + Proc::ThisMachine() + ".guard");
    TGLDriverRecord other;
    other.Open = {{DriverKey('a'), "glClear", Now() - 3600, Token(1)}};
    other.Verdicts = {{DriverKey('b'), Now() - 60, 0, "crashed", "glClear", "", {}, 0}};
    const std::string text = RecordText(other);
    WriteTextFile(theirs[0], text);
    TGLRecordFiles files(mine);
    const TGLRecordUpdate update = files.Update({});
    ASSERT_TRUE(update.Written);
    EXPECT_EQ(ReadTextFile(theirs[0]), text);
    EXPECT_TRUE(update.Record.Open.empty());
    EXPECT_FALSE(VerdictOn(update.Record, DriverKey('a')));
    EXPECT_FALSE(VerdictOn(update.Record, DriverKey('b')));
    EXPECT_TRUE(fs::exists(mine[0].string() + ".lock"));
    EXPECT_FALSE(fs::exists(theirs[0].string() + ".lock"));
}

// The records earlier releases wrote beside this machine's (one for all hosts; one named by the
// host name, before the machine was named by its id) count for their verdicts and cleared lines
// only, and are never written; their marks are not judged.
TEST_F(GLDriverRecordFiles, AnEarlierReleasesRecordCountsForItsVerdicts) {
    std::vector<std::string> earlierNames{"OpenGLStart.guard"};
    // Where the machine has no id, its host name is its name and no earlier name is left.
    if (Proc::ThisMachinesHostName() != Proc::ThisMachine())
        earlierNames.push_back("OpenGLStart." + Proc::ThisMachinesHostName() + ".guard");
    for (const std::string& name : earlierNames) {
        SCOPED_TRACE(name);
        for (const fs::path& file : Files()) fs::remove(file);
        const fs::path earlier = Files()[0].parent_path() / name;
        const std::string text = "Quelvo OpenGL driver record 3\n" + VerdictLine(DriverKey('a'), Now() - 60) +
                                 VerdictLine(DriverKey('b'), Now() - 60) +
                                 ClearedLine(DriverKey('b'), Now() - 30) + "open " + DriverKey('c') + " " +
                                 std::to_string(Now() - 3600) + " glClear 4242 77 boot host 3\n";
        WriteTextFile(earlier, text);
        TGLRecordFiles files(Files());
        EXPECT_TRUE(VerdictOn(files.ReadRecord().Record, DriverKey('a')));
        const TGLRecordUpdate update =
            files.Update([&](TGLDriverRecord& r) { CountStartWithoutOpenGL(r, DriverKey('a')); });
        ASSERT_TRUE(update.Written);
        EXPECT_EQ(ReadTextFile(earlier), text);
        EXPECT_EQ(VerdictOn(update.Record, DriverKey('a'))->Starts, 1);
        EXPECT_FALSE(VerdictOn(update.Record, DriverKey('b')));
        EXPECT_FALSE(VerdictOn(update.Record, DriverKey('c')));
        EXPECT_EQ(VerdictOn(files.ReadRecord().Record, DriverKey('a'))->Starts, 1);
        fs::remove(earlier);
    }
}

// A mark is judged only once its start's file says it ended, in whichever starts folder the start
// found a place (the configuration's, else the cache's): a running start's mark stays wherever its
// file is; another host's start (its file names that host, its lock not seen here) is never
// judged, and its file stays; an ended start's mark becomes a verdict and its file goes, an
// earlier release's file (no host) too.
TEST_F(GLDriverRecordFiles, MarksAreJudgedByTheirStartsFilesInEveryStartsFolder) {
    TGLRecordFiles files(Files());
    ASSERT_GE(files.StartsFolders().size(), 2u);
    const struct {
        const char* What;
        int Folder;
        bool Runs;
        const char* Host; // of the file's name: nullptr this host's, "" none (an earlier release's)
        bool Judged;
    } rows[] = {
        {"running, in the configuration's folder", 0, true, nullptr, false},
        {"running, in the cache's folder", 1, true, nullptr, false},
        {"ended, in the cache's folder", 1, false, nullptr, true},
        {"another host's, its lock not seen", 0, false, "far-host", false},
        {"another host's, in the cache's folder", 1, false, "far-host", false},
        {"an earlier release's, ended", 0, false, "", true},
    };
    std::vector<std::unique_ptr<TChildStart>> starts;
    std::vector<std::string> tokens;
    std::vector<fs::path> placed;
    for (size_t i = 0; i < std::size(rows); ++i) {
        const fs::path folder = files.StartsFolders()[rows[i].Folder];
        fs::create_directories(folder);
        starts.push_back(std::make_unique<TChildStart>(folder));
        const std::string token = starts.back()->Token;
        ASSERT_TRUE(Proc::IsStartToken(token)) << rows[i].What;
        tokens.push_back(token);
        fs::path file = folder / (token + "." + Proc::ThisMachine() + ".live");
        if (!rows[i].Runs) starts.back()->Kill();
        if (rows[i].Host) {
            const fs::path named =
                folder / (token + (*rows[i].Host ? "." + std::string(rows[i].Host) : "") + ".live");
            fs::rename(file, named);
            file = named;
        }
        placed.push_back(file);
    }
    ASSERT_TRUE(files
                    .Update([&](TGLDriverRecord& r) {
                        for (size_t i = 0; i < std::size(rows); ++i)
                            SetMark(r, {DriverKey(static_cast<int>(i)), "glClear", Now(), tokens[i]});
                    })
                    .Written);
    const TGLRecordUpdate judged = files.Update({});
    ASSERT_TRUE(judged.Written);
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].What);
        const bool marked = std::any_of(judged.Record.Open.begin(), judged.Record.Open.end(),
                                        [&](const TGLOpenMark& m) { return m.Token == tokens[i]; });
        EXPECT_EQ(marked, !rows[i].Judged);
        EXPECT_EQ(VerdictOn(judged.Record, DriverKey(static_cast<int>(i))).has_value(), rows[i].Judged);
        EXPECT_EQ(fs::exists(placed[i]), !rows[i].Judged);
        EXPECT_EQ(files.StartStateOf(tokens[i]) == Proc::TStartLiveness::Elsewhere,
                  rows[i].Host != nullptr && *rows[i].Host != '\0');
    }
}

// The marks an earlier release's record holds (one for all hosts, of any host's starts) are never
// judged, even of the current form and of a start that has ended: only its verdicts count.
TEST_F(GLDriverRecordFiles, AnEarlierReleasesMarksAreNotJudged) {
    const fs::path earlier = Files()[0].parent_path() / "OpenGLStart.guard";
    fs::create_directories(earlier.parent_path());
    const std::string text =
        kHeading + OpenLine(DriverKey('c'), Now() - 3600, Token(7)) + VerdictLine(DriverKey('a'), Now() - 60);
    WriteTextFile(earlier, text);
    TGLRecordFiles files(Files());
    ASSERT_EQ(files.StartStateOf(Token(7)), Proc::TStartLiveness::Ended);
    const TGLRecordUpdate update = files.Update({});
    ASSERT_TRUE(update.Written);
    EXPECT_TRUE(VerdictOn(update.Record, DriverKey('a')));
    EXPECT_FALSE(VerdictOn(update.Record, DriverKey('c')));
    EXPECT_TRUE(update.Record.Open.empty());
    EXPECT_EQ(ReadTextFile(earlier), text);
}

} // namespace
