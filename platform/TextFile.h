#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Plain text files as the programs keep them (playlists, scripts, settings): written in the code page
// without a byte-order mark, read with byte-order-mark detection and the code page when there is no
// mark. An empty code page means the system's (codepage::SystemCodePage). Safe to call from any thread.

// How a text's bytes were found to be encoded.
enum class TextEncoding { CodePage, Utf8Bom, Utf16Le, Utf16Be };

// Decodes bytes: a leading UTF-8, UTF-16 LE or UTF-16 BE byte-order mark picks the encoding and is
// dropped; without one the bytes are in the code page. Never fails: bad bytes become U+FFFD.
QString DecodeText(const QByteArray& bytes, const QByteArray& codePage = {},
                   TextEncoding* encoding = nullptr);
// Encodes text in the given encoding, without a byte-order mark.
QByteArray EncodeText(const QString& text, TextEncoding encoding, const QByteArray& codePage = {});
// The byte-order mark that introduces the encoding ('' for the code page).
QByteArray ByteOrderMark(TextEncoding encoding);
// Bytes that DecodeText reads back as exactly the text: the code page without a mark when that
// does; else (a text whose bytes would begin like a mark, or with characters the code page lacks)
// UTF-8 with its mark, or UTF-16 LE with its mark for what UTF-8 cannot hold (a lone surrogate).
QByteArray EncodeTextFaithfully(const QString& text, const QByteArray& codePage = {});

// The file's text, decoded as DecodeText does. Raises EInOutError when the file cannot be read,
// EFileTooLarge when it has more than maxSize bytes.
QString ReadTextFile(const QString& path, qint64 maxSize, const QByteArray& codePage = {});

enum class LineBreak { CrLf, Lf };

// Writes the text in the code page without a byte-order mark, replacing the file atomically.
// Every line break already in the text (CR LF, a lone CR or a lone LF) is written as lineBreak;
// nothing else is added, so a text without a final break gives a file without one.
// Raises EInOutError when the file cannot be written; the old file then stays as it was.
void WriteTextFile(const QString& path, const QString& text, LineBreak lineBreak,
                   const QByteArray& codePage = {});

// The text with every CR LF, lone CR and lone LF replaced by lineBreak.
QString NormalizeLineBreaks(const QString& text, LineBreak lineBreak);

// Lines of a text, split at CR LF, a lone CR or a lone LF, as a string list reads a text: a final
// line break ends the last line and starts no empty one, so "a\nb\n" and "a\nb" both give two lines
// and '' gives none.
QStringList SplitLines(const QString& text);
