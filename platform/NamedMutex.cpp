/*
 * Takes the lock as an exclusive non-blocking flock. The constructors only fix the lock file's
 * path. TryAcquire opens the file, creating it if needed, checks that it is a regular file and
 * locks it, then keeps the descriptor in FFd until the destructor closes it. HeldElsewhere opens
 * the file without creating it, tries the lock and closes the file at once, so a test that happens
 * to take the lock drops it again.
 */
#include "NamedMutex.h"

#include "DataFolders.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Without blocking, so a pipe in the file's place cannot hold the start; never through a link.
int OpenLockFile(const QString& path, int flags) {
    const QByteArray native = QFile::encodeName(path);
    int fd;
    // Retried while a signal interrupts the call; the mode 0600 applies only when O_CREAT makes
    // the file.
    do
        fd = ::open(native.constData(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// 0 when taken, EWOULDBLOCK when another open file holds it, another errno on failure.
int TryLock(int fd) {
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc < 0 && errno == EINTR);
    // errno is read right after the failed flock, before any other call can change it.
    return rc == 0 ? 0 : errno;
}

bool IsRegularFile(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool HeldOn(int fd) {
    if (fd < 0)
        return false;
    // Only EWOULDBLOCK counts as held; a directory, a pipe or any other lock error reads as not
    // held.
    const bool held = IsRegularFile(fd) && TryLock(fd) == EWOULDBLOCK;
    ::close(fd); // also drops the lock if the test took it
    return held;
}

QString Reason(int error) {
    return QString::fromLocal8Bit(strerror(error));
}

} // namespace

TNamedMutex::TNamedMutex(const QString& name) : FPath(LockPath(name)) {}

TNamedMutex::TNamedMutex(const AtPath& file) : FPath(file.File) {}

TNamedMutex::~TNamedMutex() {
    if (FFd >= 0)
        ::close(FFd);
}

QString TNamedMutex::LockPath(const QString& name) {
    QString fileName = name;
    // Slashes become underscores, and "", "." and ".." get a leading "_" ("a/b" gives "a_b", ".."
    // gives "_.."), so the name stays one file inside the runtime folder.
    fileName.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        fileName = QLatin1Char('_') + fileName;
    if (datafolders::RuntimeDirIsShared())
        fileName += QLatin1Char('-') + QString::number(::getuid());
    return datafolders::RuntimeDir() + QLatin1Char('/') + fileName;
}

TNamedMutex::TResult TNamedMutex::TryAcquire() {
    // Already held: no second descriptor is opened.
    if (FFd >= 0)
        return TResult::Taken;
    FHeldByOther = false;
    FFailureReason.clear();
    const int fd = OpenLockFile(FPath, O_RDWR | O_CREAT);
    if (fd < 0) {
        FFailureReason = Reason(errno);
        return TResult::Failed;
    }
    if (!IsRegularFile(fd)) {
        ::close(fd);
        FFailureReason = QStringLiteral("not a regular file");
        return TResult::Failed;
    }
    const int error = TryLock(fd);
    if (error != 0) {
        ::close(fd);
        FHeldByOther = error == EWOULDBLOCK;
        if (FHeldByOther)
            return TResult::HeldByOther;
        FFailureReason = Reason(error);
        return TResult::Failed;
    }
    FFd = fd;
    return TResult::Taken;
}

bool TNamedMutex::HeldElsewhere(const QString& name) {
    // No lock file: nobody has ever held it.
    return HeldOn(OpenLockFile(LockPath(name), O_RDWR));
}

bool TNamedMutex::HeldElsewhere(const AtPath& file) {
    return HeldOn(OpenLockFile(file.File, O_RDONLY));
}
