/*
 * Extracts the text between two marks, searching for the end mark only from just past the start
 * mark, so equal marks work: between "|" and "|" in "a|b|c" it gives "b".
 */
#include "Useful.h"

QString ParseBetween(const QString& source, const QString& startMark, const QString& endMark) {
    if (startMark.isEmpty() || endMark.isEmpty())
        return {};
    const qsizetype start = source.indexOf(startMark, 0, Qt::CaseSensitive);
    if (start < 0)
        return {};
    const qsizetype from = start + startMark.size();
    const qsizetype end = source.indexOf(endMark, from, Qt::CaseSensitive);
    if (end < 0)
        return {};
    return source.mid(from, end - from);
}
