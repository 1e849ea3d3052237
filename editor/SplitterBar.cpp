#include "SplitterBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace oseditor {

TSplitterBar::TSplitterBar(QWidget* resized, QWidget* parent) : QWidget(parent), FResized(resized) {
    setFixedHeight(3);
    setCursor(Qt::SizeVerCursor);
}

void TSplitterBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !FResized)
        return;
    FDragging = true;
    FStartY = qRound(event->globalPosition().y());
    FStartHeight = FResized->height();
    FStartBelow = parentWidget() ? parentWidget()->height() - (y() + height()) : 0;
}

void TSplitterBar::mouseMoveEvent(QMouseEvent* event) {
    if (!FDragging || !FResized || !parentWidget())
        return;
    const int wanted = FStartHeight + qRound(event->globalPosition().y()) - FStartY;
    const int room = FStartHeight + FStartBelow - MinRemaining;
    FResized->setFixedHeight(std::clamp(wanted, 0, std::max(0, room)));
}

void TSplitterBar::mouseReleaseEvent(QMouseEvent*) {
    FDragging = false;
}

void TSplitterBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
}

} // namespace oseditor
