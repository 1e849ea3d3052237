#include "ScriptUtils.h"

#include "CodePage.h"
#include "HttpClient.h"
#include "ImageCache.h"
#include "JpegDecoder.h"
#include "JvInterpreter.h"
#include "ScriptLimits.h"
#include "TextFile.h"
#include "Useful.h"
#include "Variant.h"

#include <QStringMatcher>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr qint64 MaxPageSize = 64 * 1048576;
constexpr qint64 MaxPictureSize = 100 * 1048576;

bool SameName(const QString& identifier, QLatin1StringView name) {
    return identifier.compare(name, Qt::CaseInsensitive) == 0;
}

// The picture's size from its JPEG header; empty when the bytes are no JPEG picture. The pixels
// are left to the loader's decoder.
QSize JpegSize(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return {};
    try {
        return jpeg::ReadSize(TJpegSource::Memory(bytes));
    } catch (...) {
        return {};
    }
}

// Long replacements look at the script run's budget this often, in characters written.
constexpr qsizetype BudgetCheckEvery = 1 << 16;

// Every OldText replaced by NewText from left to right, each search starting just after the last
// replacement: linear in the text and the result, which stays within the script length bound.
QString ReplaceForward(QStringView source, QStringView oldText, QStringView newText, qint64 maxLength) {
    QString out;
    qsizetype from = 0;
    qsizetype checked = 0;
    for (;;) {
        const qsizetype at = source.indexOf(oldText, from);
        const qsizetype end = at < 0 ? source.size() : at;
        if (qint64(out.size()) + (end - from) + (at < 0 ? 0 : newText.size()) > maxLength)
            script::StringTooLong();
        out += source.mid(from, end - from);
        if (at < 0)
            return out;
        out += newText;
        from = at + oldText.size();
        if (out.size() - checked > BudgetCheckEvery) {
            script::CheckScriptBudget();
            checked = out.size();
        }
    }
}

} // namespace

QString DecodePage(const QByteArray& body, const QByteArray& codePage) {
    const QStringList lines = SplitLines(DecodeText(body, codePage));
    QString text;
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString& line : lines) {
        text += line;
        text += QLatin1StringView("\r\n");
    }
    return text;
}

QString DownloadHTML(const QString& URL, const TDownloadTimeouts& timeouts, const QByteArray& codePage) {
    TIdHTTP http;
    http.ContentType = "text/html";
    http.ConnectTimeout = timeouts.ConnectTimeout;
    http.ReadTimeout = timeouts.ReadTimeout;
    // A hostile server must not exhaust the memory of the loader.
    http.MaxBodySize = MaxPageSize;
    return DecodePage(http.Get(URL), codePage);
}

TDownloadedImage DownloadImage(const QString& URL, TImageCache* cache, const TDownloadTimeouts& timeouts) {
    TDownloadedImage image;
    if (cache) {
        QByteArray cached;
        if (cache->LoadToJPEG(cached, URL)) {
            const QSize size = JpegSize(cached);
            if (!size.isEmpty())
                return {std::move(cached), size, true, {}};
            // A cached file that does not load is fetched again.
        }
    }
    try {
        TIdHTTP http;
        http.ContentType = "image/jpeg";
        http.Referer = URL;
        http.ConnectTimeout = timeouts.ConnectTimeout;
        http.ReadTimeout = timeouts.ReadTimeout;
        http.MaxBodySize = MaxPictureSize;
        image.Bytes = http.Get(URL);
        // Stored as it came, before it is looked at: a page that is no picture is kept all the same.
        if (cache)
            cache->SaveFromStream(image.Bytes, URL);
        image.Size = JpegSize(image.Bytes);
    } catch (const Exception& error) {
        // The loader sees a failed download as a picture without a size.
        image.Failure = error.Message();
    } catch (const std::exception& error) {
        image.Failure = QString::fromLocal8Bit(error.what());
    } catch (...) {
        image.Failure = QStringLiteral("Unknown error");
    }
    return image;
}

namespace {

// The text of a replacement in progress, held in one buffer with a gap: Buf[0, Read) is the part
// already read, which holds no occurrence of the old text, and Buf[Pending, size) the part still to
// read. A replacement cuts the occurrence out around the gap and puts the new text in front of the
// part still to read, so the next search starts where the text can have changed and nothing that
// was read is ever searched again.
class TGapText {
public:
    TGapText(QStringView source, QStringView oldText, QStringView newText, qint64 maxLength)
        : FOld(oldText), FNew(newText), FMatcher(oldText), FMaxLength(maxLength) {
        // Pairs that do not lengthen the text widen the gap with every replacement: no room is needed.
        const qsizetype room =
            newText.size() > oldText.size() ? std::min<qsizetype>(source.size() / 2 + 64, 1 << 20) : 0;
        FBuf.resize(source.size() + room);
        FPending = room;
        std::copy(source.begin(), source.end(), FBuf.begin() + FPending);
    }

    // Replaces the first occurrence of the whole text; false when there is none left.
    bool ReplaceFirst() {
        qsizetype start = 0; // of the occurrence, in the part already read
        qsizetype taken = 0; // characters of it in the part still to read
        if (!Straddling(start, taken)) {
            const QStringView rest(FBuf.data() + FPending, FBuf.size() - FPending);
            const qsizetype at = FMatcher.indexIn(rest);
            FWork += at < 0 ? rest.size() : at;
            if (at < 0)
                return false;
            MoveAcross(at);
            start = FRead;
            taken = FOld.size();
        }
        FRead = start;
        FPending += taken;
        const qint64 length = qint64(FRead) + (FBuf.size() - FPending) + FNew.size();
        if (length > FMaxLength)
            script::StringTooLong();
        if (FPending - FRead < FNew.size())
            Widen(length);
        FPending -= FNew.size();
        std::copy(FNew.begin(), FNew.end(), FBuf.begin() + FPending);
        FWork += FOld.size() + FNew.size();
        return true;
    }

    // Work done since it was last taken, in characters.
    qsizetype TakeWork() { return std::exchange(FWork, 0); }

    QString Result() && {
        MoveAcross(FBuf.size() - FPending);
        FBuf.resize(FRead);
        if (FBuf.capacity() > 2 * FBuf.size() + 1024)
            FBuf.squeeze();
        return std::move(FBuf);
    }

private:
    // An occurrence that begins in the part already read and ends in the part still to read. As the
    // part read holds none, the first occurrence of the whole text is either such a one or the first
    // in the part still to read.
    bool Straddling(qsizetype& start, qsizetype& taken) const {
        const qsizetype m = FOld.size();
        const qsizetype before = std::min<qsizetype>(FRead, m - 1);
        const qsizetype after = std::min<qsizetype>(FBuf.size() - FPending, m - 1);
        if (before == 0 || before + after < m)
            return false;
        const QChar* read = FBuf.constData();
        const QChar* pending = FBuf.constData() + FPending;
        if (m > 32) {
            // Long old texts: one search over the seam instead of a comparison at every start.
            QString seam;
            seam.reserve(before + after);
            seam.append(read + FRead - before, before).append(pending, after);
            const qsizetype at = seam.indexOf(FOld);
            if (at < 0 || at >= before)
                return false;
            start = FRead - before + at;
            taken = m - (before - at);
            return true;
        }
        for (qsizetype s = FRead - before; s < FRead; ++s) {
            const qsizetype left = FRead - s; // characters of the occurrence before the gap
            if (m - left > after)
                continue;
            // Compared in place: this runs once a replacement in a chain, where a call costs more.
            const QChar* want = FOld.data();
            qsizetype i = 0;
            while (i < left && read[s + i] == want[i])
                ++i;
            while (i >= left && i < m && pending[i - left] == want[i])
                ++i;
            if (i == m) {
                start = s;
                taken = m - left;
                return true;
            }
        }
        return false;
    }

    // Moves count characters from the front of the part still to read to the end of the part read.
    void MoveAcross(qsizetype count) {
        if (FRead != FPending)
            std::copy(FBuf.constData() + FPending, FBuf.constData() + FPending + count, FBuf.data() + FRead);
        FRead += count;
        FPending += count;
        FWork += count;
    }

    // Makes room for the new text; the text then holds length characters.
    void Widen(qint64 length) {
        const qsizetype rest = FBuf.size() - FPending;
        const qsizetype size =
            qsizetype(std::max<qint64>(length, std::min<qint64>(qint64(FBuf.size()) * 3 / 2, FMaxLength)));
        QString wider(size, Qt::Uninitialized);
        std::copy(FBuf.constData(), FBuf.constData() + FRead, wider.data());
        std::copy(FBuf.constData() + FPending, FBuf.constData() + FBuf.size(), wider.data() + size - rest);
        FBuf = std::move(wider);
        FPending = size - rest;
    }

    QStringView FOld;
    QStringView FNew;
    // Built once: a search per replacement would build its tables each time.
    QStringMatcher FMatcher;
    qint64 FMaxLength;
    QString FBuf;
    qsizetype FRead = 0;
    qsizetype FPending = 0;
    qsizetype FWork = 0;
};

} // namespace

// The definition's own search from the start, one replacement at a time, without its cost: the
// text already searched is never searched again (see TGapText), so the work is the text's length
// plus, for each replacement, the lengths of the old and the new text.
QString ReplaceSubString(const QString& Source, const QString& OldText, const QString& NewText,
                         qint64 MaxLength) {
    if (OldText.isEmpty() || !Source.contains(OldText))
        return Source;
    // A new text that holds the old one would be found again for ever: replace forward instead,
    // each search starting just after the last replacement.
    if (NewText.contains(OldText))
        return ReplaceForward(Source, OldText, NewText, MaxLength);
    TGapText text(Source, OldText, NewText, MaxLength);
    qsizetype work = 0;
    while (text.ReplaceFirst()) {
        work += text.TakeWork();
        if (work > BudgetCheckEvery) {
            // Pairs that keep forming new occurrences can take as long as they like: the run's budget ends
            // them.
            script::CheckScriptBudget();
            work = 0;
        }
    }
    return std::move(text).Result();
}

// After a tag is taken out, the text before it holds neither "<" nor ">", so the next first "<" and
// first ">" are the next ones after the tag: one pass from left to right does it.
QString RemoveTags(const QString& Text) {
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = Text.indexOf(u'<', from);
        const qsizetype close = Text.indexOf(u'>', from);
        if (open < 0 || close < 0 || close < open)
            break;
        result += QStringView(Text).mid(from, open - from);
        from = close + 1;
    }
    if (from == 0)
        return Text;
    result += QStringView(Text).mid(from);
    return result;
}

QString ReplaceHTMLTags(const QString& Text) {
    QString s = ReplaceSubString(Text, QStringLiteral("&quot;"), QStringLiteral("\""));
    s = ReplaceSubString(s, QStringLiteral("quote;"), QStringLiteral("\""));
    s = ReplaceSubString(s, QStringLiteral("&amp;"), QStringLiteral("&"));
    s = ReplaceSubString(s, QStringLiteral("amp;"), QStringLiteral("&"));
    s = ReplaceSubString(s, QStringLiteral("&#39;"), QStringLiteral("'"));
    s = ReplaceSubString(s, QStringLiteral("&#34;"), QStringLiteral("\""));
    return RemoveTags(s);
}

QString Utf8ToAnsi(const QString& Text, const QByteArray& codePage) {
    if (codepage::IsUtf8(codePage.isEmpty() ? codepage::SystemCodePage() : codePage))
        return Text;
    return codepage::ToUnicode(codepage::FromUnicode(Text, codePage), "UTF-8");
}

bool ScriptGetValue(const QString& Identifier, TVariant& Value, const TJvInterpreterArgs& Args) {
    auto text = [&Args](int index) {
        return Args.Values(index).ToText();
    };
    if (SameName(Identifier, QLatin1StringView("DownloadHTML")))
        Value = DownloadHTML(text(0));
    else if (SameName(Identifier, QLatin1StringView("ParseBetween")))
        Value = ParseBetween(text(0), text(1), text(2));
    else if (SameName(Identifier, QLatin1StringView("ReplaceSubString")))
        Value = ReplaceSubString(text(0), text(1), text(2));
    else if (SameName(Identifier, QLatin1StringView("ReplaceHTMLTags")))
        Value = ReplaceHTMLTags(text(0));
    else if (SameName(Identifier, QLatin1StringView("Utf8ToAnsi")))
        Value = Utf8ToAnsi(text(0));
    else
        return false;
    return true;
}
