// A stand-in calculation library for the driver's tests. The test scripts what each calc call
// does (by call number) through the state the test program keeps for the library's role
// (FakeCalcState.h); every call is counted there. Built once for each role and once without the
// export calc; and once as a design library for the window tests, which answers every call with
// the value of the environment's QUELVO_FAKE_ANSWER (FAKE_ANSWER_FROM_ENVIRONMENT).
#include "calc/QuelvoCalc.h"
#include "tests/app/core/FakeCalcState.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#if !defined(FAKE_NO_CALC) && !defined(FAKE_ANSWER_FROM_ENVIRONMENT)
namespace {

// The role's state in the test program.
TFakeCalcState& State() {
    static auto* states = static_cast<TFakeCalcState*>(dlsym(RTLD_DEFAULT, "FakeCalcStates"));
    if (states == nullptr) throw std::runtime_error("the test program keeps no FakeCalcStates");
    return states[FAKE_ROLE];
}

} // namespace
#endif

extern "C" {

// Actions by call number (calls past the script return 0): a value >= 0 echoes the stream
// (or writes the reply, when one is set) and returns the value; -1 leaves the stream and
// returns -1 (calc_cause then says "fake cause"; after any other value but 0 "fake cause of <value>");
// FakeThrow raises a C++ exception; FakeGarbage writes three
// bytes and returns 0; FakeAppend writes three bytes after the stream's contents without clearing it first
// and returns 0.
enum { FakeThrow = 1000001, FakeGarbage = 1000002, FakeAppend = 1000003 };

#ifdef FAKE_ANSWER_FROM_ENVIRONMENT
static std::string LastCause;

// Leaves the stream as it came and answers QUELVO_FAKE_ANSWER (0 without); calc_cause then says
// QUELVO_FAKE_CAUSE where it is set, else "stand-in cause of <value>", and nothing after 0.
int32_t calc(TStreamRef**) {
    const char* answer = std::getenv("QUELVO_FAKE_ANSWER");
    const char* cause = std::getenv("QUELVO_FAKE_CAUSE");
    const int32_t value = answer != nullptr ? static_cast<int32_t>(std::strtol(answer, nullptr, 10)) : 0;
    LastCause = value == 0 ? "" : cause != nullptr ? cause : "stand-in cause of " + std::to_string(value);
    return value;
}

const char* calc_cause(void) {
    return LastCause.c_str();
}
#elif !defined(FAKE_NO_CALC)
// What calc_cause answers: "fake cause" after a call that returned -1, "fake cause of <value>"
// after one that returned another value but 0, else empty.
static std::string LastCause;

int32_t calc(TStreamRef** stream) {
    TFakeCalcState& state = State();
    const int32_t call = state.Calls++;
    const int32_t action =
        call < static_cast<int32_t>(state.Script.size()) ? state.Script[static_cast<size_t>(call)] : 0;
    LastCause = action == -1 ? "fake cause" : action == 0 ? "" : "fake cause of " + std::to_string(action);
    if (action == -1) return -1;
    if (action == FakeThrow) throw std::runtime_error("fake failure");
    TStreamRef* ref = *stream;
    if (action == FakeAppend) {
        const uint8_t tail[3] = {7, 8, 9};
        ref->Write(ref->stream, tail, 3);
        state.SeenSize = ref->GetSize(ref->stream);
        return 0;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(ref->GetSize(ref->stream)));
    if (!bytes.empty()) ref->ReadAt(ref->stream, 0, bytes.data(), static_cast<int64_t>(bytes.size()));
    if (action == FakeGarbage)
        bytes = {1, 2, 3};
    else if (!state.Reply.empty())
        bytes = state.Reply;
    ref->Clear(ref->stream);
    ref->Write(ref->stream, bytes.data(), static_cast<int64_t>(bytes.size()));
    state.SeenSize = ref->GetSize(ref->stream);
    return action == FakeGarbage ? 0 : action;
}

const char* calc_cause(void) {
    return State().Cause != nullptr ? State().Cause : LastCause.c_str();
}
#else
// Something to export besides: the library is otherwise sound.
__attribute__((visibility("default"))) int32_t FakeNoCalc() {
    return 0;
}
#endif
}
