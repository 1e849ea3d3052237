#pragma once

#include "ColorKeyForm.h"
#include "PultStatus.h"
#include "ShowMode.h"

#include <QList>
#include <QLocale>
#include <QMetaObject>
#include <QPointer>
#include <functional>

class QLabel;
class QTimer;
class QToolButton;
class TForm1;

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

    // The pointer on the panel or its source, and the panel's place not covered by another window.
    // The pointer is known from the enter and leave events of the program's widgets.
    bool IsMouseOverPanel();
    void ButtonsVisible(bool Value);
    // The picture window's leave: Qt reports one when the pointer moves onto the panel above
    // it, which must stay then so its buttons can be clicked.
    void HideUnlessPointerOnPanel();

    int AlphaBlendValue() const { return FAlphaBlendValue; }
    void SetAlphaBlendValue(int value);

    void sbPlayClick();
    void Shape1MouseEnter();
    void Shape1MouseLeave();
    // The Part's poll, run when it can change something: after an enter or a leave, a step or a play
    // state change of the source, and when the countdown's second changes (at least once a second).
    void Timer1Timer();

    QWidget* Shape1;
    QToolButton* sbPrev;
    QToolButton* sbPlay;
    QToolButton* sbNext;
    QLabel* lStatus;
    QTimer* Timer1;
    // The play state the panel last set or saw: 0 playing (the pause symbol), 1 paused.
    int PlayTag = 0;

    // Where the display says the pointer is, asked only when the events leave it in doubt:
    // QCursor::pos() unless a test puts it elsewhere.
    std::function<QPoint()> CursorPos;
    // The locale of the remaining time; the user's unless a test sets another.
    QLocale TimeLocale;
    // The remaining time of the source's interval, on the system's clocks unless a test sets others.
    TPultCountdown Countdown;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void SetPlayGlyph();
    void SourceGone();
    void WatchSource();
    void UnwatchSource();
    void TickSoon();
    void KeepSourceOpaque();
    void RaiseSource();
    void PointerCrossed(QWidget* widget, bool entered);
    // The window holding the pointer by the events seen, a frame edge counting as a window.
    QWidget* PointerWindow() const;
    bool IsOurs(const QWidget* window) const;

    QPointer<TForm1> FSourceForm;
    QMetaObject::Connection FPrevClick;
    QMetaObject::Connection FNextClick;
    QMetaObject::Connection FSourceGone;
    QList<QMetaObject::Connection> FSourceWatch;
    // The innermost widget under the pointer, by the last enter and leave events.
    QPointer<QWidget> FUnderPointer;
    bool FOpacityCheckPosted = false;
    int FAlphaBlendValue = 100;
};
