#pragma once
// Helpers of the store's tests: captured reports and switches restored after each test.

#include "tests/support/StoreSwitchesGuard.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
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

// A fresh folder for one test, removed afterwards.
class TTempFolder {
public:
    TTempFolder() {
        Path = std::filesystem::temp_directory_path() /
               ("store-test-" + std::to_string(::getpid()) + "-" + std::to_string(Next++));
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path);
    }
    ~TTempFolder() {
        std::error_code ec;
        std::filesystem::permissions(Path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(Path, ec);
    }
    std::string File(const std::string& name) const { return (Path / name).string(); }
    size_t EntryCount() const {
        return size_t(
            std::distance(std::filesystem::directory_iterator(Path), std::filesystem::directory_iterator()));
    }
    std::filesystem::path Path;
    static inline int Next = 0;
};
