#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// Settings file with the semantics of Windows private-profile files: sections and keys compared
// without regard to case and kept in file order, reads with defaults, every write on disk at once
// (atomically: the old file stays intact when a write fails, which raises EIniFileException).
// The file is read in the code page; a broken file is read as far as it makes sense, never failing.
class TIniFile {
public:
    explicit TIniFile(const QString& fileName);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const QString& FileName() const;

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // A missing key or a value that is not a decimal integer gives the default.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    qint64 ReadInt64(const QString& section, const QString& key, qint64 def) const;
    // Booleans are stored as integers: non-zero is true.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteInt64(const QString& section, const QString& key, qint64 value);
    void WriteBool(const QString& section, const QString& key, bool value);

    QStringList ReadSections() const;
    // Keys of one section in file order.
    QStringList ReadSection(const QString& section) const;
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

private:
    struct Data;
    std::unique_ptr<Data> d;
};
