#pragma once
// The message boxes of the framework's tables. A test may put a recorder in place of the box.

#include <functional>
#include <string>

enum class TCADMessageType : uint8_t { Warning, Error };

// Shows the text in a message box with an OK button (or hands it to the hook when one is set).
void ShowCADMessage(const std::string& Text, TCADMessageType Type);
extern std::function<void(const std::string&, TCADMessageType)> CADMessageHook;
