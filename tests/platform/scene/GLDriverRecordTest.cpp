// The graphics driver record: the driver's identity, the record's text, the rules on its verdicts
// and its files. No display, no context.
#include "platform/scene/GLDriverRecord.h"
#include "platform/win/FailureLog.h"
#include "platform/win/FileSave.h"
#include "platform/win/Sha256.h"
#include "tests/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <random>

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
        {"libGLU.so.1", false},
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

TGLRecord FullRecord() {
    TGLRecord r;
    r.Verdicts = {{DriverKey('a'), 2000, 3, "crashed", "glReadPixels", "Mesa | llvmpipe \\ 4.5\nsecond line"},
                  {DriverKey('b'), 1000, 0, "stalled", "QOpenGLContext::create", ""}};
    r.Open = TGLOpenMark{DriverKey('c'), "glBlitFramebuffer", 3000};
    r.Cleared = {{DriverKey('d'), 1500}};
    r.Digests = {{"/usr/lib/dri/swrast_dri.so", 2049, 77, 12345, 1700000000123456789, std::string(64, 'e')},
                 {"/home/e/my drivers/libGLX_x.so\n", 1, 2, 3, 4, std::string(64, 'f')}};
    return r;
}

TEST(GLDriverRecord, TextRoundTrip) {
    for (const TGLRecord& record : {FullRecord(), TGLRecord{}}) {
        const std::string text = RecordText(record);
        EXPECT_EQ(RecordFromText(text), record) << text;
    }
    // Names that cannot stand in a line are written as tokens; what cannot be read back is left
    // out, never the whole record.
    TGLRecord odd;
    odd.Verdicts = {{DriverKey('a'), 5, -2, "exploded", "gl Read\nPixels", ""},
                    {"", 6, 0, "crashed", "glClear", ""}};
    odd.Open = TGLOpenMark{"not a key", "glClear", 7};
    odd.Cleared = {{DriverKey('b'), -9}};
    odd.Digests = {{"relative.so", 1, 2, 3, 4, std::string(64, 'e')}, {"/lib/x.so", 1, 2, 3, 4, "short"}};
    const std::optional<TGLRecord> back = RecordFromText(RecordText(odd));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Verdicts.size(), 1u);
    EXPECT_EQ(back->Verdicts[0], (TGLVerdict{DriverKey('a'), 5, 0, "ended", "gl_Read_Pixels", ""}));
    EXPECT_FALSE(back->Open);
    EXPECT_EQ(back->Cleared, (std::vector<TGLCleared>{{DriverKey('b'), 0}}));
    EXPECT_TRUE(back->Digests.empty());
}

// Random bytes, an earlier release's record and damaged lines are no record.
TEST(GLDriverRecord, DamagedTextsAreUnreadable) {
    const std::string heading = RecordText(TGLRecord{});
    const std::string k = DriverKey('a');
    std::vector<std::string> texts = {
        "",
        "Quelvo OpenGL driver record 2\nopen contexts\nenv DISPLAY=:0\n",
        "An OpenGL context is being made or drawn with by process 12.\n",
        heading.substr(0, 20),
        heading + "verdict " + k + " 12 0 crashed\n",
        heading + "verdict " + k + " 12 0 crashed glClear extra\n",
        heading + "verdict " + k + " 12  0 crashed glClear\n",
        heading + "verdict XYZ 12 0 crashed glClear\n",
        heading + "verdict " + k + " -12 0 crashed glClear\n",
        heading + "verdict " + k + " 12 0 exploded glClear\n",
        heading + "verdict " + k + " 12 0 crashed glClear\r\n",
        heading + "open " + k + " 12\n",
        heading + "cleared " + k + "\n",
        heading + "digest 1 2 3 4 abc /lib/x.so\n",
        heading + "digest 1 2 3 4 " + std::string(64, 'e') + " relative.so\n",
        heading + "strings " + k + " x text\n",
        heading + "frobnicate\n",
    };
    std::mt19937 random(71);
    for (int i = 0; i < 20; ++i) {
        std::string bytes(3000, '\0');
        for (char& c : bytes) c = static_cast<char>(random() & 0xff);
        texts.push_back(bytes);
        texts.push_back(heading + bytes);
    }
    for (const std::string& text : texts)
        EXPECT_FALSE(RecordFromText(text)) << ::testing::PrintToString(text);
}

// What the fatal-signal handler does: a verdict line appended to a prepared text is read, and it
// is newer than what the text held on that driver (including the open mark it was prepared with).
TEST(GLDriverRecord, AppendedVerdictIsRead) {
    TGLRecord prepared = FullRecord();
    prepared.Open = TGLOpenMark{DriverKey('a'), "glClear", 5000};
    const std::string text =
        RecordText(prepared) + VerdictLinePrefix(DriverKey('a'), 5000) + "crashed glTexImage2D\n";
    const std::optional<TGLRecord> read = RecordFromText(text);
    ASSERT_TRUE(read);
    const TGLRecord settled = Settled(*read, 5001);
    const std::optional<TGLVerdict> verdict = VerdictOn(settled, DriverKey('a'));
    ASSERT_TRUE(verdict);
    EXPECT_EQ(*verdict, (TGLVerdict{DriverKey('a'), 5000, 0, "crashed", "glTexImage2D", ""}));
    EXPECT_FALSE(settled.Open);
    EXPECT_EQ(VerdictOn(settled, DriverKey('b'))->Call, "QOpenGLContext::create") << "others stay";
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
        const std::optional<TGLRecord> read = RecordFromText(RecordText(TGLRecord{}) + r.Lines);
        ASSERT_TRUE(read);
        const std::optional<TGLVerdict> verdict = VerdictOn(Settled(*read, 1000), k);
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
    TGLRecord record;
    std::string lines;
    for (int i = 0; i < 12; ++i) {
        AddVerdict(record, {DriverKey(i), 100 + i, 0, "crashed", "glClear", ""});
        lines += VerdictLinePrefix(DriverKey(i), 100 + i) + "crashed glClear\n";
    }
    const std::optional<TGLRecord> read = RecordFromText(RecordText(TGLRecord{}) + lines);
    ASSERT_TRUE(read);
    for (const TGLRecord& r : {record, *read}) {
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
        TGLRecord r;
        r.Verdicts = {{DriverKey(driver), now - age, starts, "crashed", "glClear", ""}};
        return r;
    };
    auto mark = [&](char driver) {
        TGLRecord r;
        r.Open = TGLOpenMark{DriverKey(driver), "glBindFramebuffer", now - 60};
        return r;
    };
    TGLRecord takenBack = verdict('a', kDay, 0);
    RemoveVerdict(takenBack, DriverKey('a'), now - 10);
    TGLRecord counted = verdict('a', kDay, 0);
    for (int i = 0; i < 10; ++i) CountStartWithoutOpenGL(counted, DriverKey('a'));
    TGLRecord clockBack = verdict('a', -kDay, 0);
    using D = TGLDecision;
    const std::pair<TGLRecord, D> rows[] = {
        {TGLRecord{}, D::Use},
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
        EXPECT_EQ(Decide(rows[i].first, me, now), rows[i].second) << i;

    // The open mark becomes a verdict that names the call the start ended in.
    const TGLRecord settled = Settled(mark('a'), now);
    EXPECT_FALSE(settled.Open);
    EXPECT_EQ(VerdictOn(settled, DriverKey('a')),
              (TGLVerdict{DriverKey('a'), now - 60, 0, "ended", "glBindFramebuffer", ""}));
    // ... even over a verdict taken back before the mark was written.
    TGLRecord markAfterTry = takenBack;
    markAfterTry.Open = TGLOpenMark{DriverKey('a'), "glClear", now - 5};
    EXPECT_EQ(Decide(markAfterTry, me, now), D::Off);
}

// The record's files: every one read (a verdict anywhere counts), written in the first folder
// where a write works, with the atomic save.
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
    static TGLRecord OneVerdict(char driver, std::int64_t since) {
        TGLRecord r;
        r.Verdicts = {{DriverKey(driver), since, 0, "crashed", "glClear", ""}};
        return r;
    }
    static size_t EntriesIn(const fs::path& folder) {
        return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
    TTempFolder temp_;
    std::vector<std::string> logged_;
    Win::TFailureSink previous_;
};

// The record goes to the first folder that can hold it, alone; where none can, the failure is
// logged. Only a regular file counts: a folder or a pipe at its place is neither read nor
// replaced, and the record goes to the next folder.
TEST_F(GLDriverRecordFiles, WhereTheyCanBeWrittenAndOnlyRegularOnes) {
    const TGLRecordFiles files(Files());
    ASSERT_EQ(files.Files().size(), 3u);
    EXPECT_EQ(files.Files()[0], temp_.Path() / "config" / ".quelvo" / "Helmquad" / "OpenGLStart.guard");
    EXPECT_FALSE(files.Read());
    EXPECT_FALSE(files.ReadRecord().Found);
    ASSERT_TRUE(files.Write("one"));
    ASSERT_TRUE(files.Write("two"));
    EXPECT_EQ(files.Read(), "two");
    EXPECT_EQ(EntriesIn(files.Files()[0].parent_path()), 1u) << "no temporary file is left";

    fs::remove(files.Files()[0]);
    fs::create_directories(files.Files()[0]);
    WriteTextFile(files.Files()[0] / "mine.txt", "the user's");
    fs::create_directories(files.Files()[1].parent_path());
    ASSERT_TRUE(MakeNamedPipe(files.Files()[1]));
    EXPECT_FALSE(files.Read());
    ASSERT_TRUE(files.Write("three"));
    EXPECT_TRUE(fs::is_regular_file(files.Files()[2]));
    EXPECT_EQ(files.Read(), "three");
    EXPECT_EQ(ReadTextFile(files.Files()[0] / "mine.txt"), "the user's");
    EXPECT_TRUE(fs::is_fifo(files.Files()[1]));
    EXPECT_TRUE(logged_.empty());

    WriteTextFile(temp_.Path() / "blocked", "a file where the folders would be");
    EXPECT_FALSE(TGLRecordFiles(TGLRecordFiles::FilesIn(temp_.Path() / "blocked")).Write("x"));
    EXPECT_FALSE(TGLRecordFiles(TGLRecordFiles::FilesIn({})).Write("x"));
    EXPECT_FALSE(TGLRecordFiles(TGLRecordFiles::FilesIn({})).PrepareSignalWrite());
    ASSERT_EQ(logged_.size(), 2u);
    EXPECT_NE(logged_[0].find("OpenGL start guard not written"), std::string::npos);
    EXPECT_NE(logged_[0].find("blocked"), std::string::npos);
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
            expected.push_back(folder / ".quelvo" / "Helmquad" / "OpenGLStart.guard");
        EXPECT_EQ(TGLRecordFiles::FilesOfThisUser("/conf"), expected);
    }
}

// A verdict anywhere counts; of one verdict in two files the one that counted more starts; an
// unreadable file costs nothing but itself (logged) and is replaced at the next write.
TEST_F(GLDriverRecordFiles, ReadEverywhereMerged) {
    const TGLRecordFiles files(Files());
    TGLRecord config = OneVerdict('a', 100);
    TGLRecord cache = OneVerdict('b', 200);
    cache.Verdicts.push_back({DriverKey('a'), 100, 4, "crashed", "glClear", ""});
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
    const TGLRecordFiles damaged(TGLRecordFiles::FilesIn(other.Path()));
    WriteTextFile(damaged.Files()[0], std::string(3000, '\x13'));
    const TGLRecordRead none = damaged.ReadRecord();
    EXPECT_TRUE(none.Found);
    EXPECT_TRUE(none.Record.Verdicts.empty());
    EXPECT_FALSE(none.Record.Open);
    EXPECT_EQ(Decide(none.Record, {DriverKey('a'), ""}, 1000), TGLDecision::Use);
    ASSERT_TRUE(damaged.Write(RecordText(none.Record)));
    EXPECT_TRUE(damaged.ReadRecord().Unreadable.empty());
}

// A start as an ordinary user whose configuration folder holds a verdict it cannot replace: it
// ends with 0 when everything holds, else says what failed.
void StartWithReadOnlyConfiguration(const std::vector<fs::path>& Files) {
    if (::geteuid() == 0 && (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0))
        _exit(90);
    auto check = [](bool ok, const char* what) {
        if (ok) return;
        fprintf(stderr, "failed: %s\n", what);
        _exit(1);
    };
    const TGLDriverIdentity me{DriverKey('a'), ""};
    const TGLRecordFiles start(Files);
    const std::string before = ReadTextFile(Files[0]);
    TGLRecord record = Settled(start.ReadRecord().Record, 1000);
    check(Decide(record, me, 1000) == TGLDecision::Off, "the verdict in the read-only folder counts");
    CountStartWithoutOpenGL(record, me.Key);
    check(start.Write(RecordText(record)), "written to the cache folder");
    check(ReadTextFile(Files[0]) == before, "the read-only one stays");
    check(fs::is_regular_file(Files[1]), "the cache folder's record");
    check(start.PrepareSignalWrite()->File == fs::canonical(Files[1]).string(),
          "the handler writes there too");
    record = Settled(start.ReadRecord().Record, 1001);
    check(VerdictOn(record, me.Key)->Starts == 1, "the counted start is read back");
    RemoveVerdict(record, me.Key, 1002);
    check(start.Write(RecordText(record)), "written after try again");
    check(Decide(start.ReadRecord().Record, me, 1003) == TGLDecision::Use, "try again holds");
    _exit(0);
}

// A configuration folder the start cannot write (its record read-only there) hides no verdict: the
// record goes to the cache folder, and both are read; the engineer's "try again" holds over the
// stale copy. Run as an ordinary user (the super-user writes anywhere).
TEST_F(GLDriverRecordFiles, ReadOnlyConfigurationFolder) {
    const TGLRecordFiles files(Files());
    WriteTextFile(files.Files()[0], RecordText(OneVerdict('a', 100)));
    fs::create_directories(temp_.Path() / "cache");
    for (const fs::path& folder : {temp_.Path(), temp_.Path() / "cache"})
        fs::permissions(folder, fs::perms::all);
    for (fs::path folder = files.Files()[0].parent_path(); folder != temp_.Path();
         folder = folder.parent_path())
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EXIT(StartWithReadOnlyConfiguration(Files()), ::testing::ExitedWithCode(0), "");
    for (fs::path folder = files.Files()[0].parent_path(); folder != temp_.Path();
         folder = folder.parent_path())
        fs::permissions(folder, fs::perms::owner_all);
}

// The write never goes through a link: not at the record's place, not at a temporary's name.
// Leftover temporaries of the save's form are removed, nothing else.
TEST_F(GLDriverRecordFiles, NoLinkFollowedLeftoversRemoved) {
    const TGLRecordFiles files(Files());
    const fs::path folder = files.Files()[0].parent_path();
    const fs::path mine = temp_.Path() / "mine.txt";
    WriteTextFile(mine, "the user's");
    fs::create_directories(folder);
    fs::create_symlink(mine, folder / ("OpenGLStart.guard." + std::to_string(getpid()) + ".tmp"));
    fs::create_symlink(mine, folder / (Win::SaveTemporaryStem("OpenGLStart.guard") + "AAAAAA"));
    WriteTextFile(folder / (Win::SaveTemporaryStem("OpenGLStart.guard") + "Xy12ab"), "left by a crash");
    WriteTextFile(folder / "OpenGLStart.guard.old", "the user's copy");
    ASSERT_TRUE(files.Write("record"));
    EXPECT_EQ(ReadTextFile(mine), "the user's");
    EXPECT_EQ(ReadTextFile(files.Files()[0]), "record");
    EXPECT_FALSE(fs::exists(folder / (Win::SaveTemporaryStem("OpenGLStart.guard") + "Xy12ab")));
    EXPECT_TRUE(fs::is_symlink(folder / (Win::SaveTemporaryStem("OpenGLStart.guard") + "AAAAAA")));
    EXPECT_TRUE(fs::exists(folder / "OpenGLStart.guard.old"));

    // A link at the record's place: neither written through nor read; the next folder holds it.
    TTempFolder other;
    const TGLRecordFiles linked(
        TGLRecordFiles::FilesIn(other.Path() / "config", other.Path() / "cache", other.Path() / "runtime"));
    fs::create_directories(linked.Files()[0].parent_path());
    fs::create_symlink(mine, linked.Files()[0]);
    EXPECT_FALSE(linked.Read());
    ASSERT_TRUE(linked.Write("record"));
    EXPECT_EQ(ReadTextFile(mine), "the user's");
    EXPECT_EQ(ReadTextFile(linked.Files()[1]), "record");
}

// The record is rewritten only when its text changes; a write removes the records in later
// folders (their verdicts were read into the text).
TEST_F(GLDriverRecordFiles, WrittenOnlyWhenChanged) {
    const TGLRecordFiles files(Files());
    WriteTextFile(files.Files()[2], RecordText(OneVerdict('b', 50)));
    const std::string text = RecordText(OneVerdict('a', 100));
    ASSERT_TRUE(files.Write(text));
    EXPECT_FALSE(fs::exists(files.Files()[2]));
    struct stat before {
    }, after{};
    ASSERT_EQ(::stat(files.Files()[0].c_str(), &before), 0);
    ASSERT_TRUE(files.Write(text));
    ASSERT_EQ(::stat(files.Files()[0].c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    ASSERT_TRUE(files.Write(RecordText(OneVerdict('a', 101))));
    ASSERT_EQ(::stat(files.Files()[0].c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
}

// What the fatal-signal handler is given: the record's file and folder, and a temporary name of
// the save's form, so that a temporary it leaves is removed by the next save.
TEST_F(GLDriverRecordFiles, SignalWriteAsTheHandlerDoesIt) {
    const TGLRecordFiles files(Files());
    fs::create_directories(temp_.Path() / "config");
    WriteTextFile(temp_.Path() / "config" / ".quelvo", "blocks the configuration folder");
    const std::optional<TGLSignalWrite> target = files.PrepareSignalWrite();
    ASSERT_TRUE(target);
    EXPECT_EQ(fs::path(target->File), fs::canonical(files.Files()[1].parent_path()) / "OpenGLStart.guard");
    EXPECT_EQ(fs::path(target->File).parent_path(), fs::path(target->Folder));
    EXPECT_EQ(fs::path(target->Temporary).parent_path(), fs::path(target->Folder));
    EXPECT_TRUE(Win::IsSaveTemporaryOf(fs::path(target->Temporary).filename(), "OpenGLStart.guard"));
    EXPECT_NE(files.PrepareSignalWrite()->Temporary, target->Temporary);

    const std::string text =
        RecordText(OneVerdict('b', 10)) + VerdictLinePrefix(DriverKey('a'), 20) + "crashed glFinish\n";
    const int fd =
        ::open(target->Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ASSERT_EQ(::fsync(fd), 0);
    ::close(fd);
    ASSERT_EQ(::rename(target->Temporary.c_str(), target->File.c_str()), 0);
    const TGLRecord read = files.ReadRecord().Record;
    EXPECT_EQ(VerdictOn(read, DriverKey('a'))->Call, "glFinish");
    EXPECT_TRUE(VerdictOn(read, DriverKey('b')));

    // A temporary the handler left (the process ended before the rename) goes at the next save.
    const std::optional<TGLSignalWrite> again = files.PrepareSignalWrite();
    WriteTextFile(again->Temporary, "half");
    ASSERT_TRUE(files.Write(RecordText(read)));
    EXPECT_FALSE(fs::exists(again->Temporary));
}

} // namespace
