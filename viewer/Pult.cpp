#include "Pult.h"

TPultForm::TPultForm() : TColorKeyForm(nullptr, Qt::FramelessWindowHint | Qt::Tool, clMaroon) {
    setObjectName(QStringLiteral("PultForm"));
    setWindowTitle(QStringLiteral("PultForm"));
}
