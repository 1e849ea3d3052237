#include "Pult.h"

#include "PultGlyphs.h"
#include "PultPlace.h"
#include "PultStatus.h"
#include "TiledPanel.h"
#include "Unit1.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

// The panel's grey rounded body with its silver rim.
class TPultShape : public QWidget {
public:
    explicit TPultShape(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("Shape1")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Hard edges: a blended rim would leave key-coloured fringes at the corners.
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(ColorToQColor(clSilver), 3);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(QColor(117, 117, 117));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
    }
};

namespace {

constexpr int ShapeWidth = 153;
constexpr int ShapeHeight = 39;
constexpr int RestingAlpha = 100;
constexpr int HoveredAlpha = 170;
// The show's "Playing" line gives way to the countdown this soon.
constexpr int FirstTickMs = 10;

QIcon GlyphIcon(TPultGlyph glyph) {
    QIcon icon;
    icon.addPixmap(PultGlyph(glyph, 1.0));
    icon.addPixmap(PultGlyph(glyph, 2.0));
    return icon;
}

QToolButton* NewButton(QWidget* parent, const QString& name, const QRect& place, TPultGlyph glyph) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(place);
    button->setIconSize(QSize(PultGlyphSide, PultGlyphSide));
    button->setIcon(GlyphIcon(glyph));
    return button;
}

// The window a widget counts as, as the system sees windows: a frame edge is a window of its own,
// so a point on it is not on the picture window.
QWidget* WindowOf(QWidget* widget) {
    if (!widget)
        return nullptr;
    QWidget* top = widget->window();
    for (QWidget* w = widget; w && w != top; w = w->parentWidget())
        if (qobject_cast<TTiledPanel*>(w))
            return w;
    return top;
}

// The innermost window at a screen point, asked of the display server.
QWidget* WindowFromPoint(QPoint at) {
    QWidget* top = QApplication::topLevelAt(at);
    return top ? WindowOf(QApplication::widgetAt(at) ? QApplication::widgetAt(at) : top) : nullptr;
}

} // namespace

TPultForm::TPultForm()
    : TColorKeyForm(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint, clMaroon),
      CursorPos([] { return QCursor::pos(); }), Countdown(TPultClock::System()) {
    setObjectName(QStringLiteral("PultForm"));
    setWindowTitle(QStringLiteral("PultForm"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    Shape1 = new TPultShape(this);
    Shape1->setGeometry(0, 0, ShapeWidth, ShapeHeight);
    lStatus = new QLabel(QStringLiteral("lStatus"), this);
    lStatus->setObjectName(QStringLiteral("lStatus"));
    lStatus->setGeometry(0, 12, ShapeWidth, 13);
    lStatus->setAlignment(Qt::AlignCenter);
    QFont bold = font;
    bold.setBold(true);
    bold.setStyleStrategy(QFont::NoAntialias); // no fringe in the key colour
    lStatus->setFont(bold);
    QPalette palette = lStatus->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    lStatus->setPalette(palette);
    sbPrev = NewButton(this, QStringLiteral("sbPrev"), QRect(8, 7, 40, 25), TPultGlyph::Previous);
    sbPlay = NewButton(this, QStringLiteral("sbPlay"), QRect(54, 7, 44, 25), TPultGlyph::Pause);
    sbNext = NewButton(this, QStringLiteral("sbNext"), QRect(104, 7, 40, 25), TPultGlyph::Next);
    connect(sbPlay, &QToolButton::clicked, this, [this] { sbPlayClick(); });
    // Every enter and leave of the program: where the pointer is, without asking the display.
    qApp->installEventFilter(this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setTimerType(Qt::PreciseTimer); // a coarse one may come early and tick twice a second
    Timer1->setInterval(FirstTickMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // FormCreate
    ButtonsVisible(false);
    resize(ShapeWidth, ShapeHeight);
    SetAlphaBlendValue(RestingAlpha);
}

TForm1* TPultForm::SourceForm() const {
    return FSourceForm;
}

void TPultForm::SetSourceForm(TForm1* Value) {
    if (Value != FSourceForm) {
        UnwatchSource();
        disconnect(FSourceGone);
        if (Value)
            FSourceGone = connect(Value, &QObject::destroyed, this, [this] { SourceGone(); });
    }
    FSourceForm = Value;
    RefreshPosition();
}

void TPultForm::SourceGone() {
    // The window is going: the panel lets go of it and rests until the next hover.
    FSourceForm = nullptr;
    UnwatchSource();
    Timer1->stop();
    hide();
}

void TPultForm::WatchSource() {
    UnwatchSource();
    TForm1* source = FSourceForm;
    // What changes the status line at once: a step, play and pause.
    // A step may come within the millisecond of the last: the wall clock is read again.
    const auto stepped = [this] {
        Countdown.Forget();
        TickSoon();
    };
    FSourceWatch << connect(source->WebTimer, &TTimer::Timer, this, stepped);
    const TWindowCommands& commands = source->Commands();
    for (QAction* action : {commands.aPlay, commands.aPause, commands.aNext, commands.aPrevious})
        FSourceWatch << connect(action, &QAction::triggered, this, stepped);
    // A fade ends at the resting opacity, which a hovered source leaves at once.
    if (QWindow* window = source->windowHandle())
        FSourceWatch << connect(window, &QWindow::opacityChanged, this, [this] {
            if (FOpacityCheckPosted)
                return;
            FOpacityCheckPosted = true;
            // After the step that set it: the fade clears its flag after its last step.
            QMetaObject::invokeMethod(
                this, [this] { KeepSourceOpaque(); }, Qt::QueuedConnection);
        });
}

void TPultForm::UnwatchSource() {
    for (const QMetaObject::Connection& connection : FSourceWatch)
        disconnect(connection);
    FSourceWatch.clear();
}

void TPultForm::TickSoon() {
    if (Timer1->isActive())
        Timer1->start(0);
}

void TPultForm::KeepSourceOpaque() {
    FOpacityCheckPosted = false;
    if (!Timer1->isActive() || !FSourceForm || FSourceForm->Fading)
        return;
    if (IsOurs(PointerWindow()))
        RaiseSource();
}

void TPultForm::PointerCrossed(QWidget* widget, bool entered) {
    if (entered)
        FUnderPointer = widget;
    else if (FUnderPointer && (FUnderPointer == widget || widget->isAncestorOf(FUnderPointer)))
        FUnderPointer = widget->isWindow() ? nullptr : widget->parentWidget();
    TickSoon();
}

void TPultForm::RaiseSource() {
    // Only from its resting opacity: between the two fades of a picture change the source rests
    // at 0 with no fade running, and the old picture must not flash up before the new one.
    TForm1* source = FSourceForm;
    const int alpha = source->AlphaBlendValue();
    const bool atRest = alpha == qMin(source->MaxBlendValue, 255) || alpha == (source->MaxBlendValue & 0xFF);
    if (!source->Fading && atRest && alpha != 255)
        source->SetAlphaBlendValue(255);
}

QWidget* TPultForm::PointerWindow() const {
    return WindowOf(FUnderPointer);
}

bool TPultForm::IsOurs(const QWidget* window) const {
    return window && (window == this || window == FSourceForm.data());
}

void TPultForm::RefreshPosition() {
    if (!FSourceForm)
        return;
    move(PultPosition(FSourceForm->ScreenPos(), FSourceForm->Image1->geometry(), size()));
}

bool TPultForm::IsMouseOverPanel() {
    if (!FSourceForm || !IsOurs(PointerWindow()))
        return false;
    // The window at a point is found by the places Qt has for the windows: the panel's is put right.
    return IsOurs(WindowFromPoint(PultProbePoint(ScreenPos(), Shape1->geometry())));
}

void TPultForm::ShowByMode() {
    if (!IsMouseOverPanel())
        return;
    switch (ShowByModeAction(ShowMode, FSourceForm->Image1->width(), Shape1->width())) {
    case TPultShow::Show:
        show();
        raise(); // back on top of the top-most band at every show
        break;
    case TPultShow::Hide:
        hide();
        break;
    case TPultShow::Nothing:
        break;
    }
}

void TPultForm::HideUnlessPointerOnPanel() {
    // The panel's enter comes after this leave: only the display knows yet.
    if (!isVisible() || WindowFromPoint(CursorPos()) != this)
        hide();
}

void TPultForm::ButtonsVisible(bool Value) {
    sbPrev->setVisible(Value);
    sbPlay->setVisible(Value);
    sbNext->setVisible(Value);
}

void TPultForm::SetAlphaBlendValue(int value) {
    FAlphaBlendValue = qBound(0, value, 255);
    setWindowOpacity(FAlphaBlendValue / 255.0);
}

void TPultForm::showEvent(QShowEvent* event) {
    FormShow();
    TColorKeyForm::showEvent(event);
}

void TPultForm::hideEvent(QHideEvent* event) {
    ButtonsVisible(false);
    TColorKeyForm::hideEvent(event);
}

void TPultForm::FormShow() {
    RefreshPosition();
    if (!FSourceForm)
        return;
    TForm1* source = FSourceForm;
    if (source->WebTimer->Enabled()) {
        PlayTag = 0;
        lStatus->setText(PultPlayingText(int(source->PlayList.size())));
    } else {
        PlayTag = 1;
        lStatus->setText(PultPausedText());
    }
    SetPlayGlyph();
    lStatus->show();
    // A binding of an earlier show would step the window twice, or step another window.
    disconnect(FPrevClick);
    disconnect(FNextClick);
    FPrevClick = connect(sbPrev, &QToolButton::clicked, source->Commands().aPrevious, &QAction::trigger);
    FNextClick = connect(sbNext, &QToolButton::clicked, source->Commands().aNext, &QAction::trigger);
    raise();
    WatchSource();
    Countdown.Forget(); // the system's clock may have been set since the last show
    Timer1->start(FirstTickMs);
}

void TPultForm::SetPlayGlyph() {
    sbPlay->setIcon(GlyphIcon(PlayTag == 0 ? TPultGlyph::Pause : TPultGlyph::Play));
    sbPlay->repaint();
}

void TPultForm::sbPlayClick() {
    if (!FSourceForm)
        return;
    if (PlayTag != 0) {
        FSourceForm->Commands().aPlay->trigger();
        PlayTag = 0;
    } else {
        FSourceForm->Commands().aPause->trigger();
        PlayTag = 1;
    }
    SetPlayGlyph();
}

void TPultForm::Shape1MouseEnter() {
    if (!FSourceForm)
        return;
    lStatus->hide();
    ButtonsVisible(true);
    SetAlphaBlendValue(HoveredAlpha);
    if (!FSourceForm->Fading)
        FSourceForm->SetAlphaBlendValue(255);
}

void TPultForm::Shape1MouseLeave() {
    SetAlphaBlendValue(RestingAlpha);
    ButtonsVisible(false);
    lStatus->show();
}

void TPultForm::Timer1Timer() {
    Timer1->stop();
    if (!FSourceForm) {
        // Nothing to poll for: the panel rests until a window shows it again.
        hide();
        return;
    }
    TForm1* source = FSourceForm;
    // The events may say elsewhere while the enter that follows a leave is still on its way: the
    // display has the last word before the panel hides.
    const bool over =
        IsMouseOverPanel() || (!IsOurs(PointerWindow()) && IsOurs(WindowFromPoint(CursorPos())) &&
                               IsOurs(WindowFromPoint(PultProbePoint(pos(), Shape1->geometry()))));
    if (!over) {
        hide();
        source->SetAlphaBlendValue(source->MaxBlendValue);
        UnwatchSource();
        return;
    }
    RaiseSource();
    const bool playing = source->WebTimer->Enabled();
    const qint64 remaining =
        playing ? Countdown.RemainingMs(source->LastImageTime, source->WebTimer->Interval()) : 0;
    const QString text = PultStatusText(playing, int(source->PlayList.size()), remaining, TimeLocale);
    if (lStatus->text() != text)
        lStatus->setText(text);
    // The next tick when the shown second changes; at least once a second for the panel's place.
    Timer1->start(int(playing ? qMin<qint64>(MsToNextSecond(remaining), 1000) : 1000));
}

bool TPultForm::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Enter || type == QEvent::Leave) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        PointerCrossed(widget, type == QEvent::Enter);
        const bool control =
            widget == Shape1 || widget == lStatus || widget == sbPrev || widget == sbPlay || widget == sbNext;
        if (type == QEvent::Enter && control)
            Shape1MouseEnter();
        else if (type == QEvent::Leave && widget == Shape1)
            Shape1MouseLeave();
    }
    return TColorKeyForm::eventFilter(watched, event);
}
