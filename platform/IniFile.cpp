#include "IniFile.h"

#include "CodePage.h"
#include "Exceptions.h"
#include "FileBytes.h"
#include "TextFile.h"

#include <QFile>
#include <QHash>
#include <cerrno>
#include <ctime>
#include <limits>
#include <sys/stat.h>
#include <vector>

namespace {

// Private-profile files trim spaces and tabs, nothing else.
QString TrimBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(begin, end - begin).toString();
}

QString Fold(const QString& name) {
    return TrimBlanks(name).toCaseFolded();
}

bool HasLineBreak(const QString& text) {
    return text.contains(u'\r') || text.contains(u'\n');
}

// A whole decimal integer with an optional sign, within [min, max].
bool ParseDecimal(const QString& text, qint64 min, qint64 max, qint64* result) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    if (i == text.size())
        return false;
    // Accumulate towards the negative side, which holds one value more.
    qint64 value = 0;
    const qint64 floor = negative ? min : -max;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        const int digit = c - u'0';
        if (value < (floor + digit) / 10)
            return false;
        value = value * 10 - digit;
        if (value < floor)
            return false;
    }
    *result = negative ? value : -value;
    return true;
}

enum class Eol : quint8 { None, CrLf, Lf, Cr };

// A line costs its text and a few dozen bytes. Lines that are neither headers nor keys (blank
// lines, comments, garbage) come in runs that nothing ever addresses one by one: a run is one
// entry, so a file of millions of them costs little more than its bytes.
struct Line {
    QString text;          // without its line break (of a run: its last line); null when empty
    qsizetype rawFrom = 0; // its bytes as read, at [rawFrom, rawFrom + rawSize) of the file's bytes,
    qsizetype rawSize = 0; // written back unchanged unless dirty
    Eol eol = Eol::None;   // None only for a last line without a break
    bool dirty = false;
    bool other = false; // neither header nor key: may take the next such line into its run
};

struct Content {
    TextEncoding encoding = TextEncoding::CodePage;
    std::vector<Line> lines;
    // The odd last byte of a UTF-16 file: no character and no line, kept at the end of the file so
    // that it shifts no line written before it.
    QByteArray tail;
};

struct KeyEntry {
    QString name; // as the file spells it
    QString value;
    int line;
};

struct SectionEntry {
    QString name;
    int header;
    int end; // one past its last line
    std::vector<KeyEntry> keys;
    QHash<QString, int> keyIndex; // folded name -> first entry with it
};

struct Index {
    std::vector<SectionEntry> sections;
    QHash<QString, int> sectionIndex; // folded name -> first section with it

    const SectionEntry* Find(const QString& section) const {
        const auto it = sectionIndex.constFind(Fold(section));
        return it == sectionIndex.cend() ? nullptr : &sections[size_t(*it)];
    }
    const KeyEntry* Find(const QString& section, const QString& key) const {
        const SectionEntry* s = Find(section);
        if (!s)
            return nullptr;
        const auto it = s->keyIndex.constFind(Fold(key));
        return it == s->keyIndex.cend() ? nullptr : &s->keys[size_t(*it)];
    }
    KeyEntry* Find(const QString& section, const QString& key) {
        return const_cast<KeyEntry*>(std::as_const(*this).Find(section, key));
    }
};

enum class LineKind { Other, Header, Pair };

LineKind Classify(const QString& text, QString* name, QString* value) {
    const QString line = TrimBlanks(text);
    if (line.startsWith(u'[')) {
        const qsizetype close = line.indexOf(u']');
        *name = TrimBlanks(QStringView(line).mid(1, close < 0 ? -1 : close - 1));
        return LineKind::Header;
    }
    if (line.startsWith(u';'))
        return LineKind::Other;
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return LineKind::Other;
    *name = TrimBlanks(QStringView(line).left(equals));
    if (name->isEmpty())
        return LineKind::Other;
    *value = TrimBlanks(QStringView(line).mid(equals + 1));
    return LineKind::Pair;
}

Index BuildIndex(const Content& content) {
    Index index;
    QString name;
    QString value;
    const int count = int(content.lines.size());
    for (int i = 0; i < count; ++i) {
        switch (Classify(content.lines[size_t(i)].text, &name, &value)) {
        case LineKind::Header:
            if (!index.sections.empty())
                index.sections.back().end = i;
            index.sections.push_back({name, i, count, {}, {}});
            // A section without a name cannot be asked for; its keys stay out of reach.
            if (!name.isEmpty() && !index.sectionIndex.contains(name.toCaseFolded()))
                index.sectionIndex.insert(name.toCaseFolded(), int(index.sections.size() - 1));
            break;
        case LineKind::Pair:
            if (!index.sections.empty()) {
                SectionEntry& section = index.sections.back();
                section.keys.push_back({name, value, i});
                const QString folded = name.toCaseFolded();
                if (!section.keyIndex.contains(folded))
                    section.keyIndex.insert(folded, int(section.keys.size() - 1));
            }
            break;
        case LineKind::Other:
            break;
        }
    }
    return index;
}

bool IsAscii(const char* data, qsizetype size) {
    for (qsizetype i = 0; i < size; ++i)
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return false;
    return true;
}

// Keys before the first section count for nothing, so they join runs as well.
void Append(std::vector<Line>& lines, Line&& line, bool& inSection) {
    if (line.text.isEmpty()) {
        line.other = true;
    } else {
        QString name;
        QString value;
        const LineKind kind = Classify(line.text, &name, &value);
        inSection = inSection || kind == LineKind::Header;
        line.other = kind == LineKind::Other || !inSection;
    }
    if (line.other && !lines.empty() && lines.back().other) {
        Line& run = lines.back(); // the bytes follow each other, its break included
        run.rawSize = line.rawFrom + line.rawSize - run.rawFrom;
        run.text = std::move(line.text);
        run.eol = line.eol;
        return;
    }
    lines.push_back(std::move(line));
}

// Splits the bytes into lines, each keeping where its own bytes are so that lines nobody changes
// are written back exactly as they were, undecodable bytes included.
Content Parse(const QByteArray& bytes, const QByteArray& codePage) {
    Content content;
    DecodeText(bytes.left(3), codePage, &content.encoding); // the mark alone tells the encoding
    const qsizetype mark = ByteOrderMark(content.encoding).size();
    bool inSection = false;
    if (content.encoding == TextEncoding::Utf16Le || content.encoding == TextEncoding::Utf16Be) {
        const qsizetype even = mark + (bytes.size() - mark) / 2 * 2;
        content.tail = bytes.mid(even);
        const QString all = DecodeText(bytes.left(even), codePage);
        // Two bytes per unit, so a line's bytes follow from its position in the text.
        qsizetype start = 0;
        const qsizetype size = all.size();
        for (qsizetype i = 0; i <= size; ++i) {
            const bool atEnd = i == size;
            if (!atEnd && all[i] != u'\r' && all[i] != u'\n')
                continue;
            if (atEnd && start == size)
                break;
            Line line;
            if (i > start)
                line.text = all.mid(start, i - start);
            line.rawFrom = mark + start * 2;
            line.rawSize = (i - start) * 2;
            if (!atEnd) {
                const bool crlf = all[i] == u'\r' && i + 1 < size && all[i + 1] == u'\n';
                line.eol = crlf ? Eol::CrLf : all[i] == u'\r' ? Eol::Cr : Eol::Lf;
                if (crlf)
                    ++i;
            }
            Append(content.lines, std::move(line), inSection);
            start = i + 1;
        }
        return content;
    }
    // Byte code pages keep CR and LF as the single bytes 0x0D and 0x0A.
    const QByteArray lineCodePage =
        content.encoding == TextEncoding::Utf8Bom ? QByteArray("UTF-8") : codePage;
    const bool asciiAsIs = codepage::IsUtf8(lineCodePage);
    const qsizetype size = bytes.size();
    const char* data = bytes.constData();
    qsizetype start = mark;
    for (qsizetype i = mark; i <= size; ++i) {
        const bool atEnd = i == size;
        if (!atEnd && data[i] != '\r' && data[i] != '\n')
            continue;
        if (atEnd && start == size)
            break;
        Line line;
        line.rawFrom = start;
        line.rawSize = i - start;
        if (i > start) {
            if (asciiAsIs && IsAscii(data + start, i - start))
                line.text = QString::fromLatin1(data + start, i - start);
            else
                line.text = codepage::ToUnicode(bytes.mid(start, i - start), lineCodePage);
        }
        if (!atEnd) {
            const bool crlf = data[i] == '\r' && i + 1 < size && data[i + 1] == '\n';
            line.eol = crlf ? Eol::CrLf : data[i] == '\r' ? Eol::Cr : Eol::Lf;
            if (crlf)
                ++i;
        }
        Append(content.lines, std::move(line), inSection);
        start = i + 1;
    }
    return content;
}

// The content's bytes, its unchanged lines taken from source (the bytes it was read from). Every line
// then points at its place in the result, which is the file's bytes once written.
QByteArray Serialize(Content& content, const QByteArray& source, const QByteArray& codePage) {
    const QByteArray breaks[] = {
        {},
        EncodeText(QStringLiteral("\r\n"), content.encoding, codePage),
        EncodeText(QStringLiteral("\n"), content.encoding, codePage),
        EncodeText(QStringLiteral("\r"), content.encoding, codePage),
    };
    QByteArray bytes = ByteOrderMark(content.encoding);
    bytes.reserve(source.size() + 256);
    for (Line& line : content.lines) {
        const qsizetype from = bytes.size();
        if (line.dirty)
            bytes += EncodeText(line.text, content.encoding, codePage);
        else
            bytes.append(source.constData() + line.rawFrom, line.rawSize);
        line.rawFrom = from;
        line.rawSize = bytes.size() - from;
        line.dirty = false;
        bytes += breaks[int(line.eol)];
    }
    bytes += content.tail;
    return bytes;
}

// New lines take the line break the file already uses; Windows' own CR LF in a new file.
Eol DefaultEol(const Content& content) {
    for (const Line& line : content.lines)
        if (line.eol != Eol::None)
            return line.eol;
    return Eol::CrLf;
}

Line NewLine(const QString& text, Eol eol) {
    Line line;
    line.text = text;
    line.eol = eol;
    line.dirty = true;
    return line;
}

// What a stat of the file says; two equal signatures mean the file is very probably unchanged.
struct Signature {
    int error = ENOENT; // 0 when the stat succeeded
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    mode_t mode = 0;
    timespec mtime{};
    timespec ctime{};

    bool operator==(const Signature& o) const {
        return error == o.error && dev == o.dev && ino == o.ino && size == o.size && mode == o.mode &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
               ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
    bool Missing() const { return error == ENOENT || error == ENOTDIR; }
};

Signature StatFile(const QString& path) {
    Signature sig;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        sig.error = errno;
        return sig;
    }
    sig.error = 0;
    sig.dev = st.st_dev;
    sig.ino = st.st_ino;
    sig.size = st.st_size;
    sig.mode = st.st_mode;
    sig.mtime = st.st_mtim;
    sig.ctime = st.st_ctim;
    return sig;
}

qint64 Nanoseconds(const timespec& t) {
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

qint64 Now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

// File times are coarse (a clock tick; whole seconds, even two, on some file systems), so a change
// made within that span after the file was last looked at may keep size and times. Such a "racily
// clean" file (as git calls it) is read again and compared until its time lies safely in the past.
bool Racy(const Signature& sig, qint64 checkedAt) {
    if (sig.error != 0)
        return false;
    const qint64 span = sig.mtime.tv_nsec == 0 ? 3000000000LL : 100000000LL;
    return checkedAt - Nanoseconds(sig.mtime) < span;
}

} // namespace

struct TIniFile::Data {
    QString fileName;
    QByteArray codePage; // the system's
    bool loaded = false;
    bool readable = true; // false: the file exists but could not be read, so it must not be replaced
    QString readError;
    Signature signature;
    qint64 checkedAt = 0; // when the file was last found to hold `bytes`
    QByteArray bytes;     // the file as last read or written
    Content content;
    Index index;

    void Refresh() {
        const qint64 checkTime = Now();
        const Signature now = StatFile(fileName);
        if (loaded && now == signature) {
            if (!Racy(now, checkedAt))
                return;
            if (readable && now.error == 0) {
                // Cheaper than parsing again: most of the time the bytes are still the same.
                try {
                    if (ReadFileBytes(fileName, MaxFileSize) == bytes) {
                        checkedAt = checkTime;
                        return;
                    }
                } catch (const EInOutError&) {
                    // read again below, which notes the failure
                }
            }
        }
        loaded = true;
        signature = now;
        checkedAt = checkTime;
        bytes.clear();
        content = {};
        readable = true;
        readError.clear();
        if (now.Missing()) {
            // nothing to read
        } else if (now.error != 0) {
            readable = false;
            readError = QString::fromLocal8Bit(strerror(now.error));
        } else {
            try {
                bytes = ReadFileBytes(fileName, MaxFileSize);
                content = Parse(bytes, codePage);
            } catch (const EInOutError& e) {
                readable = false;
                readError = e.Message();
            }
        }
        index = BuildIndex(content);
    }

    [[noreturn]] void Fail(const QString& reason) const {
        throw EIniFileException(QStringLiteral("Unable to write to %1: %2").arg(fileName, reason));
    }

    // Writes the changed content to disk and only then takes it over. A change that keeps every line
    // where it was keeps the index; its caller brings the changed value into it.
    void Commit(Content&& changed, bool linesKept = false) {
        const qint64 writeTime = Now();
        QByteArray written = Serialize(changed, bytes, codePage);
        try {
            WriteFileAtomically(fileName, written);
        } catch (const EInOutError& e) {
            throw EIniFileException(e.Message());
        }
        bytes = std::move(written);
        content = std::move(changed);
        if (!linesKept)
            index = BuildIndex(content);
        signature = StatFile(fileName);
        checkedAt = writeTime;
    }

    void CheckWritable() const {
        if (!readable)
            Fail(QStringLiteral("the file cannot be read (%1)").arg(readError));
    }

    void CheckSection(const QString& section) const {
        const QString name = TrimBlanks(section);
        if (name.isEmpty() || name.contains(u']') || HasLineBreak(name))
            Fail(QStringLiteral("invalid section name \"%1\"").arg(section));
    }

    void CheckKey(const QString& key) const {
        const QString name = TrimBlanks(key);
        if (name.isEmpty() || name.contains(u'=') || HasLineBreak(name) || name.startsWith(u'[') ||
            name.startsWith(u';'))
            Fail(QStringLiteral("invalid key name \"%1\"").arg(key));
    }
};

TIniFile::TIniFile(const QString& fileName) : d(std::make_unique<Data>()) {
    d->fileName = fileName;
    d->codePage = codepage::SystemCodePage();
}

TIniFile::~TIniFile() = default;

const QString& TIniFile::FileName() const {
    return d->fileName;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    d->Refresh();
    const KeyEntry* entry = d->index.Find(section, key);
    return entry ? entry->value : def;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    d->Refresh();
    const KeyEntry* entry = d->index.Find(section, key);
    qint64 value = 0;
    if (!entry ||
        !ParseDecimal(entry->value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), &value))
        return def;
    return int(value);
}

qint64 TIniFile::ReadInt64(const QString& section, const QString& key, qint64 def) const {
    d->Refresh();
    const KeyEntry* entry = d->index.Find(section, key);
    qint64 value = 0;
    if (!entry || !ParseDecimal(entry->value, std::numeric_limits<qint64>::min(),
                                std::numeric_limits<qint64>::max(), &value))
        return def;
    return value;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    // Any number but 0 is true; a value that is no number gives the default.
    const qint64 missing = def ? 1 : 0;
    return ReadInt64(section, key, missing) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    d->CheckSection(section);
    d->CheckKey(key);
    if (HasLineBreak(value))
        d->Fail(QStringLiteral("the value of \"%1\" holds a line break").arg(TrimBlanks(key)));
    d->Refresh();
    d->CheckWritable();

    Content changed = d->content;
    std::vector<Line>& lines = changed.lines;
    const Eol eol = DefaultEol(changed);
    if (KeyEntry* entry = d->index.Find(section, key)) {
        const QString trimmed = TrimBlanks(value);
        if (entry->value == trimmed)
            return; // already on disk as asked
        Line& line = lines[size_t(entry->line)];
        line.text = entry->name + u'=' + value;
        line.dirty = true;
        // The most frequent write (a window's size at every picture) moves no line.
        d->Commit(std::move(changed), true);
        entry->value = trimmed;
        return;
    }
    if (const SectionEntry* s = d->index.Find(section)) {
        // After the section's last key, so blank and comment lines before the next section stay there.
        const int after = s->keys.empty() ? s->header : s->keys.back().line;
        if (lines[size_t(after)].eol == Eol::None)
            lines[size_t(after)].eol = eol;
        lines.insert(lines.begin() + after + 1, NewLine(TrimBlanks(key) + u'=' + value, eol));
    } else {
        if (!lines.empty()) {
            if (lines.back().eol == Eol::None)
                lines.back().eol = eol;
            if (!TrimBlanks(lines.back().text).isEmpty())
                lines.push_back(NewLine(QString(), eol));
        }
        lines.push_back(NewLine(u'[' + TrimBlanks(section) + u']', eol));
        lines.push_back(NewLine(TrimBlanks(key) + u'=' + value, eol));
    }
    d->Commit(std::move(changed));
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteInt64(const QString& section, const QString& key, qint64 value) {
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList TIniFile::ReadSections() const {
    d->Refresh();
    QStringList names;
    const auto& sections = d->index.sections;
    for (int i = 0; i < int(sections.size()); ++i)
        if (d->index.sectionIndex.value(sections[size_t(i)].name.toCaseFolded(), -1) == i)
            names.append(sections[size_t(i)].name);
    return names;
}

QStringList TIniFile::ReadSection(const QString& section) const {
    d->Refresh();
    QStringList keys;
    if (const SectionEntry* s = d->index.Find(section))
        for (int i = 0; i < int(s->keys.size()); ++i)
            if (s->keyIndex.value(s->keys[size_t(i)].name.toCaseFolded(), -1) == i)
                keys.append(s->keys[size_t(i)].name);
    return keys;
}

bool TIniFile::SectionExists(const QString& section) const {
    d->Refresh();
    return d->index.Find(section) != nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
    d->Refresh();
    return d->index.Find(section, key) != nullptr;
}

void TIniFile::EraseSection(const QString& section) {
    d->Refresh();
    if (!d->index.Find(section))
        return;
    d->CheckWritable();
    // Every section of that name goes, so a duplicate cannot come to light in its place.
    Content changed = d->content;
    const QString folded = Fold(section);
    const auto& sections = d->index.sections;
    for (auto s = sections.rbegin(); s != sections.rend(); ++s)
        if (s->name.toCaseFolded() == folded)
            changed.lines.erase(changed.lines.begin() + s->header, changed.lines.begin() + s->end);
    d->Commit(std::move(changed));
}

void TIniFile::DeleteKey(const QString& section, const QString& key) {
    d->Refresh();
    if (!d->index.Find(section, key))
        return;
    d->CheckWritable();
    // Every line of that key in every section of that name, for the same reason.
    std::vector<int> doomed;
    const QString sectionFolded = Fold(section);
    const QString keyFolded = Fold(key);
    for (const SectionEntry& s : d->index.sections)
        if (s.name.toCaseFolded() == sectionFolded)
            for (const KeyEntry& k : s.keys)
                if (k.name.toCaseFolded() == keyFolded)
                    doomed.push_back(k.line);
    Content changed = d->content;
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        changed.lines.erase(changed.lines.begin() + *it);
    d->Commit(std::move(changed));
}
