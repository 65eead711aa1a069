#pragma once
// Helpers of the store's tests: captured reports and switches restored after each test.

#include "tests/support/StoreSwitchesGuard.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataobjects/UniObject.h"

struct TCapturedReport {
    std::string Text;
    TUniMsgDlgType Type;
    TUniMsgDlgButtons Buttons;
    int32_t HelpContext;
};

// Captures every report of the store and restores the switches and settings when it goes
// (through the one guard of the store's switches).
class TStoreScope : private TStoreSwitchesGuard {
public:
    TStoreScope() {
        UniOnError = [this](const std::string& text, TUniMsgDlgType type, TUniMsgDlgButtons buttons,
                            int32_t help) {
            Reports.push_back({text, type, buttons, help});
            return 0;
        };
    }
    TStoreScope(const TStoreScope&) = delete;
    TStoreScope& operator=(const TStoreScope&) = delete;

    // All three kinds of error as messages (true) or exceptions (false).
    void Messages(bool on) { UniErrorsAsMessages = UniIndexErrorsAsMessages = UniRangeErrorsAsMessages = on; }
    std::string LastText() const { return Reports.empty() ? std::string() : Reports.back().Text; }

    std::vector<TCapturedReport> Reports;
};
