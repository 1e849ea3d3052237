/*
 * Compares strings without regard to case, lower-casing only ASCII letters itself.
 */
#include "CompareText.h"

#include <algorithm>

int CompareIgnoringCase(const QString& a, const QString& b) {
    const QChar* p = a.constData();
    const QChar* q = b.constData();
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = p[i].unicode(), d = q[i].unicode();
        if (c == d)
            continue;
        if (c >= 0x80 || d >= 0x80)
            return QStringView(a).mid(i).compare(QStringView(b).mid(i), Qt::CaseInsensitive);
        if (c >= u'A' && c <= u'Z')
            c += u'a' - u'A';
        if (d >= u'A' && d <= u'Z')
            d += u'a' - u'A';
        if (c != d)
            return c < d ? -1 : 1;
    }
    // When one string is a prefix of the other, the shorter comes first: "ab" before "ABC".
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}
