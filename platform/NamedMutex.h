#pragma once

#include <QString>

// A process-wide lock with a name, held until the object is destroyed or the process ends:
// an exclusive flock on a file of that name in the runtime folder.
class TNamedMutex {
public:
    explicit TNamedMutex(const QString& name);
    ~TNamedMutex();
    TNamedMutex(const TNamedMutex&) = delete;
    TNamedMutex& operator=(const TNamedMutex&) = delete;

    // Takes the lock; false when another process holds it.
    bool Acquire();
    bool IsHeld() const { return FFd >= 0; }

    // True when another process holds the lock of that name ("the mutex can be opened").
    static bool HeldElsewhere(const QString& name);

private:
    QString FPath;
    int FFd = -1;
};
