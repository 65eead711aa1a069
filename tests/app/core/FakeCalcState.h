#pragma once
// What the stand-in calculation libraries do and saw, kept in the test program: the driver loads
// each library from its own copy in memory, so the test reaches that instance only through state
// both find here.

#include <cstdint>
#include <vector>

struct TFakeCalcState {
    std::vector<int32_t> Script; // the action of each call by call number (see FakeCalcLibrary.cpp)
    std::vector<uint8_t> Reply;  // written in place of the input when not empty
    int32_t Calls = 0;
    int64_t SeenSize = 0;        // the stream's size the last call saw when it ended
    const char* Cause = nullptr; // when set, what calc_cause answers in place of its own words
};

// One state per library: FakeForces the anchor-force library, FakeDesign the design library.
enum TFakeRole : int { FakeForces = 0, FakeDesign = 1 };
extern "C" TFakeCalcState FakeCalcStates[2];
