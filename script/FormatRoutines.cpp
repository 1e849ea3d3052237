// Format and FormatDateTime as the class library defines them.
#include "Builtins.h"
#include "FloatText.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

namespace script {

namespace {

// Limit on width and precision; readNumber stops growing at one past it, so an over-long number
// fails the check below instead of overflowing.
constexpr qint64 MaxWidth = 1024 * 1024;

// Indexed from Sunday; QDate's dayOfWeek runs from Monday as 1 to Sunday as 7, so dayOfWeek % 7
// maps Sunday to 0.
const char* const ShortDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const LongDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                    "Thursday", "Friday", "Saturday"};
const char* const ShortMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const LongMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};

} // namespace

// Expands each %[index:][-][width][.precision]type in turn, where width and precision may be '*'
// to take an integer argument. next is the argument cursor: an index moves it and later specifiers
// go on from there. Every failure raises EConvertError naming the faulty specifier.
QString FormatText(TBuiltinCall& call, const QString& format, TVariantSpan args) {
    QString result;
    const int length = static_cast<int>(format.size());
    size_t next = 0;
    auto invalid = [&](int start, int end) -> void {
        call.Error(QStringLiteral("Format '%1' invalid or incompatible with argument")
                       .arg(format.mid(start, end - start)),
                   QStringLiteral("EConvertError"));
    };
    for (int i = 0; i < length; ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            result += c;
            continue;
        }
        const int start = i;
        ++i;
        // "%%" writes one '%'.
        if (i < length && format[i] == QLatin1Char('%')) {
            result += QLatin1Char('%');
            continue;
        }
        // '*' consumes the next argument, which must be an integer. Otherwise reads decimal
        // digits; reading none still sets value to 0, so "%.s" truncates to nothing.
        auto readNumber = [&](qint64& value) -> bool {
            if (i < length && format[i] == QLatin1Char('*')) {
                ++i;
                if (next >= args.size() || !args[next].IsInteger())
                    invalid(start, i);
                value = args[next++].Int();
                return true;
            }
            bool any = false;
            value = 0;
            while (i < length && format[i].isDigit()) {
                value = std::min<qint64>(value * 10 + format[i].digitValue(), MaxWidth + 1);
                ++i;
                any = true;
            }
            return any;
        };
        qint64 number = 0;
        bool haveNumber = readNumber(number);
        // A number followed by ':' is an argument index: "%1:s" takes args[1] and the next
        // specifier takes args[2].
        if (haveNumber && i < length && format[i] == QLatin1Char(':')) {
            next = static_cast<size_t>(number);
            ++i;
            haveNumber = false;
        }
        bool left = false;
        // '-' is accepted only before the width and left-aligns the text.
        if (!haveNumber && i < length && format[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        qint64 width = 0;
        if (!haveNumber)
            readNumber(width);
        else
            width = number;
        qint64 precision = -1;
        if (i < length && format[i] == QLatin1Char('.')) {
            ++i;
            readNumber(precision);
        }
        // A specifier that runs off the end without a type letter is invalid.
        if (i >= length)
            invalid(start, i);
        if (width > MaxWidth || precision > MaxWidth)
            invalid(start, i + 1);
        const QChar type = format[i].toLower();
        if (next >= args.size())
            invalid(start, i + 1);
        const TVariant& arg = args[next++];
        QString text;
        switch (type.unicode()) {
        case 'd':
        case 'u':
        case 'x': {
            if (!arg.IsInteger())
                invalid(start, i + 1);
            qint64 v = arg.Int();
            // 'x' writes a negative value's 64-bit pattern in hex, 'u' its low 32 bits (-1 gives
            // 4294967295), and 'd' negates through unsigned arithmetic so the smallest qint64
            // still works. Precision pads digits before the sign: "%.3d" of -5 gives "-005".
            const bool negative = v < 0 && type != QLatin1Char('x');
            if (type == QLatin1Char('x'))
                text = QString::number(static_cast<quint64>(v), 16).toUpper();
            else if (type == QLatin1Char('u'))
                text = QString::number(static_cast<quint64>(static_cast<quint32>(v)));
            else
                text = QString::number(negative ? 0 - static_cast<quint64>(v) : static_cast<quint64>(v));
            if (precision > text.size())
                text.prepend(QString(precision - text.size(), QLatin1Char('0')));
            if (negative && type == QLatin1Char('d'))
                text.prepend(QLatin1Char('-'));
            break;
        }
        case 'f':
        case 'n':
        case 'm':
        case 'e':
        case 'g': {
            if (!arg.IsNumber())
                invalid(start, i + 1);
            // 'e' defaults to 15 digits with a three-digit exponent; 'f', 'n' and 'm' default to
            // two decimals, 'n' and 'm' grouping thousands: "%.1n" of 1234.56 gives "1,234.6".
            // Precision is capped at 40.
            const double v = arg.ToFloat();
            if (type == QLatin1Char('e'))
                text = ExponentText(v, precision < 0 ? 15 : static_cast<int>(std::min<qint64>(precision, 40)),
                                    3);
            else if (type == QLatin1Char('g'))
                text = FloatToText(v);
            else
                text = FixedText(v, precision < 0 ? 2 : static_cast<int>(std::min<qint64>(precision, 40)),
                                 type != QLatin1Char('f'));
            break;
        }
        case 's':
            // Strings are used as they are, null and objects are rejected, other values go through
            // ToText; precision truncates.
            if (arg.IsString())
                text = arg.Str();
            else if (arg.IsNull() || arg.IsObject())
                invalid(start, i + 1);
            else
                text = arg.ToText();
            if (precision >= 0 && precision < text.size())
                text.truncate(precision);
            break;
        default:
            invalid(start, i + 1);
        }
        // Pads with spaces to the width, on the right when left-aligned.
        if (text.size() < width) {
            const QString pad(width - text.size(), QLatin1Char(' '));
            text = left ? text + pad : pad + text;
        }
        result += text;
        // The length is checked only after an expanded specifier, not after literal characters.
        call.Rt.CheckLength(call.Pos, result.size());
    }
    return result;
}

QString FormatDateTimeText(const QString& format, double dateTime) {
    // Non-finite values and those beyond three million days are formatted as day 0.
    if (!std::isfinite(dateTime) || std::fabs(dateTime) > 3e6)
        dateTime = 0;
    // floor keeps the time of day positive: -0.25 is day -1 at 18:00. A fraction rounding to a
    // whole day carries into the next day.
    double days = std::floor(dateTime);
    qint64 ms = std::llround((dateTime - days) * 86400000.0);
    if (ms >= 86400000) {
        ms -= 86400000;
        days += 1;
    }
    // Day 0 is 30 December 1899, so 1.5 is 31 December 1899 at 12:00.
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
    const int hour = static_cast<int>(ms / 3600000), minute = static_cast<int>(ms / 60000 % 60),
              second = static_cast<int>(ms / 1000 % 60), msec = static_cast<int>(ms % 1000);
    const QString fmt = format.isEmpty() ? QStringLiteral("c") : format;

    QString out;
    bool lastWasHour = false;
    // A marker of the half day makes the hours run from 1 to 12.
    static const struct {
        const char* Marker;
        const char* Am;
        const char* Pm;
    } halfDays[] = {{"am/pm", "am", "pm"}, {"a/p", "a", "p"}, {"ampm", "AM", "PM"}};
    // A marker anywhere in the format switches every 'h' to 12-hour time: hour 0 shows 12, hour 13
    // shows 1.
    const bool hasAmPm = std::any_of(std::begin(halfDays), std::end(halfDays), [&](const auto& h) {
        return fmt.contains(QLatin1String(h.Marker), Qt::CaseInsensitive);
    });
    const int shownHour = !hasAmPm ? hour : hour % 12 == 0 ? 12 : hour % 12;
    auto two = [](int v) {
        return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
    };
    int depth = 0;
    // Reads runs of one letter, case ignored ("yyyy" is a run of 4), and writes each field; 'c',
    // 't' and long 'd' runs recurse into named formats.
    std::function<void(const QString&)> emitFormat = [&](const QString& f) {
        if (++depth > 3) // c and t name other formats; no deeper
            return;
        const int len = static_cast<int>(f.size());
        for (int i = 0; i < len;) {
            const QChar ch = f[i];
            const QChar lower = ch.toLower();
            int run = 1;
            while (i + run < len && f[i + run].toLower() == lower)
                ++run;
            // Quoted text is copied without its quotes; an unmatched quote runs to the end.
            if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
                int j = i + 1;
                while (j < len && f[j] != ch)
                    out += f[j++];
                i = std::min(j + 1, len);
                continue;
            }
            // Half-day markers are tried before letters so "am/pm" is not read as an 'a' and an
            // 'm'; the text chosen depends on hour < 12.
            const auto halfDay = std::find_if(std::begin(halfDays), std::end(halfDays), [&](const auto& h) {
                return QStringView(f).mid(i).startsWith(QLatin1String(h.Marker), Qt::CaseInsensitive);
            });
            if (halfDay != std::end(halfDays)) {
                out += QLatin1String(hour < 12 ? halfDay->Am : halfDay->Pm);
                i += static_cast<int>(std::strlen(halfDay->Marker));
                continue;
            }
            // One letter writes the number as it is, two or more pad it to two digits.
            auto digits = [&](int v) {
                return run == 1 ? QString::number(v) : two(v);
            };
            switch (lower.unicode()) {
            case 'y':
                // One or two letters give the two-digit year, more give it in full.
                out += run <= 2 ? two(date.year() % 100) : QString::number(date.year());
                lastWasHour = false;
                break;
            case 'm':
                // One or two 'm' right after an 'h' run mean minutes, and literal characters leave
                // that state, so "hh:mm" shows minutes; otherwise month number, three letters a
                // short name, four or more the long name.
                if (lastWasHour && run <= 2)
                    out += digits(minute);
                else if (run <= 2)
                    out += digits(date.month());
                else
                    out += QLatin1String(run == 3 ? ShortMonthNames[date.month() - 1]
                                                  : LongMonthNames[date.month() - 1]);
                lastWasHour = false;
                break;
            case 'd':
                // One or two letters give the day, three or four the day name, five the short
                // date, six or more the long date.
                if (run <= 2)
                    out += digits(date.day());
                else if (run <= 4)
                    out += QLatin1String(run == 3 ? ShortDayNames[date.dayOfWeek() % 7]
                                                  : LongDayNames[date.dayOfWeek() % 7]);
                else if (run == 5)
                    emitFormat(QStringLiteral("dd/mm/yyyy"));
                else
                    emitFormat(QStringLiteral("dddd, d mmmm yyyy"));
                lastWasHour = false;
                break;
            case 'h':
                out += digits(shownHour);
                lastWasHour = true;
                break;
            case 'n':
                out += digits(minute);
                lastWasHour = false;
                break;
            case 's':
                out += digits(second);
                lastWasHour = false;
                break;
            case 'z':
                // Three or more letters pad milliseconds to three digits.
                out += run >= 3 ? QStringLiteral("%1").arg(msec, 3, 10, QLatin1Char('0'))
                                : QString::number(msec);
                break;
            case 't':
                emitFormat(run == 1 ? QStringLiteral("hh:nn") : QStringLiteral("hh:nn:ss"));
                break;
            case 'c':
                // The time follows the date only when it is not exactly midnight.
                emitFormat(QStringLiteral("dd/mm/yyyy"));
                if (ms != 0) {
                    out += QLatin1Char(' ');
                    emitFormat(QStringLiteral("hh:nn:ss"));
                }
                break;
            default:
                // Any other character is written as it stands, once for each letter in its run.
                out += QString(run, ch);
                break;
            }
            i += run;
        }
        --depth;
    };
    emitFormat(fmt);
    return out;
}

} // namespace script
