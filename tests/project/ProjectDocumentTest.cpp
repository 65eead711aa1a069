// Project document: new project, project files, settings file, modified flag, editing helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "dataobjects/UniCompress.h"
#include "platform/win/TextConvert.h"
#include "project/LayoutCodes.h"
#include "project/ProjectDocument.h"
#include "tests/project/DocumentTestSupport.h"

namespace {

// A document whose settings live in the temporary folder and whose setup language is 7.
struct TDocumentFixture : ::testing::Test {
    TTempFolder Folder;
    // Every document of a test shares this temporary folder: settings saved by one document are
    // found by the next. The application-data and setup-language callbacks are replaced so that
    // the settings file lands inside the folder, and a missing settings file falls back to
    // language 7.
    std::unique_ptr<TParameters> NewDocument() {
        auto doc = std::make_unique<TParameters>(EnglishText);
        const std::u16string appData = ProjectText::Utf8ToWide(Folder.Path().string() + "/appdata/");
        doc->AppDataFolder = [appData] { return std::optional<std::u16string>(appData); };
        doc->SetupLanguage = [] { return 7; };
        return doc;
    }
    // A project with values of every kind changed from the new project.
    static void Edit(TParameters& doc) {
        doc.Geometry->SetPlateWidthY(300);
        doc.Geometry->SetPlateThickness(12.5);
        // With the top edge switched off, the reopening test expects the top edge distance to read
        // 2000 instead of the new project's 200.
        doc.Geometry->SetHasEdgeTop(false);
        doc.Geometry->SetPlateType(4);
        doc.Geometry->SetAnchorSpacingY2(100);
        // The layout is generated again after the geometry edits; the reopening test expects three
        // anchors from it.
        GenerateAnchorLayout(*doc.Geometry, *doc.AnchorList);
        doc.Loads->SetPermanentN(-12000);
        doc.Material->SetConcreteClass("C30/37");
        // The non-ASCII dash checks that wide text survives saving and loading.
        doc.ProjectData->SetProjectDesignation(u"Hall 3 — column base");
        doc.ProjectData->SetProjectDate(45000.5);
        doc.Profile->SetProfileDesignation(u"HEB 200");
        // 12 is added beside the new project's 0; after reopening both must be present.
        doc.AddDiameterFilter(12);
    }
};

} // namespace

TEST_F(TDocumentFixture, NewProjectValues) {
    auto doc = NewDocument();
    TParameters& d = *doc;
    EXPECT_FALSE(d.Loads->GetDesignValuesEntered());
    for (int32_t id = 1; id <= 12; ++id) {
        double v = -1;
        // Each of load ids 1 to 12 must exist as a property in a new project, not merely read as
        // zero.
        ASSERT_NE(d.Loads->Object()->GetDouble(id, v), nullptr);
        EXPECT_EQ(v, 0.0) << id;
    }
    // All 18 load signs start at +1.
    for (int32_t p = 1; p <= 18; ++p) EXPECT_EQ(d.LoadSigns.Get(p), 1) << p;
    EXPECT_EQ(d.Geometry->GetEdgeDistanceLeft(), 200);
    EXPECT_EQ(d.Geometry->GetEdgeDistanceRight(), 200);
    EXPECT_EQ(d.Geometry->GetEdgeDistanceTop(), 200);
    EXPECT_EQ(d.Geometry->GetEdgeDistanceBottom(), 200);
    EXPECT_EQ(d.Geometry->GetEdgeFlags(), 15);
    EXPECT_EQ(d.Geometry->GetPlateWidthY(), 250);
    EXPECT_EQ(d.Geometry->GetPlateWidthZ(), 250);
    EXPECT_EQ(d.Geometry->GetAnchorSpacingY1(), 150);
    EXPECT_EQ(d.Geometry->GetAnchorSpacingZ1(), 150);
    EXPECT_EQ(d.Geometry->GetPlateType(), 6);
    EXPECT_EQ(d.Geometry->GetMemberThickness(), 300);
    EXPECT_TRUE(d.Material->GetCrackedConcrete());
    EXPECT_EQ(d.ProjectData->GetRegion(), 1);
    EXPECT_EQ(d.FileName, "");
    EXPECT_FALSE(d.Modified());
    EXPECT_EQ(d.LastChangedParameter, -1);
    EXPECT_EQ(d.SelectedAnchor, nullptr);
    EXPECT_EQ(d.MaxValues.MaxPlateWidthY, 1500);
    EXPECT_EQ(d.MaxValues.MaxMarginZ2, 1000);
    // A new project has nothing allocated in the Y dimension order.
    EXPECT_EQ(d.DimensionOrderY.Capacity(), 0);
    EXPECT_EQ(d.Colors->GetColor(ColorSplitter), 0x1F81F4);
    EXPECT_EQ(d.Settings->GetLanguage(), 3);
    // The objects in the order in which the views create them.
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < d.ProjectList->Count(); ++i) ids.push_back(d.ProjectList->Items(i)->Id);
    // This order is fixed; tests that look objects up by id rely on these seven ids being present.
    EXPECT_EQ(ids, (std::vector<int32_t>{102, 103, 101, 105, 107, 104, 109}));
}

TEST_F(TDocumentFixture, NewProjectCommandNamesTheProject) {
    auto doc = NewDocument();
    int raised = 0;
    doc->OnNewProject = [&](void* sender) {
        EXPECT_EQ(sender, nullptr);
        ++raised;
    };
    // The flag is set first to prove that the command clears it.
    doc->SetModified(true);
    EXPECT_TRUE(doc->NewProjectCommand());
    EXPECT_EQ(doc->FileName, "unknown");
    EXPECT_FALSE(doc->Modified());
    EXPECT_EQ(raised, 1);
}

TEST_F(TDocumentFixture, ModifiedFlagRaisesTheChangeOnlyWhenSet) {
    auto doc = NewDocument();
    int raised = 0;
    doc->OnChange = [&](void* sender) {
        EXPECT_EQ(sender, nullptr);
        ++raised;
    };
    doc->SetModified(true);
    EXPECT_TRUE(doc->Modified());
    doc->SetModified(false);
    EXPECT_FALSE(doc->Modified());
    // Only the change to true raises OnChange; setting false does not.
    EXPECT_EQ(raised, 1);
    doc->OnChange = nullptr;
    // Setting the flag with no handler must not call the empty std::function, which would throw
    // std::bad_function_call.
    doc->SetModified(true); // an unset notification is skipped
    EXPECT_TRUE(doc->Modified());
}

TEST_F(TDocumentFixture, SavedProjectReopensObjectByObject) {
    auto doc = NewDocument();
    Edit(*doc);
    doc->SetModified(true);
    const std::string file = Folder.File("projects/hall.rzq");
    ASSERT_TRUE(doc->SaveProject(file));
    EXPECT_EQ(doc->FileName, file);
    // A successful save adopts the file name and clears the flag.
    EXPECT_FALSE(doc->Modified());

    auto reopened = NewDocument();
    // Set so that the next checks prove loading does not touch the flag.
    reopened->SetModified(true);
    ASSERT_TRUE(reopened->LoadProject(ProjectText::Utf8ToWide(file)));
    EXPECT_EQ(reopened->FileName, file);
    EXPECT_TRUE(reopened->Modified()); // opening leaves the flag as it was
    ExpectSameTree(*doc->ProjectList, *reopened->ProjectList);
    // The views are bound to the objects of the reopened list.
    EXPECT_EQ(reopened->Geometry->Object()->OwnerList(), reopened->ProjectList.get());
    EXPECT_EQ(reopened->Geometry->GetPlateWidthY(), 300);
    EXPECT_DOUBLE_EQ(reopened->Geometry->GetPlateThickness(), 12.5);
    EXPECT_EQ(reopened->Geometry->GetEdgeDistanceTop(), 2000);
    EXPECT_EQ(reopened->AnchorList->GetAnchorCount(), 3);
    EXPECT_EQ(reopened->AnchorList->WrapperCount(), 3);
    EXPECT_EQ(reopened->Loads->GetPermanentN(), -12000);
    EXPECT_EQ(reopened->ProjectData->GetProjectDesignation(), u"Hall 3 — column base");
    EXPECT_EQ(reopened->Profile->GetProfileDesignation(), u"HEB 200");
    EXPECT_TRUE(reopened->HasDiameterFilter(12));
    EXPECT_TRUE(reopened->HasDiameterFilter(0));
}

TEST_F(TDocumentFixture, DamagedOrTruncatedProjectLeavesTheOpenProject) {
    auto source = NewDocument();
    Edit(*source);
    const std::string good = Folder.File("good.rzq");
    ASSERT_TRUE(source->SaveProject(good));
    const std::string bytes = ReadBytes(good);
    ASSERT_GT(bytes.size(), 40u);
    std::string flipped = bytes;
    // Every seventh byte from offset 20 on is flipped, so the first 20 bytes stay as written and
    // the damage lies further in.
    for (size_t i = 20; i < flipped.size(); i += 7) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    const std::string damaged = Folder.File("damaged.rzq");
    const std::string truncated = Folder.File("truncated.rzq");
    WriteBytes(damaged, flipped);
    WriteBytes(truncated, bytes.substr(0, bytes.size() / 2));

    // Both error modes: with messages on, loading returns false and the store reports once; with
    // messages off, it throws EUniListReadError. In either mode the open project must stay as it
    // was.
    for (bool asMessages : {true, false}) {
        for (const std::string& file : {damaged, truncated, Folder.File("missing.rzq")}) {
            SCOPED_TRACE(file + (asMessages ? " (messages)" : " (exceptions)"));
            TStoreMessages messages(asMessages);
            auto doc = NewDocument();
            doc->Geometry->SetPlateWidthY(420);
            doc->FileName = "open.rzq";
            doc->SetModified(true);
            TUniversalList before;
            // A copy of the list before loading, compared with the list after the failed load.
            before.Assign(doc->ProjectList.get(), false, true, 0, false);
            if (asMessages) {
                EXPECT_FALSE(doc->LoadProject(file));
                EXPECT_EQ(messages.Texts.size(), 1u); // the store's error, once
            } else {
                EXPECT_THROW(doc->LoadProject(file), EUniListReadError);
            }
            ExpectSameTree(before, *doc->ProjectList);
            EXPECT_EQ(doc->Geometry->GetPlateWidthY(), 420);
            // The views are still bound to the document's own list after the failure.
            EXPECT_EQ(doc->Geometry->Object()->OwnerList(), doc->ProjectList.get());
            EXPECT_EQ(doc->FileName, "open.rzq");
            EXPECT_TRUE(doc->Modified());
        }
    }
}

TEST_F(TDocumentFixture, ProjectFileWithoutSomeObjectsGetsThemWithResetValues) {
    TUniversalList partial;
    {
        auto doc = NewDocument();
        doc->Geometry->SetPlateWidthY(333);
        partial.Assign(doc->ProjectList.get(), false, true, 0, false);
    }
    // The file is saved without three of the view objects; opening it must create them again with
    // reset values and bind every view.
    for (int32_t id : {104, 109, 105}) partial.Remove(partial.FindById(id, 0, true), true);
    const std::string file = Folder.File("partial.rzq");
    // The file is written by the store directly, not by the document.
    ASSERT_TRUE(partial.SaveToFile(file, true, "", false, 0));

    auto doc = NewDocument();
    ASSERT_TRUE(doc->LoadProject(file));
    EXPECT_EQ(doc->Geometry->GetPlateWidthY(), 333);
    for (const TProjectView* view : std::vector<const TProjectView*>{
             doc->Geometry.get(), doc->Material.get(), doc->Loads.get(), doc->AnchorList.get(),
             doc->Results.get(), doc->Profile.get(), doc->ProjectData.get()}) {
        ASSERT_TRUE(view->IsBound()) << view->TypeId();
        EXPECT_EQ(view->Object()->OwnerList(), doc->ProjectList.get()) << view->TypeId();
    }
    EXPECT_EQ(doc->Profile->GetProfileDesignation(), u"40 x 40 x 2,9");
    // The anchors of the missing anchor list are those of the layout (code 6: four).
    EXPECT_EQ(doc->AnchorList->GetAnchorCount(), 4);
    EXPECT_TRUE(doc->HasDiameterFilter(0));
    EXPECT_TRUE(doc->ProjectData->GetShowAllCategories());
}

// A file whose anchors lie elsewhere than its layout code and dimension chain put them (a damaged
// or edited file) opens with the generated layout: code 6 on 250 x 250 with margins of 50 and
// spacings of 150 has its anchors at +-75, whatever the file says.
TEST_F(TDocumentFixture, OpenedAnchorsAreThoseOfTheLayout) {
    struct Row {
        const char* what;
        std::function<void(TDuebelList&)> damage;
    };
    // Each row makes the saved anchors disagree with the layout, by position or by count; after
    // opening, the four generated anchors must be there in every case.
    const Row rows[] = {
        {"positions +-72",
         [](TDuebelList& anchors) {
             for (int32_t i = 0; i < anchors.GetAnchorCount(); ++i) {
                 TPoint2D p;
                 anchors.GetAnchor(i)->GetPosition(p);
                 anchors.GetAnchor(i)->SetPosition({p.x < 0 ? -72.0 : 72.0, p.y < 0 ? -72.0 : 72.0});
             }
         }},
        {"one anchor too few", [](TDuebelList& anchors) { anchors.Object()->Children()->Delete(3); }},
        {"one anchor too many",
         [](TDuebelList& anchors) {
             anchors.AddAnchor({500.0, 500.0});
         }},
        {"no anchors", [](TDuebelList& anchors) { anchors.ClearAnchors(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto doc = NewDocument();
        doc->Geometry->SetPlateMarginY1(50);
        doc->Geometry->SetPlateMarginY2(50);
        doc->Geometry->SetPlateMarginZ1(50);
        // Width 250 = 50 + 150 + 50, so the anchors lie at 250/2 - 50 = 75 from the centre in both
        // directions.
        doc->Geometry->SetPlateMarginZ2(50);
        GenerateAnchorLayout(*doc->Geometry, *doc->AnchorList);
        row.damage(*doc->AnchorList);
        const std::string file = Folder.File("moved.rzq");
        ASSERT_TRUE(doc->SaveProject(file));

        auto opened = NewDocument();
        ASSERT_TRUE(opened->LoadProject(file));
        const TDuebelList& anchors = *opened->AnchorList;
        ASSERT_EQ(anchors.GetAnchorCount(), 4);
        ASSERT_EQ(anchors.WrapperCount(), 4);
        // Expected order: top left, top right, bottom left, bottom right, numbered 1 to 4.
        const TPoint2D expected[] = {{-75, 75}, {75, 75}, {-75, -75}, {75, -75}};
        for (int32_t i = 0; i < 4; ++i) {
            TPoint2D p;
            anchors.GetAnchor(i)->GetPosition(p);
            EXPECT_EQ(p.x, expected[i].x) << i;
            EXPECT_EQ(p.y, expected[i].y) << i;
            EXPECT_EQ(anchors.GetAnchor(i)->GetNumber(), i + 1);
        }
    }
}

// Values a file holds as another kind than the views read them are listed once the file is
// opened, in the order of the views (geometry, material, loads, profile, results, project data);
// they read as the views' absent values. A sound file and a new project list none.
TEST_F(TDocumentFixture, ValuesOfAnotherKindAreListedOnOpening) {
    struct Row {
        const char* what;
        std::function<void(TParameters&)> damage;
        std::vector<int32_t> ids;
    };
    // Copies every short property except the given id into a scratch object, clears the view's
    // properties, copies them back, and then stores the id with another kind. AddCopy makes the
    // restored properties independent of the scratch list, which is destroyed when the lambda
    // returns.
    auto replace = [](TProjectView& view, int32_t id, auto store) {
        // The property of the id is taken out and stored again as another kind.
        TUniversalObject* o = view.Object();
        TPropertyList_Short* props = o->ShortProps();
        TUniversalList scratch;
        TUniversalObject* rest = scratch.Add(1, 0, 1, "rest");
        for (int32_t i = 0; i < props->Count(); ++i)
            if (props->Items(i)->Id() != id) rest->ShortProps()->AddCopy(props->Items(i));
        props->Clear();
        for (int32_t i = 0; i < rest->ShortProps()->Count(); ++i)
            props->AddCopy(rest->ShortProps()->Items(i));
        store(o);
    };
    const Row rows[] = {
        {"a sound project", [](TParameters&) {}, {}},
        {"pull-out factor as a whole number",
         [&](TParameters& d) {
             // The material view does not read id 207 as a whole number, so this one value must be
             // listed.
             replace(*d.Material, 207, [](TUniversalObject* o) { o->SetLongInt(1, 207); });
         },
         {207}},
        {"one value of each view",
         [&](TParameters& d) {
             replace(*d.ProjectData, 3004, [](TUniversalObject* o) { o->SetDouble(1, 3004); });
             replace(*d.Results, 1053, [](TUniversalObject* o) { o->SetText("12", 1053); });
             replace(*d.Loads, 20, [](TUniversalObject* o) { o->SetText("1.35", 20); });
             replace(*d.Material, 206, [](TUniversalObject* o) { o->SetWideString(u"C20/25", 206); });
             replace(*d.Geometry, 113, [](TUniversalObject* o) { o->SetLongInt(20, 113); });
             replace(*d.Geometry, 114, [](TUniversalObject* o) { o->SetDouble(200, 114); });
             replace(*d.Profile, 306, [](TUniversalObject* o) { o->SetDouble(1, 306); });
         },
         {113, 114, 206, 20, 306, 1053, 3004}},
        {"an 8-bit profile designation of older files is read",
         [&](TParameters& d) {
             // An 8-bit text is accepted for the profile designation, so nothing is listed.
             replace(*d.Profile, 306, [](TUniversalObject* o) { o->SetText("HEB 200", 306); });
         },
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto doc = NewDocument();
        row.damage(*doc);
        const std::string file = Folder.File("kinds.rzq");
        ASSERT_TRUE(doc->SaveProject(file));
        auto opened = NewDocument();
        ASSERT_TRUE(opened->LoadProject(file));
        EXPECT_EQ(opened->IgnoredValueIds, row.ids);
        // An ignored value is dropped on opening, so that the engineer's new value is stored.
        if (row.ids == std::vector<int32_t>{207}) {
            EXPECT_TRUE(opened->Material->SetPulloutPsiC(1.5));
            EXPECT_DOUBLE_EQ(opened->Material->GetPulloutPsiC(), 1.5);
        }
        // A new project clears the list of ignored ids.
        opened->NewProject();
        EXPECT_TRUE(opened->IgnoredValueIds.empty());
    }
}

TEST_F(TDocumentFixture, FailedSaveKeepsNameFlagAndPreviousFile) {
    TStoreMessages messages;
    auto doc = NewDocument();
    doc->FileName = "before.rzq";
    doc->SetModified(true);
    // A folder path fails to save; the name and flag stay, and the store reports the error.
    EXPECT_FALSE(doc->SaveProject(Folder.Path().string())); // a folder is no file
    EXPECT_EQ(doc->FileName, "before.rzq");
    EXPECT_TRUE(doc->Modified());
    EXPECT_FALSE(messages.Texts.empty());

    // A save that fails on the way leaves the previous file as it was.
    const std::string file = Folder.File("kept.rzq");
    ASSERT_TRUE(doc->SaveProject(file));
    const std::string before = ReadBytes(file);
    doc->Geometry->SetPlateWidthY(999);
    doc->SetModified(true);
    // A throwing hook makes each further save fail: the existing file keeps its bytes, the new
    // file is never created, and the name stays that of the last successful save.
    doc->ProjectList->OnBeforeSave = [](TUniversalList*) { throw std::runtime_error("disk full"); };
    EXPECT_FALSE(doc->SaveProject(Folder.File("other.rzq")));
    EXPECT_FALSE(doc->SaveProject(file));
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_FALSE(std::filesystem::exists(Folder.File("other.rzq")));
    EXPECT_EQ(doc->FileName, file);
    EXPECT_TRUE(doc->Modified());
}

TEST_F(TDocumentFixture, AssignFromReplacesTheProjectAndRebinds) {
    auto doc = NewDocument();
    auto other = NewDocument();
    other->Geometry->SetPlateWidthY(777);
    GenerateAnchorLayout(*other->Geometry, *other->AnchorList);
    doc->FileName = "keep.rzq";
    doc->SetModified(true);
    // The list is copied and the views rebound, while the file name and modified flag stay as they
    // were.
    doc->AssignFrom(*other->ProjectList);
    EXPECT_EQ(doc->Geometry->GetPlateWidthY(), 777);
    EXPECT_EQ(doc->Geometry->Object()->OwnerList(), doc->ProjectList.get());
    EXPECT_EQ(doc->AnchorList->GetAnchorCount(), 4);
    EXPECT_EQ(doc->FileName, "keep.rzq");
    EXPECT_TRUE(doc->Modified());
    other.reset();
    EXPECT_EQ(doc->Geometry->GetPlateWidthY(), 777); // a copy, not a reference
}

TEST_F(TDocumentFixture, SettingsFileRoundTripWithRecentFiles) {
    auto doc = NewDocument();
    std::vector<std::u16string> files;
    for (const char* name : {"a.rzq", "b.rzq", "c.rzq"}) {
        // Each recent file exists on disk before it is added.
        WriteBytes(Folder.File(name), "x");
        files.push_back(ProjectText::Utf8ToWide(Folder.File(name)));
        doc->Settings->AddRecentFile(files.back());
    }
    doc->Settings->SetLanguage(5);
    doc->Settings->SetWindowWidth(800);
    ASSERT_TRUE(doc->SaveSettings());
    // The settings file lives under .quelvo/Helmquad/ in the application-data folder.
    const std::string path = Folder.Path().string() + "/appdata/.quelvo/Helmquad/Helmquad.conf";
    EXPECT_EQ(doc->SettingsFilePath(), path);
    EXPECT_TRUE(std::filesystem::is_regular_file(path));

    auto reopened = NewDocument();
    ASSERT_TRUE(reopened->LoadSettings());
    EXPECT_EQ(reopened->Settings->GetLanguage(), 5);
    EXPECT_EQ(reopened->Settings->GetWindowWidth(), 800);
    // The most recent file comes first, the reverse of the order of adding.
    EXPECT_EQ(reopened->Settings->RecentFiles(), (std::vector<std::u16string>{files[2], files[1], files[0]}));
    EXPECT_EQ(reopened->Settings->Object()->OwnerList(), reopened->SettingsList.get());
    // Saving again over the existing file works and keeps the list.
    ASSERT_TRUE(reopened->SaveSettings());
    auto third = NewDocument();
    ASSERT_TRUE(third->LoadSettings(path));
    EXPECT_EQ(third->Settings->RecentFiles().size(), 3u);
}

TEST_F(TDocumentFixture, MissingSettingsFileTakesTheSetupLanguage) {
    auto doc = NewDocument();
    // With no settings file, loading fails, the language comes from the setup-language callback
    // (7), and the window width takes its default of 1024.
    EXPECT_FALSE(doc->LoadSettings());
    EXPECT_EQ(doc->Settings->GetLanguage(), 7);
    EXPECT_EQ(doc->Settings->GetWindowWidth(), 1024);
    doc->SetupLanguage = nullptr;
    EXPECT_FALSE(doc->LoadSettings());
    // Without the callback, the language is -1.
    EXPECT_EQ(doc->Settings->GetLanguage(), -1);
    // Without any application-data folder there is no settings file at all.
    doc->AppDataFolder = [] { return std::optional<std::u16string>(); };
    EXPECT_EQ(doc->SettingsFilePath(), "");
    EXPECT_FALSE(doc->LoadSettings());
}

TEST_F(TDocumentFixture, DamagedOrTruncatedSettingsFileFallsBackToDefaultsAndSaysSoOnce) {
    auto writer = NewDocument();
    writer->Settings->SetLanguage(5);
    writer->Settings->SetWindowWidth(640);
    const std::string good = Folder.File("good.conf");
    ASSERT_TRUE(writer->SaveSettings(good));
    const std::string bytes = ReadBytes(good);
    const std::string truncated = Folder.File("truncated.conf");
    const std::string damaged = Folder.File("damaged.conf");
    // One file loses its last 9 bytes; the other gets a text prefix, so its start is no longer the
    // store's format.
    WriteBytes(truncated, bytes.substr(0, bytes.size() - 9));
    WriteBytes(damaged, std::string("garbage ") + bytes);

    for (bool asMessages : {true, false}) {
        for (const std::string& file : {truncated, damaged}) {
            SCOPED_TRACE(file + (asMessages ? " (messages)" : " (exceptions)"));
            TStoreMessages store(asMessages);
            auto doc = NewDocument();
            std::vector<std::string> told;
            // The document reports the failure through its own handler, exactly once; the store's
            // message list stays empty, and no exception escapes even with messages off.
            doc->OnSettingsMessage = [&](const std::string& text) { told.push_back(text); };
            bool result = true;
            EXPECT_NO_THROW(result = doc->LoadSettings(file));
            EXPECT_FALSE(result);
            EXPECT_EQ(told.size(), 1u);
            EXPECT_TRUE(store.Texts.empty()); // said once, by the document
            EXPECT_EQ(doc->Settings->GetLanguage(), 7);
            EXPECT_EQ(doc->Settings->GetWindowWidth(), 1024);
            ASSERT_TRUE(doc->Settings->IsBound());
            EXPECT_EQ(doc->Settings->Object()->OwnerList(), doc->SettingsList.get());
            EXPECT_EQ(UniErrorsAsMessages, asMessages); // the switch is restored
            // The defaults can be written again.
            EXPECT_TRUE(doc->SaveSettings(Folder.File("rewritten.conf")));
        }
    }
}

TEST_F(TDocumentFixture, SettingsFileLanguageIsReadBack) {
    TUniversalList list;
    // A settings file written by the store with a bare view, to check that the document reads the
    // language of such a file.
    TProgrammeinstellungen view(&list);
    view.Reset();
    view.SetLanguage(5);
    const std::string file = Folder.File("lang.conf");
    ASSERT_TRUE(list.SaveToFile(file, true, "", false, 0));
    auto doc = NewDocument();
    ASSERT_TRUE(doc->LoadSettings(file));
    EXPECT_EQ(doc->Settings->GetLanguage(), 5);
}

TEST_F(TDocumentFixture, UpdateMaxValues) {
    struct TRow {
        // By is the plate width, Sy1 and Sy2 the spacings, Syr1 and Syr2 the margins; Max is the
        // expected largest margin, and the After fields are the margins after UpdateMaxValues. In
        // the second row, 295 exceeds 292 and is cut to it, while 5 comes back as 8.
        int32_t By, Sy1, Sy2, Syr1, Syr2;
        int32_t Max, Syr1After, Syr2After;
    };
    const std::vector<TRow> rows = {
        {250, 150, 0, 80, 20, 226, 80, 20},   // 250 - 8 - 16: nothing cut
        {300, 0, 0, 295, 5, 292, 292, 8},     // one anchor: 300 - 8; the left margin cut
        {300, 0, 0, 5, 295, 292, 8, 292},     // the right margin cut
        {300, 100, 100, 50, 50, 260, 50, 50}, // two spacings: 300 - 8 - 32
    };
    for (const TRow& r : rows) {
        auto doc = NewDocument();
        TGeometrie& g = *doc->Geometry;
        g.SetPlateWidthY(r.By);
        g.SetAnchorSpacingY1(r.Sy1);
        g.SetAnchorSpacingY2(r.Sy2);
        g.SetPlateMarginY1(r.Syr1);
        g.SetPlateMarginY2(r.Syr2);
        // Z takes the same values as Y, so both directions must give the same limits and margins.
        g.SetPlateWidthZ(r.By);
        g.SetAnchorSpacingZ1(r.Sy1);
        g.SetAnchorSpacingZ2(r.Sy2);
        g.SetPlateMarginZ1(r.Syr1);
        g.SetPlateMarginZ2(r.Syr2);
        doc->UpdateMaxValues();
        EXPECT_EQ(doc->MaxValues.MaxMarginY1, r.Max);
        EXPECT_EQ(doc->MaxValues.MaxMarginY2, r.Max);
        EXPECT_EQ(doc->MaxValues.MaxMarginZ1, r.Max);
        EXPECT_EQ(doc->MaxValues.MaxMarginZ2, r.Max);
        EXPECT_EQ(g.GetPlateMarginY1(), r.Syr1After);
        EXPECT_EQ(g.GetPlateMarginY2(), r.Syr2After);
        EXPECT_EQ(g.GetPlateMarginZ1(), r.Syr1After);
        EXPECT_EQ(g.GetPlateMarginZ2(), r.Syr2After);
    }
}

TEST_F(TDocumentFixture, SwitchingBetweenDesignAndCharacteristicLoads) {
    auto doc = NewDocument();
    TBelastung& l = *doc->Loads;
    // Characteristic N_g = 10000, N_q = 2000: design N_d = 1.35 * 10000 + 1.5 * 2000 = 16500.
    l.SetPermanentN(10000);
    l.SetVariableN(2000);
    l.SetPermanentMy(-1000);
    doc->SetDesignLoads(true);
    EXPECT_TRUE(l.GetDesignValuesEntered());
    EXPECT_DOUBLE_EQ(l.GetDesignN(), 16500);
    // Only the permanent M_y is given: -1000 * 1.35 = -1350.
    EXPECT_DOUBLE_EQ(l.GetDesignMy(), -1350);
    // With design values, the signs are derived from them: design N is positive here, so sign 1 is
    // +1.
    EXPECT_EQ(doc->LoadSigns.Get(1), 1);
    EXPECT_EQ(doc->LoadSigns.Get(5), -1);

    // Design N_d = -13500 back to characteristic: N_g = -13500 / 1.35 = -10000, N_q = 0.
    l.SetDesignN(-13500);
    doc->SetDesignLoads(true); // refreshes the signs only
    EXPECT_EQ(doc->LoadSigns.Get(1), -1);
    // This manual sign is overwritten when switching back: the variable N sign becomes +1 again.
    doc->LoadSigns.Set(13, -1);
    doc->SetDesignLoads(false);
    EXPECT_FALSE(l.GetDesignValuesEntered());
    // All of the design N goes to the permanent part: -13500 / 1.35 = -10000.
    EXPECT_DOUBLE_EQ(l.GetPermanentN(), -10000);
    EXPECT_DOUBLE_EQ(l.GetVariableN(), 0);
    EXPECT_DOUBLE_EQ(l.GetPermanentMy(), -1000);
    EXPECT_EQ(doc->LoadSigns.Get(7), -1);  // permanent N takes the design sign
    EXPECT_EQ(doc->LoadSigns.Get(13), 1);  // variable N +1
    EXPECT_EQ(doc->LoadSigns.Get(11), -1); // permanent M_y
}

TEST_F(TDocumentFixture, ZeroResultsClearsEveryUtilisationAndPointAndLeavesTheRest) {
    // Zeroed: the utilisations of the checks and their maximum, 700 to 702, the tension points.
    const int32_t zeroed[] = {715, 716, 750, 804, 850, 851, 903, 959, 1053, 700, 701, 702,
                              703, 704, 705, 706, 707, 708, 709, 710, 711,  712, 713, 714};
    // Left: interaction, tension and shear utilisations, intermediate values, governing forces.
    const int32_t kept[] = {1050, 1051, 1052, 751, 752, 800, 852, 900, 950, 1024, 1054, 1055, 1057, 1200};
    auto doc = NewDocument();
    TUniversalObject* r = doc->Results->Object();
    // Each value is id + 0.5, so a kept value is told apart both from zero and from any other id's
    // value.
    for (int32_t id : zeroed) r->SetDouble(id + 0.5, id);
    for (int32_t id : kept) r->SetDouble(id + 0.5, id);
    // A text and a whole number among the results must survive the zeroing as well.
    r->SetWideString(u"arg", 1101);
    r->SetLongInt(60018, 1102);
    doc->ZeroResults();
    for (int32_t id : zeroed) {
        double v = -1;
        r->GetDouble(id, v);
        EXPECT_EQ(v, 0) << "id " << id;
    }
    for (int32_t id : kept) {
        double v = -1;
        r->GetDouble(id, v);
        EXPECT_EQ(v, id + 0.5) << "id " << id;
    }
    std::u16string text;
    r->GetWideString(1101, text);
    EXPECT_EQ(text, u"arg");
    int32_t textId = 0;
    r->GetLongInt(1102, textId);
    EXPECT_EQ(textId, 60018);
}

// An ill-formed wide name (a lone surrogate) reaches the same file through the project
// document's save and through the store's wide save: one conversion serves both.
TEST_F(TDocumentFixture, IllFormedWideNameReachesTheSameFileThroughBothSaves) {
    auto doc = NewDocument();
    const std::u16string folder = ProjectText::Utf8ToWide(Folder.Path().string() + "/");
    // \xD800 is a lone high surrogate with no low surrogate after it.
    const std::u16string name = folder + u"plate\xD800x.rzq";
    ASSERT_TRUE(doc->SaveProject(name));
    TUniversalList list(nullptr);
    list.Add(1, 0, 0, "one");
    // The store saves over the same wide name, with format 16.
    ASSERT_TRUE(list.SaveToFileW(name, false, "", false, 16));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(Folder.Path()))
        if (entry.path().extension() == ".rzq") files.push_back(entry.path().filename().string());
    // U+FFFD (EF BF BD) stands for the lone surrogate.
    EXPECT_EQ(files, std::vector<std::string>{"plate\xEF\xBF\xBDx.rzq"});
    TUniversalList back(nullptr);
    ASSERT_TRUE(back.LoadFromFileW(name, "", false));
    EXPECT_EQ(back.Count(), 1); // the store's save replaced the document's file
}

TEST_F(TDocumentFixture, DiameterFilter) {
    auto doc = NewDocument();
    // A new project's filter holds only 0, whose text is "All".
    EXPECT_TRUE(doc->HasDiameterFilter(0));
    EXPECT_EQ(doc->GetDiameterFilterText(), u"All");
    doc->AddDiameterFilter(10);
    EXPECT_EQ(doc->GetDiameterFilterText(), u"All"); // 0 and 10: still all
    doc->RemoveDiameterFilter(0);
    doc->RemoveDiameterFilter(10);
    // With both removed, the filter is empty and so is its text.
    EXPECT_EQ(doc->GetDiameterFilterText(), u"");
    // The duplicate 12 is kept once, and the text lists the diameters in ascending order.
    for (double d : {12.0, 8.0, 12.0}) doc->AddDiameterFilter(d);
    EXPECT_EQ(doc->GetDiameterFilterText(), u"8, 12");
    EXPECT_TRUE(doc->HasDiameterFilter(8));
    EXPECT_FALSE(doc->HasDiameterFilter(10));
    doc->RemoveDiameterFilter(8);
    EXPECT_EQ(doc->GetDiameterFilterText(), u"12");
    const char saved = UniFormatSettings.DecimalSeparator;
    // The text takes the store's decimal separator; the saved value is put back after the check.
    UniFormatSettings.DecimalSeparator = ',';
    doc->AddDiameterFilter(6.5);
    EXPECT_EQ(doc->GetDiameterFilterText(), u"6,5, 12");
    UniFormatSettings.DecimalSeparator = saved;
    // Without the filter stream nothing happens.
    doc->ProjectData->Object()->ShortProps()->Clear();
    doc->AddDiameterFilter(8);
    EXPECT_FALSE(doc->HasDiameterFilter(8));
    EXPECT_EQ(doc->GetDiameterFilterText(), u"");
}

TEST_F(TDocumentFixture, ProjectAndSettingsFilesAreCompressedVersion16) {
    auto doc = NewDocument();
    const std::string project = Folder.File("v.rzq");
    ASSERT_TRUE(doc->SaveProject(project));
    ASSERT_TRUE(doc->SaveSettings());
    for (const std::string& file : {project, doc->SettingsFilePath()}) {
        SCOPED_TRACE(file);
        const std::string raw = ReadBytes(file);
        ASSERT_GT(raw.size(), 12u);
        EXPECT_EQ(raw.substr(0, 4), "WRZL"); // the container of the compressed envelope
        std::vector<uint8_t> bytes(raw.begin(), raw.end());
        // Decodes in place with no password; the checks below then read the decoded header.
        ASSERT_TRUE(UniDecodeStream(bytes, "").Ok());
        ASSERT_GT(bytes.size(), 12u);
        EXPECT_EQ(bytes[0], 1);   // header block
        EXPECT_EQ(bytes[5], 0);   // no password
        EXPECT_EQ(bytes[10], 16); // format version, int16 little-endian
        EXPECT_EQ(bytes[11], 0);
    }
}

TEST_F(TDocumentFixture, FailedSettingsSaveKeepsThePreviousFile) {
    TStoreMessages messages;
    auto doc = NewDocument();
    doc->Settings->SetLanguage(8);
    ASSERT_TRUE(doc->SaveSettings());
    const std::string before = ReadBytes(doc->SettingsFilePath());
    doc->Settings->SetLanguage(2);
    // The throwing hook makes the save fail after one store message; the previous file keeps its
    // bytes, so a new reader still finds language 8.
    doc->SettingsList->OnBeforeSave = [](TUniversalList*) { throw std::runtime_error("disk full"); };
    EXPECT_FALSE(doc->SaveSettings());
    EXPECT_EQ(messages.Texts.size(), 1u);
    EXPECT_EQ(ReadBytes(doc->SettingsFilePath()), before);
    auto reader = NewDocument();
    ASSERT_TRUE(reader->LoadSettings());
    EXPECT_EQ(reader->Settings->GetLanguage(), 8);
}
