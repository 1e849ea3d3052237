#pragma once

#include <QIcon>
#include <QList>

namespace oseditor {

// The tool bar's 32 x 32 icons, painted at start-up, by image index: save, save as, open, run.
QList<QIcon> PaintToolIcons();

} // namespace oseditor
