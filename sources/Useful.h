#pragma once

#include <QString>

// Text helpers the picture sources share with the scripts. They keep no state.

// The text between the first start mark and the first end mark after it; '' when either is
// missing or empty. Case is regarded.
QString ParseBetween(const QString& source, const QString& startMark, const QString& endMark);
