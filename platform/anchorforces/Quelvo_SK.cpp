// The export of the anchor-force library: reads the exchange tree from the caller's stream,
// calculates every case and writes the tree back. Nothing leaves the export but its result:
// any failure answers -1 with the caller's stream as it came.

#include <cstdint>
#include <vector>

#include "QuelvoCalc.h"
#include "SKCase.h"
#include "UniObject.h"

namespace {

constexpr int32_t ExchangeFormatVersion = 15;
// Largest stream accepted from the caller (the trees are a few kilobytes).
constexpr int64_t MaxStreamSize = int64_t(1) << 30;

bool ReadCallerStream(const TStreamRef& ref, std::vector<uint8_t>& bytes) {
    const int64_t size = ref.GetSize(ref.stream);
    if (size < 0 || size > MaxStreamSize) return false;
    bytes.resize(static_cast<size_t>(size));
    return size == 0 || ref.ReadAt(ref.stream, 0, bytes.data(), size) == size;
}

bool WriteCallerStream(const TStreamRef& ref, const std::vector<uint8_t>& bytes) {
    ref.Clear(ref.stream);
    const auto size = static_cast<int64_t>(bytes.size());
    return size == 0 || ref.Write(ref.stream, bytes.data(), size) == size;
}

int32_t Calculate(TStreamRef** stream) {
    if (!stream || !*stream) return -1;
    const TStreamRef& ref = **stream;
    if (!ref.GetSize || !ref.ReadAt || !ref.Clear || !ref.Write) return -1;

    // The store of this library reports every error as an exception; it never shows one.
    UniErrorsAsMessages = false;
    UniIndexErrorsAsMessages = false;
    UniRangeErrorsAsMessages = false;

    std::vector<uint8_t> input;
    if (!ReadCallerStream(ref, input)) return -1;
    TMemoryStream in(input);
    TUniversalList tree;
    if (!tree.LoadFromStream(in, "", true)) return -1;

    sk::CalculateTree(tree);

    // The whole answer is built before the caller's stream is touched.
    TMemoryStream out;
    if (!tree.SaveToStream(out, false, "", ExchangeFormatVersion)) return -1;
    if (!WriteCallerStream(ref, out.Bytes())) {
        WriteCallerStream(ref, input); // put back what the caller gave
        return -1;
    }
    return 0;
}

} // namespace

extern "C" int32_t calc(TStreamRef** stream) {
    try {
        return Calculate(stream);
    } catch (...) {
        return -1;
    }
}
