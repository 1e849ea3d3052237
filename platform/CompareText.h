#pragma once

#include <QString>

// Text order without regard to case, as QString::compare with Qt::CaseInsensitive, but without
// folding whole strings: most names and paths differ early and are plain ASCII.
int CompareIgnoringCase(const QString& a, const QString& b);
