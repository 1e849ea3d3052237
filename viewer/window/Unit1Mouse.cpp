#include "Forms.h"
#include "HoverOpacity.h"
#include "ProcessValues.h"
#include "Pult.h"
#include "ResizeGrip.h"
#include "Unit1.h"
#include "Useful.h"
#include "WindowDrag.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>

void TForm1::CreateMouseRouting() {
    setAcceptDrops(true);
    // Moves without a button show the grip's cursor and bring up the play panel.
    Image1->setMouseTracking(true);
    Shape1->setMouseTracking(true);
    for (QObject* control : std::initializer_list<QObject*>{Image1, Shape1, Label1, Label3, lLoading, Edit1})
        control->installEventFilter(this);
    installEventFilter(this);
}

bool TForm1::IsBotRightCorner(const QObject* sender) const {
    // The frame names its bottom-right corner so; it is a child of the window.
    return sender && sender->parent() == this && sender->objectName() == QStringLiteral("imBotRight");
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const auto mouse = [event] {
        return static_cast<QMouseEvent*>(event);
    };
    const auto at = [event] {
        return static_cast<QMouseEvent*>(event)->position().toPoint();
    };
    bool handled = false;
    Guarded([&] {
        // The pointer arriving or pressing: whatever follows uses the window's place on the screen.
        if (type == QEvent::Enter || type == QEvent::MouseButtonPress || type == QEvent::DragEnter)
            ScreenPos();
        if (watched == Image1) {
            handled = true;
            switch (type) {
            case QEvent::MouseButtonPress:
                lMoveMouseDown(mouse()->button(), at());
                break;
            case QEvent::MouseMove:
                lMoveMouseMove(mouse()->buttons(), at(), mouse()->globalPosition().toPoint());
                break;
            case QEvent::MouseButtonRelease:
                lMoveMouseUp(mouse()->button(), at());
                break;
            case QEvent::MouseButtonDblClick:
                lMoveDblClick();
                break;
            case QEvent::Enter:
                Image1MouseEnter();
                handled = false;
                break;
            case QEvent::Leave:
                Image1MouseLeave();
                handled = false;
                break;
            default:
                handled = false;
            }
        } else if (watched == Shape1 || IsBotRightCorner(watched)) {
            handled = true;
            switch (type) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                Shape1MouseDown(watched, at());
                break;
            case QEvent::MouseMove:
                Shape1MouseMove(watched, at());
                break;
            case QEvent::MouseButtonRelease:
                Shape1MouseUp();
                break;
            case QEvent::Enter:
                // The corner is made by the frame: it tracks the pointer from the first time it is entered.
                static_cast<QWidget*>(watched)->setMouseTracking(true);
                Shape1MouseEnter();
                handled = false;
                break;
            case QEvent::Leave:
                Shape1MouseLeave();
                handled = false;
                break;
            default:
                handled = false;
            }
        } else if (watched == Label1 || watched == Label3 || watched == lLoading) {
            if (type == QEvent::Enter)
                Label1MouseEnter(static_cast<TLabel*>(watched));
            else if (type == QEvent::Leave)
                Label1MouseLeave(static_cast<TLabel*>(watched));
        } else if (watched == Edit1) {
            if (type == QEvent::KeyPress) {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                    Edit1KeyDown(key);
                    handled = true;
                }
            } else if (type == QEvent::FocusOut) {
                Edit1Exit();
            }
        } else if (watched == this) {
            if (type == QEvent::Enter)
                FormMouseEnter();
            else if (type == QEvent::Leave)
                FormMouseLeave();
        }
    });
    return handled || TColorKeyForm::eventFilter(watched, event);
}

namespace {

TGripGeometry GripGeometryOf(const QWidget* shape1, const QWidget* corner) {
    return {shape1->geometry(), corner ? corner->pos() : QPoint()};
}

} // namespace

void TForm1::lMoveMouseDown(Qt::MouseButton Button, QPoint pos) {
    // A grip drag whose release went elsewhere ends before anything new begins.
    if (ResizeStart)
        Shape1MouseUp();
    // The menu's button grips nothing: its menu opens on the press and takes the release.
    if (Button != Qt::RightButton && InGrip(TGripSender::Image, pos, GripGeometryOf(Shape1, nullptr)))
        Shape1MouseDown(Image1, pos);
    show();
    raise();
    StartDrag = false;
    Movetag = 100;
    MX = pos.x();
    MY = pos.y();
    FGrabOffset = Image1->mapTo(this, pos);
}

void TForm1::lMoveMouseMove(Qt::MouseButtons Shift, QPoint pos, QPoint screenPos) {
    const bool left = Shift.testFlag(Qt::LeftButton);
    if (left)
        Dragging = true;
    if (ResizeStart || InGrip(TGripSender::Image, pos, GripGeometryOf(Shape1, nullptr))) {
        Shape1MouseMove(Image1, pos);
        return;
    }
    unsetCursor();
    if (!left)
        Movetag = 0;
    if (PultForm && !PultForm->isVisible()) {
        PultForm->SetSourceForm(this);
        PultForm->ShowByMode();
    }
    if (Movetag != 100)
        return;
    if (DragStarted(QPoint(MX, MY), pos))
        StartDrag = true;
    if (!StartDrag)
        return;
    // The pointer keeps its place on the picture. Reckoned from its screen position alone: a local
    // position, or Qt's idea of where the window is, lags behind while the window manager catches up
    // with the moves asked of it, and a move reckoned from them runs ahead of the pointer.
    const QPoint wanted = screenPos - FGrabOffset;
    QList<QPoint> others;
    for (TForm1* window : WindowList)
        if (window != this)
            others << window->ScreenPos();
    move(SnapToWindows(wanted, others));
    if (PultForm && PultForm->SourceForm() == this)
        PultForm->RefreshPosition();
}

void TForm1::lMoveMouseUp(Qt::MouseButton Button, QPoint pos) {
    Q_UNUSED(Button);
    Q_UNUSED(pos);
    if (ResizeStart) {
        Shape1MouseUp();
        return;
    }
    Movetag = 0;
    StartDrag = false;
    const QPoint place = ScreenPos();
    WriteWindowSetting(ID, QStringLiteral("Top"), place.y());
    WriteWindowSetting(ID, QStringLiteral("Left"), place.x());
}

void TForm1::Image1ContextPopup(QPoint pos) {
    if (Movetag == 100 || ResizeStart)
        lMoveMouseUp(Qt::RightButton, pos);
    PopupMenu1->popup(Image1->mapToGlobal(pos));
}

void TForm1::lMoveDblClick() {
    Movetag = 0;
    StartDrag = false;
    LaunchFile(ImageCommand, QString(), QString(), 1);
}

void TForm1::Image1MouseEnter() {
    SetHoverOpacity(true);
    Movetag = 0;
    if (PultForm && !PultForm->isVisible() && !Dragging) {
        PultForm->SetSourceForm(this);
        PultForm->ShowByMode();
    }
}

void TForm1::Image1MouseLeave() {
    SetHoverOpacity(false);
    StartDrag = false;
    Movetag = 0;
}

void TForm1::Image1DragOver() {
    Dragging = true;
}

void TForm1::Shape1MouseDown(QObject* Sender, QPoint pos) {
    const QWidget* corner = IsBotRightCorner(Sender) ? static_cast<QWidget*>(Sender) : nullptr;
    const TGripSender kind = corner ? TGripSender::Corner : TGripSender::Shape;
    const TGripGeometry geometry = GripGeometryOf(Shape1, corner);
    if (!InGrip(kind, pos, geometry))
        return;
    const QPoint p = GripPosition(kind, pos, geometry);
    MX = p.x();
    MY = p.y();
    ResizeStart = true;
    FResizeErrorShown = false;
    Image1->Proportional = true;
}

void TForm1::Shape1MouseMove(QObject* Sender, QPoint pos) {
    const QWidget* corner = IsBotRightCorner(Sender) ? static_cast<QWidget*>(Sender) : nullptr;
    const TGripSender kind =
        corner ? TGripSender::Corner : (Sender == Image1 ? TGripSender::Image : TGripSender::Shape);
    const TGripGeometry geometry = GripGeometryOf(Shape1, corner);
    if (InGrip(kind, pos, geometry))
        setCursor(Qt::SizeFDiagCursor);
    else
        unsetCursor();
    if (!ResizeStart)
        return;
    TResizeStepInput in;
    in.Shape1 = Shape1->geometry();
    in.Image1 = Image1->geometry();
    in.Last = QPoint(MX, MY);
    in.Pointer = GripPosition(kind, pos, geometry);
    in.Label1Left = Label1->x();
    in.Label1Height = Label1->height();
    in.IsEmpty = IsEmpty;
    in.CaptionVisible = CaptionVisible;
    const TResizeStep step = ResizeStep(in);
    Shape1->setGeometry(step.Shape1);
    Image1->setGeometry(step.Image1);
    Label1->move(step.Captions.Label1);
    Label3->move(step.Captions.Label3);
    lLoading->move(step.Captions.lLoading);
    RelayoutFrameAfterResize();
    MX = step.Last.x();
    MY = step.Last.y();
    if (PultForm && PultForm->SourceForm() == this)
        PultForm->RefreshPosition();
}

void TForm1::RelayoutFrameAfterResize() {
    try {
        BuildFrame(this, false);
        RefreshShape();
    } catch (const std::exception& error) {
        // Shown once: a drag makes dozens of steps.
        if (!FResizeErrorShown) {
            FResizeErrorShown = true;
            ShowException(error, this);
        }
    }
}

void TForm1::Shape1MouseUp() {
    ResizeStart = false;
    MaxSize = ResizedMaxSize(Image1->size());
    NormalizeImage(this);
    WriteWindowSetting(ID, QStringLiteral("ImageWidth"), Image1->width());
    WriteWindowSetting(ID, QStringLiteral("ImageHeight"), Image1->height());
    if (IsEmpty)
        return;
    // Set only when a load follows: a flag left set would make the next script step a mere re-fit.
    const QString item = GetCurPlayItem();
    if (item.isEmpty())
        return;
    IsResize = true;
    StartLoader(item);
}

void TForm1::Shape1MouseEnter() {
    SetHoverOpacity(true);
}

void TForm1::Shape1MouseLeave() {
    SetHoverOpacity(false);
    unsetCursor();
}

void TForm1::Label1MouseEnter(TLabel* Sender) {
    SetHoverOpacity(true);
    Sender->SetTransparent(false);
    // The window's shape takes in the label's background.
    RefreshShape();
}

void TForm1::Label1MouseLeave(TLabel* Sender) {
    Sender->SetTransparent(true);
    RefreshShape();
    SetHoverOpacity(false);
}

void TForm1::FormMouseLeave() {
    // Qt reports a leave also when the pointer moves onto the panel above the window.
    if (PultForm)
        PultForm->HideUnlessPointerOnPanel();
}

void TForm1::SetHoverOpacity(bool enter) {
    if (const auto value = HoverOpacity(enter ? THover::Enter : THover::Leave, Fading, MaxBlendValue))
        SetAlphaBlendValue(*value);
}
