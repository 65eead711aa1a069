// The export of the anchor-force library: reads the exchange tree from the caller's stream,
// calculates every case and writes the tree back. Nothing leaves the export but its result: a
// tree whose data cannot be calculated answers CalcInputInvalid, any other failure -1, both with
// the caller's stream as it came. The cause of either is written to the failure log, where the
// developer finds it beside the program's own line about the call, and kept for calc_cause, from
// which the program's driver tells it to the engineer.

#include <cstdint>
#include <vector>

#include "anchorforces/SKCase.h"
#include "calc/CalcCause.h"
#include "calc/CalcStreamIO.h"
#include "calc/QuelvoCalc.h"
#include "dataobjects/UniObject.h"
#include "platform/win/FailureLog.h"

#include <string>

namespace {

// Logs why the call ends with code, keeps it for calc_cause and answers code.
int32_t Fail(int32_t code, const std::string& cause) {
    Win::LogFailure("Quelvo_SK.so: calc answers " + std::to_string(code) + ": " + cause);
    quelvo::calc::KeepLastCause(cause);
    return code;
}

int32_t Calculate(TStreamRef** stream) {
    if (!stream || !*stream) return Fail(-1, "no stream was passed");
    const TStreamRef& ref = **stream;
    if (!ref.GetSize || !ref.ReadAt || !ref.Clear || !ref.Write)
        return Fail(-1, "the stream lacks one of its operations");

    // The store of this library reports every error as an exception; it never shows one.
    UniErrorsAsMessages = false;
    UniIndexErrorsAsMessages = false;
    UniRangeErrorsAsMessages = false;

    TStreamBytes input;
    if (!quelvo::calc::ReadExchangeStream(ref, input))
        return Fail(-1, "the caller's stream could not be read (size " +
                            std::to_string(ref.GetSize(ref.stream)) + ")");
    // The input is read where it lies and handed back for the failure path below.
    TUniversalList tree;
    {
        TMemoryStream in(std::move(input));
        bool loaded = false;
        std::string why = "the store answered no";
        try {
            loaded = tree.LoadFromStream(in, "", false);
        } catch (...) {
            why = Win::HandledExceptionText();
        }
        input = in.TakeBytes();
        if (!loaded) return Fail(-1, "the exchange tree could not be read: " + why);
    }

    try {
        sk::CalculateTree(tree);
    } catch (const sk::ESKTreeError& e) {
        return Fail(CalcInputInvalid, e.what());
    }

    // The whole answer is built before the caller's stream is touched.
    TMemoryStream out;
    if (!tree.SaveToStream(out, false, "", CalcExchangeVersion))
        return Fail(-1, "the calculated tree could not be written");
    // A failed answer puts back what the caller gave.
    if (!quelvo::calc::AnswerExchangeStream(ref, out.TakeBytes(), input))
        return Fail(-1, "the answer could not be written into the caller's stream");
    return 0;
}

} // namespace

extern "C" int32_t calc(TStreamRef** stream) {
    quelvo::calc::ClearLastCause();
    try {
        return Calculate(stream);
    } catch (...) {
        try {
            return Fail(-1, Win::HandledExceptionText());
        } catch (...) {
            return -1;
        }
    }
}

extern "C" const char* calc_cause(void) {
    return quelvo::calc::LastCause();
}
