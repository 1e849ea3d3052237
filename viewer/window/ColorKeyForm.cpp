#include "ColorKeyForm.h"

#include "DisplayServer.h"

#include <QMoveEvent>
#include <QTimer>
#include <QWindow>

TColorKeyForm::TColorKeyForm(QWidget* owner, Qt::WindowFlags flags, TColor key)
    : QWidget(owner, flags), FMask(ColorToQColor(key).rgb()) {
    // Whatever the controls leave in the form's colour is cut out of the window.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColorToQColor(key));
    setPalette(palette);
}

void TColorKeyForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    UpdateMask();
    if (!FFrameWatched && windowHandle()) {
        FFrameWatched = true;
        // The window manager places the window by moving its frame, which Qt does not hear of.
        displayserver::WatchFrame(*windowHandle(), [this] {
            FPlaceChecked = false;
            ScreenPos();
        });
    }
}

QRect TColorKeyForm::ControlsBounds(const QList<const QWidget*>& except) const {
    QRect bounds;
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isWindow() && widget->isVisibleTo(this) && !except.contains(widget))
            bounds = bounds.united(widget->geometry());
    }
    return bounds;
}

void TColorKeyForm::RefreshShape() {
    const QRect bounds = ControlsBounds();
    RefreshShape(bounds.isEmpty() ? QSize() : QSize(bounds.right() + 1, bounds.bottom() + 1));
}

void TColorKeyForm::RefreshShape(QSize controls) {
    if (!controls.isEmpty())
        resize(controls);
    // Several changes in one event cost one rebuild.
    if (!FMaskPending) {
        FMaskPending = true;
        QTimer::singleShot(0, this, [this] { UpdateMask(); });
    }
}

void TColorKeyForm::UpdateMask() {
    FMaskPending = false;
    if (size().isEmpty())
        return;
    QRegion region = FMask.Build(*this);
    if (region.isEmpty())
        region = QRegion(0, 0, 1, 1); // nothing to show; an empty mask would show everything
    if (region != mask())
        setMask(region);
}

void TColorKeyForm::moveEvent(QMoveEvent* event) {
    // A place reported by the window system may be the frame's interim one.
    if (event->spontaneous())
        FPlaceChecked = false;
    else
        FPlaceAsked = event->pos();
    QWidget::moveEvent(event);
}

QPoint TColorKeyForm::ScreenPos() {
    if (!FPlaceChecked && isVisible() && windowHandle() && !MovingItself()) {
        const auto onScreen = displayserver::PlaceOnScreen(*windowHandle());
        FPlaceChecked = !onScreen || *onScreen == pos();
        // Standing where the program put it, the window is asked for that place again: nothing moves
        // and Qt learns it. Elsewhere the window manager has not yet done what was asked: putting the
        // window back there would undo the later requests, so the place is asked again next time.
        if (onScreen && *onScreen == FPlaceAsked && !FPlaceChecked) {
            move(*onScreen);
            FPlaceChecked = true;
        }
    }
    return pos();
}
