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
    // The same with the size the form's layout worked out for its visible controls; an empty size
    // keeps the form's.
    void RefreshShape(QSize controls);
    // Where the form's visible controls lie, those named left out.
    QRect ControlsBounds(const QList<const QWidget*>& except = {}) const;
    // Pixels the form's shape has looked at so far.
    qint64 MaskPixelsScanned() const { return FMask.PixelsScanned(); }

    // Where the form stands on the screen. A reparenting window manager places a window inside its
    // frame, and Qt can take its place from the frame's interim spot (0, 0) and never hear of the
    // real one. So after every place Qt learnt from the window system, the place is asked of the
    // display server before it is used, and when the window stands where the program last put it,
    // Qt learns that. Not while the program moves the form itself: the place it asked for counts.
    QPoint ScreenPos();

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // True while the program moves or sizes the form by the mouse.
    virtual bool MovingItself() const { return false; }

private:
    bool FPlaceChecked = false;
    QPoint FPlaceAsked; // where the program last put the form
    bool FFrameWatched = false;
    void UpdateMask();

    bool FMaskPending = false;
    TWindowMask FMask;
};
