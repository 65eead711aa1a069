// The anchor list's product files: the submenus of a record, the folder and the name check of
// a listed file, the desktop's program for a drawing type, and the copy that never replaces.
#include "app/core/ProductFiles.h"

#include "tests/platform/PlatformTestSupport.h"

#include "dataobjects/UniObject.h"
#include "platform/win/FileSizeLimit.h"
#include "project/AnchorRecordIds.h"

#include <gtest/gtest.h>

#include <map>

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::u16string>;

// A catalogue record with region groups: articles (key 3) with DXF and DWG names, documents
// (key 6) and pictures (key 7).
struct TRegionFiles {
    // The region number is both the group's key and its id under the record.
    int32_t Region;
    // An empty name leaves that file unset on the row, so an article with two empty names lists
    // nothing.
    std::vector<std::pair<std::u16string, std::u16string>> Drawings; // per article: DXF, DWG ("" none)
    Names Documents, Pictures;
};
// Builds the record under id 1 with one group per region, each holding the children with keys 3, 6
// and 7; the record belongs to the list, and the returned pointer is only valid while the list
// lives.
TUniversalObject* AddRecord(TUniversalList& list, const std::vector<TRegionFiles>& regions) {
    TUniversalObject* rec = list.Add(1, 0, 0, "anchor");
    rec->ShortProps();
    for (const TRegionFiles& r : regions) {
        TUniversalObject* group = rec->Children()->Add(r.Region, 0, r.Region, "Region");
        TUniversalObject* articles = group->Children()->Add(3, 0, 3, "Artikel");
        int32_t id = 1;
        for (const auto& [dxf, dwg] : r.Drawings) {
            TUniversalObject* row = articles->Children()->Add(id++, 0, 0, "row");
            // Every article row gets an item number, but a drawing name is set only when it is
            // given.
            row->SetWideString(u"item", ArticleId::Number);
            if (!dxf.empty()) row->SetWideString(dxf, ArticleId::DxfFile);
            if (!dwg.empty()) row->SetWideString(dwg, ArticleId::DwgFile);
        }
        TUniversalObject* documents = group->Children()->Add(6, 0, 6, "Dokumente");
        // Ids restart at 1 in each group, so rows of different groups share ids.
        id = 1;
        for (const auto& d : r.Documents)
            documents->Children()->Add(id++, 0, 0, "doc")->SetWideString(d, ArticleId::DocumentFile);
        TUniversalObject* pictures = group->Children()->Add(7, 0, 7, "Bilder");
        id = 1;
        for (const auto& p : r.Pictures)
            pictures->Children()->Add(id++, 0, 0, "pic")->SetWideString(p, ArticleId::PictureFile);
    }
    return rec;
}

} // namespace

TEST(ProductFileMenus, FourSubmenusWithTheRegionsFiles) {
    TUniversalList list;
    // Region 1 has an article with neither drawing and one with only a DXF; region 2 has only a
    // DWG and no documents or pictures.
    const TUniversalObject* rec = AddRecord(
        list,
        {{1, {{u"a.dxf", u"a.dwg"}, {u"", u""}, {u"c.dxf", u""}}, {u"eta.pdf", u"sheet.pdf"}, {u"p.jpg"}},
         {2, {{u"", u"z.dwg"}}, {}, {}}});
    struct Row {
        int32_t Region;
        Names Documents, Pictures, Dxf, Dwg;
    } rows[] = {
        {1, {u"eta.pdf", u"sheet.pdf"}, {u"p.jpg"}, {u"a.dxf", u"c.dxf"}, {u"a.dwg"}},
        {2, {}, {}, {}, {u"z.dwg"}},
        {3, {}, {}, {}, {}}, // a region the record does not have
    };
    for (const Row& r : rows) {
        const auto menus = ProductFileMenus(rec, r.Region);
        // The menus are indexed below, so a wrong count stops this row before any out-of-range
        // read.
        ASSERT_EQ(menus.size(), 4u);
        EXPECT_EQ(menus[0].Files, r.Documents) << r.Region;
        EXPECT_EQ(menus[1].Files, r.Pictures) << r.Region;
        EXPECT_EQ(menus[2].Files, r.Dxf) << r.Region;
        EXPECT_EQ(menus[3].Files, r.Dwg) << r.Region;
    }
    // Names, tags, images and which submenus follow their content.
    const auto menus = ProductFileMenus(nullptr, 1);
    // The expected order is documents, pictures, DXF, DWG. Each tag is the numeric value of the
    // kind, and only documents and pictures are enabled only when they have items.
    const struct {
        const char* Name;
        TProductFileKind Kind;
        int32_t Tag, Image;
        bool OnlyWithItems;
    } expected[] = {{"menuItemDuebelDokumente", TProductFileKind::Document, 51, 21, true},
                    {"menuItemDuebelBilder", TProductFileKind::Picture, 52, 47, true},
                    {"menuItemDXF", TProductFileKind::Dxf, 9, 45, false},
                    {"menuItemDWG", TProductFileKind::Dwg, 10, 46, false}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(menus[i].ObjectName, expected[i].Name);
        EXPECT_EQ(menus[i].Kind, expected[i].Kind);
        EXPECT_EQ(static_cast<int32_t>(menus[i].Kind), expected[i].Tag);
        EXPECT_EQ(menus[i].ImageIndex, expected[i].Image);
        EXPECT_EQ(menus[i].EnabledOnlyWithItems, expected[i].OnlyWithItems);
        // With a null record the menus still carry their fixed names, kinds and images, but no
        // files.
        EXPECT_TRUE(menus[i].Files.empty());
    }
}

// Documents lie in the pdf folder and the other three kinds in images. Only the two drawing kinds
// have a MIME type and a copy filter in the "Name|*.ext" form; the other two give empty strings.
TEST(ProductFiles, FolderOfEachKindAndTheDrawingTypes) {
    const struct {
        TProductFileKind Kind;
        const char* Folder;
        const char* Mime;
        const char16_t* Filter;
    } rows[] = {
        {TProductFileKind::Document, "Quelvo Shared/products/pdf", "", u""},
        {TProductFileKind::Picture, "Quelvo Shared/products/images", "", u""},
        {TProductFileKind::Dxf, "Quelvo Shared/products/images", "image/vnd.dxf", u"DXF|*.dxf"},
        {TProductFileKind::Dwg, "Quelvo Shared/products/images", "image/vnd.dwg", u"DWG|*.dwg"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(ProductFolder(r.Kind), fs::path(r.Folder));
        EXPECT_EQ(DrawingMimeType(r.Kind), r.Mime);
        EXPECT_EQ(DrawingCopyFilter(r.Kind), r.Filter);
    }
}

// Spaces, parentheses and non-ASCII letters pass. An empty name, "." or "..", any forward or
// backslash, a drive colon or ".." anywhere in the name (as in "a..pdf") is refused.
TEST(ProductFiles, OnlyPlainNamesAreAccepted) {
    const struct {
        const char16_t* Name;
        bool Plain;
    } rows[] = {
        {u"eta.pdf", true},
        {u"sba m8 (2).dxf", true},
        {u"", false},
        {u".", false},
        {u"..", false},
        {u"../data/QuelvoAnchors.db", false},
        {u"/etc/passwd", false},
        {u"sub/a.pdf", false},
        {u"..\\a.pdf", false},
        {u"C:\\a.pdf", false},
        {u"a..pdf", false},
        {u"x\u00e4.pdf", true},
    };
    for (const auto& r : rows) EXPECT_EQ(IsPlainProductFileName(r.Name), r.Plain) << fs::path(r.Name);
    // The length argument keeps the embedded null character, which a plain char16_t literal would
    // cut off at.
    EXPECT_FALSE(IsPlainProductFileName(std::u16string(u"a\0b.pdf", 7)));
}

// The common folder holds the pdf and images folders, a file in a subfolder, a file outside, links
// that point inside, outside and nowhere, and a folder named like a DXF file.
TEST(ProductFiles, ResolveKeepsTheFileInsideItsFolder) {
    TTempFolder temp;
    const fs::path common = temp.Path() / "common";
    const fs::path pdf = common / "Quelvo Shared/products/pdf";
    const fs::path images = common / "Quelvo Shared/products/images";
    WriteTextFile(pdf / "eta.pdf", "%PDF");
    WriteTextFile(images / "a.dxf", "0\nEOF\n");
    WriteTextFile(images / "sub/b.dxf", "0\nEOF\n");
    WriteTextFile(temp.Path() / "outside.dwg", "AC1015");
    fs::create_symlink(images / "a.dxf", images / "inside-link.dxf");
    fs::create_symlink(temp.Path() / "outside.dwg", images / "outside-link.dwg");
    fs::create_symlink(temp.Path() / "gone.dwg", images / "dangling.dwg");
    fs::create_directories(images / "folder.dxf");

    using S = TProductFileStatus;
    // A link whose target stays inside images is found under the link's own name, while one
    // leading outside is refused. A dangling link and a folder count as missing, and a name with
    // any folder part is refused before any lookup.
    const struct {
        TProductFileKind Kind;
        const char16_t* Name;
        S Status;
        fs::path Path; // relative to the common-files folder
    } rows[] = {
        {TProductFileKind::Document, u"eta.pdf", S::Found, "Quelvo Shared/products/pdf/eta.pdf"},
        {TProductFileKind::Picture, u"eta.pdf", S::Missing, {}}, // pictures lie in images
        {TProductFileKind::Dxf, u"a.dxf", S::Found, "Quelvo Shared/products/images/a.dxf"},
        {TProductFileKind::Dxf, u"inside-link.dxf", S::Found,
         "Quelvo Shared/products/images/inside-link.dxf"},
        {TProductFileKind::Dwg, u"outside-link.dwg", S::Refused, {}},
        {TProductFileKind::Dwg, u"dangling.dwg", S::Missing, {}},
        {TProductFileKind::Dxf, u"folder.dxf", S::Missing, {}},
        {TProductFileKind::Dxf, u"missing.dxf", S::Missing, {}},
        {TProductFileKind::Dxf, u"sub/b.dxf", S::Refused, {}},
        {TProductFileKind::Dwg, u"../../../outside.dwg", S::Refused, {}},
        {TProductFileKind::Document, u"/etc/hostname", S::Refused, {}},
    };
    for (const auto& r : rows) {
        const TProductFile file = ResolveProductFile(common, r.Kind, r.Name);
        EXPECT_EQ(file.Status, r.Status) << fs::path(r.Name);
        // Only a found file carries a path, the common folder joined with the row's relative path;
        // every other status leaves it empty.
        EXPECT_EQ(file.Path, r.Path.empty() ? fs::path() : common / r.Path) << fs::path(r.Name);
    }
    // Without a usable common-files folder nothing is found, a refused name stays refused.
    EXPECT_EQ(ResolveProductFile("", TProductFileKind::Document, u"eta.pdf").Status, S::Missing);
    // A relative common folder is treated like none, so the file is missing rather than looked up
    // relative to the working folder.
    EXPECT_EQ(ResolveProductFile("relative", TProductFileKind::Document, u"eta.pdf").Status, S::Missing);
    // The name check comes before the folder check, so a bad name is refused even without a
    // folder.
    EXPECT_EQ(ResolveProductFile("", TProductFileKind::Document, u"../eta.pdf").Status, S::Refused);
    // Without any texts the message still quotes the refused name.
    EXPECT_NE(RefusedProductFileMessage({}, u"../x.pdf").find(u"\"../x.pdf\""), std::u16string::npos);
}

TEST(ProductFiles, TheRefusalIsSaidInTheLanguageOfTheTexts) {
    // Texts are looked up by id; the refusal text carries a %s that the name replaces, and every
    // other id gives an empty text.
    const TCauseTexts german = [](int32_t id) {
        return id == CauseText::ProductFileRefused
                   ? std::u16string(u"Die Produktdatei \"%s\" wird nicht geöffnet.")
                   : std::u16string();
    };
    EXPECT_EQ(RefusedProductFileMessage(german, u"../ü.pdf"),
              u"Die Produktdatei \"../ü.pdf\" wird nicht geöffnet.");
}

// A new target is copied, an existing one keeps its content and is reported, and a missing target
// folder or source fails.
TEST(ProductFiles, CopyNeverReplacesAnExistingFile) {
    TTempFolder temp;
    WriteTextFile(temp.Path() / "src.dwg", "drawing");
    WriteTextFile(temp.Path() / "existing.dwg", "mine");
    EXPECT_EQ(CopyProductFile(temp.Path() / "src.dwg", temp.Path() / "copy.dwg"), TProductCopyResult::Copied);
    EXPECT_EQ(ReadTextFile(temp.Path() / "copy.dwg"), "drawing");
    EXPECT_EQ(CopyProductFile(temp.Path() / "src.dwg", temp.Path() / "existing.dwg"),
              TProductCopyResult::TargetExists);
    EXPECT_EQ(ReadTextFile(temp.Path() / "existing.dwg"), "mine");
    EXPECT_EQ(CopyProductFile(temp.Path() / "src.dwg", temp.Path() / "no/such/folder/x.dwg"),
              TProductCopyResult::Failed);
    EXPECT_EQ(CopyProductFile(temp.Path() / "gone.dwg", temp.Path() / "y.dwg"), TProductCopyResult::Failed);
    // A failed copy leaves no partial target behind.
    EXPECT_FALSE(fs::exists(temp.Path() / "y.dwg"));
}

// The folders follow the XDG base directory defaults when a variable is unset, drop empty and
// relative entries from the colon lists, and split the current desktop into lowercase names.
TEST(MimeApplications, FoldersFromTheEnvironmentWithDefaults) {
    const struct {
        std::map<std::string, std::string> Env;
        std::vector<fs::path> Config, Data;
        std::vector<std::string> Desktops;
    } rows[] = {
        {{{"HOME", "/home/u"}},
         {"/home/u/.config", "/etc/xdg"},
         {"/home/u/.local/share", "/usr/local/share", "/usr/share"},
         {}},
        {{{"HOME", "/home/u"},
          {"XDG_CONFIG_HOME", "/c"},
          {"XDG_CONFIG_DIRS", "/c1:relative:/c2"},
          {"XDG_DATA_HOME", "/d"},
          {"XDG_DATA_DIRS", "/d1::/d2"},
          {"XDG_CURRENT_DESKTOP", "KDE:GNOME"}},
         {"/c", "/c1", "/c2"},
         {"/d", "/d1", "/d2"},
         {"kde", "gnome"}},
        {{}, {"/etc/xdg"}, {"/usr/local/share", "/usr/share"}, {}}, // no HOME: no user folders
    };
    for (const auto& r : rows) {
        // The getter returns null for an unset variable, as getenv would.
        const TMimeAppsFolders f = MimeAppsFoldersFromEnvironment([&](const char* name) -> const char* {
            const auto it = r.Env.find(name);
            return it == r.Env.end() ? nullptr : it->second.c_str();
        });
        EXPECT_EQ(f.ConfigFolders, r.Config);
        EXPECT_EQ(f.DataFolders, r.Data);
        EXPECT_EQ(f.Desktops, r.Desktops);
    }
    // For each config folder the desktop's own list comes before the plain one, and the config
    // folders come before the applications folder of each data folder.
    TMimeAppsFolders f{{"/c"}, {"/d"}, {"kde"}};
    EXPECT_EQ(MimeAppsListFiles(f),
              (std::vector<fs::path>{"/c/kde-mimeapps.list", "/c/mimeapps.list",
                                     "/d/applications/kde-mimeapps.list", "/d/applications/mimeapps.list"}));
}

// Each application file is written into the system data folder, so it counts as installed, which
// an association needs before it is returned.
TEST(MimeApplications, DefaultApplicationLookupOrder) {
    TTempFolder temp;
    const fs::path config = temp.Path() / "config", sys = temp.Path() / "xdg";
    const fs::path userData = temp.Path() / "data", sysData = temp.Path() / "share";
    for (const char* app : {"cad.desktop", "viewer.desktop", "other.desktop"})
        WriteTextFile(sysData / "applications" / app, "[Desktop Entry]\n");
    // Lookup order: user config before system config, the desktop's list before the plain list, a
    // list's defaults and added associations before the cache.
    const TMimeAppsFolders folders{{config, sys}, {userData, sysData}, {"kde"}};
    const std::string dxf = "image/vnd.dxf";

    struct Row {
        const char* Case;
        std::vector<std::pair<fs::path, std::string>> Files; // file, content
        const char* Expected;
    } rows[] = {
        {"nothing associated", {}, ""},
        {"cache only",
         {{sysData / "applications/mimeinfo.cache", "[MIME Cache]\nimage/vnd.dxf=viewer.desktop;\n"}},
         "viewer.desktop"},
        {"default of the system list",
         {{sysData / "applications/mimeapps.list", "[Default Applications]\nimage/vnd.dxf=cad.desktop\n"},
          {sysData / "applications/mimeinfo.cache", "[MIME Cache]\nimage/vnd.dxf=viewer.desktop;\n"}},
         "cad.desktop"},
        {"the user's configuration before the system's",
         {{sys / "mimeapps.list", "[Default Applications]\nimage/vnd.dxf=cad.desktop\n"},
          {config / "mimeapps.list", "[Default Applications]\nimage/vnd.dxf=viewer.desktop\n"}},
         "viewer.desktop"},
        {"the desktop's list before the plain one",
         {{config / "mimeapps.list", "[Default Applications]\nimage/vnd.dxf=viewer.desktop\n"},
          {config / "kde-mimeapps.list", "[Default Applications]\nimage/vnd.dxf=other.desktop\n"}},
         "other.desktop"},
        {"an entry not installed is skipped",
         {{config / "mimeapps.list", "[Default Applications]\nimage/vnd.dxf=gone.desktop;cad.desktop\n"}},
         "cad.desktop"},
        {"another type does not count",
         {{config / "mimeapps.list", "[Default Applications]\nimage/vnd.dwg=cad.desktop\n"}},
         ""},
        {"an added association",
         {{config / "mimeapps.list", "[Added Associations]\nimage/vnd.dxf=other.desktop;\n"},
          {sysData / "applications/mimeinfo.cache", "[MIME Cache]\nimage/vnd.dxf=viewer.desktop;\n"}},
         "other.desktop"},
        {"a removed association is left out",
         {{config / "mimeapps.list", "[Removed Associations]\nimage/vnd.dxf=viewer.desktop;\n"},
          {sysData / "applications/mimeinfo.cache",
           "[MIME Cache]\nimage/vnd.dxf=viewer.desktop;cad.desktop\n"}},
         "cad.desktop"},
        {"an entry with a folder part is no entry",
         {{config / "mimeapps.list", "[Default Applications]\nimage/vnd.dxf=../applications/cad.desktop\n"}},
         ""},
    };
    for (const Row& r : rows) {
        // Each row writes its files and removes them afterwards, so no row sees another row's
        // associations.
        for (const auto& [file, content] : r.Files) WriteTextFile(file, content);
        EXPECT_EQ(DefaultApplicationFor(dxf, folders), r.Expected) << r.Case;
        for (const auto& [file, content] : r.Files) fs::remove(file);
    }
    // An empty MIME type is never associated.
    EXPECT_EQ(DefaultApplicationFor("", folders), "");
}

// A list file beyond the size limit is not read; the next list answers.
TEST(MimeApplications, ListFileBeyondTheSizeLimitIsNotRead) {
    TTempFolder temp;
    const fs::path config = temp.Path() / "config", sysData = temp.Path() / "share";
    for (const char* app : {"cad.desktop", "viewer.desktop"})
        WriteTextFile(sysData / "applications" / app, "[Desktop Entry]\n");
    const TMimeAppsFolders folders{{config}, {sysData}, {}};
    WriteTextFile(sysData / "applications/mimeinfo.cache", "[MIME Cache]\nimage/vnd.dxf=viewer.desktop;\n");
    const fs::path list = config / "mimeapps.list";
    // One byte past the read limit makes the list unreadable, so the cache's viewer answers
    // instead of the list's default.
    WriteSparseFile(list, "[Default Applications]\nimage/vnd.dxf=cad.desktop\n", Win::MaxReadFileSize + 1);
    EXPECT_EQ(DefaultApplicationFor("image/vnd.dxf", folders), "viewer.desktop");
    // Shrinking the same file below the limit lets its default answer again.
    fs::resize_file(list, 100);
    EXPECT_EQ(DefaultApplicationFor("image/vnd.dxf", folders), "cad.desktop");
}
