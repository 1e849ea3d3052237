#pragma once

#include <QString>

namespace script {

// A float written as the class library writes it: from its decimal text of 15 significant digits,
// halves rounded away from zero (2.5 gives 3, 1.005 to two places gives 1.01). Not-a-number and the
// infinities give NAN, INF and -INF.

// Decimals places after the '.', none when decimals is 0; with thousands, ',' between groups of three.
QString FixedText(double value, int decimals, bool thousands = false);
// precision significant digits, 'E', the exponent's sign and at least exponentDigits digits: 1.13E+000.
QString ExponentText(double value, int precision, int exponentDigits);
// precision significant digits, trailing zeros left out, in fixed form unless the exponent is at least
// precision or below -4: 123.5, 0.0001, 1E-5, 1.5E-7.
QString GeneralText(double value, int precision, int exponentDigits);

// FormatFloat: up to three sections split by ';' for positive, negative and zero values. In a section
// '0' is a digit always written, '#' a digit written when it counts, the first '.' the decimal point,
// a ',' in the whole part groups it by thousands, E+ E- e+ e- followed by '0's the exponent form, text
// in quotes and any other character is written as it stands. An empty format is FloatToStr's.
QString FormatFloatText(const QString& format, double value);

} // namespace script
