#include "FloatText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace script {

namespace {

constexpr int MaxDigits = 15;

// |value| = 0.Digits * 10^(Exponent + 1), the digits without trailing zeros; no digits for zero.
struct TDecimal {
    bool Negative = false;
    std::string Digits;
    int Exponent = 0;

    char At(qsizetype i) const { return i >= 0 && i < qsizetype(Digits.size()) ? Digits[i] : '0'; }
    void Trim() {
        while (!Digits.empty() && Digits.back() == '0')
            Digits.pop_back();
    }

    // Keeps keep digits, rounding the rest half away from zero.
    void Round(int keep) {
        if (keep >= int(Digits.size()))
            return;
        const bool up = keep >= 0 && Digits[keep] >= '5';
        if (keep <= 0) {
            Digits = up ? "1" : "";
            Exponent += up ? 1 : 0;
            return;
        }
        Digits.resize(keep);
        if (up) {
            int i = keep - 1;
            for (; i >= 0 && Digits[i] == '9'; --i)
                Digits[i] = '0';
            if (i >= 0) {
                ++Digits[i];
            } else {
                Digits.insert(Digits.begin(), '1');
                ++Exponent;
            }
        }
        Trim();
    }
};

// The value's 15 significant digits, the 15th rounded half away from zero on its 17-digit text (which
// tells a double apart from its neighbours), not half to even on the exact binary value.
TDecimal DecimalOf(double value) {
    TDecimal d;
    d.Negative = std::signbit(value);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.16e", std::fabs(value));
    const std::string text(buf);
    const auto e = text.find('e');
    d.Digits = text.substr(0, 1) + text.substr(2, e - 2);
    d.Exponent = std::atoi(text.c_str() + e + 1);
    d.Trim();
    d.Round(MaxDigits);
    if (d.Digits.empty())
        d.Exponent = 0;
    return d;
}

QString Special(double value) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
}

QString Sign(const TDecimal& d) {
    return d.Negative && !d.Digits.empty() ? QStringLiteral("-") : QString();
}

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

} // namespace

QString FixedText(double value, int decimals, bool thousands) {
    if (!std::isfinite(value))
        return Special(value);
    TDecimal d = DecimalOf(value);
    d.Round(d.Exponent + 1 + decimals);
    QString whole;
    if (d.Digits.empty() || d.Exponent < 0) {
        whole = QStringLiteral("0");
    } else {
        for (int i = 0; i <= d.Exponent; ++i) {
            if (thousands && i > 0 && (d.Exponent + 1 - i) % 3 == 0)
                whole += QLatin1Char(',');
            whole += QLatin1Char(d.At(i));
        }
    }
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
    if (d.Exponent >= precision || d.Exponent < -4) {
        text += QLatin1Char(d.Digits[0]);
        if (count > 1)
            text += QLatin1Char('.') + QString::fromLatin1(d.Digits.data() + 1, count - 1);
        return text + ExponentPart(d.Exponent, exponentDigits, false);
    }
    if (d.Exponent < 0) {
        text += QStringLiteral("0.") + QString(-d.Exponent - 1, QLatin1Char('0')) +
                QString::fromLatin1(d.Digits.data(), count);
        return text;
    }
    for (int i = 0; i <= d.Exponent; ++i)
        text += QLatin1Char(d.At(i));
    if (count > d.Exponent + 1)
        text +=
            QLatin1Char('.') + QString::fromLatin1(d.Digits.data() + d.Exponent + 1, count - d.Exponent - 1);
    return text;
}

} // namespace script
