/*
 * Turns the return codes of the two calculation libraries into message text ids, causes and a
 * single user-facing line. Codes of zero or below, and codes without a text, fall back to
 * CalcInitError, and a positive code without a text is logged. A run-level result or fault takes
 * precedence; only when the run itself succeeded is the first failing object's failure reported.
 */
#include "project/CalcOutcome.h"

#include "platform/win/FailureLog.h"
#include "platform/win/WideText.h"

namespace quelvo::app {

TCalcObjectOutcome::TFailure TCalcObjectOutcome::Failure() const {
    // The forces library is checked first, so when both libraries failed for an object, the forces
    // failure is the one reported.
    if (ForcesRun && ForcesResult != 0) return {ForcesResult, kAnchorForceLibrary, ForcesWords};
    if (DesignRun && DesignResult != 0) return {DesignResult, kDesignLibrary, DesignWords};
    return {};
}

int32_t CalcMessageTextId(int32_t code, const std::function<bool(int32_t)>& hasText) {
    if (code <= 0) return CalcInitError;
    if (hasText(code)) return code;
    Win::LogFailure("Calculation answered " + std::to_string(code) + ", a code without a text");
    return CalcInitError;
}

TCause CalcFailureCause(int32_t code, const std::string& library, const TCause& fault,
                        const std::function<bool(int32_t)>& hasText, const std::string& words) {
    if (!fault.Empty()) return fault;
    if (library.empty()) return {};
    TCause cause;
    // A code with a text of its own needs no cause. Zero adds none, and a negative code always
    // adds CodeWithoutText.
    if (code != 0 && !(code > 0 && hasText(code)))
        cause = TCause(CauseText::CodeWithoutText, {library, std::to_string(code)});
    if (!words.empty()) cause.Then(CauseText::LibrarySays, {library, words});
    return cause;
}

std::u16string CalcFailureLine(int32_t code, const std::string& library, const TCause& fault,
                               const TCauseTexts& texts, const std::string& words) {
    const auto hasText = [&](int32_t t) { return texts && !texts(t).empty(); };
    const auto text = [&](int32_t t) { return texts ? texts(t) : std::u16string(); };
    const int32_t id = CalcMessageTextId(code, hasText);
    // A known code is shown by its own text, with the library's words only as a parenthesis. The
    // fault argument is not used on this path.
    if (id != CalcInitError) {
        // The code says itself; the library's words say which of its input it refused.
        std::u16string line = text(id);
        const TCause said = CalcFailureCause(code, library, {}, hasText, words);
        if (!said.Empty()) line += u" (" + said.Say(texts) + u")";
        return line + u" " + text(TextId::PleaseReengineerTheSystem);
    }
    const TCause cause = CalcFailureCause(code, library, fault, hasText, words);
    if (!cause.Empty()) return text(id) + u" (" + cause.Say(texts) + u")";
    // With neither a cause nor library words, the library's name alone is given in parentheses,
    // and the closing request is left off.
    if (!library.empty()) return text(id) + u" (" + Win::Utf8ToUtf16(library) + u")";
    return text(id) + u" " + text(TextId::PleaseReengineerTheSystem);
}

TCause TCalcRunOutcome::ResultCause(const std::function<bool(int32_t)>& hasText) const {
    return CalcFailureCause(Result, ResultLibrary, Fault, hasText, ResultWords);
}

TCalcRunOutcome::TNotice TCalcRunOutcome::Notice(const std::function<bool(int32_t)>& hasText) const {
    // Per-object failures are consulted only when the run reported 0 and no fault. Objects are
    // checked in order, and the first one with a failing library wins.
    if (Result == 0 && Fault.Empty())
        for (const TCalcObjectOutcome& o : Objects) {
            const TCalcObjectOutcome::TFailure f = o.Failure();
            if (f.Library.empty()) continue;
            return {CalcMessageTextId(f.Code, hasText),
                    CalcFailureCause(f.Code, f.Library, {}, hasText, f.Words)};
        }
    return {CalcMessageTextId(Result, hasText), ResultCause(hasText)};
}

bool TCalcRunOutcome::AllCalculated() const {
    for (const TCalcObjectOutcome& o : Objects)
        if (!o.Calculated()) return false;
    // An empty object list counts as all calculated.
    return true;
}

} // namespace quelvo::app
