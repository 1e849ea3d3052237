#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace testsupport {

// Root of the private XDG folders the test process runs under (data, cache, config, runtime).
QString XdgRoot();

// Writes bytes to a file, creating its folder; fails the test on error.
void WriteBytes(const QString& path, const QByteArray& bytes);
QByteArray ReadBytes(const QString& path);

// Runs the event loop until the condition holds; false after the time-out. Threads that show
// message boxes need the loop running while the test waits for them.
bool SpinUntil(const std::function<bool()>& done, int timeoutMs = 30000);

} // namespace testsupport
