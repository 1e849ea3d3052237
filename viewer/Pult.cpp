#include "Pult.h"

#include "Unit1.h"

TPultForm::TPultForm() : TColorKeyForm(nullptr, Qt::FramelessWindowHint | Qt::Tool, clMaroon) {
    setObjectName(QStringLiteral("PultForm"));
    setWindowTitle(QStringLiteral("PultForm"));
}

TForm1* TPultForm::SourceForm() const {
    return FSourceForm;
}

void TPultForm::SetSourceForm(TForm1* Value) {
    FSourceForm = Value;
    RefreshPosition();
}

void TPultForm::ShowByMode() {}

void TPultForm::RefreshPosition() {}
