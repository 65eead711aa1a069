#pragma once
// Pictures of windows for a look by eye: saved only when QUELVO_SCREENSHOTS names a folder, never
// into the working folder.

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdlib>

// Saves widget as <QUELVO_SCREENSHOTS>/<name>.png; nothing when the variable is not set.
inline void Screenshot(QWidget* widget, const char* name) {
    const char* folder = std::getenv("QUELVO_SCREENSHOTS");
    if (!folder || !widget) return;
    widget->grab().save(QString::fromUtf8(folder) + QLatin1Char('/') + QString::fromUtf8(name) + ".png");
}

// Saves a picture the program drew (a report's picture) as <QUELVO_SCREENSHOTS>/<name>.png;
// nothing when the variable is not set.
inline void Screenshot(const QImage& picture, const char* name) {
    const char* folder = std::getenv("QUELVO_SCREENSHOTS");
    if (!folder || picture.isNull()) return;
    picture.save(QString::fromUtf8(folder) + QLatin1Char('/') + QString::fromUtf8(name) + ".png");
}
