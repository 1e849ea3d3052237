#include "Pult.h"

TPultForm::TPultForm() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool) {
    setObjectName(QStringLiteral("PultForm"));
    setWindowTitle(QStringLiteral("PultForm"));
}
