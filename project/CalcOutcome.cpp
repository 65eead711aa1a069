#include "project/CalcOutcome.h"

#include "platform/win/FailureLog.h"

namespace quelvo::app {

int32_t TCalcObjectOutcome::FailureTextId() const {
    if (ForcesRun && ForcesResult > 0) return ForcesResult;
    if (DesignRun && DesignResult > 0) return DesignResult;
    return CalcInitError;
}

int32_t CalcMessageTextId(int32_t code, const std::function<bool(int32_t)>& hasText) {
    if (code <= 0) return CalcInitError;
    if (hasText(code)) return code;
    Win::LogFailure("Calculation answered " + std::to_string(code) + ", a code without a text");
    return CalcInitError;
}

bool TCalcRunOutcome::AllCalculated() const {
    for (const TCalcObjectOutcome& o : Objects)
        if (!o.Calculated()) return false;
    return true;
}

} // namespace quelvo::app
