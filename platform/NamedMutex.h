#pragma once

#include <QString>

// A process-wide lock with a name, held until the object is destroyed or the process ends:
// an exclusive flock on a file of that name in the runtime folder. In the shared temporary
// folder the file name carries the user id, so each user has a lock of their own.
// flock locks belong to the open file, so a second object of the same name in the same
// process counts as another holder too.
class TNamedMutex {
public:
    explicit TNamedMutex(const QString& name);
    ~TNamedMutex();
    TNamedMutex(const TNamedMutex&) = delete;
    TNamedMutex& operator=(const TNamedMutex&) = delete;

    // Takes the lock; false when someone else holds it or the lock file cannot be opened.
    bool Acquire();
    bool IsHeld() const { return FFd >= 0; }
    const QString& Path() const { return FPath; }

    // True when another holder has the lock of that name ("the mutex can be opened").
    static bool HeldElsewhere(const QString& name);

private:
    static QString LockPath(const QString& name);

    QString FPath;
    int FFd = -1;
};
