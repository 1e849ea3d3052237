#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <utility>

// Some behaviour only shows between processes (locks, process priority). Such a test starts
// this same test executable again to run one helper test, which does its work only there.
namespace childprocess {

inline const char* const MarkerVariable = "GLIMMORA_TEST_CHILD";

inline bool IsChild() {
    return qEnvironmentVariableIsSet(MarkerVariable);
}

// Starts the helper test `suite.name` in a second process with extra environment variables.
inline void Start(QProcess& process, const QString& test,
                  const QList<std::pair<QString, QString>>& environment = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(MarkerVariable), QStringLiteral("1"));
    for (const auto& [name, value] : environment)
        env.insert(name, value);
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
}

// Reads the child's output until it holds `text`; false when the child ends first or time runs out.
inline bool WaitForOutput(QProcess& process, const QByteArray& text, QByteArray* seen = nullptr,
                          int timeoutMs = 30000) {
    QByteArray output;
    bool found = false;
    while (!found) {
        output += process.readAllStandardOutput();
        found = output.contains(text);
        if (found || !process.waitForReadyRead(timeoutMs))
            break;
    }
    output += process.readAllStandardOutput();
    if (seen)
        *seen = output;
    return output.contains(text);
}

} // namespace childprocess
