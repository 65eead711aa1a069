// A stand-in calculation library for the driver's tests. The test scripts what each calc call
// does (by call number) through FakeScript; every call is counted. Built once with the export
// calc and once without it.
#include "calc/QuelvoCalc.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {
std::vector<int32_t> Script;
std::vector<uint8_t> Reply;
int32_t Calls = 0;
int64_t SeenSize = 0;
} // namespace

extern "C" {

// Actions by call number (calls past the script return 0): a value >= 0 echoes the stream
// (or writes the reply, when one is set) and returns the value; -1 leaves the stream and
// returns -1; FakeThrow raises a C++ exception; FakeGarbage writes three bytes and returns 0;
// FakeAppend writes three bytes after the stream's contents without clearing it first and
// returns 0. FakeSeenSize answers the stream's size the last call saw when it ended.
enum { FakeThrow = 1000001, FakeGarbage = 1000002, FakeAppend = 1000003 };

__attribute__((visibility("default"))) void FakeScript(const int32_t* actions, int32_t count) {
    Script.assign(actions, actions + count);
    Calls = 0;
    Reply.clear();
}

__attribute__((visibility("default"))) void FakeSetReply(const uint8_t* bytes, int64_t count) {
    Reply.assign(bytes, bytes + count);
}

__attribute__((visibility("default"))) int32_t FakeCalls() {
    return Calls;
}

__attribute__((visibility("default"))) int64_t FakeSeenSize() {
    return SeenSize;
}

#ifndef FAKE_NO_CALC
int32_t calc(TStreamRef** stream) {
    const int32_t call = Calls++;
    const int32_t action = call < static_cast<int32_t>(Script.size()) ? Script[static_cast<size_t>(call)] : 0;
    if (action == -1) return -1;
    if (action == FakeThrow) throw std::runtime_error("fake failure");
    TStreamRef* ref = *stream;
    if (action == FakeAppend) {
        const uint8_t tail[3] = {7, 8, 9};
        ref->Write(ref->stream, tail, 3);
        SeenSize = ref->GetSize(ref->stream);
        return 0;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(ref->GetSize(ref->stream)));
    if (!bytes.empty()) ref->ReadAt(ref->stream, 0, bytes.data(), static_cast<int64_t>(bytes.size()));
    if (action == FakeGarbage)
        bytes = {1, 2, 3};
    else if (!Reply.empty())
        bytes = Reply;
    ref->Clear(ref->stream);
    ref->Write(ref->stream, bytes.data(), static_cast<int64_t>(bytes.size()));
    SeenSize = ref->GetSize(ref->stream);
    return action == FakeGarbage ? 0 : action;
}
#endif
}
