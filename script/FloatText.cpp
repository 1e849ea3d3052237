/*
 * Turns doubles into text by reducing each value to a TDecimal, its sign, up to 15 significant
 * digits and the power of ten of the first digit, and then rounding that again to the places the
 * output needs. At reads digits by position and gives '0' outside the stored ones, so every writer
 * indexes by place value. FixedText, ExponentText and GeneralText lay the digits out directly.
 * FormatFloatText splits its format into sections, reads the chosen one into a TPicture, and
 * FillPicture writes the digits into it; non-finite values never reach the digit code.
 */
#include "FloatText.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace script {

namespace {

// Significant digits kept by DecimalOf, and the most GeneralText will show.
constexpr int MaxDigits = 15;

// |value| = 0.Digits * 10^(Exponent + 1), the digits without trailing zeros; no digits for zero.
struct TDecimal {
    bool Negative = false;
    std::string Digits;
    int Exponent = 0;

    // Negative positions, the zeros between the point and the first digit of a value below one,
    // and positions past the end read as '0'. Example: 0.012 is Digits "12", Exponent -2, and
    // At(-1) is '0'.
    char At(qsizetype i) const { return i >= 0 && i < qsizetype(Digits.size()) ? Digits[i] : '0'; }
    void Trim() {
        while (!Digits.empty() && Digits.back() == '0')
            Digits.pop_back();
    }

    // Keeps keep digits, rounding the rest half away from zero.
    void Round(int keep) {
        if (keep >= int(Digits.size()))
            return;
        // With keep below zero the first dropped digit is an implied zero, so nothing rounds up.
        const bool up = keep >= 0 && Digits[keep] >= '5';
        // Every digit is dropped: the value becomes zero or a single 1 one place higher. Example:
        // 0.5 to no decimals is Digits "5", Exponent -1, Round(0) gives "1", Exponent 0.
        if (keep <= 0) {
            Digits = up ? "1" : "";
            Exponent += up ? 1 : 0;
            return;
        }
        Digits.resize(keep);
        if (up) {
            int i = keep - 1;
            // Carry: trailing nines become zeros until a digit can take the increment.
            for (; i >= 0 && Digits[i] == '9'; --i)
                Digits[i] = '0';
            if (i >= 0) {
                ++Digits[i];
            } else {
                // All digits were nines: "9996" kept to 3 becomes "1000" one place higher, trimmed
                // to "1".
                Digits.insert(Digits.begin(), '1');
                ++Exponent;
            }
        }
        // Restores the no-trailing-zeros rule that the carry can break.
        Trim();
    }
};

// The value's 15 significant digits, the 15th rounded half away from zero on its 17-digit text (which
// tells a double apart from its neighbours), not half to even on the exact binary value.
TDecimal DecimalOf(double value) {
    TDecimal d;
    // signbit also marks -0.0; Sign and FillPicture print '-' only when digits remain, so -0.0
    // prints unsigned.
    d.Negative = std::signbit(value);
    char buf[64];
    // Seventeen significant digits in the form d.dddddddddddddddde±XX.
    std::snprintf(buf, sizeof buf, "%.16e", std::fabs(value));
    const std::string text(buf);
    const auto e = text.find('e');
    // The leading digit and the sixteen after the point, with the point dropped.
    d.Digits = text.substr(0, 1) + text.substr(2, e - 2);
    // The printed exponent is the power of ten of the first digit, which is exactly Exponent.
    d.Exponent = std::atoi(text.c_str() + e + 1);
    d.Trim();
    d.Round(MaxDigits);
    // Zero always carries Exponent 0.
    if (d.Digits.empty())
        d.Exponent = 0;
    return d;
}

// Only called with non-finite values.
QString Special(double value) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
}

QString Sign(const TDecimal& d) {
    return d.Negative && !d.Digits.empty() ? QStringLiteral("-") : QString();
}

// Example: ExponentPart(2, 3, true) gives "E+002"; with plus false and exponent 0 digits, -5 gives
// "E-5".
QString ExponentPart(int exponent, int digits, bool plus) {
    QString text = QString::number(std::abs(exponent));
    if (text.size() < digits)
        text.prepend(QString(digits - text.size(), QLatin1Char('0')));
    return QLatin1Char('E') +
           (exponent < 0 ? QStringLiteral("-")
            : plus       ? QStringLiteral("+")
                         : QString()) +
           text;
}

// One section of a FormatFloat format, read once before it is filled in.
struct TPicture {
    QString Text;
    int WholePlaces = 0; // '0' and '#' before the point
    int MinWhole = 0;    // from the first '0' before the point to the point
    int MaxDecimals = 0; // '0' and '#' after the point
    int MinDecimals = 0; // up to the last '0' after the point
    bool Thousands = false;
    bool Scientific = false;

    explicit TPicture(const QString& text) : Text(text) {
        bool point = false;
        int firstZero = -1;
        for (qsizetype i = 0; i < Text.size(); ++i) {
            const QChar c = Text[i];
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                const qsizetype end = Text.indexOf(c, i + 1);
                // An unmatched quote consumes the rest of the section.
                i = end < 0 ? Text.size() : end;
            } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < Text.size() &&
                       (Text[i + 1] == QLatin1Char('+') || Text[i + 1] == QLatin1Char('-'))) {
                Scientific = true;
                break; // the exponent's digits are its own
            } else if (c == QLatin1Char('.')) {
                point = true;
            } else if (c == QLatin1Char(',') && !point) {
                // A ',' after the point is ignored rather than grouping decimals.
                Thousands = true;
            } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
                if (point) {
                    ++MaxDecimals;
                    if (c == QLatin1Char('0'))
                        MinDecimals = MaxDecimals;
                } else {
                    if (c == QLatin1Char('0') && firstZero < 0)
                        firstZero = WholePlaces;
                    ++WholePlaces;
                }
            }
        }
        // Example: "#,#00.0#" has WholePlaces 4, first '0' at place 2, so MinWhole 2; MaxDecimals
        // 2, MinDecimals 1, Thousands set.
        MinWhole = firstZero < 0 ? 0 : WholePlaces - firstZero;
    }
};

// The digits of value laid into the picture; negative writes a '-' in front.
QString FillPicture(const TPicture& picture, double value, bool negative) {
    TDecimal d = DecimalOf(value);
    QString whole, decimals;
    int exponent = 0;
    if (picture.Scientific) {
        // At least one whole digit; the exponent places exactly wholeDigits digits before the
        // point. Example: 1234.5 in "0.00E+00" rounds to "123", exponent 3, whole "1", decimals
        // "23", giving "1.23E+03".
        const int wholeDigits = std::max(picture.WholePlaces, 1);
        d.Round(wholeDigits + picture.MaxDecimals);
        exponent = d.Digits.empty() ? 0 : d.Exponent - (wholeDigits - 1);
        for (int i = 0; i < wholeDigits; ++i)
            whole += QLatin1Char(d.At(i));
        for (int i = 0; i < picture.MaxDecimals; ++i)
            decimals += QLatin1Char(d.At(wholeDigits + i));
    } else {
        // Rounds at MaxDecimals places after the point. Example: 1234.567 in "0.00" keeps 6
        // digits, "123457", whole "1234", decimals "57".
        d.Round(d.Exponent + 1 + picture.MaxDecimals);
        // A value below one gets an empty whole part, which MinWhole pads with zeros.
        for (int i = 0; i <= d.Exponent && !d.Digits.empty(); ++i)
            whole += QLatin1Char(d.At(i));
        for (int i = 1; i <= picture.MaxDecimals; ++i)
            decimals += QLatin1Char(d.At(d.Exponent + i));
        if (whole.size() < picture.MinWhole)
            whole.prepend(QString(picture.MinWhole - whole.size(), QLatin1Char('0')));
    }
    // '#' decimals drop trailing zeros down to the last '0' place: 1.5 in "0.0#" writes "1.5", not
    // "1.50".
    while (decimals.size() > picture.MinDecimals && decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);

    const QString& text = picture.Text;
    // The '-' is written only if some digit survives rounding, so -0.001 in "0.00" writes "0.00".
    QString out = negative && !d.Digits.empty() ? QStringLiteral("-") : QString();
    int wholeSeen = 0;
    int decimalSeen = 0;
    bool point = false;
    // Writes whole[from, to) and a ',' after a digit when the number of digits to its right is a
    // positive multiple of three: "1234567" becomes "1,234,567".
    auto putWhole = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            out += whole[i];
            const qsizetype left = whole.size() - 1 - i;
            if (picture.Thousands && left > 0 && left % 3 == 0)
                out += QLatin1Char(',');
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = text.indexOf(c, i + 1);
            out += QStringView(text).mid(i + 1, (end < 0 ? text.size() : end) - i - 1);
            i = end < 0 ? text.size() : end;
        } else if (picture.Scientific && (c == QLatin1Char('E') || c == QLatin1Char('e')) &&
                   i + 1 < text.size() &&
                   (text[i + 1] == QLatin1Char('+') || text[i + 1] == QLatin1Char('-'))) {
            // The zeros after E+ or E- give the minimum exponent digits; '-' is written for any
            // negative exponent, '+' only when the format says E+.
            int zeros = 0;
            qsizetype j = i + 2;
            for (; j < text.size() && text[j] == QLatin1Char('0'); ++j)
                ++zeros;
            QString digits = QString::number(std::abs(exponent));
            if (digits.size() < zeros)
                digits.prepend(QString(zeros - digits.size(), QLatin1Char('0')));
            out += c;
            if (exponent < 0)
                out += QLatin1Char('-');
            else if (text[i + 1] == QLatin1Char('+'))
                out += QLatin1Char('+');
            out += digits;
            // Steps past the exponent's zeros, which the loop must not read as digit places.
            i = j - 1;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            // Decimal places take the kept decimals in order; a place past them writes nothing,
            // which is how chopped '#' zeros vanish.
            if (point) {
                if (decimalSeen < decimals.size())
                    out += decimals[decimalSeen];
                ++decimalSeen;
                continue;
            }
            // The whole part's digits stand right-aligned under its places; the first place takes any
            // digits beyond them.
            const qsizetype place = whole.size() - (picture.WholePlaces - wholeSeen);
            if (wholeSeen == 0)
                putWhole(0, std::max<qsizetype>(place + 1, 0));
            else if (place >= 0)
                putWhole(place, place + 1);
            ++wholeSeen;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
            // A point before any digit place still writes the whole part; the point itself appears
            // only when decimals remain, so 3 in "0.##" writes "3".
            if (wholeSeen == 0)
                putWhole(0, whole.size());
            wholeSeen = picture.WholePlaces;
            if (!decimals.isEmpty())
                out += QLatin1Char('.');
        } else if (c != QLatin1Char(',')) {
            // Any other character, including a second '.', is written as it stands; ',' is never
            // copied since putWhole does the grouping.
            out += c;
        }
    }
    return out;
}

// The format's sections, split at ';' outside quotes.
QStringList Sections(const QString& format) {
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        // A ';' inside quotes stays in the section; the quote characters are kept so TPicture and
        // FillPicture see them.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    // The last section is always added, so "0;" gives two sections, the second empty.
    sections.append(current);
    return sections;
}

} // namespace

QString FormatFloatText(const QString& format, double value) {
    if (format.isEmpty() || !std::isfinite(value))
        return GeneralText(value, MaxDigits, 0);
    const QStringList sections = Sections(format);
    // The negative section is used only when present and non-empty; it is filled with the absolute
    // value and writes no '-' itself, while section 0 writes the '-' for a negative value.
    const bool useNegative = value < 0 && sections.size() > 1 && !sections[1].isEmpty();
    const TPicture picture(useNegative ? sections[1] : sections[0]);
    const QString text = FillPicture(picture, useNegative ? -value : value, value < 0 && !useNegative);
    // A value that rounds to zero takes the zero section.
    if (sections.size() > 2 && !sections[2].isEmpty()) {
        TDecimal d = DecimalOf(value);
        // Repeats FillPicture's rounding for the chosen picture. Example: "0.0;;zero" on 0.04
        // keeps -2 + 1 + 1 = 0 digits, "4" does not round up, nothing survives, and the zero
        // section is written.
        const int kept = picture.Scientific ? std::max(picture.WholePlaces, 1) + picture.MaxDecimals
                                            : d.Exponent + 1 + picture.MaxDecimals;
        d.Round(kept);
        if (d.Digits.empty())
            return FillPicture(TPicture(sections[2]), 0.0, false);
    }
    return text;
}

QString FixedText(double value, int decimals, bool thousands) {
    if (!std::isfinite(value))
        return Special(value);
    TDecimal d = DecimalOf(value);
    // Rounds at decimals places after the point.
    d.Round(d.Exponent + 1 + decimals);
    QString whole;
    // Zero, or a value below one after rounding, has a whole part of "0".
    if (d.Digits.empty() || d.Exponent < 0) {
        whole = QStringLiteral("0");
    } else {
        for (int i = 0; i <= d.Exponent; ++i) {
            // A ',' goes before digit i when the digits from i to the units number a multiple of
            // three: 1234567.5 with no decimals rounds to "1234568" and writes "1,234,568".
            if (thousands && i > 0 && (d.Exponent + 1 - i) % 3 == 0)
                whole += QLatin1Char(',');
            whole += QLatin1Char(d.At(i));
        }
    }
    // The sign is taken after rounding, so -0.004 to two places writes "0.00".
    QString text = Sign(d) + whole;
    if (decimals > 0) {
        text += QLatin1Char('.');
        for (int k = 1; k <= decimals; ++k)
            text += QLatin1Char(d.At(d.Exponent + k));
    }
    return text;
}

QString ExponentText(double value, int precision, int exponentDigits) {
    if (!std::isfinite(value))
        return Special(value);
    precision = std::max(precision, 1);
    TDecimal d = DecimalOf(value);
    d.Round(precision);
    // Example: 1.125 at precision 3 rounds "1125" to "113", giving "1.13E+000" with three exponent
    // digits; zero gives "0.00E+000".
    QString text = Sign(d) + QLatin1Char(d.At(0));
    if (precision > 1) {
        text += QLatin1Char('.');
        for (int i = 1; i < precision; ++i)
            text += QLatin1Char(d.At(i));
    }
    return text + ExponentPart(d.Digits.empty() ? 0 : d.Exponent, exponentDigits, true);
}

QString GeneralText(double value, int precision, int exponentDigits) {
    if (!std::isfinite(value))
        return Special(value);
    precision = std::clamp(precision, 1, MaxDigits);
    TDecimal d = DecimalOf(value);
    d.Round(precision);
    if (d.Digits.empty())
        return QStringLiteral("0");
    const int count = int(d.Digits.size());
    QString text = Sign(d);
    // Example: 0.00001 has Exponent -5 and writes "1E-5"; 1.5e-7 writes "1.5E-7".
    if (d.Exponent >= precision || d.Exponent < -4) {
        text += QLatin1Char(d.Digits[0]);
        if (count > 1)
            text += QLatin1Char('.') + QString::fromLatin1(d.Digits.data() + 1, count - 1);
        return text + ExponentPart(d.Exponent, exponentDigits, false);
    }
    if (d.Exponent < 0) {
        // Exponent -4 (0.0001) writes "0.", three zeros, then the digits "1".
        text += QStringLiteral("0.") + QString(-d.Exponent - 1, QLatin1Char('0')) +
                QString::fromLatin1(d.Digits.data(), count);
        return text;
    }
    // At pads with zeros, so 1200, Digits "12", Exponent 3, writes "1200".
    for (int i = 0; i <= d.Exponent; ++i)
        text += QLatin1Char(d.At(i));
    if (count > d.Exponent + 1)
        text +=
            QLatin1Char('.') + QString::fromLatin1(d.Digits.data() + d.Exponent + 1, count - d.Exponent - 1);
    return text;
}

} // namespace script
