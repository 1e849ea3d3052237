#pragma once

#include "VclColor.h"
#include "WindowMask.h"

#include <QWidget>

// A borderless form that shows only what its controls paint outside its key colour, and takes the
// size of its visible controls. The key colour is the form's own background.
class TColorKeyForm : public QWidget {
    Q_OBJECT
public:
    TColorKeyForm(QWidget* owner, Qt::WindowFlags flags, TColor key);

    // Sizes the form to its visible controls and rebuilds its shape once the current event is done.
    void RefreshShape();
    // Pixels the form's shape has looked at so far.
    qint64 MaskPixelsScanned() const { return FMask.PixelsScanned(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateMask();

    bool FMaskPending = false;
    TWindowMask FMask;
};
