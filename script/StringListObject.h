#pragma once

#include "ScriptObject.h"

#include <QStringList>

// The library's TStringList as scripts see it: Add, Insert, Delete, Clear, IndexOf, Count, Text,
// Strings[i] and the default index, CommaText, Delimiter, QuoteChar, DelimitedText.
class TScriptStringList : public TScriptObject {
public:
    QString ClassName() const override { return QStringLiteral("TStringList"); }
    bool GetProperty(const QString& name, TVariant& value) override;
    bool SetProperty(const QString& name, const TVariant& value) override;
    bool GetIndexed(const QString& name, TVariantSpan index, TVariant& value) override;
    bool SetIndexed(const QString& name, TVariantSpan index, const TVariant& value) override;
    bool CallMethod(const QString& name, TVariantSpan args, TVariant& result) override;

    // Every item followed by CR LF.
    QString Text() const;
    // Lines split at CR LF, LF or CR; a final line break adds no empty item.
    void SetText(const QString& text);
    // Items joined by the delimiter; an item holding a blank, a control character, the quote character or
    // the delimiter is quoted, its quotes doubled.
    QString DelimitedText(QChar delimiter, QChar quote) const;
    // The reverse: items separated by the delimiter or by blanks, quoted items taken whole.
    void SetDelimitedText(const QString& text, QChar delimiter, QChar quote);

    QStringList Items;
    QChar Delimiter = QLatin1Char(',');
    QChar QuoteChar = QLatin1Char('"');

private:
    int CheckIndex(const TVariant& index, int count) const;
};
