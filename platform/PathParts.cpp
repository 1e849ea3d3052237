/*
 * Every split uses LastSeparator's index, which is -1 when there is no separator, so FileNamePart
 * then keeps the whole text and FolderPart gives ''. For "C:\pics\a.JPG" the last separator is at
 * 7: the file-name part is "a.JPG", Extension gives ".jpg" and Name gives "a".
 */
#include "PathParts.h"

namespace pathparts {

namespace {
qsizetype LastSeparator(const QString& item) {
    for (qsizetype i = item.size() - 1; i >= 0; --i) {
        const QChar c = item.at(i);
        if (c == u'/' || c == u'\\' || c == u':')
            return i;
    }
    return -1;
}
} // namespace

QString FileNamePart(const QString& item) {
    return item.mid(LastSeparator(item) + 1);
}

QString FolderPart(const QString& item) {
    return item.left(LastSeparator(item) + 1);
}

QString Extension(const QString& item) {
    const QString name = FileNamePart(item);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

QString Name(const QString& item) {
    const QString name = FileNamePart(item);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString WithoutTrailingSlash(QString path) {
    // "/a//" becomes "/a"; "//" stops at "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace pathparts
