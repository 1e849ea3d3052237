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

    TForm1* SourceForm() const;
    // The window the panel plays; setting it also places the panel over that window.
    void SetSourceForm(TForm1* Value);
    // Shows or hides the panel by its show mode, only while the pointer is over it or its window.
    void ShowByMode();
    // Places the panel over its source window.
    void RefreshPosition();

private:
    QPointer<TForm1> FSourceForm;
};
