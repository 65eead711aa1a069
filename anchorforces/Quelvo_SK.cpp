// The export of the anchor-force library: reads the exchange tree from the caller's stream,
// calculates every case and writes the tree back. Nothing leaves the export but its result: a
// tree whose data cannot be calculated answers CalcInputInvalid, any other failure -1, both with
// the caller's stream as it came.

#include <cstdint>
#include <vector>

#include "anchorforces/SKCase.h"
#include "calc/CalcStreamIO.h"
#include "calc/QuelvoCalc.h"
#include "dataobjects/UniObject.h"

namespace {

int32_t Calculate(TStreamRef** stream) {
    if (!stream || !*stream) return -1;
    const TStreamRef& ref = **stream;
    if (!ref.GetSize || !ref.ReadAt || !ref.Clear || !ref.Write) return -1;

    // The store of this library reports every error as an exception; it never shows one.
    UniErrorsAsMessages = false;
    UniIndexErrorsAsMessages = false;
    UniRangeErrorsAsMessages = false;

    TStreamBytes input;
    if (!quelvo::calc::ReadExchangeStream(ref, input)) return -1;
    // The input is read where it lies and handed back for the failure path below.
    TUniversalList tree;
    {
        TMemoryStream in(std::move(input));
        const bool loaded = tree.LoadFromStream(in, "", false);
        input = in.TakeBytes();
        if (!loaded) return -1;
    }

    try {
        sk::CalculateTree(tree);
    } catch (const sk::ESKTreeError&) {
        return CalcInputInvalid;
    }

    // The whole answer is built before the caller's stream is touched.
    TMemoryStream out;
    if (!tree.SaveToStream(out, false, "", CalcExchangeVersion)) return -1;
    // A failed answer puts back what the caller gave.
    return quelvo::calc::AnswerExchangeStream(ref, out.TakeBytes(), input) ? 0 : -1;
}

} // namespace

extern "C" int32_t calc(TStreamRef** stream) {
    try {
        return Calculate(stream);
    } catch (...) {
        return -1;
    }
}
