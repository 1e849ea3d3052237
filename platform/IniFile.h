#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// Settings file with the semantics of Windows private-profile files: sections and keys compared
// without regard to case and kept in file order, reads with defaults, every write on disk at once
// (atomically: the old file stays intact when a write fails, which raises EIniFileException).
// The file is read in the code page; a broken file is read as far as it makes sense, never failing.
//
// File format: "[section]" lines, "key=value" lines; names and values are trimmed of spaces and tabs
// (quotes are kept); lines starting with ";" and lines without "=" are comments; keys before the
// first section count for nothing. When a section or a key stands twice, the first one is the one
// read and written. A missing or unreadable file reads as empty; opening creates nothing.
//
// Writes change only the lines they must: every other line (comments, blank lines, unreadable
// bytes, its line break) is written back byte for byte. A new key goes after the last key of its
// section, a new section at the end of the file after a blank line; new lines take the file's own
// line break (CR LF in a new file). A file read with a byte-order mark is written back in that
// encoding with its mark, any other in the code page. A write that changes nothing on disk is left
// out. A failed write leaves the file and this object as they were. A file that exists but cannot
// be read is never replaced: writes to it fail. So is one of more than MaxFileSize bytes, which is
// refused unread.
//
// Every call looks at the file's size, times and identity and reads it again when it changed, so
// objects on the same file (in this process or another) see each other's writes.
// Not thread-safe: the objects belong to the user-interface thread.
class TIniFile {
public:
    // A window's section in list.ini takes about 2 KB: 16 MiB is thousands of windows more than any
    // desktop holds, and still a small read. A larger file is no settings file of ours.
    static constexpr qint64 MaxFileSize = qint64(16) << 20;

    explicit TIniFile(const QString& fileName);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const QString& FileName() const;

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // A missing key or a value that is not wholly a decimal integer (an optional sign and digits; so
    // "0x10", "12px" and "" are not) or lies out of range gives the default.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    qint64 ReadInt64(const QString& section, const QString& key, qint64 def) const;
    // Booleans are stored as integers: non-zero is true.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    // An empty section or key name, a section name with "]", a key name with "=" or starting with "["
    // or ";", or any line break in a name or value cannot be stored: EIniFileException, nothing written.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteInt64(const QString& section, const QString& key, qint64 value);
    void WriteBool(const QString& section, const QString& key, bool value);

    // Section names in file order, each once, spelt as in the file.
    QStringList ReadSections() const;
    // Keys of one section in file order, each once.
    QStringList ReadSection(const QString& section) const;
    // True when the section's header stands in the file, even with no keys under it.
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    // Removes the section with every line up to the next section, and any duplicate of it.
    void EraseSection(const QString& section);
    // Removes the key's line, and any duplicate of it in the section.
    void DeleteKey(const QString& section, const QString& key);

private:
    struct Data;
    std::unique_ptr<Data> d;
};
