#pragma once

#include "ScriptLimits.h"
#include "ScriptObject.h"

#include <QStringList>

// The library's TStringList as scripts see it: Add, Insert, Delete, Clear, IndexOf, Count, Text,
// Strings[i] and the default index, CommaText, Delimiter, QuoteChar, DelimitedText; name=value items
// (Names, Values, ValueFromIndex, IndexOfName, NameValueSeparator); Sort, Sorted, Find, Duplicates and
// CaseSensitive. Text a list made by a script holds counts against its run's memory bound.
class TScriptStringList : public TScriptObject {
public:
    ~TScriptStringList() override;
    QString ClassName() const override { return QStringLiteral("TStringList"); }
    bool GetProperty(const QString& name, TVariant& value) override;
    bool SetProperty(const QString& name, const TVariant& value) override;
    bool GetIndexed(const QString& name, TVariantSpan index, TVariant& value) override;
    bool SetIndexed(const QString& name, TVariantSpan index, const TVariant& value) override;
    bool CallMethod(const QString& name, TVariantSpan args, TVariant& result) override;
    quint32 VarParams(const QString& name) const override;

    // Counts the list's text against bound from now on.
    void SetMemoryBound(script::TMemoryBoundRef bound);

    // Every item followed by CR LF.
    QString Text() const;
    // Lines split at CR LF, LF or CR; a final line break adds no empty item.
    void SetText(const QString& text);
    // Items joined by the delimiter; an item holding a blank, a control character, the quote character or
    // the delimiter is quoted, its quotes doubled.
    QString DelimitedText(QChar delimiter, QChar quote) const;
    // The reverse: items separated by the delimiter or by blanks, quoted items taken whole.
    void SetDelimitedText(const QString& text, QChar delimiter, QChar quote);

    const QStringList& Items() const { return FItems; }
    // Add as the script's Add: in order when sorted, by Duplicates. Returns the item's index.
    int Add(const QString& item);
    void Clear();

    QChar Delimiter = QLatin1Char(',');
    QChar QuoteChar = QLatin1Char('"');

private:
    enum TDuplicates { DupIgnore, DupAccept, DupError };

    int CheckIndex(const TVariant& index, int count) const;
    int Compare(const QString& a, const QString& b) const;
    // Where item stands or would stand in the sorted list; true when an equal item is there.
    bool Find(const QString& item, int& index) const;
    int IndexOf(const QString& item) const;
    int IndexOfName(const QString& name) const;
    QString NameAt(int i) const;
    QString ValueAt(int i) const;
    void SetValue(const QString& name, const QString& value);
    void SetValueAt(int i, const QString& value);
    void Sort();
    void CheckNotSorted() const;

    // Every change of the items goes through these, which keep the count of what the list holds.
    void InsertItem(int i, const QString& item);
    void ReplaceItem(int i, const QString& item);
    void RemoveItem(int i);
    void ReplaceAll(QStringList items, qint64 units);
    // The items of a whole new text, sorted and thinned out by Duplicates when the list is sorted.
    void Load(QStringList items, qint64 units);
    void Take(qint64 units);
    void Give(qint64 units);
    // Room for count items in the array, charged before it is made.
    void Room(qsizetype count);

    QStringList FItems;
    QChar FNameValueSeparator = QLatin1Char('=');
    bool FSorted = false;
    bool FCaseSensitive = false;
    TDuplicates FDuplicates = DupIgnore;
    script::TMemoryBoundRef FBound;
    qint64 FHeld = 0;       // items' characters and the array
    qint64 FArrayUnits = 0; // the array's part of FHeld
};
