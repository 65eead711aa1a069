#pragma once
// A case list as the design library leaves it: every result a verdict is judged by written, with
// the governing utilisation given (the other checks at 0). Cases built by hand for the overview's
// tests go through this, since a case goes to the libraries without those results.

#include "dataobjects/UniObject.h"
#include "project/DatenformatErgebnis.h"
#include "project/ResultIds.h"

inline void WriteVerdictResults(TUniversalList& caseList, double maxUtilisation) {
    TErgebnis results(&caseList);
    if (!results.Bind(&caseList)) return;
    for (int32_t id : ResultId::VerdictResults) results.Object()->SetDouble(0.0, id);
    results.SetMaxUtilisation(maxUtilisation);
}
