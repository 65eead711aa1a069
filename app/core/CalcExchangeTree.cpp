/*
 * Builds and reads the exchange trees handed to the calculation driver. A result object holds
 * keyed children: the anchor key with a clone of the catalogue record, the case-group key with one
 * load case whose case object holds a clone of every project object, and the error key with
 * pre-check messages. BuildSelectedAnchorTree lays the same anchor and case-group children under
 * one unnamed root. The lookup functions walk these fixed paths back and answer null at a missing
 * level. Case copies have their error text and id cleared, so each case starts without a mark.
 */
#include "CalcExchangeTree.h"

#include "DatenformatBase.h"
#include "DatenformatErgebnis.h"
#include "UniObject.h"

namespace quelvo::app {

namespace {

// Every project object is cloned into the case list, then the cloned results object loses its
// error text and id, so a mark from an earlier run does not travel into the calculation.
void CopyProject(TUniversalList& caseList, const TUniversalList& projectList) {
    for (int32_t o = 0; o < projectList.Count(); ++o) caseList.AddClone(projectList.Items(o), true, true, 0);
    ClearCaseErrorMarks(caseList);
}

// It answers null for a null object, so calls can be chained: FirstChild(FirstChild(x)) is null
// when any level is absent.
TUniversalObject* FirstChild(const TUniversalObject* object) {
    if (object == nullptr || object->ChildList() == nullptr || object->ChildList()->Count() == 0)
        return nullptr;
    return object->ChildList()->Items(0);
}

// Null when the object has no child list at all.
TUniversalObject* ChildByKey(const TUniversalObject& object, int32_t key) {
    return object.ChildList() ? object.ChildList()->FindByKey(key, true) : nullptr;
}

} // namespace

TUniversalObject* AddResultObject(TUniversalList& resultList, const TUniversalObject* rec, int32_t index) {
    const std::string i = std::to_string(index);
    // The result object takes the record's Id, and the names carry the catalogue index: index 3
    // gives "ErgebnisObj 3" and "DuebelObject 3".
    TUniversalObject* result = resultList.Add(rec->Id, 0, 0, "ErgebnisObj " + i);
    if (result == nullptr) return nullptr;
    TUniversalObject* anchor =
        result->Children()->AddWithNewId(&resultList, ExchangeAnchorKey, "DuebelObject " + i);
    // When the anchor child cannot be added, the result object is still answered without the
    // record copy, and ResultRecordCopy then finds nothing.
    if (anchor != nullptr) anchor->Children()->AddClone(rec, true, true, 0);
    return result;
}

TUniversalList* AddResultCase(TUniversalList& resultList, TUniversalObject& resultObject, int32_t index,
                              const TUniversalList& projectList) {
    // The path runs result object, case group, "Lastfall <index>", "Params 0", project clones.
    // ResultCaseObject follows the first child twice, so the load case and case object must stay
    // first children.
    TUniversalObject* group =
        resultObject.Children()->AddWithNewId(&resultList, ExchangeCaseGroupKey, "Lastfaelle ");
    // A level that cannot be added answers null and leaves the levels already built in place.
    if (group == nullptr) return nullptr;
    TUniversalObject* loadCase =
        group->Children()->AddWithNewId(&resultList, 0, "Lastfall " + std::to_string(index));
    if (loadCase == nullptr) return nullptr;
    TUniversalObject* caseObject = loadCase->Children()->AddWithNewId(&resultList, 0, "Params 0");
    if (caseObject == nullptr) return nullptr;
    CopyProject(*caseObject->Children(), projectList);
    return caseObject->Children();
}

TUniversalObject* AddResultErrors(TUniversalList& resultList, TUniversalObject& resultObject,
                                  const TUniversalList& errorList) {
    TUniversalObject* errors =
        resultObject.Children()->AddWithNewId(&resultList, ExchangeErrorKey, "Fehlerobject ");
    if (errors == nullptr) return nullptr;
    // Only the first error object's children are copied, matching CheckAnchorLayout, which also
    // reads only the first; an empty error list still gives an empty error child.
    if (errorList.Count() > 0 && errorList.Items(0)->ChildList() != nullptr) {
        const TUniversalList& filed = *errorList.Items(0)->ChildList();
        for (int32_t m = 0; m < filed.Count(); ++m)
            errors->Children()->AddClone(filed.Items(m), true, true, 0);
    }
    return errors;
}

std::unique_ptr<TUniversalList> BuildSelectedAnchorTree(const TUniversalObject* rec,
                                                        const TUniversalList& projectList) {
    auto tree = std::make_unique<TUniversalList>();
    // The root has id 0 and no name. Its children use the same keys as a result object, so
    // SelectedAnchorCase reaches the case by the same path as ResultCaseObject.
    TUniversalObject* root = tree->Add(0, 0, 0, std::string());
    TUniversalList& top = *root->Children();
    top.AddWithNewId(tree.get(), ExchangeAnchorKey, "Duebelobject")->Children()->AddClone(rec, true, true, 0);
    TUniversalObject* group = top.AddWithNewId(tree.get(), ExchangeCaseGroupKey, "Lastfaelle");
    TUniversalObject* loadCase = group->Children()->AddWithNewId(tree.get(), 0, "Lastfall 1");
    TUniversalObject* caseObject = loadCase->Children()->AddWithNewId(tree.get(), 0, "Item1");
    CopyProject(*caseObject->Children(), projectList);
    return tree;
}

// The tree is read after the driver has replaced it in place: first root object, its case-group
// child, then the first child twice; an empty tree gives null.
TUniversalList* SelectedAnchorCase(const TUniversalList& tree) {
    if (tree.Count() == 0) return nullptr;
    const TUniversalObject* root = tree.Items(0);
    const TUniversalObject* group = ChildByKey(*root, ExchangeCaseGroupKey);
    TUniversalObject* caseObject = FirstChild(FirstChild(group));
    return caseObject ? caseObject->Children() : nullptr;
}

TUniversalObject* ResultRecordCopy(const TUniversalObject& resultObject) {
    return FirstChild(ChildByKey(resultObject, ExchangeAnchorKey));
}

TUniversalObject* ResultCaseObject(const TUniversalObject& resultObject) {
    return FirstChild(FirstChild(ChildByKey(resultObject, ExchangeCaseGroupKey)));
}

TUniversalObject* ResultErrorObject(const TUniversalObject& resultObject) {
    return ChildByKey(resultObject, ExchangeErrorKey);
}

// True even for a group that holds no load case.
bool HasCaseGroup(const TUniversalObject& resultObject) {
    return ChildByKey(resultObject, ExchangeCaseGroupKey) != nullptr;
}

// Only the results object found by FindById is cleared; a case without one is left unchanged.
void ClearCaseErrorMarks(TUniversalList& caseList) {
    TUniversalObject* results = caseList.FindById(DatenIdErgebnis, 0, true);
    if (results == nullptr) return;
    results->SetWideString(std::u16string(), TErgebnis::IdErrorText);
    results->SetLongInt(0, TErgebnis::IdErrorTextId);
}

} // namespace quelvo::app
