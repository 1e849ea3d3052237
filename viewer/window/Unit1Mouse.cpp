/*
 * Sends pointer, key and focus events from the window's controls to handlers, and turns pointer
 * events on the picture, the shape and the frame's bottom-right corner into calls on FGesture.
 * Each call gets the part under the pointer and, for presses and moves, a fresh snapshot of the
 * window's geometry. ApplyGesture then carries out the returned action, one step per field that is
 * set. Captions, the edit box and the window itself only get enter, leave, key or focus handling.
 * CreateMouseRouting installs the filter, so none of this happens until it has run.
 */
#include "GlimmoraProgram.h"
#include "HoverOpacity.h"
#include "ProcessValues.h"
#include "Pult.h"
#include "Unit1.h"
#include "WindowDrag.h"
#include "WindowsStandIns.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>

void TForm1::CreateMouseRouting() {
    setAcceptDrops(true);
    // Moves without a button show the grip's cursor and bring up the play panel.
    Image1->setMouseTracking(true);
    Shape1->setMouseTracking(true);
    // The captions and the edit box only need enter, leave, key and focus events, which arrive
    // without mouse tracking.
    for (QObject* control : std::initializer_list<QObject*>{Image1, Shape1, Label1, Label3, lLoading, Edit1})
        control->installEventFilter(this);
    // The window also filters its own events, so its enter and leave reach FormMouseEnter and
    // FormMouseLeave.
    installEventFilter(this);
}

// A null sender gives false, and so does a control with that name that is not a direct child of
// the window.
bool TForm1::IsBotRightCorner(const QObject* sender) const {
    // The frame names its bottom-right corner so; it is a child of the window.
    return sender && sender->parent() == this && sender->objectName() == QStringLiteral("imBotRight");
}

// Setting handled keeps the event from the watched control. The picture and the shape keep their
// presses, moves, releases and double clicks, but enter and leave go on to them as well. The edit
// box loses only Return, Enter and Escape.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const auto mouse = [event] {
        return static_cast<QMouseEvent*>(event);
    };
    const auto at = [event] {
        return static_cast<QMouseEvent*>(event)->position().toPoint();
    };
    bool handled = false;
    Guarded(this, [&] {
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
            // On the shape and the corner, a double click counts as another press; on the picture
            // it goes to lMoveDblClick.
            case QEvent::MouseButtonDblClick:
                Shape1MouseDown(watched, mouse()->button(), at());
                break;
            case QEvent::MouseMove:
                Shape1MouseMove(watched, mouse()->buttons(), at(), mouse()->globalPosition().toPoint());
                break;
            case QEvent::MouseButtonRelease:
                Shape1MouseUp(watched);
                break;
            case QEvent::Enter:
                // The corner is made by the frame: it tracks the pointer from the first time it is entered.
                static_cast<QWidget*>(watched)->setMouseTracking(true);
                Shape1MouseEnter(watched);
                handled = false;
                break;
            case QEvent::Leave:
                Shape1MouseLeave(watched);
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
    // Any event not kept here also goes to the base form's filter, including enters and leaves
    // that were routed above.
    return handled || TColorKeyForm::eventFilter(watched, event);
}

// The corner is tested before Shape1. Any sender that is none of the three counts as the caption.
TPointerPart TForm1::PartOf(const QObject* sender) const {
    if (sender == Image1)
        return TPointerPart::Picture;
    if (IsBotRightCorner(sender))
        return TPointerPart::Corner;
    if (sender == Shape1)
        return TPointerPart::Shape;
    return TPointerPart::Caption;
}

// Corner is filled only when the sender is the corner. OtherWindows is a function, so other
// windows' screen places are read only if the gesture asks for them.
TGestureWindow TForm1::GestureWindow(const QObject* sender) {
    TGestureWindow window;
    window.Shape1 = Shape1->geometry();
    window.Image1 = Image1->geometry();
    if (IsBotRightCorner(sender))
        window.Corner = static_cast<const QWidget*>(sender)->pos();
    window.Label1Left = Label1->x();
    window.Label1Height = Label1->height();
    window.IsEmpty = IsEmpty;
    window.CaptionVisible = CaptionVisible;
    window.OtherWindows = [this] {
        QList<QPoint> others;
        for (TForm1* window : Program().WindowList)
            if (window != this)
                others << window->ScreenPos();
        return others;
    };
    return window;
}

// Each step runs only when its field is set, in this order. After a resize or a move, the panel
// repositions only when this window is its source. A hidden panel is first given this window as
// its source and then shown. menuAt is used only to open the menu.
void TForm1::ApplyGesture(const TGestureAction& a, QPoint menuAt) {
    if (a.FinishResize)
        FinishResize();
    if (a.BeginResize)
        Image1->SetProportional(true);
    if (a.Raise) {
        show();
        raise();
    }
    if (a.Hover)
        SetHoverOpacity(*a.Hover == THover::Enter);
    // Any other cursor value leaves the current cursor as it is.
    if (a.Cursor == TPointerCursor::Grip)
        setCursor(Qt::SizeFDiagCursor);
    else if (a.Cursor == TPointerCursor::Default)
        unsetCursor();
    if (a.ResizeTo) {
        Shape1->setGeometry(a.ResizeTo->Shape1);
        Image1->setGeometry(a.ResizeTo->Image1);
        Label1->move(a.ResizeTo->Captions.Label1);
        Label3->move(a.ResizeTo->Captions.Label3);
        lLoading->move(a.ResizeTo->Captions.lLoading);
        RelayoutFrameAfterResize();
        if (Program().PultForm && Program().PultForm->SourceForm() == this)
            Program().PultForm->RefreshPosition();
    }
    if (a.ShowPanel && Program().PultForm && !Program().PultForm->isVisible()) {
        Program().PultForm->SetSourceForm(this);
        Program().PultForm->ShowByMode();
    }
    if (a.MoveTo) {
        move(*a.MoveTo);
        if (Program().PultForm && Program().PultForm->SourceForm() == this)
            Program().PultForm->RefreshPosition();
    }
    if (a.WritePlace)
        WritePlace(ScreenPos());
    if (a.LaunchCommand)
        LaunchFile(ImageCommand, QString(), QString(), 1);
    if (a.OpenMenu)
        FCommands->PopupMenu1->popup(menuAt);
}

void TForm1::lMoveMouseDown(Qt::MouseButton Button, QPoint pos) {
    // Passing Image1 as the sender leaves Corner unset in the snapshot.
    ApplyGesture(FGesture.Press(TPointerPart::Picture, Button, pos, GestureWindow(Image1)));
}

void TForm1::lMoveMouseMove(Qt::MouseButtons Shift, QPoint pos, QPoint screenPos) {
    ApplyGesture(FGesture.Move(TPointerPart::Picture, Shift, pos, screenPos, GestureWindow(Image1)));
}

void TForm1::lMoveMouseUp(Qt::MouseButton Button, QPoint pos) {
    Q_UNUSED(Button);
    Q_UNUSED(pos);
    // A release needs only the part, so the button and position are dropped.
    ApplyGesture(FGesture.Release(TPointerPart::Picture));
}

void TForm1::Image1ContextPopup(QPoint pos) {
    // The menu opens at the screen point, so the picture-local position is mapped to global first.
    ApplyGesture(FGesture.ContextMenu(), Image1->mapToGlobal(pos));
}

void TForm1::lMoveDblClick() {
    ApplyGesture(FGesture.DoubleClick());
}

void TForm1::Image1MouseEnter() {
    ApplyGesture(FGesture.Enter(TPointerPart::Picture));
}

void TForm1::Image1MouseLeave() {
    ApplyGesture(FGesture.Leave(TPointerPart::Picture));
}

void TForm1::Shape1MouseDown(QObject* Sender, Qt::MouseButton Button, QPoint pos) {
    ApplyGesture(FGesture.Press(PartOf(Sender), Button, pos, GestureWindow(Sender)));
}

void TForm1::Shape1MouseMove(QObject* Sender, Qt::MouseButtons Shift, QPoint pos, QPoint screenPos) {
    ApplyGesture(FGesture.Move(PartOf(Sender), Shift, pos, screenPos, GestureWindow(Sender)));
}

void TForm1::RelayoutFrameAfterResize() {
    try {
        // An exception from rebuilding the frame or the shape is caught here. Later errors in the
        // same drag are dropped, and the drag goes on.
        BuildFrame(this, false);
        RefreshShape();
    } catch (const std::exception& error) {
        // Shown once: a drag makes dozens of steps.
        if (FGesture.FirstErrorOfDrag())
            ShowException(error, this);
    }
}

void TForm1::Shape1MouseUp(QObject* Sender) {
    ApplyGesture(FGesture.Release(PartOf(Sender)));
}

void TForm1::FinishResize() {
    // MaxSize comes from the picture's new size, and the width and height are stored before any
    // reload begins.
    MaxSize = ResizedMaxSize(Image1->size());
    NormalizeImage(this);
    WriteWindowSetting(ID, TWindowSettings::KeyImageWidth, Image1->width());
    WriteWindowSetting(ID, TWindowSettings::KeyImageHeight, Image1->height());
    // An empty window, or one with no current item, keeps the new size without loading anything.
    if (IsEmpty)
        return;
    // Set only when a load follows: a flag left set would make the next script step a mere re-fit.
    const QString item = GetCurPlayItem();
    if (item.isEmpty())
        return;
    IsResize = true;
    StartLoader(item);
}

void TForm1::Shape1MouseEnter(QObject* Sender) {
    ApplyGesture(FGesture.Enter(PartOf(Sender)));
}

void TForm1::Shape1MouseLeave(QObject* Sender) {
    ApplyGesture(FGesture.Leave(PartOf(Sender)));
}

// On enter the gesture runs first and the label turns opaque; leave undoes these in the opposite
// order.
void TForm1::Label1MouseEnter(TLabel* Sender) {
    ApplyGesture(FGesture.Enter(TPointerPart::Caption));
    Sender->SetTransparent(false);
    // The window's shape takes in the label's background.
    RefreshShape();
}

void TForm1::Label1MouseLeave(TLabel* Sender) {
    Sender->SetTransparent(true);
    RefreshShape();
    ApplyGesture(FGesture.Leave(TPointerPart::Caption));
}
void TForm1::FormMouseLeave() {
    // Qt reports a leave also when the pointer moves onto the panel above the window.
    if (Program().PultForm)
        Program().PultForm->HideUnlessPointerOnPanel();
}

void TForm1::SetHoverOpacity(bool enter) {
    // When HoverOpacity returns nothing, the window's alpha stays as it is.
    if (const auto value = HoverOpacity(enter ? THover::Enter : THover::Leave, Fading, MaxBlendValue))
        SetAlphaBlendValue(*value);
}
