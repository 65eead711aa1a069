#pragma once
// The calculation exchange trees: what the program hands to the calculation libraries.
//
// Calculation of all candidates, one result object per candidate with catalogue index i, in
// the project document's result list (new ids from that list's id tree):
//   "ErgebnisObj " + i (key 0, type id = the catalogue record's id)
//     "DuebelObject " + i (key 1)      > deep copy of the catalogue record
//     "Lastfaelle " (key 2)            > "Lastfall " + i > "Params 0" > copies of the project objects
//  or "Fehlerobject " (key 3)          > copies of the layout pre-check's messages
// Calculation of the selected anchor, in a root list of its own:
//   root (key 0) > "Duebelobject" (key 1) > copy of the record
//                > "Lastfaelle" (key 2) > "Lastfall 1" > "Item1" > copies of the project objects
// The trailing blanks are part of the names; the libraries find the objects by key.

#include <cstdint>
#include <memory>
#include <string>

class TUniversalList;
class TUniversalObject;

namespace quelvo::app {

enum : int32_t { ExchangeAnchorKey = 1, ExchangeCaseGroupKey = 2, ExchangeErrorKey = 3 };

// New ids of a growing id tree: the store's rule (one below the smallest id of the highest id
// level in the tree, AddWithNewId) without walking the whole tree for every new object. It
// starts from the tree as it is and must see every object added to the tree afterwards: the
// ones it adds itself, and every other subtree through Fold.
class TExchangeIds {
public:
    explicit TExchangeIds(const TUniversalList& tree);
    // Adds an object with the next new id to list (an object of the tree); nullptr when no id
    // is left (the store's list error).
    TUniversalObject* Add(TUniversalList& list, int32_t key, const std::string& name);
    // Takes the ids of an object and its subtree into account.
    void Fold(const TUniversalObject* object);

private:
    int32_t FSmallest = -1;
    uint8_t FHighest = 0;
    void FoldId(int32_t id, uint8_t level);
};

// Appends the result object of catalogue index i with its anchor object holding a copy of rec.
// Without ids the new objects take the next free ids of the result list (AddWithNewId).
TUniversalObject* AddResultObject(TUniversalList& resultList, const TUniversalObject* rec, int32_t index,
                                  TExchangeIds* ids = nullptr);
// Adds the case group, load case and case object to a result object and copies every object
// of projectList into the case object (error marks of the copy cleared). Answers the case list.
TUniversalList* AddResultCase(TUniversalList& resultList, TUniversalObject& resultObject, int32_t index,
                              const TUniversalList& projectList, TExchangeIds* ids = nullptr);
// Adds the error object with a copy of every message child of the first object of errorList
// (the list CheckLayout filed into; an empty list gives an empty error object).
TUniversalObject* AddResultErrors(TUniversalList& resultList, TUniversalObject& resultObject,
                                  const TUniversalList& errorList, TExchangeIds* ids = nullptr);

// The temporary tree of the selected anchor.
std::unique_ptr<TUniversalList> BuildSelectedAnchorTree(const TUniversalObject* rec,
                                                        const TUniversalList& projectList);
// The case list of a returned selected-anchor tree: among the root object's children (top
// level only) the key-2 object, its first child and that child's first child; nullptr when
// any of them is missing.
TUniversalList* SelectedAnchorCase(const TUniversalList& tree);

// Parts of a result object (nullptr when absent): the copy of the catalogue record, the case
// list of the case object, the error object.
TUniversalObject* ResultRecordCopy(const TUniversalObject& resultObject);
TUniversalObject* ResultCaseObject(const TUniversalObject& resultObject);
TUniversalObject* ResultErrorObject(const TUniversalObject& resultObject);
bool HasCaseGroup(const TUniversalObject& resultObject);

// Clears the error marks (argument 1101, text id 1102) of the results object of a case list:
// a mark left over from an earlier calculation makes the design library skip the case.
void ClearCaseErrorMarks(TUniversalList& caseList);
// Frees the verdict results (ResultId::VerdictResults) of the results object of a case list: the
// case goes to the libraries without them, so that those a run returns are the ones it wrote.
void DropCaseVerdictResults(TUniversalList& caseList);
// Whether the results object of a case list holds every verdict result (as a number): the case
// was calculated by the run that returned it.
bool CaseHoldsVerdictResults(const TUniversalList& caseList);

} // namespace quelvo::app
