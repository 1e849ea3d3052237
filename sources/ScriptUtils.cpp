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

#include <algorithm>
#include <vector>

namespace {

constexpr qint64 MaxPageSize = 64 * 1048576;
constexpr qint64 MaxPictureSize = 100 * 1048576;

bool SameName(const QString& identifier, QLatin1StringView name) {
    return identifier.compare(name, Qt::CaseInsensitive) == 0;
}

// Prefix table of the old text for a search that can step back when a match is taken out again.
std::vector<qsizetype> FailureTable(const QString& pattern) {
    std::vector<qsizetype> fail(pattern.size() + 1, 0);
    for (qsizetype i = 1, k = 0; i < pattern.size(); ++i) {
        while (k > 0 && pattern[i] != pattern[k])
            k = fail[k];
        if (pattern[i] == pattern[k])
            ++k;
        fail[i + 1] = k;
    }
    return fail;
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
QString ReplaceForward(QStringView source, QStringView oldText, QStringView newText) {
    QString out;
    qsizetype from = 0;
    qsizetype checked = 0;
    for (;;) {
        const qsizetype at = source.indexOf(oldText, from);
        const qsizetype end = at < 0 ? source.size() : at;
        if (qint64(out.size()) + (end - from) + (at < 0 ? 0 : newText.size()) > script::MaxStringLength)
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

// The text is read once from left to right through a stack: `out` never holds an occurrence, so
// when its end completes one, that occurrence is the first in the whole text. The occurrence is
// taken off and the new text is read again in front of the rest, which finds exactly what a search
// from the start would find, in time linear in the text instead of quadratic.
QString ReplaceSubString(const QString& Source, const QString& OldText, const QString& NewText) {
    if (OldText.isEmpty())
        return Source;
    // A new text that holds the old one would be found again for ever: replace forward instead,
    // each search starting just after the last replacement.
    if (NewText.contains(OldText))
        return ReplaceForward(Source, OldText, NewText);

    const qsizetype m = OldText.size();
    const std::vector<qsizetype> fail = FailureTable(OldText);
    // Pairs such as "ab" -> "bbaa" keep forming new occurrences with the text around them and never
    // end; past this many replacements the rest is replaced forward. Pairs that shrink the text,
    // and texts where no replacement forms a new occurrence, stay far below it.
    const qint64 maxRestarts = qint64(Source.size()) + 65536;

    QString out;
    out.reserve(Source.size());
    std::vector<qsizetype> matched; // matched[i]: length of old text matched after out[0..i)
    matched.reserve(Source.size() + 1);
    matched.push_back(0);
    QString reread; // new text still to be read, last character first
    qsizetype next = 0;
    qint64 replacements = 0;
    for (qint64 step = 1;; ++step) {
        if (step % BudgetCheckEvery == 0) {
            // Growing pairs only grow: past the bound now, the result would be too.
            if (qint64(out.size()) + reread.size() > script::MaxStringLength)
                script::StringTooLong();
            script::CheckScriptBudget();
        }
        QChar c;
        if (!reread.isEmpty()) {
            c = reread.back();
            reread.chop(1);
        } else if (next < Source.size()) {
            c = Source[next++];
        } else {
            break;
        }
        qsizetype k = matched.back();
        while (k > 0 && OldText[k] != c)
            k = fail[k];
        if (OldText[k] == c)
            ++k;
        out += c;
        matched.push_back(k);
        if (k < m)
            continue;

        out.chop(m);
        matched.resize(matched.size() - m);
        if (++replacements > maxRestarts) {
            std::reverse(reread.begin(), reread.end());
            reread += QStringView(Source).mid(next);
            const QString rest = ReplaceForward(reread, OldText, NewText);
            if (qint64(out.size()) + NewText.size() + rest.size() > script::MaxStringLength)
                script::StringTooLong();
            return out + NewText + rest;
        }
        for (qsizetype i = NewText.size() - 1; i >= 0; --i)
            reread += NewText[i];
    }
    return out;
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
