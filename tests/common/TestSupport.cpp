/*
 * Test helpers: writing and reading files, a named-pipe watchdog, a byte mutator for fuzz tests, a
 * description of how a child process ended, and a wait that keeps the event loop running. The
 * watchdog's state lives in a heap block shared by the object and its watcher thread. The
 * destructor sets done under the lock, wakes the thread and joins it before freeing the block, so
 * the thread never outlives the block.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // An ASSERT returns from this void function on failure, so nothing is written when the open
    // fails.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    // A missing or unreadable file reads as empty, just like an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void MakeFifo(const QString& path) {
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
}

struct PipeWatchdog::Data {
    QByteArray fifo;
    std::mutex lock;
    std::condition_variable wake;
    bool done = false;
    std::atomic<bool> fired{false};
    std::thread watcher;
};

PipeWatchdog::PipeWatchdog(const QString& fifo, int timeoutMs) : d(new Data) {
    d->fifo = QFile::encodeName(fifo);
    // The thread captures the raw pointer, which stays valid until the destructor has joined the
    // thread.
    d->watcher = std::thread([data = d, timeoutMs] {
        std::unique_lock guard(data->lock);
        // wait_for with a predicate returns true when done was set before the time-out: the owner
        // let go in time and nothing fires.
        if (data->wake.wait_for(guard, std::chrono::milliseconds(timeoutMs), [data] { return data->done; }))
            return;
        data->fired = true;
        // A non-blocking open for writing succeeds only while a reader has the pipe open, and
        // closing it at once gives that reader end of file. It repeats every 20 ms, releasing the
        // lock while waiting, until the destructor sets done.
        while (!data->done) {
            const int fd = ::open(data->fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd); // the reader sees the end of the file
            data->wake.wait_for(guard, std::chrono::milliseconds(20), [data] { return data->done; });
        }
    });
}

PipeWatchdog::~PipeWatchdog() {
    {
        std::lock_guard guard(d->lock);
        d->done = true;
    }
    d->wake.notify_all();
    d->watcher.join();
    delete d;
}

bool PipeWatchdog::Fired() const {
    return d->fired;
}

QByteArray MutateBytes(std::mt19937& rng, QByteArray bytes, const QByteArrayList& seeds,
                       const QByteArrayList& fragments, qsizetype maxSize) {
    // A random index in [0, n); when n is not positive it gives 0, which avoids a modulo by zero.
    auto pick = [&](qsizetype n) {
        return n <= 0 ? 0 : qsizetype(rng() % quint32(n));
    };
    const int steps = 1 + int(pick(5));
    for (int s = 0; s < steps; ++s) {
        const qsizetype size = bytes.size();
        // at may equal size, meaning an insert at the very end.
        const qsizetype at = pick(size + 1);
        switch (pick(5)) {
        case 0:
            if (size > 0)
                bytes[pick(size)] = char(rng());
            break;
        case 1:
            bytes.remove(at, 1 + pick(12));
            break;
        case 2:
            bytes.insert(at, fragments.at(pick(fragments.size())));
            break;
        case 3: {
            // mid stops at the array's end, so a piece taken near the end is shorter than asked.
            const QByteArray piece = bytes.mid(pick(size), 1 + pick(40));
            bytes.insert(pick(size + 1), piece.repeated(1 + int(pick(3))));
            break;
        }
        case 4: {
            const QByteArray& other = seeds.at(pick(seeds.size()));
            bytes.insert(at, other.mid(pick(other.size()), 1 + pick(60)));
            break;
        }
        }
    }
    // Edits can grow the bytes, so the result is cut to maxSize.
    return bytes.left(maxSize);
}

} // namespace testsupport

std::string testsupport::ProcessState(QProcess& process) {
    if (process.state() != QProcess::NotRunning)
        return "the program is still running";
    // A program that is not running either crashed or exited with a code; its error output is
    // attached either way.
    const QString ended = process.exitStatus() == QProcess::CrashExit
                              ? QStringLiteral("the program crashed")
                              : QStringLiteral("the program ended with code %1").arg(process.exitCode());
    return (ended + QStringLiteral(", saying: ") + QString::fromLocal8Bit(process.readAllStandardError()))
        .toStdString();
}

bool testsupport::SpinUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Processes events for up to 5 ms, then sleeps 1 ms, so queued events and dialogs make
        // progress without a busy loop; the time-out is checked before each wait.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}
