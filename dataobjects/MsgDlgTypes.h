#pragma once
// Message dialog types and buttons: the one definition for the store's reports, the language
// loader's caption tables and the localized message dialogs. Values as the desktop toolkit
// numbers them (the order of the caption tables).

#include <cstdint>
#include <initializer_list>

enum TMsgDlgType : int { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : int {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp
};
constexpr int MsgDlgBtnCount = 11;

// A set of dialog buttons, written as {mbYes, mbNo}.
class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
        for (TMsgDlgBtn b : buttons) bits_ |= Bit(b);
    }
    constexpr bool Contains(TMsgDlgBtn b) const { return (bits_ & Bit(b)) != 0; }
    constexpr void Include(TMsgDlgBtn b) { bits_ |= Bit(b); }
    constexpr bool Empty() const { return bits_ == 0; }
    // The set as bits, bit n for button n.
    constexpr uint32_t Bits() const { return bits_; }
    friend constexpr bool operator==(TMsgDlgButtons a, TMsgDlgButtons b) { return a.bits_ == b.bits_; }

private:
    static constexpr uint32_t Bit(TMsgDlgBtn b) {
        return (b >= 0 && b < MsgDlgBtnCount) ? (1u << static_cast<unsigned>(b)) : 0u;
    }
    uint32_t bits_ = 0;
};
