#pragma once

#include "ColorKeyForm.h"

#include <QPointer>

class TForm1;

// When the play panel may show; stored as its ordinal in conf.ini.
enum TShowMode { smShow = 0, smHide = 1, smSizeAllows = 2 };

// The play panel shared by every picture window: a colour-keyed form with its show mode.
class TPultForm : public TColorKeyForm {
    Q_OBJECT
public:
    TPultForm();

    // The stored ordinal as read; a value outside the enumeration keeps the panel hidden.
    int ShowMode = smSizeAllows;
    QPointer<TForm1> SourceForm;
};
