#pragma once

#include <QString>

// A process-wide lock, held until the object is destroyed or the process ends: an exclusive flock
// on a regular file, either a file of the lock's name in the runtime folder (in the shared
// temporary folder the file name carries the user id, so each user has a lock of their own), or a
// file at a given path, kept for good, so that every process working on that file's folder meets
// the same lock whatever its environment and whatever path it reaches the folder by. The file is
// opened for writing, which a lock on a network file system needs.
// flock locks belong to the open file, so a second object of the same name in the same
// process counts as another holder too.
class TNamedMutex {
public:
    explicit TNamedMutex(const QString& name);
    // The lock of a file at that path, made when missing; its folder must exist.
    struct AtPath {
        QString File;
    };
    explicit TNamedMutex(const AtPath& file);
    ~TNamedMutex();
    TNamedMutex(const TNamedMutex&) = delete;
    TNamedMutex& operator=(const TNamedMutex&) = delete;

    enum class TResult { Taken, HeldByOther, Failed };
    // Takes the lock. Failed when the lock file cannot be made, opened or locked for any reason
    // other than another holder (FailureReason says why); the lock is then not held.
    TResult TryAcquire();
    // Takes the lock; false when someone else holds it or it cannot be taken.
    bool Acquire() { return TryAcquire() == TResult::Taken; }
    bool IsHeld() const { return FFd >= 0; }
    // Whether the last attempt failed because another holder has the lock.
    bool HeldByOther() const { return FHeldByOther; }
    // The system's reason for the last attempt that failed otherwise; '' after any other.
    const QString& FailureReason() const { return FFailureReason; }
    const QString& Path() const { return FPath; }

    // True when another holder has the lock of that name ("the mutex can be opened").
    static bool HeldElsewhere(const QString& name);
    static bool HeldElsewhere(const AtPath& file);

private:
    static QString LockPath(const QString& name);

    QString FPath;
    bool FHeldByOther = false;
    QString FFailureReason;
    int FFd = -1;
};
