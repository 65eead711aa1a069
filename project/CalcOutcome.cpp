#include "project/CalcOutcome.h"

#include "platform/win/FailureLog.h"
#include "platform/win/WideText.h"

namespace quelvo::app {

int32_t TCalcObjectOutcome::FailureTextId() const {
    if (ForcesRun && ForcesResult > 0) return ForcesResult;
    if (DesignRun && DesignResult > 0) return DesignResult;
    return CalcInitError;
}

std::string TCalcObjectOutcome::FailureLibrary() const {
    if (ForcesRun && ForcesResult > 0) return kAnchorForceLibrary;
    if (DesignRun && DesignResult > 0) return kDesignLibrary;
    return {};
}

int32_t CalcMessageTextId(int32_t code, const std::function<bool(int32_t)>& hasText) {
    if (code <= 0) return CalcInitError;
    if (hasText(code)) return code;
    Win::LogFailure("Calculation answered " + std::to_string(code) + ", a code without a text");
    return CalcInitError;
}

TCause CalcFailureCause(int32_t code, const std::string& library, const TCause& fault,
                        const std::function<bool(int32_t)>& hasText) {
    if (!fault.Empty()) return fault;
    if (code > 0 && !hasText(code) && !library.empty())
        return TCause(CauseText::CodeWithoutText, {library, std::to_string(code)});
    return {};
}

std::u16string CalcFailureLine(int32_t code, const std::string& library, const TCause& fault,
                               const TCauseTexts& texts) {
    const auto hasText = [&](int32_t t) { return texts && !texts(t).empty(); };
    const auto text = [&](int32_t t) { return texts ? texts(t) : std::u16string(); };
    const int32_t id = CalcMessageTextId(code, hasText);
    if (id != CalcInitError) return text(id) + u" " + text(TextId::PleaseReengineerTheSystem);
    const TCause cause = CalcFailureCause(code, library, fault, hasText);
    if (!cause.Empty()) return text(id) + u" (" + cause.Say(texts) + u")";
    if (!library.empty()) return text(id) + u" (" + Win::Utf8ToUtf16(library) + u")";
    return text(id) + u" " + text(TextId::PleaseReengineerTheSystem);
}

TCause TCalcRunOutcome::ResultCause(const std::function<bool(int32_t)>& hasText) const {
    return CalcFailureCause(Result, ResultLibrary, Fault, hasText);
}

bool TCalcRunOutcome::AllCalculated() const {
    for (const TCalcObjectOutcome& o : Objects)
        if (!o.Calculated()) return false;
    return true;
}

} // namespace quelvo::app
