#pragma once
// Pictures of windows for a look by eye: saved only when QUELVO_SCREENSHOTS names a folder, never
// into the working folder.

#include <QString>
#include <QWidget>

#include <cstdlib>

// Saves widget as <QUELVO_SCREENSHOTS>/<name>.png; nothing when the variable is not set.
inline void Screenshot(QWidget* widget, const char* name) {
    const char* folder = std::getenv("QUELVO_SCREENSHOTS");
    if (!folder || !widget) return;
    widget->grab().save(QString::fromUtf8(folder) + QLatin1Char('/') + QString::fromUtf8(name) + ".png");
}
