/*
 * Lets the user drag a bar to set a fixed height on the widget it was given. The height is limited
 * so that the visible widgets below it in the parent's layout keep their minimum heights.
 */
#include "SplitterBar.h"

#include <QLayout>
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
    // Global coordinates stay put while the bar itself moves with the layout during the drag.
    FStartY = qRound(event->globalPosition().y());
    FStartHeight = FResized->height();
    // The room left below at press time: a 500 px parent, the bar's bottom at 300 and 120 px of
    // minimums give 80.
    FSpareBelow = parentWidget() ? parentWidget()->height() - (y() + height()) - BelowMinimum() : 0;
}

int TSplitterBar::BelowMinimum() const {
    const QLayout* layout = parentWidget() ? parentWidget()->layout() : nullptr;
    if (!layout)
        return 0;
    int total = 0;
    bool below = false;
    for (int i = 0; i < layout->count(); ++i) {
        const QWidget* widget = layout->itemAt(i)->widget();
        if (widget == this) {
            below = true;
            continue;
        }
        if (below && widget && !widget->isHidden())
            total +=
                std::max(widget->minimumHeight(), widget->minimumSizeHint().height()) + layout->spacing();
    }
    return total;
}

void TSplitterBar::mouseMoveEvent(QMouseEvent* event) {
    if (!FDragging || !FResized || !parentWidget())
        return;
    const int wanted = FStartHeight + qRound(event->globalPosition().y()) - FStartY;
    const int room = FStartHeight + FSpareBelow;
    // A start height of 297 and a spare of 80 allow up to 377; dragging 100 px down asks for 397
    // and gets 377.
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
