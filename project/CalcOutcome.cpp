#include "project/CalcOutcome.h"

namespace quelvo::app {

int32_t TCalcObjectOutcome::FailureTextId() const {
    if (ForcesRun && ForcesResult > 0) return ForcesResult;
    if (DesignRun && DesignResult > 0) return DesignResult;
    return CalcInitError;
}

bool TCalcRunOutcome::AllCalculated() const {
    for (const TCalcObjectOutcome& o : Objects)
        if (!o.Calculated()) return false;
    return true;
}

} // namespace quelvo::app
