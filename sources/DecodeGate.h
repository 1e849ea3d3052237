#pragma once

#include <QtGlobal>
#include <condition_variable>
#include <mutex>

// Lets a limited number of picture decodes run at once, and only as many as fit together into a
// memory budget; the others wait their turn. Ten windows starting at once would otherwise decode
// ten pictures side by side, each holding its whole memory, on fewer cores than that. A decode
// that needs more than the whole budget still runs, once it is alone.
class TDecodeGate {
public:
    TDecodeGate(int places, qint64 budget) : FPlaces(places < 1 ? 1 : places), FBudget(budget) {}

    // Blocks until a decode that needs this many bytes may run.
    void Enter(qint64 bytes);
    void Leave(qint64 bytes);

    // The gate of the process's picture decodes: as many as there are cores, within 64 MiB.
    static TDecodeGate& Pictures();

    // Holds one place for as long as it lives.
    class Turn {
    public:
        Turn(TDecodeGate& gate, qint64 bytes) : FGate(gate), FBytes(bytes) { FGate.Enter(FBytes); }
        ~Turn() { FGate.Leave(FBytes); }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

    private:
        TDecodeGate& FGate;
        qint64 FBytes;
    };

private:
    const int FPlaces;
    const qint64 FBudget;
    std::mutex FLock;
    std::condition_variable FChanged;
    int FRunning = 0;
    qint64 FUsed = 0;
};
