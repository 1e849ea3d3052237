#pragma once

#include <QPointer>
#include <QWidget>

class TForm1;

// When the play panel may show; stored as its ordinal in conf.ini.
enum TShowMode { smShow = 0, smHide = 1, smSizeAllows = 2 };

// The play panel shared by every picture window. Here only what start-up gives it: its show mode.
// Its controls and handlers come with the panel itself.
class TPultForm : public QWidget {
    Q_OBJECT
public:
    TPultForm();

    // The stored ordinal as read; a value outside the enumeration keeps the panel hidden.
    int ShowMode = smSizeAllows;
    QPointer<TForm1> SourceForm;
};
