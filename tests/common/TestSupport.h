#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <string>

class QProcess;

namespace testsupport {

// Root of the private XDG folders the test process runs under (data, cache, config, runtime).
QString XdgRoot();

// Writes bytes to a file, creating its folder; fails the test on error.
void WriteBytes(const QString& path, const QByteArray& bytes);
QByteArray ReadBytes(const QString& path);

// Runs the event loop until the condition holds; false after the time-out. Threads that show
// message boxes need the loop running while the test waits for them.
bool SpinUntil(const std::function<bool()>& done, int timeoutMs = 30000);

// What a started program has come to, for a failure message: still running, or how it ended and
// what it wrote to its error output; so a program that could not start is not taken for a slow one.
std::string ProcessState(QProcess& process);

} // namespace testsupport

namespace testsupport {

// Makes a named pipe; fails the test on error.
void MakeFifo(const QString& path);

// While it lives, watches a named pipe: when the owner has not let go after the time-out, someone is
// stuck waiting on the pipe, so it opens the pipe for writing again and again to free them, and
// Fired() tells the test so. The test then fails instead of hanging.
class PipeWatchdog {
public:
    explicit PipeWatchdog(const QString& fifo, int timeoutMs = 5000);
    ~PipeWatchdog();
    PipeWatchdog(const PipeWatchdog&) = delete;
    PipeWatchdog& operator=(const PipeWatchdog&) = delete;

    bool Fired() const;

private:
    struct Data;
    Data* d;
};

} // namespace testsupport

#include <QByteArrayList>
#include <random>

namespace testsupport {

// One to five random edits of the bytes for a fuzz test: a byte changed, a piece cut, a fragment
// inserted, a piece repeated, or a piece of a seed spliced in. The result is at most maxSize bytes.
QByteArray MutateBytes(std::mt19937& rng, QByteArray bytes, const QByteArrayList& seeds,
                       const QByteArrayList& fragments, qsizetype maxSize = 20000);

} // namespace testsupport
