#pragma once

#include <QByteArray>
#include <QString>

// Conversion between text in memory (UTF-16) and the bytes of a code page, the way Windows converts
// to and from its ANSI code page. Every routine takes the code page by its iconv name ("UTF-8",
// "CP1252", ...); an empty name means the system code page. Safe to call from any thread.
//
// Neither direction ever fails on its input:
// - a character the code page cannot hold becomes "?" (one per character, a surrogate pair
//   included), as Windows does with its default character;
// - bytes that are not valid in the code page become U+FFFD, each invalid byte one U+FFFD;
// - CP1252's five undefined bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D map to U+0081, U+008D, U+008F,
//   U+0090 and U+009D and back, as Windows maps them.
// A code page that iconv does not know raises EConvertError.
namespace codepage {

// The character set of the user's locale (LC_ALL, LC_CTYPE, LANG), normally "UTF-8". The C/POSIX
// locale's ASCII counts as UTF-8, as Qt counts it, so non-ASCII text is never lost to "?".
// Read once per process without touching the process locale.
QByteArray SystemCodePage();

// True when the code page (empty = the system's) is UTF-8 under any of its spellings.
bool IsUtf8(const QByteArray& codePage);

QByteArray FromUnicode(const QString& text, const QByteArray& codePage = {});
// A leading U+FEFF is kept as a character: byte-order marks are the business of the text-file layer.
QString ToUnicode(const QByteArray& bytes, const QByteArray& codePage = {});

} // namespace codepage
