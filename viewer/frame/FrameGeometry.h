#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>

// The eight parts of a picture frame, in the order the frame is built: corners, then edges.
enum class TFramePart { TopLeft, TopRight, BotLeft, BotRight, Top, Left, Bot, Right };
constexpr int FramePartCount = 8;
constexpr bool IsCorner(TFramePart part) {
    return part <= TFramePart::BotRight;
}

// Something per frame part, indexed by TFramePart.
template <typename T> struct TFrameParts {
    std::array<T, FramePartCount> Items{};
    T& operator[](TFramePart part) { return Items[static_cast<size_t>(part)]; }
    const T& operator[](TFramePart part) const { return Items[static_cast<size_t>(part)]; }
    bool operator==(const TFrameParts&) const = default;
};

// The tiles' natural sizes; an edge without a tile is 0 x 0.
using TFrameSizes = TFrameParts<QSize>;
using TFrameRects = TFrameParts<QRect>;

// Where the frame's controls go on the rectangle behind the picture (Shape1): the corners inside
// its 1-pixel pen line, the edges between them as thick as their tiles. The left and right edges
// run from below the top corners to one pixel into the bottom ones, so they cover the bottom
// corners' top row. An edge with no length left between its corners is empty (zero long) and the
// corners overlap.
TFrameRects FrameRects(const QRect& shape1, const TFrameSizes& sizes);

// The picture inset by the frame width and the pen line, and the rectangle around it with equal
// margins: what setting the frame width does to Image1 and Shape1.
struct TFrameInset {
    QRect Image1;
    QRect Shape1;
};
TFrameInset InsetPicture(QPoint shape1, QSize image1, int frameWidth);
// The rectangle behind the picture from shape1's top-left, with the picture's left and top margins
// repeated on the right and at the bottom.
QRect AroundPicture(QPoint shape1, const QRect& image1);

// A window's frame laid out around its picture. An image frame sets the frame width to its top-left
// tile's width and, when that changes it, insets the picture anew before placing its parts on the
// new Shape1. A plain frame keeps the frame width, Image1 and Shape1 as they are and has no parts.
struct TFrameLayout {
    int FrameWidth = 0;
    bool FrameWidthChanged = false; // the top-left tile's width replaced the frame width
    QRect Image1;
    QRect Shape1;
    bool Tiled = false;
    TFrameRects Parts; // all empty for a plain frame
};
TFrameLayout LayOutFrame(const QRect& shape1, const QRect& image1, int frameWidth, const TFrameSizes* tiles);
