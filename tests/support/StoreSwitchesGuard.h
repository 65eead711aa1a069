#pragma once
// The one guard of the store's global switches for tests: it saves every switch, setting and
// hook of the store when made and puts them all back when it goes, also when the test fails
// half-way (an assertion leaves the scope, the guard still restores).

#include "dataobjects/UniErrors.h"

#include <cstdint>
#include <functional>

class TStoreSwitchesGuard {
public:
    TStoreSwitchesGuard()
        : FErrors(UniErrorsAsMessages), FIndex(UniIndexErrorsAsMessages), FRange(UniRangeErrorsAsMessages),
          FSkipObsolete(UniSkipObsoleteKinds), FPackMode(UniPackMode), FUserLevel(UniUserLevel),
          FOnError(UniOnError), FSettings(UniFormatSettings), FNow(UniNowFunction) {}
    ~TStoreSwitchesGuard() {
        UniErrorsAsMessages = FErrors;
        UniIndexErrorsAsMessages = FIndex;
        UniRangeErrorsAsMessages = FRange;
        UniSkipObsoleteKinds = FSkipObsolete;
        UniPackMode = FPackMode;
        UniUserLevel = FUserLevel;
        UniOnError = FOnError;
        UniFormatSettings = FSettings;
        UniNowFunction = FNow;
    }
    TStoreSwitchesGuard(const TStoreSwitchesGuard&) = delete;
    TStoreSwitchesGuard& operator=(const TStoreSwitchesGuard&) = delete;

private:
    bool FErrors, FIndex, FRange, FSkipObsolete;
    uint8_t FPackMode, FUserLevel;
    TUniOnError FOnError;
    TUniFormatSettings FSettings;
    std::function<double()> FNow;
};
