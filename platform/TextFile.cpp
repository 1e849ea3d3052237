/*
 * Converts between text and bytes for the programs' text files. DecodeText picks an encoding from
 * a leading byte-order mark, strips the mark and otherwise hands the bytes to the code page, while
 * EncodeText writes a chosen encoding without its mark. EncodeTextFaithfully tries encodings in
 * turn and keeps the first one that DecodeText turns back into the same text. ReadTextFile and
 * WriteTextFile join these to the file byte routines. One line scanner, ForEachLine, serves both
 * NormalizeLineBreaks and SplitLines.
 */
#include "TextFile.h"

#include "CodePage.h"
#include "FileBytes.h"

#include <QtEndian>

namespace {

QString DecodeUtf16(const char* data, qsizetype size, bool bigEndian) {
    const qsizetype units = size / 2;
    // An odd byte count leaves one byte over, which gets one extra character. For example, 5 bytes
    // give 2 whole units and a 3-character text.
    QString text(units + (size % 2), Qt::Uninitialized);
    if (bigEndian)
        qFromBigEndian<char16_t>(data, units, text.data());
    else
        qFromLittleEndian<char16_t>(data, units, text.data());
    // The last character is set by hand because the endian conversion above fills only the whole
    // units.
    if (size % 2)
        text[units] = QChar(QChar::ReplacementCharacter); // a cut-off last unit
    return text;
}

} // namespace

QString DecodeText(const QByteArray& bytes, const QByteArray& codePage, TextEncoding* encoding) {
    // Without a recognised mark the bytes go to the code page unchanged, and the returned encoding
    // says so.
    TextEncoding found = TextEncoding::CodePage;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        found = TextEncoding::Utf8Bom;
    else if (bytes.startsWith("\xFF\xFE"))
        found = TextEncoding::Utf16Le;
    else if (bytes.startsWith("\xFE\xFF"))
        found = TextEncoding::Utf16Be;
    if (encoding)
        *encoding = found;
    // The mark length comes from ByteOrderMark, so detecting and stripping use the same bytes; it
    // is 0 for the code page.
    const qsizetype markSize = ByteOrderMark(found).size();
    switch (found) {
    case TextEncoding::Utf8Bom:
        return codepage::ToUnicode(bytes.mid(markSize), "UTF-8");
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
        return DecodeUtf16(bytes.constData() + markSize, bytes.size() - markSize,
                           found == TextEncoding::Utf16Be);
    case TextEncoding::CodePage:
        break;
    }
    return codepage::ToUnicode(bytes, codePage);
}

QByteArray EncodeText(const QString& text, TextEncoding encoding, const QByteArray& codePage) {
    switch (encoding) {
    case TextEncoding::Utf8Bom:
        return codepage::FromUnicode(text, "UTF-8");
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be: {
        // Each UTF-16 unit becomes two bytes without any check, so a lone surrogate passes through
        // unchanged.
        QByteArray bytes(text.size() * 2, Qt::Uninitialized);
        if (encoding == TextEncoding::Utf16Be)
            qToBigEndian<char16_t>(text.constData(), text.size(), bytes.data());
        else
            qToLittleEndian<char16_t>(text.constData(), text.size(), bytes.data());
        return bytes;
    }
    case TextEncoding::CodePage:
        break;
    }
    return codepage::FromUnicode(text, codePage);
}

QByteArray ByteOrderMark(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8Bom:
        return QByteArrayLiteral("\xEF\xBB\xBF");
    case TextEncoding::Utf16Le:
        return QByteArrayLiteral("\xFF\xFE");
    case TextEncoding::Utf16Be:
        return QByteArrayLiteral("\xFE\xFF");
    case TextEncoding::CodePage:
        break;
    }
    return {};
}

QByteArray EncodeTextFaithfully(const QString& text, const QByteArray& codePage) {
    // The code page goes first with its empty mark, then UTF-8 with its mark. The read-back
    // comparison rejects both characters the code page cannot hold and code-page bytes that
    // DecodeText would take for a mark.
    for (const TextEncoding encoding : {TextEncoding::CodePage, TextEncoding::Utf8Bom}) {
        const QByteArray bytes = ByteOrderMark(encoding) + EncodeText(text, encoding, codePage);
        if (DecodeText(bytes, codePage) == text)
            return bytes;
    }
    // UTF-16 LE stores every unit as it is, so this last choice always reads back to the same
    // text.
    return ByteOrderMark(TextEncoding::Utf16Le) + EncodeText(text, TextEncoding::Utf16Le);
}

QString ReadTextFile(const QString& path, qint64 maxSize, const QByteArray& codePage) {
    return DecodeText(ReadFileBytes(path, maxSize), codePage);
}

void WriteTextFile(const QString& path, const QString& text, LineBreak lineBreak,
                   const QByteArray& codePage) {
    // Line breaks are normalised before encoding, and no byte-order mark is written.
    WriteFileAtomically(path, codepage::FromUnicode(NormalizeLineBreaks(text, lineBreak), codePage));
}

namespace {

// Calls line(text) for every line of the text, ended by CR LF, CR or LF; returns where the text
// after the last break starts.
template <typename Line> qsizetype ForEachLine(const QString& text, Line line) {
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        line(QStringView(text).mid(start, i - start));
        // A CR followed by LF is one break, so the LF is skipped. For "a\r\nb", the line "a" is
        // reported, i moves to 2 and the rest starts at 3.
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // This equals the text's size when the text ends with a break, and 0 when it has none.
    return start;
}

} // namespace

QString NormalizeLineBreaks(const QString& text, LineBreak lineBreak) {
    const QString breakText = lineBreak == LineBreak::CrLf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString result;
    // This leaves some room for growth, such as a lone LF becoming CR LF.
    result.reserve(text.size() + text.size() / 32);
    const qsizetype rest = ForEachLine(text, [&](QStringView line) {
        result.append(line);
        result.append(breakText);
    });
    // The text after the last break is appended without adding a break, so a text without a final
    // break keeps none.
    result.append(QStringView(text).mid(rest));
    return result;
}

QStringList SplitLines(const QString& text) {
    QStringList lines;
    const qsizetype rest = ForEachLine(text, [&](QStringView line) { lines.append(line.toString()); });
    // Only characters after the last break make a final line. "a\nb\n" returns 4, its size, so no
    // empty line is added; '' adds nothing.
    if (rest < text.size())
        lines.append(text.mid(rest));
    return lines;
}
