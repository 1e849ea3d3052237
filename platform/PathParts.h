#pragma once

#include <QString>

// Parts of a playlist item: a path written on either system or a web address. Every split is at
// the last "/", "\" or ":", so "http://host/a.jpg" has the file-name part "a.jpg".
namespace pathparts {

// Text after the last separator; the whole text when there is none.
QString FileNamePart(const QString& item);
// Text up to and including the last separator; '' when there is none.
QString FolderPart(const QString& item);
// From the last "." of the file-name part on, lower-cased; '' when there is none.
QString Extension(const QString& item);
// The file-name part without its extension.
QString Name(const QString& item);
// The path without trailing "/"s; the root "/" stays.
QString WithoutTrailingSlash(QString path);

} // namespace pathparts
