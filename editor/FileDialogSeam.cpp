#include "FileDialogSeam.h"

#include <QStringList>

namespace {
TFileDialogHandler installedHandler;
}

TFileDialogHandler SetFileDialogHandler(TFileDialogHandler handler) {
    std::swap(installedHandler, handler);
    return handler;
}

QString ExecuteFileDialog(const TFileDialogRequest& request) {
    // A copy, so a handler that replaces itself while it runs stays alive until it returns.
    const TFileDialogHandler handler = installedHandler;
    return handler ? handler(request) : QString();
}

QString QtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries.append(QStringLiteral("%1 (%2)").arg(parts[i], patterns.simplified()));
    }
    return entries.join(QStringLiteral(";;"));
}
