/*
 * Admits decodes under one mutex that guards the running count and the bytes in use; every leave
 * wakes all waiters.
 */
#include "DecodeGate.h"

#include <QThread>

void TDecodeGate::Enter(qint64 bytes) {
    std::unique_lock guard(FLock);
    FChanged.wait(guard, [&] { return FRunning == 0 || (FRunning < FPlaces && FUsed + bytes <= FBudget); });
    ++FRunning;
    FUsed += bytes;
}

void TDecodeGate::Leave(qint64 bytes) {
    {
        std::lock_guard guard(FLock);
        --FRunning;
        FUsed -= bytes;
    }
    // Notifies after unlocking, and wakes all waiters, because the bytes freed may fit several
    // smaller decodes.
    FChanged.notify_all();
}

TDecodeGate& TDecodeGate::Pictures() {
    static TDecodeGate gate(QThread::idealThreadCount(), qint64(64) << 20);
    return gate;
}
