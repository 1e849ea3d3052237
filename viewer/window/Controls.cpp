#include "Controls.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

TShape::TShape(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
}

void TShape::SetBrushColor(TColor color) {
    FBrushColor = color;
    update();
}

void TShape::SetPenColor(TColor color) {
    FPenColor = color;
    update();
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ColorToQColor(FPenColor));
    if (width() > 2 && height() > 2)
        painter.fillRect(rect().adjusted(1, 1, -1, -1), ColorToQColor(FBrushColor));
}

TImage::TImage(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
}

void TImage::SetPicture(const QImage& picture) {
    FPicture = picture;
    update();
}

QRect TImage::PictureRect() const {
    QSize size = FPicture.size();
    if (Stretch) {
        size = Proportional ? size.scaled(this->size(), Qt::KeepAspectRatio) : this->size();
    }
    QPoint at(0, 0);
    if (Center)
        at = QPoint((width() - size.width()) / 2, (height() - size.height()) / 2);
    return QRect(at, size);
}

void TImage::paintEvent(QPaintEvent*) {
    if (FPicture.isNull())
        return;
    QPainter painter(this);
    const QRect at = PictureRect();
    if (at.size() == FPicture.size()) {
        painter.drawImage(at.topLeft(), FPicture);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(at, FPicture);
    }
}

void TImage::mouseDoubleClickEvent(QMouseEvent* event) {
    emit DoubleClick();
    QWidget::mouseDoubleClickEvent(event);
}

TLabel::TLabel(QWidget* parent, const QString& name, const QString& text) : QLabel(parent) {
    setObjectName(name);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColorToQColor(clBlue));
    setPalette(palette);
    setTextFormat(Qt::PlainText);
    SetCaption(text);
}

void TLabel::SetCaption(const QString& text) {
    FCaption = text;
    AdjustBounds();
}

void TLabel::SetFontColor(TColor color) {
    FFontColor = color;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, ColorToQColor(color));
    setPalette(palette);
}

void TLabel::AdjustBounds() {
    // Sized to the text as drawn; an empty text keeps the height of a line. A text wider than the
    // screen is cut with an ellipsis: no window can show more, and a wider one breaks the display.
    const QScreen* on = screen();
    const int most = on ? on->geometry().width() : 4096;
    TSizedFor now{FCaption, font(), most};
    if (now == FSizedFor)
        return;
    FSizedFor = std::move(now);
    const QFontMetrics metrics(font());
    // A text that fits is measured once: it is its own elided form (text variants aside).
    const int whole = metrics.horizontalAdvance(FCaption);
    if (whole < most && !FCaption.contains(QChar(0x9c))) {
        setText(FCaption);
        resize(FCaption.isEmpty() ? 0 : whole, metrics.height());
        return;
    }
    setText(metrics.elidedText(FCaption, Qt::ElideRight, most));
    const int width = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    resize(qMin(width, most), metrics.height());
}

void TLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
    QLabel::mouseReleaseEvent(event);
}

void TLabel::SetTransparent(bool value) {
    // The flag also tells the window's shape that the label paints its background.
    setAutoFillBackground(!value);
    update();
}

void TLabel::paintEvent(QPaintEvent* event) {
    // A translucent widget gets no background from Qt, filled or not: it is painted here.
    if (!Transparent())
        QPainter(this).fillRect(rect(), palette().color(QPalette::Window));
    QLabel::paintEvent(event);
}
