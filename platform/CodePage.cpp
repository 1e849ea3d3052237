#include "CodePage.h"

#include "Exceptions.h"

#include <QStringDecoder>
#include <QtEndian>
#include <cerrno>
#include <clocale>
#include <iconv.h>
#include <langinfo.h>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Upper case without '-' and '_': "utf-8", "UTF8" and "utf_8" are one name.
QByteArray NameKey(const QByteArray& name) {
    QByteArray key;
    key.reserve(name.size());
    for (char c : name.trimmed())
        if (c != '-' && c != '_')
            key += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    return key;
}

QByteArray Resolve(const QByteArray& codePage) {
    return codePage.trimmed().isEmpty() ? codepage::SystemCodePage() : codePage.trimmed();
}

bool IsCp1252(const QByteArray& name) {
    const QByteArray key = NameKey(name);
    return key == "CP1252" || key == "WINDOWS1252" || key == "MSANSI";
}

// The bytes CP1252 leaves undefined; Windows passes them through as the C1 controls of the same value.
bool IsCp1252Hole(unsigned value) {
    return value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D;
}

// iconv descriptors are costly to open and must not be shared by two threads at once, so finished
// conversions return theirs to a pool, a few per code page and direction.
class DescriptorPool {
public:
    ~DescriptorPool() {
        for (auto& entry : FFree)
            for (iconv_t cd : entry.second)
                iconv_close(cd);
    }

    iconv_t Take(const QByteArray& codePage, bool toUnicode) {
        {
            std::lock_guard lock(FMutex);
            auto it = FFree.find({codePage, toUnicode});
            if (it != FFree.end() && !it->second.empty()) {
                iconv_t cd = it->second.back();
                it->second.pop_back();
                return cd;
            }
        }
        iconv_t cd = toUnicode ? iconv_open("UTF-16LE", codePage.constData())
                               : iconv_open(codePage.constData(), "UTF-16LE");
        if (cd == iconv_t(-1))
            throw EConvertError(QStringLiteral("Unknown code page: %1").arg(QString::fromLatin1(codePage)));
        return cd;
    }

    void Give(const QByteArray& codePage, bool toUnicode, iconv_t cd) {
        {
            std::lock_guard lock(FMutex);
            auto& list = FFree[{codePage, toUnicode}];
            if (list.size() < 8) {
                list.push_back(cd);
                return;
            }
        }
        iconv_close(cd);
    }

private:
    std::mutex FMutex;
    std::map<std::pair<QByteArray, bool>, std::vector<iconv_t>> FFree;
};

DescriptorPool& Pool() {
    static DescriptorPool pool;
    return pool;
}

class Descriptor {
public:
    Descriptor(const QByteArray& codePage, bool toUnicode)
        : FCodePage(codePage), FToUnicode(toUnicode), FCd(Pool().Take(codePage, toUnicode)) {
        iconv(FCd, nullptr, nullptr, nullptr, nullptr); // back to the initial shift state
    }
    ~Descriptor() { Pool().Give(FCodePage, FToUnicode, FCd); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    iconv_t Get() const { return FCd; }

private:
    QByteArray FCodePage;
    bool FToUnicode;
    iconv_t FCd;
};

// An output buffer that iconv writes into and that grows on demand.
class Output {
public:
    explicit Output(qsizetype expected) { FBytes.resize(qMax<qsizetype>(expected, 16)); }
    char** Cursor() {
        FPtr = FBytes.data() + FUsed;
        return &FPtr;
    }
    size_t* Left() {
        FLeft = size_t(FBytes.size() - FUsed);
        return &FLeft;
    }
    // Call after iconv to take over how far it wrote.
    void Advance() { FUsed = FPtr - FBytes.data(); }
    void Grow(qsizetype atLeast = 0) { FBytes.resize(FBytes.size() * 2 + atLeast); }
    void Append(const char* data, qsizetype size) {
        if (FBytes.size() - FUsed < size)
            Grow(size);
        memcpy(FBytes.data() + FUsed, data, size_t(size));
        FUsed += size;
    }
    QByteArray& Bytes() {
        FBytes.truncate(FUsed);
        return FBytes;
    }

private:
    QByteArray FBytes;
    qsizetype FUsed = 0;
    char* FPtr = nullptr;
    size_t FLeft = 0;
};

// Runs one iconv call on the whole remaining input; false when it stopped at an error (errno tells).
bool Convert(iconv_t cd, char** in, size_t* inLeft, Output& out) {
    for (;;) {
        char** cursor = out.Cursor();
        size_t* left = out.Left();
        const size_t rc = iconv(cd, in, inLeft, cursor, left);
        const int error = errno;
        out.Advance();
        if (rc != size_t(-1))
            return true;
        if (error != E2BIG) {
            errno = error;
            return false;
        }
        out.Grow();
    }
}

void Flush(iconv_t cd, Output& out) {
    for (;;) {
        char** cursor = out.Cursor();
        size_t* left = out.Left();
        const size_t rc = iconv(cd, nullptr, nullptr, cursor, left);
        const int error = errno;
        out.Advance();
        if (rc != size_t(-1) || error != E2BIG)
            return;
        out.Grow();
    }
}

void AppendUtf16(Output& out, char16_t unit) {
    const char bytes[2] = {char(unit & 0xFF), char(unit >> 8)};
    out.Append(bytes, 2);
}

QString ToUnicodeIconv(const QByteArray& bytes, const QByteArray& codePage) {
    const bool cp1252 = IsCp1252(codePage);
    Descriptor cd(codePage, true);
    Output out(bytes.size() * 2 + 16);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    while (!Convert(cd.Get(), &in, &inLeft, out)) {
        // EILSEQ, or EINVAL for a sequence cut off at the end: one replacement per bad byte.
        const unsigned byte = static_cast<unsigned char>(*in);
        AppendUtf16(out, cp1252 && IsCp1252Hole(byte) ? char16_t(byte) : char16_t(0xFFFD));
        ++in;
        --inLeft;
        if (inLeft == 0)
            break;
    }
    Flush(cd.Get(), out);
    const QByteArray& utf16 = out.Bytes();
    QString text(utf16.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(utf16.constData(), text.size(), text.data());
    return text;
}

QByteArray FromUnicodeIconv(const QString& text, const QByteArray& codePage) {
    const bool cp1252 = IsCp1252(codePage);
    Descriptor cd(codePage, false);
    QByteArray utf16(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(text.constData(), text.size(), utf16.data());
    Output out(text.size() + 16);
    char* in = utf16.data();
    size_t inLeft = size_t(utf16.size());
    while (!Convert(cd.Get(), &in, &inLeft, out)) {
        const qsizetype at = (in - utf16.data()) / 2;
        const char16_t unit = text.at(at).unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(unit) && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
            units = 2;
        if (cp1252 && IsCp1252Hole(unit)) {
            const char byte = char(unit);
            out.Append(&byte, 1);
        } else {
            // The code page's own spelling of "?", so multi-byte code pages stay well-formed.
            char question[2] = {'?', 0};
            char* q = question;
            size_t qLeft = 2;
            Convert(cd.Get(), &q, &qLeft, out);
        }
        in += units * 2;
        inLeft -= size_t(units * 2);
        if (inLeft == 0)
            break;
    }
    Flush(cd.Get(), out);
    return std::move(out.Bytes());
}

QByteArray LocaleCharset() {
    // newlocale reads the same variables as setlocale(LC_ALL, "") but leaves the process locale
    // alone: loader threads may ask while other code formats numbers.
    locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t(nullptr));
    if (locale == locale_t(nullptr))
        return "UTF-8";
    QByteArray charset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    const QByteArray key = NameKey(charset);
    if (charset.isEmpty() || key == "ANSIX3.41968" || key == "ASCII" || key == "USASCII")
        return "UTF-8";
    return charset;
}

} // namespace

namespace codepage {

QByteArray SystemCodePage() {
    static const QByteArray charset = LocaleCharset();
    return charset;
}

bool IsUtf8(const QByteArray& codePage) {
    return NameKey(Resolve(codePage)) == "UTF8";
}

QByteArray FromUnicode(const QString& text, const QByteArray& codePage) {
    const QByteArray name = Resolve(codePage);
    if (NameKey(name) == "UTF8")
        return text.toUtf8(); // lone surrogates become "?"
    return FromUnicodeIconv(text, name);
}

QString ToUnicode(const QByteArray& bytes, const QByteArray& codePage) {
    const QByteArray name = Resolve(codePage);
    if (NameKey(name) == "UTF8") {
        // Stateless: a sequence cut off at the end becomes U+FFFD instead of waiting for more bytes.
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        return decoder.decode(bytes);
    }
    return ToUnicodeIconv(bytes, name);
}

} // namespace codepage
