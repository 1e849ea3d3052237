#include "Controls.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>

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
    Changed();
}

void TImage::SetStretch(bool value) {
    FStretch = value;
    Changed();
}

void TImage::SetProportional(bool value) {
    FProportional = value;
    Changed();
}

void TImage::SetCenter(bool value) {
    FCenter = value;
    Changed();
}

void TImage::Changed() {
    MarkOpaque();
    update();
}

void TImage::MarkOpaque() {
    // A picture without transparency that covers the whole control hides what lies below it: the
    // window's background and the controls below are then not painted there.
    setAttribute(Qt::WA_OpaquePaintEvent,
                 !FPicture.isNull() && !FPicture.hasAlphaChannel() && PictureRect() == rect());
}

void TImage::resizeEvent(QResizeEvent* event) {
    MarkOpaque();
    QWidget::resizeEvent(event);
}

QRect TImage::PictureRect() const {
    QSize size = FPicture.size();
    if (FStretch) {
        size = FProportional ? size.scaled(this->size(), Qt::KeepAspectRatio) : this->size();
    }
    QPoint at(0, 0);
    if (FCenter)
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

const QImage& TLabel::TextImage() const {
    TDrawnFor now{text(), font(), palette().cacheKey(), size(), isEnabled(), int(alignment()), logicalDpiY()};
    if (now == FDrawnFor)
        return FTextImage;
    FDrawnFor = std::move(now);
    FTextImage = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    if (FTextImage.isNull())
        return FTextImage;
    FTextImage.fill(Qt::transparent);
    // Fonts in points take their pixel size from the device: the widget's resolution, not the picture's.
    FTextImage.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    FTextImage.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    QPainter painter(&FTextImage);
    painter.setFont(font());
    // As QLabel draws plain text.
    QStyleOption option;
    option.initFrom(this);
    const Qt::LayoutDirection direction = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags = int(QStyle::visualAlignment(direction, alignment())) |
                      (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    style()->drawItemText(&painter, rect(), flags, option.palette, isEnabled(), text(), foregroundRole());
    return FTextImage;
}

void TLabel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // A translucent widget gets no background from Qt, filled or not: it is painted here.
    if (!Transparent())
        painter.fillRect(rect(), palette().color(QPalette::Window));
    // Unsmoothed glyphs cover whole pixels, so the kept text laid over the background gives the
    // pixels drawing it there would. Smoothed glyphs blend with what lies below: they are drawn.
    if ((font().styleStrategy() & QFont::NoAntialias) && devicePixelRatio() == 1) {
        painter.drawImage(0, 0, TextImage());
        return;
    }
    painter.end();
    QLabel::paintEvent(event);
}
