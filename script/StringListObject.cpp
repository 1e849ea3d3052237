/*
 * Implements a script-visible string list: items kept in a QStringList, optionally sorted with a
 * duplicates rule and case sensitivity, with name=value access, Text and delimited text in both
 * directions, and methods the script calls by name. Every change to the items goes through Take
 * and Give, which charge or return UTF-16 units against the run's shared memory bound and keep
 * FHeld equal to what the list has charged, its array included. Text splitting builds the new
 * items in a TItemCollector, charged as they come, then hands them and their charge to Load, which
 * replaces the items and, for a sorted list, sorts them and applies the duplicates rule.
 */
#include "StringListObject.h"

#include <QScopeGuard>
#include <algorithm>

using script::ArrayUnits;
using script::MaxStringLength;

namespace {

// An empty variant reads as the empty string; any other non-string is a type error the script can
// catch.
QString TextArg(const TVariant& value) {
    if (value.IsString() || value.IsEmpty())
        return value.IsEmpty() ? QString() : value.Str();
    throw EScriptError(QStringLiteral("Incompatible types: 'String' and '%1'").arg(value.TypeName()));
}

// Exactly one character: both '' and 'ab' are refused.
QChar CharArg(const TVariant& value) {
    const QString text = TextArg(value);
    if (text.size() != 1)
        throw EScriptError(QStringLiteral("Incompatible types: 'Char' and 'String'"));
    return text[0];
}

bool BoolArg(const TVariant& value) {
    if (!value.IsBoolean())
        throw EScriptError(QStringLiteral("Incompatible types: 'Boolean' and '%1'").arg(value.TypeName()));
    return value.Bool();
}

qint64 UnitsOf(const QString& item) {
    return script::StringUnits(item);
}

// Room for count slots in list: the new array is charged before it is made, and the old one's
// charge given back once the items have moved, so the moment both are held is counted too.
// arrayUnits holds what the list's array is charged now; take and give change the count.
template <typename Take, typename Give>
void MakeRoom(QStringList& list, qsizetype count, qint64& arrayUnits, Take take, Give give) {
    // Growth at least doubles, with 16 slots at the least: a list with capacity 16 asked for 17
    // gets 32.
    if (count <= list.capacity())
        return;
    const qsizetype capacity = std::max<qsizetype>({count, list.capacity() * 2, 16});
    const qint64 units = ArrayUnits(capacity);
    // If take throws, reserve never runs, so the list and arrayUnits stay as they were.
    take(units);
    list.reserve(capacity);
    give(arrayUnits);
    arrayUnits = units;
}

bool IsBlank(QChar c) {
    return c.unicode() >= 1 && c.unicode() <= ' ';
}

[[noreturn]] void ListError(const char* message) {
    throw EScriptError(QString::fromLatin1(message), QStringLiteral("EStringListError"));
}

// Items split out of a text, counted against the bound as they come, so a text that splits into
// millions of items fails before they are all made. The text itself counts while it is split.
class TItemCollector {
public:
    TItemCollector(const script::TMemoryBoundRef& bound, const QString& text) : FBound(bound) {
        // The text's charge lasts as long as the collector and is given back by the destructor
        // whatever happens.
        FTextUnits = UnitsOf(text);
        if (FBound)
            FBound->Take(FTextUnits);
    }
    // Also runs when an Append throws, giving back every unit taken so far, so a failed split
    // leaves the bound as it was.
    ~TItemCollector() {
        if (FBound)
            FBound->Give(Units + FTextUnits);
    }
    TItemCollector(const TItemCollector&) = delete;
    TItemCollector& operator=(const TItemCollector&) = delete;
    void Append(QString item) {
        MakeRoom(
            Items, Items.size() + 1, FArrayUnits, [this](qint64 units) { Take(units); },
            [this](qint64 units) { Give(units); });
        // The item is charged after room is made for its slot; if the charge is refused the item
        // is not appended.
        Take(UnitsOf(item));
        Items.append(std::move(item));
    }
    // Hands the items and their count (their array included) over; the collector then gives nothing
    // back but the text's count.
    QStringList Release(qint64& units) {
        // Zeroing Units hands the charge to the receiver, which must count it without taking it
        // again.
        units = Units;
        Units = 0;
        return std::move(Items);
    }

    QStringList Items;
    qint64 Units = 0;

private:
    // The bound is charged before Units grows, so Units never counts a charge the bound refused.
    void Take(qint64 units) {
        if (FBound)
            FBound->Take(units);
        Units += units;
    }
    void Give(qint64 units) {
        if (FBound)
            FBound->Give(units);
        Units -= units;
    }

    script::TMemoryBoundRef FBound;
    qint64 FTextUnits = 0;
    qint64 FArrayUnits = 0;
};

} // namespace

// Whatever the list still holds goes back to the bound, so the run's count drops when a list goes.
TScriptStringList::~TScriptStringList() {
    if (FBound)
        FBound->Give(FHeld);
}

// Moves the whole charge from the old bound to the new one; either may be null, and a list without
// a bound only counts FHeld.
void TScriptStringList::SetMemoryBound(script::TMemoryBoundRef bound) {
    if (FBound)
        FBound->Give(FHeld);
    FBound = std::move(bound);
    if (FBound)
        FBound->Take(FHeld);
}

void TScriptStringList::Take(qint64 units) {
    if (FBound)
        FBound->Take(units);
    FHeld += units;
}

void TScriptStringList::Give(qint64 units) {
    if (FBound)
        FBound->Give(units);
    FHeld -= units;
}

void TScriptStringList::Room(qsizetype count) {
    MakeRoom(
        FItems, count, FArrayUnits, [this](qint64 units) { Take(units); },
        [this](qint64 units) { Give(units); });
}

// The slot is made first, then the item is charged; a refusal at either step leaves the list as it
// was.
void TScriptStringList::InsertItem(int i, const QString& item) {
    Room(FItems.size() + 1);
    Take(UnitsOf(item));
    FItems.insert(i, item);
}

void TScriptStringList::ReplaceItem(int i, const QString& item) {
    // New text is charged before the old is given back, so the moment both are held is counted; a
    // refusal leaves the item unchanged.
    const qint64 old = UnitsOf(FItems[i]);
    Take(UnitsOf(item));
    FItems[i] = item;
    Give(old);
}

void TScriptStringList::RemoveItem(int i) {
    const qint64 old = UnitsOf(FItems[i]);
    // The array keeps its capacity, so FArrayUnits does not change.
    FItems.removeAt(i);
    Give(old);
}

// units was already charged to the bound by whoever built items (a TItemCollector), or is 0 for an
// empty list, so it is adopted into FHeld without a Take; the array's charge is recomputed from
// the capacity the items came with.
void TScriptStringList::ReplaceAll(QStringList items, qint64 units) {
    Give(FHeld);
    FItems = std::move(items);
    FHeld = units;
    FArrayUnits = ArrayUnits(FItems.capacity());
}

void TScriptStringList::Clear() {
    ReplaceAll({}, 0);
}

void TScriptStringList::Load(QStringList items, qint64 units) {
    ReplaceAll(std::move(items), units);
    if (!FSorted)
        return;
    // As adding each item to a sorted list would do.
    Sort();
    if (FDuplicates == DupAccept)
        return;
    // The kept items' array is held beside the list's until it takes the list's place.
    const qint64 keptArray = ArrayUnits(FItems.size());
    Take(keptArray);
    QStringList kept;
    qint64 keptUnits = keptArray;
    kept.reserve(FItems.size());
    for (const QString& item : std::as_const(FItems)) {
        // Sorted, so equal items are adjacent and comparing with the last kept one finds every
        // duplicate.
        if (!kept.isEmpty() && Compare(kept.back(), item) == 0) {
            if (FDuplicates == DupError) {
                Give(keptArray);
                ListError("String list does not allow duplicates");
            }
            continue;
        }
        kept.append(item);
        keptUnits += UnitsOf(item);
    }
    // FHeld covers the old array, all items and keptArray; keptUnits covers keptArray and the kept
    // items, so the difference is the old array and the dropped items. Items a, A, b on a
    // case-insensitive list with DupIgnore keep a and b and give back A's units and the old array.
    Give(FHeld - keptUnits);
    FItems = std::move(kept);
    FArrayUnits = keptArray;
}

int TScriptStringList::CheckIndex(const TVariant& index, int count) const {
    // count is the number of valid positions: Insert passes size + 1 so that appending at the end
    // is allowed.
    if (!index.IsInteger())
        throw EScriptError(QStringLiteral("Incompatible types: 'Integer' and '%1'").arg(index.TypeName()));
    if (index.Int() < 0 || index.Int() >= count)
        throw EScriptError(QStringLiteral("List index out of bounds (%1)").arg(index.Int()),
                           QStringLiteral("EStringListError"));
    return static_cast<int>(index.Int());
}

int TScriptStringList::Compare(const QString& a, const QString& b) const {
    return a.compare(b, FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

bool TScriptStringList::Find(const QString& item, int& index) const {
    // The first of equal items, as the library's binary search finds it.
    const auto at =
        std::lower_bound(FItems.begin(), FItems.end(), item,
                         [this](const QString& a, const QString& b) { return Compare(a, b) < 0; });
    // When nothing matches, index is where item would go: finding b in a, c gives 1 and false.
    index = static_cast<int>(at - FItems.begin());
    return at != FItems.end() && Compare(*at, item) == 0;
}

int TScriptStringList::IndexOf(const QString& item) const {
    // Only a sorted list may use the binary search; an unsorted one is scanned in order, and
    // either way the comparison follows CaseSensitive.
    if (FSorted) {
        int index = 0;
        return Find(item, index) ? index : -1;
    }
    for (int i = 0; i < FItems.size(); ++i)
        if (Compare(FItems[i], item) == 0)
            return i;
    return -1;
}

int TScriptStringList::Add(const QString& item) {
    if (!FSorted) {
        InsertItem(static_cast<int>(FItems.size()), item);
        return static_cast<int>(FItems.size()) - 1;
    }
    int index = 0;
    // With DupAccept a new equal item goes in front of the equal ones already there, at the first
    // of them.
    if (Find(item, index)) {
        if (FDuplicates == DupIgnore)
            return index;
        if (FDuplicates == DupError)
            ListError("String list does not allow duplicates");
    }
    InsertItem(index, item);
    return index;
}

void TScriptStringList::CheckNotSorted() const {
    if (FSorted)
        ListError("Operation not allowed on sorted list");
}

void TScriptStringList::Sort() {
    // The merge sort's buffer of slots is held while it runs.
    const qint64 buffer = ArrayUnits(FItems.size());
    // If the buffer's charge is refused the list is left unsorted; once it is taken, the guard
    // gives it back even if the sort throws.
    Take(buffer);
    const auto giveBack = qScopeGuard([&] { Give(buffer); });
    // Stable, so equal items keep their order, and Load's duplicate pass keeps the first of each
    // run.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [this](const QString& a, const QString& b) { return Compare(a, b) < 0; });
}

QString TScriptStringList::NameAt(int i) const {
    // A separator at position 0 gives no name, so '=x' has name '' and value 'x'; an item without
    // a separator has neither.
    const qsizetype at = FItems[i].indexOf(FNameValueSeparator);
    return at > 0 ? FItems[i].left(at) : QString();
}

QString TScriptStringList::ValueAt(int i) const {
    const qsizetype at = FItems[i].indexOf(FNameValueSeparator);
    return at >= 0 ? FItems[i].mid(at + 1) : QString();
}

int TScriptStringList::IndexOfName(const QString& name) const {
    for (int i = 0; i < FItems.size(); ++i) {
        const qsizetype at = FItems[i].indexOf(FNameValueSeparator);
        if (at > 0 && QStringView(FItems[i]).left(at).compare(
                          name, FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// An empty value takes the item out, as the library does.
void TScriptStringList::SetValueAt(int i, const QString& value) {
    if (value.isEmpty()) {
        RemoveItem(i);
        return;
    }
    // The name is kept and the value replaced: 'k=1' set to '2' becomes 'k=2'.
    const QString item = NameAt(i) + FNameValueSeparator + value;
    if (!FSorted) {
        ReplaceItem(i, item);
        return;
    }
    // A sorted list keeps its order: the new item goes where it belongs.
    RemoveItem(i);
    Add(item);
}

void TScriptStringList::SetValue(const QString& name, const QString& value) {
    // A missing name with an empty value changes nothing; a missing name with a value is added as
    // name, separator, value.
    const int i = IndexOfName(name);
    if (i >= 0)
        SetValueAt(i, value);
    else if (!value.isEmpty())
        Add(name + FNameValueSeparator + value);
}

QString TScriptStringList::Text() const {
    // Each item takes its length plus CR LF; the total is checked against the limit before
    // anything is built, and reserved in one go.
    qint64 length = 0;
    for (const auto& item : FItems)
        length += item.size() + 2;
    if (length > MaxStringLength)
        script::StringTooLong();
    QString text;
    text.reserve(length);
    for (const auto& item : FItems) {
        text += item;
        text += QLatin1String("\r\n");
    }
    return text;
}

void TScriptStringList::SetText(const QString& text) {
    TItemCollector items(FBound, text);
    // CR, LF and CR LF each end an item: 'a\n\nb' gives a, '' and b, while a final line break adds
    // no empty item.
    const int length = static_cast<int>(text.size());
    int start = 0;
    for (int i = 0; i < length; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        items.Append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < length && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < length)
        items.Append(text.mid(start));
    qint64 units = 0;
    QStringList list = items.Release(units);
    Load(std::move(list), units);
}

QString TScriptStringList::DelimitedText(QChar delimiter, QChar quote) const {
    // One empty item becomes two quote characters, which SetDelimitedText reads back as one empty
    // item rather than none.
    if (FItems.size() == 1 && FItems[0].isEmpty())
        return QString(2, quote);
    QString result;
    for (int i = 0; i < FItems.size(); ++i) {
        const QString& item = FItems[i];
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
        // Checked after each item, so an over-long result stops before the next item is added.
        if (result.size() > MaxStringLength)
            script::StringTooLong();
    }
    return result;
}

void TScriptStringList::SetDelimitedText(const QString& text, QChar delimiter, QChar quote) {
    TItemCollector items(FBound, text);
    const int length = static_cast<int>(text.size());
    int p = 0;
    // Blanks before and after an item are skipped, and an unquoted item ends at a blank, so 'a b'
    // gives two items, a and b.
    while (p < length && IsBlank(text[p]))
        ++p;
    while (p < length) {
        QString item;
        // Inside quotes a doubled quote stands for one and the closing quote ends the item; a text
        // that ends inside quotes keeps what was read.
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
        items.Append(std::move(item));
        while (p < length && IsBlank(text[p]))
            ++p;
        if (p < length && text[p] == delimiter) {
            // A delimiter at the very end adds an empty last item: 'a, b,' gives a, b and ''.
            if (p + 1 == length)
                items.Append(QString());
            do
                ++p;
            while (p < length && IsBlank(text[p]));
        }
    }
    qint64 units = 0;
    QStringList list = items.Release(units);
    Load(std::move(list), units);
}

bool TScriptStringList::GetProperty(const QString& name, TVariant& value) {
    if (IsName(name, "Count"))
        value = qint64(FItems.size());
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
    else if (IsName(name, "NameValueSeparator"))
        value = QString(FNameValueSeparator);
    else if (IsName(name, "Sorted"))
        value = FSorted;
    else if (IsName(name, "CaseSensitive"))
        value = FCaseSensitive;
    else if (IsName(name, "Duplicates"))
        value = qint64(FDuplicates);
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
    else if (IsName(name, "NameValueSeparator"))
        FNameValueSeparator = CharArg(value);
    else if (IsName(name, "Sorted")) {
        const bool sorted = BoolArg(value);
        // Only turning Sorted on sorts; turning it off keeps the current order, and existing
        // duplicates stay either way.
        if (sorted && !FSorted)
            Sort();
        FSorted = sorted;
    } else if (IsName(name, "CaseSensitive")) {
        const bool caseSensitive = BoolArg(value);
        if (caseSensitive != FCaseSensitive) {
            FCaseSensitive = caseSensitive;
            // The order depends on the comparison, so a sorted list is sorted again under the new
            // rule.
            if (FSorted)
                Sort();
        }
    } else if (IsName(name, "Duplicates")) {
        // Only the integer values of TDuplicates from DupIgnore to DupError are accepted.
        if (!value.IsInteger() || value.Int() < DupIgnore || value.Int() > DupError)
            throw EScriptError(
                QStringLiteral("Incompatible types: 'TDuplicates' and '%1'").arg(value.TypeName()));
        FDuplicates = static_cast<TDuplicates>(value.Int());
    } else if (IsName(name, "Count"))
        throw EScriptError(QStringLiteral("Cannot assign to a read-only property"));
    else
        return false;
    return true;
}

bool TScriptStringList::GetIndexed(const QString& name, TVariantSpan index, TVariant& value) {
    // An empty name is the default property obj[i], the same as Strings[i].
    const bool strings = name.isEmpty() || IsName(name, "Strings");
    if (!strings && !IsName(name, "Names") && !IsName(name, "ValueFromIndex") && !IsName(name, "Values"))
        return false;
    CheckArgCount(index, 1, 1);
    if (IsName(name, "Values")) {
        // Values looks up by name, not index; a missing name reads as the empty string rather than
        // an error.
        const int i = IndexOfName(TextArg(index[0]));
        value = i >= 0 ? ValueAt(i) : QString();
        return true;
    }
    const int i = CheckIndex(index[0], static_cast<int>(FItems.size()));
    value = strings ? FItems[i] : IsName(name, "Names") ? NameAt(i) : ValueAt(i);
    return true;
}

bool TScriptStringList::SetIndexed(const QString& name, TVariantSpan index, const TVariant& value) {
    const bool strings = name.isEmpty() || IsName(name, "Strings");
    // Names is readable only; writing it is reported as an unknown member.
    if (!strings && !IsName(name, "ValueFromIndex") && !IsName(name, "Values"))
        return false;
    CheckArgCount(index, 1, 1);
    if (IsName(name, "Values")) {
        SetValue(TextArg(index[0]), TextArg(value));
        return true;
    }
    const int i = CheckIndex(index[0], static_cast<int>(FItems.size()));
    if (strings) {
        // Replacing an item in place could break the order, so a sorted list refuses it.
        CheckNotSorted();
        ReplaceItem(i, TextArg(value));
    } else {
        SetValueAt(i, TextArg(value));
    }
    return true;
}

quint32 TScriptStringList::VarParams(const QString& name) const {
    // Bit 1: Find's second argument is a var parameter, written below through VarArg.
    return IsName(name, "Find") ? 2u : 0u;
}

bool TScriptStringList::CallMethod(const QString& name, TVariantSpan args, TVariant& result) {
    if (IsName(name, "Add")) {
        CheckArgCount(args, 1, 1);
        result = qint64(Add(TextArg(args[0])));
    } else if (IsName(name, "Insert")) {
        CheckArgCount(args, 2, 2);
        const int i = CheckIndex(args[0], static_cast<int>(FItems.size()) + 1);
        CheckNotSorted();
        InsertItem(i, TextArg(args[1]));
    } else if (IsName(name, "Delete")) {
        CheckArgCount(args, 1, 1);
        RemoveItem(CheckIndex(args[0], static_cast<int>(FItems.size())));
    } else if (IsName(name, "Clear") || IsName(name, "Free")) {
        // Free: the memory goes now; the object itself when its last reference does
        CheckArgCount(args, 0, 0);
        Clear();
    } else if (IsName(name, "IndexOf")) {
        CheckArgCount(args, 1, 1);
        result = qint64(IndexOf(TextArg(args[0])));
    } else if (IsName(name, "IndexOfName")) {
        CheckArgCount(args, 1, 1);
        result = qint64(IndexOfName(TextArg(args[0])));
    } else if (IsName(name, "Sort")) {
        CheckArgCount(args, 0, 0);
        Sort();
    } else if (IsName(name, "Find")) {
        CheckArgCount(args, 2, 2);
        int index = 0;
        // Find returns whether the item was found and, through the var argument, its index or the
        // insertion point.
        result = Find(TextArg(args[0]), index);
        VarArg(args, 1) = qint64(index);
    } else {
        return false;
    }
    return true;
}
