/*
 * Prepares and runs the calculations the main window starts. BuildCandidateResults rebuilds the
 * project's result list from the catalogue records and writes each passing record's values into
 * the project before copying it into a case. CalculateSelectedAnchorCase runs the driver on a
 * separate tree for the selected anchor, copies the returned case into the project and judges the
 * outcome. CheckAnchorLayout runs only the pre-check for one record and extracts its first
 * message.
 */
#include "app/core/CalcCandidates.h"

#include "app/core/AnchorFilter.h"
#include "dataobjects/UniObject.h"
#include "project/AnchorRecord.h"
#include "project/CalcExchangeTree.h"
#include "project/DatenformatErgebnis.h"
#include "project/Extini_nav.h"
#include "project/ProjectDocument.h"

namespace quelvo::app {

int32_t BuildCandidateResults(TParameters& doc, const TExNav& nav) {
    doc.ZeroResults();
    doc.ResultList->Clear();
    TUniversalList errors;
    // ids is created after the list is cleared and shared by every result object, case and error
    // child added below.
    TExchangeIds ids(*doc.ResultList);
    const TUniversalList& anchors = nav.Anchors();
    // i is the record's catalogue index, not the result's position; skipped records still use up
    // their index.
    for (int32_t i = 0; i < anchors.Count(); ++i) {
        const TUniversalObject* rec = anchors.Items(i);
        if (!IsCalcCandidate(rec, doc)) continue;
        TUniversalObject* result = AddResultObject(*doc.ResultList, rec, i, &ids);
        if (result == nullptr) continue;
        // errors is reused for every record, so it is emptied before each pre-check; otherwise
        // AddResultErrors would also copy an earlier record's messages.
        errors.Clear();
        if (nav.CheckLayout(*doc.AnchorList, *doc.Geometry, *doc.Material, doc.Settings.get(),
                            *doc.ProjectData, rec, &errors)) {
            // These writes come before AddResultCase because the case is cloned from the project
            // list and must carry this record's values; the next record overwrites them.
            UpdateLeverArm(*doc.Geometry, rec);
            ApplyConcreteClass(*doc.Material, rec);
            AddResultCase(*doc.ResultList, *result, i, *doc.ProjectList, &ids);
        } else {
            AddResultErrors(*doc.ResultList, *result, errors, &ids);
        }
    }
    return doc.ResultList->Count();
}

TSelectedCalcResult CalculateSelectedAnchorCase(TParameters& doc,
                                                const std::optional<std::string>& libraryFolder) {
    TSelectedCalcResult r;
    // Without a selected anchor the defaults stand: CalcInitError, nothing calculated, and the
    // project untouched.
    if (doc.SelectedAnchor == nullptr) return r;
    const std::unique_ptr<TUniversalList> tree =
        BuildSelectedAnchorTree(doc.SelectedAnchor, *doc.ProjectList);
    // The tree is discarded on return; only the case copied below reaches the project.
    const TCalcRunOutcome outcome = CalcWithDlls(true, *tree, {}, libraryFolder);
    r.Result = outcome.Result;
    r.Fault = outcome.Fault;
    r.FaultLibrary = outcome.FaultLibrary;
    r.ResultLibrary = outcome.ResultLibrary;
    r.ResultWords = outcome.ResultWords;
    // Only object 0 is checked because the tree holds a single root object.
    r.Calculated = !outcome.Objects.empty() && outcome.Objects[0].Calculated();
    bool written = false;
    // When the tree has no case, the project is not assigned and Ok stays false.
    if (TUniversalList* caseList = SelectedAnchorCase(*tree)) {
        written = CaseHoldsVerdictResults(*caseList);
        doc.AssignFrom(*caseList);
        r.CaseReturned = true;
    }
    // GetErrorTextId is read after AssignFrom, so it is the returned case's mark, not the
    // project's earlier one.
    r.Ok = r.Result == 0 && r.Calculated && r.CaseReturned && doc.Results->GetErrorTextId() == 0 && written;
    // Both libraries answered 0 without a mark, but the checks' results are not there: the design
    // library did not calculate the case.
    if (!r.Ok && r.Result == 0 && r.Calculated && r.CaseReturned && doc.Results->GetErrorTextId() == 0) {
        r.Fault = TCause(CauseText::NoResultsWritten, {kDesignLibrary});
        r.FaultLibrary = kDesignLibrary;
    }
    return r;
}

TLayoutCheckResult CheckAnchorLayout(const TParameters& doc, const TExNav& nav, const TUniversalObject* rec) {
    TLayoutCheckResult r;
    TUniversalList errors;
    r.Passed = nav.CheckLayout(*doc.AnchorList, *doc.Geometry, *doc.Material, doc.Settings.get(),
                               *doc.ProjectData, rec, &errors);
    // A message is looked for only on failure. It is the first error object's first child's first
    // short property, when that property is a wide string; any missing level leaves Message empty.
    if (r.Passed || errors.Count() == 0) return r;
    const TUniversalObject* filed = errors.Items(0);
    if (filed->ChildList() == nullptr || filed->ChildList()->Count() == 0) return r;
    const TPropertyList_Short* props = filed->ChildList()->Items(0)->ShortPropList();
    if (props == nullptr || props->Count() == 0) return r;
    if (const auto* w = dynamic_cast<const TPr_WideString_Short*>(props->Items(0)))
        r.Message = nav.FormatMessage(w->GetValue(), w->Id());
    return r;
}

} // namespace quelvo::app
