#include "StringListObject.h"

namespace {

constexpr qint64 MaxTextLength = 64 * 1024 * 1024;

QString TextArg(const TVariant& value) {
    if (value.IsString() || value.IsEmpty())
        return value.IsEmpty() ? QString() : value.Str();
    throw EScriptError(QStringLiteral("Incompatible types: 'String' and '%1'").arg(value.TypeName()));
}

QChar CharArg(const TVariant& value) {
    const QString text = TextArg(value);
    if (text.size() != 1)
        throw EScriptError(QStringLiteral("Incompatible types: 'Char' and 'String'"));
    return text[0];
}

bool IsBlank(QChar c) {
    return c.unicode() >= 1 && c.unicode() <= ' ';
}

} // namespace

int TScriptStringList::CheckIndex(const TVariant& index, int count) const {
    if (!index.IsInteger())
        throw EScriptError(QStringLiteral("Incompatible types: 'Integer' and '%1'").arg(index.TypeName()));
    if (index.Int() < 0 || index.Int() >= count)
        throw EScriptError(QStringLiteral("List index out of bounds (%1)").arg(index.Int()),
                           QStringLiteral("EStringListError"));
    return static_cast<int>(index.Int());
}

QString TScriptStringList::Text() const {
    qint64 length = 0;
    for (const auto& item : Items)
        length += item.size() + 2;
    if (length > MaxTextLength)
        throw EScriptError(QStringLiteral("Out of memory: string too long"), QStringLiteral("EOutOfMemory"));
    QString text;
    text.reserve(length);
    for (const auto& item : Items) {
        text += item;
        text += QLatin1String("\r\n");
    }
    return text;
}

void TScriptStringList::SetText(const QString& text) {
    Items.clear();
    const int length = static_cast<int>(text.size());
    int start = 0;
    for (int i = 0; i < length; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        Items.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < length && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < length)
        Items.append(text.mid(start));
}

QString TScriptStringList::DelimitedText(QChar delimiter, QChar quote) const {
    if (Items.size() == 1 && Items[0].isEmpty())
        return QString(2, quote);
    QString result;
    for (int i = 0; i < Items.size(); ++i) {
        const QString& item = Items[i];
        bool needsQuotes = false;
        for (const QChar c : item)
            if (c.unicode() <= ' ' || c == quote || c == delimiter) {
                needsQuotes = true;
                break;
            }
        if (i > 0)
            result += delimiter;
        if (needsQuotes) {
            QString doubled = item;
            doubled.replace(quote, QString(2, quote));
            result += quote + doubled + quote;
        } else {
            result += item;
        }
        if (result.size() > MaxTextLength)
            throw EScriptError(QStringLiteral("Out of memory: string too long"),
                               QStringLiteral("EOutOfMemory"));
    }
    return result;
}

void TScriptStringList::SetDelimitedText(const QString& text, QChar delimiter, QChar quote) {
    Items.clear();
    const int length = static_cast<int>(text.size());
    int p = 0;
    while (p < length && IsBlank(text[p]))
        ++p;
    while (p < length) {
        QString item;
        if (text[p] == quote) {
            ++p;
            while (p < length) {
                if (text[p] == quote) {
                    if (p + 1 < length && text[p + 1] == quote) {
                        item += quote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const int start = p;
            while (p < length && text[p].unicode() > ' ' && text[p] != delimiter)
                ++p;
            item = text.mid(start, p - start);
        }
        Items.append(item);
        while (p < length && IsBlank(text[p]))
            ++p;
        if (p < length && text[p] == delimiter) {
            if (p + 1 == length)
                Items.append(QString());
            do
                ++p;
            while (p < length && IsBlank(text[p]));
        }
    }
}

bool TScriptStringList::GetProperty(const QString& name, TVariant& value) {
    if (IsName(name, "Count"))
        value = qint64(Items.size());
    else if (IsName(name, "Text"))
        value = Text();
    else if (IsName(name, "CommaText"))
        value = DelimitedText(QLatin1Char(','), QLatin1Char('"'));
    else if (IsName(name, "DelimitedText"))
        value = DelimitedText(Delimiter, QuoteChar);
    else if (IsName(name, "Delimiter"))
        value = QString(Delimiter);
    else if (IsName(name, "QuoteChar"))
        value = QString(QuoteChar);
    else
        return false;
    return true;
}

bool TScriptStringList::SetProperty(const QString& name, const TVariant& value) {
    if (IsName(name, "Text"))
        SetText(TextArg(value));
    else if (IsName(name, "CommaText"))
        SetDelimitedText(TextArg(value), QLatin1Char(','), QLatin1Char('"'));
    else if (IsName(name, "DelimitedText"))
        SetDelimitedText(TextArg(value), Delimiter, QuoteChar);
    else if (IsName(name, "Delimiter"))
        Delimiter = CharArg(value);
    else if (IsName(name, "QuoteChar"))
        QuoteChar = CharArg(value);
    else if (IsName(name, "Count"))
        throw EScriptError(QStringLiteral("Cannot assign to a read-only property"));
    else
        return false;
    return true;
}

bool TScriptStringList::GetIndexed(const QString& name, TVariantSpan index, TVariant& value) {
    if (!name.isEmpty() && !IsName(name, "Strings"))
        return false;
    CheckArgCount(index, 1, 1);
    value = Items[CheckIndex(index[0], static_cast<int>(Items.size()))];
    return true;
}

bool TScriptStringList::SetIndexed(const QString& name, TVariantSpan index, const TVariant& value) {
    if (!name.isEmpty() && !IsName(name, "Strings"))
        return false;
    CheckArgCount(index, 1, 1);
    const int i = CheckIndex(index[0], static_cast<int>(Items.size()));
    Items[i] = TextArg(value);
    return true;
}

bool TScriptStringList::CallMethod(const QString& name, TVariantSpan args, TVariant& result) {
    if (IsName(name, "Add")) {
        CheckArgCount(args, 1, 1);
        Items.append(TextArg(args[0]));
        result = qint64(Items.size() - 1);
    } else if (IsName(name, "Insert")) {
        CheckArgCount(args, 2, 2);
        const int i = CheckIndex(args[0], static_cast<int>(Items.size()) + 1);
        Items.insert(i, TextArg(args[1]));
    } else if (IsName(name, "Delete")) {
        CheckArgCount(args, 1, 1);
        Items.removeAt(CheckIndex(args[0], static_cast<int>(Items.size())));
    } else if (IsName(name, "Clear")) {
        CheckArgCount(args, 0, 0);
        Items.clear();
    } else if (IsName(name, "IndexOf")) {
        CheckArgCount(args, 1, 1);
        const QString text = TextArg(args[0]);
        result = qint64(-1);
        for (int i = 0; i < Items.size(); ++i)
            if (Items[i].compare(text, Qt::CaseInsensitive) == 0) {
                result = qint64(i);
                break;
            }
    } else if (IsName(name, "Free")) {
        CheckArgCount(args, 0, 0);
        Items.clear(); // the memory goes now; the object itself when its last reference does
    } else {
        return false;
    }
    return true;
}
