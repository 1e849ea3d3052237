#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QRegion>

class QWidget;

// What one control adds to the shape of a colour-keyed window, in its own coordinates.
struct TMaskLayer {
    QRegion Opaque; // painted fully: whatever lies below is hidden there
    QRegion Shown;  // painted in a colour other than the key colour
};

// A control that names what it paints (a tiled edge: its tile and size), so its layer is kept until
// the name changes. Pictures, labels and shapes are known without it; any other control is drawn
// and scanned again at every build.
class TMaskKeyed {
public:
    virtual ~TMaskKeyed() = default;
    virtual QString MaskKey() const = 0;
};

// The layer of a picture drawn at its own size at (0, 0): fully opaque pixels hide what is below,
// every pixel that is not wholly transparent and not the key colour is shown. A pixel partly
// transparent in the key colour leaves what is below as it was.
TMaskLayer PictureMaskLayer(const QImage& picture, QRgb key);

// The shape of a colour-keyed window: the pixels its visible child controls paint in a colour other
// than the key, found bottom to top, each control hiding what it paints over. A control's layer is
// kept until what it shows changes (its picture, text, font, colours or size), so a new status text
// costs the label's pixels, not the picture's; moving a control costs nothing.
class TWindowMask {
public:
    explicit TWindowMask(QRgb key) : FKey(key) {}
    // Most rectangles of a shape: what one X request without big requests can carry.
    static constexpr int MaxRects = 32000;
    QRegion Build(const QWidget& window);
    // Pixels looked at so far, for telling what a change costs.
    qint64 PixelsScanned() const { return FPixelsScanned; }

private:
    // What a control's layer was made of; compared field by field, as building it costs less than
    // formatting it.
    struct TLayerKey {
        enum TKind { None, Picture, Label, Keyed } Kind = None;
        qint64 PictureKey = 0; // the picture's cache key or the palette's
        QSize Size;
        int Flags = 0; // a picture's stretch, proportion and centring; a label's filled background
        QFont Font;
        QString Text; // a label's text or a keyed control's name of what it paints
        QRect Clip;
        bool operator==(const TLayerKey&) const = default;
    };
    struct TCached {
        TLayerKey Key;
        TMaskLayer Layer;
    };
    // The layer of the part of the control within clip (the control's own coordinates).
    TMaskLayer Layer(const QWidget& control, const QRect& clip);
    TMaskLayer Scan(const QImage& image);

    QRgb FKey;
    QHash<const QWidget*, TCached> FCache;
    qint64 FPixelsScanned = 0;
};
