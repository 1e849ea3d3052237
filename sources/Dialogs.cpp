/*
 * Turns exceptions into error boxes through the message seam, and pipe-separated filter strings
 * into Qt name filters.
 */
#include "Dialogs.h"

#include "Exceptions.h"
#include "MessageSeam.h"

void ShowException(const std::exception& error) {
    // The message of an Exception is preferred; any other exception shows what(), decoded from the
    // local 8-bit encoding.
    const auto* known = dynamic_cast<const Exception*>(&error);
    const QString text = known ? known->Message() : QString::fromLocal8Bit(error.what());
    ShowMessageBox(text, QString(), mtError, mbOK);
}

void HandleCurrentException() {
    try {
        throw;
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowMessageBox(QStringLiteral("Unknown error"), QString(), mtError, mbOK);
    }
}

QStringList QtFileFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Pieces are taken two at a time, so a trailing description with no pattern piece fails the
    // bound and is dropped: "A|*.a;*.b|B" gives only "A (*.a *.b)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts.at(i), patterns.simplified());
    }
    return filters;
}
