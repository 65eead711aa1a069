#pragma once
// The help contexts that the program's dialogs carry (the help file's topic numbers).

namespace HelpContext {
constexpr int ConnectionProfile = 21102; // the connection-profile dialog
constexpr int ClearanceHole = 21108;     // the clearance-hole dialog
} // namespace HelpContext
