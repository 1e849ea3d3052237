#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// Root of the private XDG folders the test process runs under (data, cache, config, runtime).
QString XdgRoot();

// Writes bytes to a file, creating its folder; fails the test on error.
void WriteBytes(const QString& path, const QByteArray& bytes);
QByteArray ReadBytes(const QString& path);

} // namespace testsupport
