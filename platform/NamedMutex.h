#pragma once

#include <QString>

// A process-wide lock, held until the object is destroyed or the process ends: an exclusive flock,
// either on a file of the lock's name in the runtime folder (in the shared temporary folder the
// file name carries the user id, so each user has a lock of their own), or on a folder itself, so
// that every process working on that folder meets the same lock whatever its environment and
// whatever path it reaches the folder by.
// flock locks belong to the open file, so a second object of the same name in the same
// process counts as another holder too.
class TNamedMutex {
public:
    explicit TNamedMutex(const QString& name);
    // The lock of the folder; the folder must exist to be locked.
    struct OfFolder {
        QString Folder;
    };
    explicit TNamedMutex(const OfFolder& folder);
    ~TNamedMutex();
    TNamedMutex(const TNamedMutex&) = delete;
    TNamedMutex& operator=(const TNamedMutex&) = delete;

    // Takes the lock; false when someone else holds it or it cannot be opened.
    bool Acquire();
    bool IsHeld() const { return FFd >= 0; }
    // Whether the last Acquire failed because another holder has the lock (rather than because
    // the lock could not be opened at all).
    bool HeldByOther() const { return FHeldByOther; }
    const QString& Path() const { return FPath; }

    // True when another holder has the lock of that name ("the mutex can be opened").
    static bool HeldElsewhere(const QString& name);
    static bool HeldElsewhere(const OfFolder& folder);

private:
    static QString LockPath(const QString& name);

    QString FPath;
    bool FFolder = false;
    bool FHeldByOther = false;
    int FFd = -1;
};
