#pragma once
// The colour scheme applied to windows: panels, splitters and string trees take their colours
// from a colour set's slots.

#include <QColor>

#include <cstdint>

class QWidget;
class TColorParameter;

// A colour value of the scheme as a colour: the system colours (button face, window text) from
// the application's palette, plain values $00BBGGRR as they are.
QColor ColorFromValue(int32_t value);
// The value of a colour, $00BBGGRR.
int32_t ColorToValue(const QColor& color);

// For every child of the widget, in child order: a panel (a plain frame) gets slot 2005, a
// splitter slot 2004, a string tree ApplyTreeColors; then each child is walked the same way.
void ApplyColorScheme(const TColorParameter& Colors, QWidget* Control);
