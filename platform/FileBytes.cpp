#include "FileBytes.h"

#include "Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

QString Reason(int error) {
    return QString::fromLocal8Bit(strerror(error));
}

[[noreturn]] void RaiseRead(const QString& path, const QString& reason) {
    throw EInOutError(QStringLiteral("Cannot read file \"%1\": %2").arg(path, reason));
}

[[noreturn]] void RaiseRead(const QString& path, int error) {
    RaiseRead(path, Reason(error));
}

[[noreturn]] void RaiseWrite(const QString& path, int error) {
    throw EInOutError(QStringLiteral("Cannot write file \"%1\": %2").arg(path, Reason(error)));
}

const char TemporaryMark[] = ".tmp";

// Whether a writer holds the file: it keeps an exclusive lock on its temporary file until the rename.
int TryLock(int fd) {
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc < 0 && errno == EINTR);
    return rc;
}

int OpenRetrying(const QByteArray& name, int flags, mode_t mode = 0) {
    int fd;
    do
        fd = ::open(name.constData(), flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool WriteAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(qMin<qsizetype>(size, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// The file a write lands in: the target of a symbolic link, so the link survives.
QString WriteTarget(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString canonical = info.canonicalFilePath(); // through a chain of links
        if (!canonical.isEmpty())
            return canonical;
        const QString target = info.symLinkTarget(); // a link to a file yet to be made
        if (!target.isEmpty())
            return target;
    }
    return path;
}

} // namespace

int OpenRegularFile(const QString& path, qint64* size) {
    if (path.isEmpty())
        RaiseRead(path, ENOENT);
    // Without blocking: opening a named pipe would wait for a writer for ever. What is opened is
    // then checked, so a pipe or device put in the file's place is refused, never read.
    const int fd = OpenRetrying(QFile::encodeName(path), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        RaiseRead(path, errno);
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        RaiseRead(path, error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        RaiseRead(path, S_ISDIR(st.st_mode) ? Reason(EISDIR) : QStringLiteral("not a regular file"));
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK); // a file reads as files always read
    if (size)
        *size = qint64(st.st_size);
    return fd;
}

[[noreturn]] static void RaiseTooLarge(const QString& path, qint64 size, qint64 maxSize) {
    throw EFileTooLarge(
        QStringLiteral("Cannot read file \"%1\": it is too large (%2 bytes; a file of its kind "
                       "holds at most %3).")
            .arg(path)
            .arg(size)
            .arg(maxSize));
}

void RefuseFileLargerThan(const QString& path, qint64 maxSize) {
    struct stat st {};
    if (!path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
        qint64(st.st_size) > maxSize)
        RaiseTooLarge(path, qint64(st.st_size), maxSize);
}

QByteArray ReadFileBytes(const QString& path, qint64 maxSize) {
    qint64 size = 0;
    const int fd = OpenRegularFile(path, &size);
    auto tooLarge = [&](qint64 bytes) {
        ::close(fd);
        RaiseTooLarge(path, bytes, maxSize);
    };
    if (size > maxSize)
        tooLarge(size);
    QByteArray bytes;
    bytes.reserve(qsizetype(size) + 1);
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            RaiseRead(path, error);
        }
        if (n == 0)
            break;
        if (n > maxSize - bytes.size())
            tooLarge(bytes.size() + n); // grew while read
        bytes.append(chunk, n);
    }
    ::close(fd);
    return bytes;
}

void WriteFileAtomically(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty())
        RaiseWrite(path, ENOENT);
    const QString target = WriteTarget(path);
    const QByteArray targetName = QFile::encodeName(target);

    // O_EXCL on a fresh name rather than mkstemp: the new file then gets the usual permissions
    // through the umask instead of 0600.
    QByteArray tempName;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        tempName =
            targetName + TemporaryMark + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = OpenRetrying(tempName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100))
            RaiseWrite(path, errno);
    }
    TryLock(fd); // a fresh file: nobody else can hold it; marks the write as alive
    auto fail = [&](int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(tempName.constData());
        RaiseWrite(path, error);
    };

    struct stat old {};
    if (::stat(targetName.constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        fchmod(fd, old.st_mode & 07777);
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Only root may give a file away; the file then simply belongs to the writer.
        }
    }
    if (!WriteAll(fd, bytes.constData(), bytes.size()))
        fail(errno);
    if (fsync(fd) != 0)
        fail(errno);
    // The lock lives as long as the descriptor: closed only after the rename, so a start-up clean-up
    // never takes a finished but not yet renamed file for one a dead writer left.
    if (::rename(tempName.constData(), targetName.constData()) != 0)
        fail(errno);
    ::close(fd); // the bytes are on disk already (fsync): nothing left for close to report
    fd = -1;

    // Make the rename itself durable; a folder that cannot be synced changes nothing for the caller.
    const int dirFd =
        OpenRetrying(QFile::encodeName(QFileInfo(target).absolutePath()), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        ::close(dirFd);
    }
}

QString TemporaryFileTarget(const QString& fileName) {
    const qsizetype mark = fileName.lastIndexOf(QLatin1String(TemporaryMark));
    if (mark < 1)
        return {};
    // Exactly the writer's suffix: a 32-bit number in base 36 as QByteArray::number writes it.
    const QString suffix = fileName.mid(mark + qsizetype(sizeof TemporaryMark) - 1);
    if (suffix.isEmpty() || suffix.size() > 7)
        return {};
    for (const QChar c : suffix)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')))
            return {};
    bool ok = false;
    const qulonglong value = suffix.toULongLong(&ok, 36);
    if (!ok || value > 0xFFFFFFFFull || QString::number(value, 36) != suffix)
        return {};
    return fileName.left(mark);
}

int RemoveStaleTemporaryFiles(const QString& folder, const std::function<bool(const QString&)>& written,
                              std::chrono::milliseconds minAge) {
    const QByteArray native = QFile::encodeName(folder);
    DIR* dir = ::opendir(native.constData());
    if (!dir)
        return 0;
    const int dirFd = ::dirfd(dir);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const qint64 nowMs = qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        const QString target = TemporaryFileTarget(QFile::decodeName(name));
        if (target.isEmpty() || !written(target))
            continue;
        const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        struct stat named {};
        // The age closes the gap between a writer's create and its lock; the lock tells a live write.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            nowMs - (qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000) >= minAge.count() &&
            TryLock(fd) == 0 && fstatat(dirFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == st.st_dev && named.st_ino == st.st_ino &&
            ::unlinkat(dirFd, name.constData(), 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}
