#include "NamedMutex.h"

#include "DataFolders.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int OpenLockFile(const QString& path, int flags) {
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do
        fd = ::open(native.constData(), flags | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int OpenFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do
        fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// 0 when taken, EWOULDBLOCK when another open file holds it, another errno on failure.
int TryLock(int fd) {
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc < 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

bool HeldOn(int fd) {
    if (fd < 0)
        return false;
    const bool held = TryLock(fd) == EWOULDBLOCK;
    ::close(fd); // also drops the lock if the test took it
    return held;
}

} // namespace

TNamedMutex::TNamedMutex(const QString& name) : FPath(LockPath(name)) {}

TNamedMutex::TNamedMutex(const OfFolder& folder) : FPath(folder.Folder), FFolder(true) {}

TNamedMutex::~TNamedMutex() {
    if (FFd >= 0)
        ::close(FFd);
}

QString TNamedMutex::LockPath(const QString& name) {
    QString fileName = name;
    fileName.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        fileName = QLatin1Char('_') + fileName;
    if (datafolders::RuntimeDirIsShared())
        fileName += QLatin1Char('-') + QString::number(::getuid());
    return datafolders::RuntimeDir() + QLatin1Char('/') + fileName;
}

bool TNamedMutex::Acquire() {
    if (FFd >= 0)
        return true;
    FHeldByOther = false;
    const int fd = FFolder ? OpenFolder(FPath) : OpenLockFile(FPath, O_CREAT);
    if (fd < 0)
        return false;
    const int error = TryLock(fd);
    if (error != 0) {
        FHeldByOther = error == EWOULDBLOCK;
        ::close(fd);
        return false;
    }
    FFd = fd;
    return true;
}

bool TNamedMutex::HeldElsewhere(const QString& name) {
    // No lock file: nobody has ever held it.
    return HeldOn(OpenLockFile(LockPath(name), 0));
}

bool TNamedMutex::HeldElsewhere(const OfFolder& folder) {
    return HeldOn(OpenFolder(folder.Folder));
}
