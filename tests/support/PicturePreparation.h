#pragma once
// The drawing's preparation of the report's pictures, begun at once in a test.

#include "tests/support/WaitFor.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

// The drawing begins to prepare the report's pictures a while after its view's first frame (its
// single-shot timer "picturePreparationTimer"): once that frame has come and the timer runs, the
// timer is let run out at once, so that no test waits for it on the clock. True when the timer
// ran or had already run and gone.
inline bool BeginPicturePreparationNow(QObject* drawing) {
    const QPointer<QTimer> delay = drawing->findChild<QTimer*>(QStringLiteral("picturePreparationTimer"));
    if (!WaitFor([&delay] { return !delay || delay->isActive(); })) return false;
    if (delay) delay->setInterval(0); // restarts it
    return true;
}
