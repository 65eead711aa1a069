// The calculation of all candidates end to end, without the windows: a new project with loads,
// the installed sample catalogue, the layout pre-check and the exchange trees as the main window
// builds them, then calc of the installed anchor-force library followed by calc of the installed
// design library, object by object as the calculation driver runs them.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calc/QuelvoCalc.h"
#include "calc/calc_EUR_Unit.h"
#include "platform/win/TextConvert.h"
#include "project/AnchorRecord.h"
#include "project/CalcExchangeTree.h"
#include "project/DatenformatBase.h"
#include "project/Extini_nav.h"
#include "project/LayoutCodes.h"
#include "project/ProjectDocument.h"
#include "project/ResultIds.h"
#include "project/TextIds.h"
#include "tests/support/BuiltProgram.h"
#include "tests/support/CalcExchangeTrees.h"
#include "tests/support/StoreSwitchesGuard.h"

namespace {

using quelvo::calc::TProductFamily;
using quelvo::calc::test::CallCalc;
using quelvo::calc::test::SaveTree;

const std::string kShared = QUELVO_SHARED_DIR;

constexpr int32_t AnchorObjectKey = quelvo::app::ExchangeAnchorKey;
constexpr int32_t CaseGroupKey = quelvo::app::ExchangeCaseGroupKey;
constexpr int32_t ErrorObjectKey = quelvo::app::ExchangeErrorKey;
constexpr int32_t Utilisations[] = {
    ResultId::SteelTensionUtilisation, ResultId::PullOutUtilisation,     ResultId::ConeUtilisation,
    ResultId::SplittingUtilisation,    ResultId::SteelShearUtilisation,  ResultId::LeverArmShearUtilisation,
    ResultId::PryOutUtilisation,       ResultId::EdgeFailureUtilisation, ResultId::InteractionUtilisation};

// The installed library's calc, loaded once by its absolute path (the handle stays open).
TCalcFunction InstalledCalc(const std::string& fileName) {
    void* handle = dlopen((kShared + "/DLL/" + fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle ? reinterpret_cast<TCalcFunction>(dlsym(handle, "calc")) : nullptr;
}

TProductFamily FamilyOf(const TUniversalObject* rec) {
    quelvo::calc::TCalcProduct product;
    product.Name = GetAnchorName(rec);
    product.Type = GetAnchorType(rec);
    return quelvo::calc::ProductFamily(product);
}

// The bytes of an object with its properties and whole subtree, to compare two states.
std::vector<uint8_t> BytesOf(const TUniversalObject* object) {
    TUniversalList holder;
    holder.AddClone(object, true, true, 0);
    return SaveTree(holder);
}

// Adds the result object of catalogue index i for rec to the document's result list, with the
// anchor object and, after the layout pre-check, the case group or the error object.
// Answers whether the pre-check passed.
bool AddCandidate(TParameters& doc, const TExNav& nav, const TUniversalObject* rec, int32_t i) {
    TUniversalList& results = *doc.ResultList;
    const std::string index = std::to_string(i);
    TUniversalObject* resultObject = results.Add(rec->Id, 0, 0, "ErgebnisObj " + index);
    TUniversalList& children = *resultObject->Children();
    children.AddWithNewId(&results, AnchorObjectKey, "DuebelObject " + index)
        ->Children()
        ->AddClone(rec, true, true, 0);

    TUniversalList errors;
    if (nav.CheckLayout(*doc.AnchorList, *doc.Geometry, *doc.Material, doc.Settings.get(), *doc.ProjectData,
                        rec, &errors)) {
        TUniversalList* caseList = children.AddWithNewId(&results, CaseGroupKey, "Lastfaelle ")
                                       ->Children()
                                       ->AddWithNewId(&results, 0, "Lastfall " + index)
                                       ->Children()
                                       ->AddWithNewId(&results, 0, "Params 0")
                                       ->Children();
        UpdateLeverArm(*doc.Geometry, rec);
        ApplyConcreteClass(*doc.Material, rec);
        for (int32_t o = 0; o < doc.ProjectList->Count(); ++o)
            caseList->AddClone(doc.ProjectList->Items(o), true, true, 0);
        return true;
    }
    TUniversalList* messages = children.AddWithNewId(&results, ErrorObjectKey, "Fehlerobject ")->Children();
    if (errors.Count() > 0 && errors.Items(0)->ChildList() != nullptr) {
        const TUniversalList& filed = *errors.Items(0)->ChildList();
        for (int32_t m = 0; m < filed.Count(); ++m) messages->AddClone(filed.Items(m), true, true, 0);
    }
    return false;
}

// Runs calc of a library over the child list of the result object, as the driver does: the
// child list written to a new stream, calc, the list cleared and read back from the stream.
int32_t RunLibrary(TCalcFunction calc, TUniversalObject& resultObject) {
    std::vector<uint8_t> bytes = SaveTree(*resultObject.Children());
    const int32_t result = CallCalc(calc, bytes);
    resultObject.Children()->Clear();
    TMemoryStream stream(bytes);
    EXPECT_TRUE(resultObject.Children()->LoadFromStream(stream, std::string(), true));
    return result;
}

// The tree of the selected anchor: "Duebelobject" with the record, "Lastfaelle" > "Lastfall 1" >
// "Item1" with copies of the project objects.
std::unique_ptr<TUniversalList> SelectedAnchorTree(const TParameters& doc, const TUniversalObject* rec) {
    auto tree = std::make_unique<TUniversalList>();
    TUniversalObject* root = tree->Add(0, 0, 0, std::string());
    root->Children()->Add(1, 0, AnchorObjectKey, "Duebelobject")->Children()->AddClone(rec, true, true, 0);
    TUniversalList* caseList = root->Children()
                                   ->Add(2, 0, CaseGroupKey, "Lastfaelle")
                                   ->Children()
                                   ->Add(3, 0, 0, "Lastfall 1")
                                   ->Children()
                                   ->Add(4, 0, 0, "Item1")
                                   ->Children();
    for (int32_t o = 0; o < doc.ProjectList->Count(); ++o)
        caseList->AddClone(doc.ProjectList->Items(o), true, true, 0);
    return tree;
}

double ResultValue(const TUniversalObject& results, int32_t id) {
    double value = std::nan("");
    results.GetDouble(id, value);
    return value;
}

} // namespace

TEST(EndToEnd, EveryCandidateGoesThroughBothLibraries) {
    const TCalcFunction anchorForces = InstalledCalc("Quelvo_SK.so");
    ASSERT_NE(anchorForces, nullptr) << dlerror();
    const TCalcFunction design = InstalledCalc("Quelvo_EURO.so");
    ASSERT_NE(design, nullptr) << dlerror();

    const TBuiltProgram program;
    std::optional<TStoreSwitchesGuard> guard(std::in_place);
    UniErrorsAsMessages = false;
    TExNav nav(kShared + "/data/", {});
    guard.reset();
    ASSERT_GT(nav.Anchors().Count(), 0);

    // A new project with characteristic loads: N 10 kN permanent (tension), V_y 5 kN and
    // M_y 1 kNm variable; stored in N and Nmm.
    TParameters doc;
    TBelastung& loads = *doc.Loads;
    ASSERT_FALSE(loads.GetDesignValuesEntered());
    loads.SetPermanentN(10000);
    loads.SetVariableVy(5000);
    loads.SetVariableMy(1000000);
    ASSERT_DOUBLE_EQ(loads.GetCombinedN(0), 13500);
    ASSERT_DOUBLE_EQ(loads.GetCombinedVy(0), 7500);
    ASSERT_DOUBLE_EQ(loads.GetCombinedMy(0), 1500000);

    // The refresh after a change regenerates the layout; then the calculation of all candidates.
    doc.UpdateMaxValues();
    GenerateAnchorLayout(*doc.Geometry, *doc.AnchorList);
    ASSERT_GT(doc.AnchorList->GetAnchorCount(), 0);
    doc.ZeroResults();
    doc.ResultList->Clear();
    std::vector<bool> passed;
    for (int32_t i = 0; i < nav.Anchors().Count(); ++i)
        passed.push_back(AddCandidate(doc, nav, nav.Anchors().Items(i), i));

    ASSERT_EQ(doc.ResultList->Count(), nav.Anchors().Count());
    std::vector<std::vector<uint8_t>> errorObjects(passed.size());
    for (int32_t i = 0; i < doc.ResultList->Count(); ++i)
        if (!passed[i])
            errorObjects[i] = BytesOf(doc.ResultList->Items(i)->ChildList()->FindByKey(ErrorObjectKey, true));

    // The driver: the anchor-force library over every object, then the design library.
    for (int32_t i = 0; i < doc.ResultList->Count(); ++i)
        EXPECT_EQ(RunLibrary(anchorForces, *doc.ResultList->Items(i)), 0) << "anchor forces, object " << i;
    for (int32_t i = 0; i < doc.ResultList->Count(); ++i)
        EXPECT_EQ(RunLibrary(design, *doc.ResultList->Items(i)), 0) << "design, object " << i;

    std::map<TProductFamily, int> calculated;
    for (int32_t i = 0; i < doc.ResultList->Count(); ++i) {
        const TUniversalObject* rec = nav.Anchors().Items(i);
        SCOPED_TRACE(ProjectText::WideToUtf8(GetAnchorName(rec) + u" " + GetAnchorType(rec)) + " (" +
                     std::to_string(rec->Id) + ")");
        const TUniversalList& tree = *doc.ResultList->Items(i)->ChildList();
        const TUniversalObject* anchorObject = tree.FindByKey(AnchorObjectKey, true);
        ASSERT_NE(anchorObject, nullptr);
        ASSERT_NE(anchorObject->ChildList(), nullptr);
        EXPECT_EQ(anchorObject->ChildList()->Items(0)->Id, rec->Id);

        if (!passed[i]) {
            EXPECT_EQ(tree.FindByKey(CaseGroupKey, true), nullptr);
            const TUniversalObject* errorObject = tree.FindByKey(ErrorObjectKey, true);
            ASSERT_NE(errorObject, nullptr);
            ASSERT_NE(errorObject->ChildList(), nullptr);
            EXPECT_GT(errorObject->ChildList()->Count(), 0); // the pre-check's messages
            EXPECT_EQ(BytesOf(errorObject), errorObjects[i]);
            continue;
        }

        EXPECT_EQ(tree.FindByKey(ErrorObjectKey, true), nullptr);
        const TUniversalList* caseList =
            quelvo::calc::test::CaseList(const_cast<TUniversalList&>(tree), 0, 0);
        ASSERT_NE(caseList, nullptr);
        const TUniversalObject* results = caseList->FindById(DatenIdErgebnis, 0, true);
        ASSERT_NE(results, nullptr);

        // The loads are ordinary and the layout has anchors that take every force and moment:
        // the anchor-force library calculates the case and leaves no mark on it.
        std::u16string errorText;
        int32_t messageId = -1;
        EXPECT_NE(results->GetWideString(ResultId::ErrorText, errorText), nullptr);
        EXPECT_NE(results->GetLongInt(ResultId::ErrorTextId, messageId), nullptr);
        EXPECT_EQ(messageId, 0) << ProjectText::WideToUtf8(errorText);
        EXPECT_EQ(errorText, u"");

        double largest = 0.0;
        for (int32_t id : Utilisations) {
            const double u = ResultValue(*results, id);
            EXPECT_TRUE(std::isfinite(u)) << id;
            EXPECT_GE(u, 0.0) << id;
            largest = std::max(largest, u);
        }
        EXPECT_DOUBLE_EQ(ResultValue(*results, ResultId::MaxUtilisation), largest);
        EXPECT_GT(largest, 0.0); // the loads reach the checks
        ++calculated[FamilyOf(rec)];
    }
    EXPECT_GT(calculated[TProductFamily::Standard], 0);
    EXPECT_GT(calculated[TProductFamily::Bonded], 0);
    EXPECT_GT(calculated[TProductFamily::Wzq], 0);
}

// Every hole slotted along y leaves no anchor to take V_y: the anchor-force library marks the
// case, and the design library hands it back exactly as it came.
TEST(EndToEnd, ACaseTheAnchorForcesCannotTakePassesTheDesignLibraryUnchanged) {
    const TCalcFunction anchorForces = InstalledCalc("Quelvo_SK.so");
    ASSERT_NE(anchorForces, nullptr) << dlerror();
    const TCalcFunction design = InstalledCalc("Quelvo_EURO.so");
    ASSERT_NE(design, nullptr) << dlerror();

    const TBuiltProgram program;
    std::optional<TStoreSwitchesGuard> guard(std::in_place);
    UniErrorsAsMessages = false;
    TExNav nav(kShared + "/data/", {});
    guard.reset();

    TParameters doc;
    doc.Loads->SetPermanentN(10000);
    doc.Loads->SetVariableVy(5000);
    doc.Geometry->SetSlottedHoleMask(0x3F); // bits 0 to 5: anchors 1 to 6 slotted along y
    doc.UpdateMaxValues();
    GenerateAnchorLayout(*doc.Geometry, *doc.AnchorList);
    const TUniversalObject* rec = nullptr;
    for (int32_t i = 0; i < nav.Anchors().Count() && rec == nullptr; ++i)
        if (nav.CheckLayout(*doc.AnchorList, *doc.Geometry, *doc.Material, doc.Settings.get(),
                            *doc.ProjectData, nav.Anchors().Items(i), nullptr))
            rec = nav.Anchors().Items(i);
    ASSERT_NE(rec, nullptr);
    UpdateLeverArm(*doc.Geometry, rec);
    ApplyConcreteClass(*doc.Material, rec);

    const std::unique_ptr<TUniversalList> tree = SelectedAnchorTree(doc, rec);
    TUniversalObject& root = *tree->Items(0);
    ASSERT_EQ(RunLibrary(anchorForces, root), 0);
    const TUniversalObject* group = root.ChildList()->FindByKey(CaseGroupKey, true);
    ASSERT_NE(group, nullptr);
    const TUniversalObject* caseObject = group->ChildList()->Items(0)->ChildList()->Items(0);
    const TUniversalObject* results = caseObject->ChildList()->FindById(DatenIdErgebnis, 0, true);
    ASSERT_NE(results, nullptr);
    std::u16string errorText;
    int32_t messageId = 0;
    results->GetWideString(ResultId::ErrorText, errorText);
    results->GetLongInt(ResultId::ErrorTextId, messageId);
    EXPECT_EQ(messageId, TextId::GeneralCalculationError);
    EXPECT_EQ(errorText, u"; Vy");
    for (int32_t id : Utilisations) EXPECT_EQ(ResultValue(*results, id), 0.0) << id;
    EXPECT_EQ(ResultValue(*results, ResultId::MaxUtilisation), 0.0);
    const std::vector<uint8_t> marked = BytesOf(caseObject);

    ASSERT_EQ(RunLibrary(design, root), 0);
    group = root.ChildList()->FindByKey(CaseGroupKey, true);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(BytesOf(group->ChildList()->Items(0)->ChildList()->Items(0)), marked);
}
