/*
 * Computes where a frame's parts and the picture sit. FrameRects puts the corners one pixel inside
 * Shape1 and fits the edges between them. InsetPicture and AroundPicture derive Image1 and Shape1
 * from each other with equal margins. LayOutFrame combines these, insetting the picture anew when
 * the top-left tile's width differs from the frame width.
 */
#include "FrameGeometry.h"

#include <algorithm>

namespace {

// Edges are given a length from their corners; one squeezed out between them shows nothing.
QRect Edge(int left, int top, int width, int height) {
    // Negative lengths are clamped to zero, so a Shape1 too small for its corners yields empty
    // edges.
    return QRect(left, top, std::max(width, 0), std::max(height, 0));
}

} // namespace

TFrameRects FrameRects(const QRect& s, const TFrameSizes& sizes) {
    using enum TFramePart;
    TFrameRects r;
    r[TopLeft] = QRect(QPoint(s.left() + 1, s.top() + 1), sizes[TopLeft]);
    const QSize tr = sizes[TopRight];
    // With Shape1 200 wide at x = 0 and a 20-wide tile, left = 200 - 20 - 1 = 179, so the corner's
    // last column is 198, inside the pen line at 199.
    r[TopRight] = QRect(QPoint(s.left() + s.width() - tr.width() - 1, s.top() + 1), tr);
    const QSize bl = sizes[BotLeft];
    r[BotLeft] = QRect(QPoint(s.left() + 1, s.top() + s.height() - bl.height() - 1), bl);
    const QSize br = sizes[BotRight];
    r[BotRight] =
        QRect(QPoint(s.left() + s.width() - br.width() - 1, s.top() + s.height() - br.height() - 1), br);

    // The first column past the top-left corner; the top edge runs from here to the top-right
    // corner's left.
    const int topLeft = r[TopLeft].left() + r[TopLeft].width();
    r[Top] = Edge(topLeft, r[TopLeft].top(), r[TopRight].left() - topLeft, sizes[Top].height());
    // Measured from the top corner's height, not from the edge's own top: one pixel into the
    // bottom corner while Shape1 sits at (0, 0).
    r[Left] = Edge(r[TopLeft].left(), r[TopLeft].top() + r[TopLeft].height(), sizes[Left].width(),
                   r[BotLeft].top() - r[TopLeft].height());
    const int botLeft = r[BotLeft].left() + r[BotLeft].width();
    r[Bot] = Edge(botLeft, r[BotLeft].top(), r[BotRight].left() - botLeft, sizes[Bot].height());
    // Follows the left edge's rule, measured from the top-right corner's height.
    r[Right] = Edge(r[BotRight].left(), r[TopRight].top() + r[TopRight].height(), sizes[Right].width(),
                    r[BotRight].top() - r[TopRight].height());
    return r;
}

TFrameInset InsetPicture(QPoint shape1, QSize image1, int frameWidth) {
    // One extra pixel for the pen line: frame width 8 puts Image1 9 pixels in and makes Shape1 18
    // pixels wider and taller than the picture.
    const int margin = frameWidth + 1;
    return {QRect(shape1 + QPoint(margin, margin), image1),
            QRect(shape1, image1 + QSize(2 * margin, 2 * margin))};
}

QRect AroundPicture(QPoint shape1, const QRect& image1) {
    // Image1 at (9, 9) with Shape1 at (0, 0) and a 100 x 80 picture gives Shape1 118 x 98.
    const QPoint margin = image1.topLeft() - shape1;
    return QRect(shape1, image1.size() + QSize(2 * margin.x(), 2 * margin.y()));
}

TFrameLayout LayOutFrame(const QRect& shape1, const QRect& image1, int frameWidth, const TFrameSizes* tiles) {
    TFrameLayout layout;
    layout.FrameWidth = frameWidth;
    layout.Image1 = image1;
    layout.Shape1 = shape1;
    // A null tiles pointer is the plain frame: Tiled stays false and Parts stays empty.
    if (!tiles)
        return layout;
    layout.Tiled = true;
    const int cornerWidth = (*tiles)[TFramePart::TopLeft].width();
    // Equal widths keep Image1 and Shape1 as given. Frame width 8 with a 12-wide corner re-insets
    // the picture by 13.
    if (cornerWidth != frameWidth) {
        const TFrameInset inset = InsetPicture(shape1.topLeft(), image1.size(), cornerWidth);
        layout.FrameWidth = cornerWidth;
        layout.FrameWidthChanged = true;
        layout.Image1 = inset.Image1;
        layout.Shape1 = inset.Shape1;
    }
    layout.Parts = FrameRects(layout.Shape1, *tiles);
    return layout;
}
