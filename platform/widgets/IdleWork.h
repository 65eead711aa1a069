#pragma once
// Work for the moment the program is idle after its start: run once, the first time the event
// loop is about to wait for input while the window is on screen (its first frame is shown).

#include <functional>

class QWidget;

// Runs work once, from the event loop, the first time it is about to wait for input with window
// exposed; never when window goes first (the work is dropped with it). Returns at once.
void RunWhenIdle(QWidget* window, std::function<void()> work);
