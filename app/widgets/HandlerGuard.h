#pragma once
// The one place where the program's commands and event handlers meet exceptions: Qt lets none
// cross its event loop, so every handler runs through RunGuarded, which shows the message of a
// store exception or any other std::exception in the standard error box and goes on.

#include <QString>

#include <functional>

// Runs the handler; an exception is shown and swallowed. True when the handler returned.
bool RunGuarded(const std::function<void()>& handler);
// The same with the message shown by showMessage (empty: not shown).
bool RunGuarded(const std::function<void()>& handler,
                const std::function<void(const QString& message)>& showMessage);

// The standard error box.
void ShowInErrorBox(const QString& message);

// Shows an exception's message; the standard error box unless replaced (tests record it).
extern std::function<void(const QString& message)> ShowExceptionMessage;
