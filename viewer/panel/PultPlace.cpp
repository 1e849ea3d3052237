/*
 * Places the play panel and decides whether it shows, from plain geometry alone, so none of it
 * needs a widget.
 */
#include "PultPlace.h"

#include "Fitting.h"
#include "ShowMode.h"

QPoint PultPosition(QPoint sourceTopLeft, const QRect& image1, QSize panel) {
    const int left = sourceTopLeft.x() + image1.left() + DivideRoundHalfEven(image1.width(), 2) -
                     DivideRoundHalfEven(panel.width(), 2);
    const int top = sourceTopLeft.y() + image1.top() + image1.height() - panel.height();
    return {left, top};
}

QPoint PultProbePoint(QPoint panelTopLeft, const QRect& shape) {
    // Doubling left and top keeps the half pixel exact for a single round-half-even division: left
    // 0 and width 15 give 7.5, which rounds to 8.
    return panelTopLeft + QPoint(DivideRoundHalfEven(2 * shape.left() + shape.width(), 2),
                                 DivideRoundHalfEven(2 * shape.top() + shape.height(), 2));
}

TPultShow ShowByModeAction(int showMode, int image1Width, int shapeWidth) {
    switch (showMode) {
    case smShow:
        return TPultShow::Show;
    case smHide:
        return TPultShow::Hide;
    case smSizeAllows:
        // The panel is shown only when the picture is more than 30 pixels wider than the shape;
        // otherwise it is left as it is.
        return image1Width > shapeWidth + 30 ? TPultShow::Show : TPultShow::Nothing;
    default:
        return TPultShow::Nothing;
    }
}
