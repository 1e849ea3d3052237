/*
 * Builds and drives the play panel that floats over one picture window at a time. The constructor
 * lays out a rounded body, a status line and three buttons, and installs one event filter on all
 * of them. Each show binds the Previous and Next buttons to the source window's actions and starts
 * a 10 ms poll. While the pointer stays over the panel or its window, the poll refreshes the
 * status text and keeps the window opaque; otherwise it hides the panel and restores the window's
 * opacity. The source window is held weakly, and its destruction releases the panel.
 */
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

// The panel's grey rounded body with its silver rim.
class TPultShape : public QWidget {
public:
    explicit TPultShape(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("Shape1")); }

protected:
    // The rectangle is inset by half the 3 px pen width, because a stroke is centred on its path;
    // without the inset the outer half of the rim would be clipped.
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

// These are the size of the panel body; the button places in the constructor lie within it.
constexpr int ShapeWidth = 153;
constexpr int ShapeHeight = 39;
// Opacities on the 0..255 scale used by SetAlphaBlendValue, so 100 is about 0.39 and 170 about
// 0.67.
constexpr int RestingAlpha = 100;
constexpr int HoveredAlpha = 170;

// Pixmaps at ratios 1 and 2 let the icon pick a sharp glyph on both standard and double-density
// screens.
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

// The innermost window at a screen point as the system sees windows: a frame edge is a window of
// its own, so a point on it is not on the picture window.
QWidget* WindowFromPoint(QPoint at) {
    QWidget* top = QApplication::topLevelAt(at);
    if (!top)
        return nullptr;
    // The walk goes from the innermost widget outward; the first tiled panel met stands for the
    // window under the point. Without one, the result is the top-level window.
    for (QWidget* w = QApplication::widgetAt(at); w && w != top; w = w->parentWidget())
        if (qobject_cast<TTiledPanel*>(w))
            return w;
    return top;
}

} // namespace

// The form is a frameless, always-on-top tool window keyed on maroon. Cursor reads go through
// CursorPos, which starts as QCursor::pos.
TPultForm::TPultForm()
    : TColorKeyForm(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint, clMaroon),
      CursorPos([] { return QCursor::pos(); }) {
    setObjectName(QStringLiteral("PultForm"));
    setWindowTitle(QStringLiteral("PultForm"));
    // Showing the panel must not take activation away from the picture window beneath it.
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
    // Every control reports to the form, so entering any of them counts as hovering the panel.
    for (QWidget* control :
         {static_cast<QWidget*>(Shape1), static_cast<QWidget*>(lStatus), static_cast<QWidget*>(sbPrev),
          static_cast<QWidget*>(sbPlay), static_cast<QWidget*>(sbNext)})
        control->installEventFilter(this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Timer1Timer stops the timer and restarts it only while polling should go on, so at most one
    // tick is pending.
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // FormCreate
    ButtonsVisible(false);
    // The buttons start hidden and the form takes the size of the body.
    resize(ShapeWidth, ShapeHeight);
    SetAlphaBlendValue(RestingAlpha);
}

TForm1* TPultForm::SourceForm() const {
    return FSourceForm;
}

// The destroyed binding changes only when the window changes; passing the same window just
// repositions the panel.
void TPultForm::SetSourceForm(TForm1* Value) {
    if (Value != FSourceForm) {
        disconnect(FSourceGone);
        if (Value)
            FSourceGone = connect(Value, &QObject::destroyed, this, [this] { SourceGone(); });
    }
    FSourceForm = Value;
    RefreshPosition();
}

// The timer stops here so that no tick runs after the window is gone.
void TPultForm::SourceGone() {
    // The window is going: the panel lets go of it and rests until the next hover.
    FSourceForm = nullptr;
    Timer1->stop();
    hide();
}

// PultPosition derives the panel's place from the window's screen position, its picture area and
// the panel's own size.
void TPultForm::RefreshPosition() {
    if (!FSourceForm)
        return;
    move(PultPosition(FSourceForm->ScreenPos(), FSourceForm->Image1->geometry(), size()));
}

// Both the pointer and a probe point derived from the panel body must fall on the panel or its
// window. A frame edge, being a window of its own, fails this test.
bool TPultForm::IsMouseOverPanel() {
    if (!FSourceForm)
        return false;
    // Windows are found by the places Qt has for them: the two that count stand where the screen has them.
    FSourceForm->ScreenPos();
    const QPoint place = ScreenPos();
    const QWidget* a = WindowFromPoint(CursorPos());
    const QWidget* b = WindowFromPoint(PultProbePoint(place, Shape1->geometry()));
    const auto ours = [this](const QWidget* w) {
        return w && (w == this || w == FSourceForm.data());
    };
    return ours(a) && ours(b);
}

// A result of Nothing leaves the panel's visibility as it was.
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

// Any window other than the panel under the pointer hides it, including the source window itself.
void TPultForm::HideUnlessPointerOnPanel() {
    if (!isVisible() || WindowFromPoint(CursorPos()) != this)
        hide();
}

void TPultForm::ButtonsVisible(bool Value) {
    sbPrev->setVisible(Value);
    sbPlay->setVisible(Value);
    sbNext->setVisible(Value);
}

// Values are clamped to 0..255 and mapped onto Qt's 0..1 opacity, so 100 becomes 100/255 ≈ 0.39.
void TPultForm::SetAlphaBlendValue(int value) {
    FAlphaBlendValue = qBound(0, value, 255);
    setWindowOpacity(FAlphaBlendValue / 255.0);
}

void TPultForm::showEvent(QShowEvent* event) {
    FormShow();
    TColorKeyForm::showEvent(event);
}

// The buttons are hidden on hide, so the next show starts from the status line.
void TPultForm::hideEvent(QHideEvent* event) {
    ButtonsVisible(false);
    TColorKeyForm::hideEvent(event);
}

// PlayTag 0 means the window's web timer is running and the button offers Pause; 1 means paused
// and the button offers Play.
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
    FPrevClick = connect(sbPrev, &QToolButton::clicked, source->aPrevious, &QAction::trigger);
    FNextClick = connect(sbNext, &QToolButton::clicked, source->aNext, &QAction::trigger);
    raise();
    Timer1->start();
}

// repaint draws the new glyph at once instead of waiting for the event loop.
void TPultForm::SetPlayGlyph() {
    sbPlay->setIcon(GlyphIcon(PlayTag == 0 ? TPultGlyph::Pause : TPultGlyph::Play));
    sbPlay->repaint();
}

// Each click triggers the opposite action and flips PlayTag, keeping the glyph in step with the
// window.
void TPultForm::sbPlayClick() {
    if (!FSourceForm)
        return;
    if (PlayTag != 0) {
        FSourceForm->aPlay->trigger();
        PlayTag = 0;
    } else {
        FSourceForm->aPause->trigger();
        PlayTag = 1;
    }
    SetPlayGlyph();
}

// The source window is made fully opaque only when it is not fading, so a running fade is left
// undisturbed.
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

// The status text is set only when it has changed, which avoids a relayout every 10 ms. When the
// pointer leaves, the window returns to its MaxBlendValue rather than to full opacity.
void TPultForm::Timer1Timer() {
    Timer1->stop();
    if (!FSourceForm) {
        // Nothing to poll for: the panel rests until a window shows it again.
        hide();
        return;
    }
    TForm1* source = FSourceForm;
    if (IsMouseOverPanel()) {
        if (!source->Fading)
            source->SetAlphaBlendValue(255);
        const QString text = PultStatusText(
            source->WebTimer->Enabled(), int(source->PlayList.size()),
            RemainingMs(source->WebTimer->Interval(), source->LastImageTime, QDateTime::currentDateTime()),
            TimeLocale);
        if (lStatus->text() != text)
            lStatus->setText(text);
        Timer1->start();
    } else {
        hide();
        source->SetAlphaBlendValue(source->MaxBlendValue);
    }
}

// An Enter on any watched control switches the panel to its hovered state, but only a Leave of the
// body switches it back. The event is then passed on unchanged.
bool TPultForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter)
        Shape1MouseEnter();
    else if (event->type() == QEvent::Leave && watched == Shape1)
        Shape1MouseLeave();
    return TColorKeyForm::eventFilter(watched, event);
}
