/*
 * Builds and reads the object trees handed to the calculation libraries. Per-candidate result
 * objects are built from a catalogue record, a load case holding copies of the project objects,
 * and an error object. A separate tree is built for the selected anchor. TExchangeIds hands out
 * new ids without rescanning the tree, but only stays correct if every object added afterwards is
 * either created by its Add or passed to Fold. The case copies are stripped of error marks and
 * verdict results, so that what a run returns can be attributed to that run.
 */
#include "project/CalcExchangeTree.h"

#include "dataobjects/UniObject.h"
#include "dataobjects/UniStreamIO.h"
#include "project/DatenformatBase.h"
#include "project/DatenformatErgebnis.h"
#include "project/ResultIds.h"

namespace quelvo::app {

namespace {

// Deep-clones each top-level project object, then clears the copy's error marks and removes its
// verdict results. Only the copies change; the project list is left as it is.
void CopyProject(TUniversalList& caseList, const TUniversalList& projectList) {
    for (int32_t o = 0; o < projectList.Count(); ++o) caseList.AddClone(projectList.Items(o), true, true, 0);
    ClearCaseErrorMarks(caseList);
    DropCaseVerdictResults(caseList);
}

TUniversalObject* FirstChild(const TUniversalObject* object) {
    if (object == nullptr || object->ChildList() == nullptr || object->ChildList()->Count() == 0)
        return nullptr;
    return object->ChildList()->Items(0);
}

TUniversalObject* ChildByKey(const TUniversalObject& object, int32_t key) {
    return object.ChildList() ? object.ChildList()->FindByKey(key, true) : nullptr;
}

TUniversalObject* NewObject(TUniversalList& tree, TUniversalList& list, int32_t key, const std::string& name,
                            TExchangeIds* ids) {
    // With ids the next id comes from the folded counters. Without ids, AddWithNewId derives it
    // from the whole tree each time.
    return ids ? ids->Add(list, key, name) : list.AddWithNewId(&tree, key, name);
}

TUniversalObject* CloneInto(TUniversalList& list, const TUniversalObject* source, TExchangeIds* ids) {
    TUniversalObject* copy = list.AddClone(source, true, true, 0);
    // Folding the clone makes its own id and every id in its subtree count toward the next new id.
    if (ids) ids->Fold(copy);
    return copy;
}

} // namespace

TExchangeIds::TExchangeIds(const TUniversalList& tree) {
    for (int32_t i = 0; i < tree.Count(); ++i) Fold(tree.Items(i));
}

// Only the highest level matters. Ids on lower levels are ignored, and reaching a higher level
// resets the smallest id. Example: folding (-5, level 0), then (-3, level 1), then (-7, level 0)
// leaves FSmallest -3 and FHighest 1, so Add next gives -4 on level 1.
void TExchangeIds::FoldId(int32_t id, uint8_t level) {
    if (level == FHighest) {
        FSmallest = std::min(FSmallest, id);
    } else if (level > FHighest) {
        FSmallest = id;
        FHighest = level;
    }
}

void TExchangeIds::Fold(const TUniversalObject* object) {
    if (object == nullptr) return;
    FoldId(object->Id, object->IdLevel);
    if (const TUniversalList* children = object->ChildList())
        for (int32_t i = 0; i < children->Count(); ++i) Fold(children->Items(i));
}

TUniversalObject* TExchangeIds::Add(TUniversalList& list, int32_t key, const std::string& name) {
    // The store's rule of NextFreeId on the folded smallest id and highest level.
    int32_t id = FSmallest - 1;
    uint8_t level = FHighest;
    // No id is left when the highest level is 255 and its numbering has run down to the bottom;
    // the store's list error is raised instead.
    if (FSmallest == INT32_MIN || (id == -2147483647 && FHighest == 255)) {
        UniFail<EUniListError>(UniMessagesNow(), UniText::NoFreeId);
        return nullptr;
    }
    // When the next id would be -2147483647, numbering restarts at -1 on the next level up.
    if (id == -2147483647) {
        id = -1;
        level = static_cast<uint8_t>(FHighest + 1);
    }
    TUniversalObject* object = list.Add(id, level, key, name);
    // Folding the new id makes the following Add give one lower. The id is not folded when the
    // store refused the object.
    if (object != nullptr) FoldId(id, level);
    return object;
}

TUniversalObject* AddResultObject(TUniversalList& resultList, const TUniversalObject* rec, int32_t index,
                                  TExchangeIds* ids) {
    const std::string i = std::to_string(index);
    // The result object takes the record's id on level 0 rather than a new id. It is folded so
    // that a later new id cannot collide with it.
    TUniversalObject* result = resultList.Add(rec->Id, 0, 0, "ErgebnisObj " + i);
    if (result == nullptr) return nullptr;
    if (ids) ids->Fold(result);
    TUniversalObject* anchor =
        NewObject(resultList, *result->Children(), ExchangeAnchorKey, "DuebelObject " + i, ids);
    if (anchor != nullptr) CloneInto(*anchor->Children(), rec, ids);
    return result;
}

TUniversalList* AddResultCase(TUniversalList& resultList, TUniversalObject& resultObject, int32_t index,
                              const TUniversalList& projectList, TExchangeIds* ids) {
    TUniversalObject* group =
        NewObject(resultList, *resultObject.Children(), ExchangeCaseGroupKey, "Lastfaelle ", ids);
    if (group == nullptr) return nullptr;
    TUniversalObject* loadCase =
        NewObject(resultList, *group->Children(), 0, "Lastfall " + std::to_string(index), ids);
    if (loadCase == nullptr) return nullptr;
    TUniversalObject* caseObject = NewObject(resultList, *loadCase->Children(), 0, "Params 0", ids);
    if (caseObject == nullptr) return nullptr;
    CopyProject(*caseObject->Children(), projectList);
    // The project copies were added by AddClone, not through ids, so each is folded here to keep
    // the counters in step with the tree.
    if (ids)
        for (int32_t o = 0; o < caseObject->ChildList()->Count(); ++o)
            ids->Fold(caseObject->ChildList()->Items(o));
    return caseObject->Children();
}

TUniversalObject* AddResultErrors(TUniversalList& resultList, TUniversalObject& resultObject,
                                  const TUniversalList& errorList, TExchangeIds* ids) {
    TUniversalObject* errors =
        NewObject(resultList, *resultObject.Children(), ExchangeErrorKey, "Fehlerobject ", ids);
    if (errors == nullptr) return nullptr;
    // Only the children of errorList's first object are copied. An empty list, or a first object
    // without children, leaves the error object empty.
    if (errorList.Count() > 0 && errorList.Items(0)->ChildList() != nullptr) {
        const TUniversalList& filed = *errorList.Items(0)->ChildList();
        for (int32_t m = 0; m < filed.Count(); ++m) CloneInto(*errors->Children(), filed.Items(m), ids);
    }
    return errors;
}

std::unique_ptr<TUniversalList> BuildSelectedAnchorTree(const TUniversalObject* rec,
                                                        const TUniversalList& projectList) {
    auto tree = std::make_unique<TUniversalList>();
    // The root takes id 0 on level 0. Every object below it gets a new id from the tree through
    // AddWithNewId.
    TUniversalObject* root = tree->Add(0, 0, 0, std::string());
    TUniversalList& top = *root->Children();
    top.AddWithNewId(tree.get(), ExchangeAnchorKey, "Duebelobject")->Children()->AddClone(rec, true, true, 0);
    TUniversalObject* group = top.AddWithNewId(tree.get(), ExchangeCaseGroupKey, "Lastfaelle");
    TUniversalObject* loadCase = group->Children()->AddWithNewId(tree.get(), 0, "Lastfall 1");
    TUniversalObject* caseObject = loadCase->Children()->AddWithNewId(tree.get(), 0, "Item1");
    CopyProject(*caseObject->Children(), projectList);
    return tree;
}

TUniversalList* SelectedAnchorCase(const TUniversalList& tree) {
    if (tree.Count() == 0) return nullptr;
    const TUniversalObject* root = tree.Items(0);
    const TUniversalObject* group = ChildByKey(*root, ExchangeCaseGroupKey);
    // FirstChild answers nullptr for a nullptr argument, so a missing group or load case passes
    // nullptr down the chain and the function answers nullptr.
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

bool HasCaseGroup(const TUniversalObject& resultObject) {
    return ChildByKey(resultObject, ExchangeCaseGroupKey) != nullptr;
}

void ClearCaseErrorMarks(TUniversalList& caseList) {
    TUniversalObject* results = caseList.FindById(DatenIdErgebnis, 0, true);
    if (results == nullptr) return;
    // Both the error text and its text id are reset, so that neither mark is left over from an
    // earlier calculation.
    results->SetWideString(std::u16string(), TErgebnis::IdErrorText);
    results->SetLongInt(0, TErgebnis::IdErrorTextId);
}

void DropCaseVerdictResults(TUniversalList& caseList) {
    TUniversalObject* results = caseList.FindById(DatenIdErgebnis, 0, true);
    TPropertyList_Short* props = results ? results->ShortPropList() : nullptr;
    if (props == nullptr) return;
    // After this, CaseHoldsVerdictResults on the same list answers false until a run writes the
    // results again.
    for (int32_t id : ResultId::VerdictResults) props->DeleteById(id);
}

bool CaseHoldsVerdictResults(const TUniversalList& caseList) {
    const TUniversalObject* results = caseList.FindById(DatenIdErgebnis, 0, true);
    if (results == nullptr) return false;
    for (int32_t id : ResultId::VerdictResults) {
        double value = 0;
        // One missing result, or one not held as a number, is enough to mark the case as not
        // calculated by the returning run.
        if (results->GetDouble(id, value) == nullptr) return false;
    }
    return true;
}

} // namespace quelvo::app
