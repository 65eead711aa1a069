#pragma once
// The cause a calculation library keeps for calc_cause: why its last calc call on this thread did
// not answer 0. It lives in a fixed buffer per thread, which needs no destructor: a library that
// is unloaded leaves no memory of it behind (a thread_local string would be freed only when its
// thread ends, after the library's code is gone).

#include "calc/QuelvoCalc.h"

#include <cstddef>
#include <cstring>
#include <string_view>

namespace quelvo::calc {

inline constexpr std::size_t LastCauseSize = CalcCauseSize;

inline char* LastCauseBuffer() {
    thread_local char buffer[LastCauseSize] = {};
    return buffer;
}

// Keeps cause, cut at a character's start where it is longer than the buffer holds (UTF-8).
inline void KeepLastCause(std::string_view cause) {
    std::size_t n = cause.size() < LastCauseSize ? cause.size() : LastCauseSize - 1;
    while (n > 0 && n < cause.size() && (static_cast<unsigned char>(cause[n]) & 0xC0) == 0x80) --n;
    char* buffer = LastCauseBuffer();
    std::memcpy(buffer, cause.data(), n);
    buffer[n] = '\0';
}

inline void ClearLastCause() {
    LastCauseBuffer()[0] = '\0';
}

inline const char* LastCause() {
    return LastCauseBuffer();
}

} // namespace quelvo::calc
