#include "WindowMask.h"

#include "Controls.h"

#include <QLabel>
#include <QPainter>
#include <vector>

namespace {

// One row's runs of marked pixels, as [left, right) pairs.
using TRuns = std::vector<int>;

// Adds rows of runs to a banded rectangle list, a band growing while its rows repeat.
class TRegionRows {
public:
    void AddRow(int y, const TRuns& runs, int height = 1) {
        if (runs == FBandRuns && !FBandRuns.empty() && FBandBottom == y) {
            FBandBottom += height;
            return;
        }
        Flush();
        FBandRuns = runs;
        FBandTop = y;
        FBandBottom = y + height;
    }
    QRegion Region() {
        Flush();
        QRegion region;
        region.setRects(FRects.data(), int(FRects.size()));
        return region;
    }

private:
    void Flush() {
        for (size_t i = 0; i + 1 < FBandRuns.size(); i += 2)
            FRects.emplace_back(FBandRuns[i], FBandTop, FBandRuns[i + 1] - FBandRuns[i],
                                FBandBottom - FBandTop);
        FBandRuns.clear();
    }
    TRuns FBandRuns;
    int FBandTop = 0;
    int FBandBottom = 0;
    std::vector<QRect> FRects;
};

template <typename Marked> void AddRuns(const QRgb* line, int width, TRuns& runs, Marked marked) {
    runs.clear();
    for (int x = 0; x < width;) {
        while (x < width && !marked(line[x]))
            ++x;
        if (x == width)
            break;
        const int left = x;
        while (x < width && marked(line[x]))
            ++x;
        runs.push_back(left);
        runs.push_back(x);
    }
}

// Whether any pixel of the line is one the test picks, without a branch per pixel: the loop is
// vectorised, and a photo's lines, which hold no key colour, cost a pass at memory speed.
template <typename Picked> bool AnyPixel(const QRgb* line, int width, Picked picked) {
    unsigned any = 0;
    for (int x = 0; x < width; ++x)
        any |= unsigned(picked(line[x]));
    return any != 0;
}

void WholeLine(TRuns& runs, int width) {
    runs.assign({0, width});
}

// The region grown to whole blocks of block x block pixels, within a box of the size.
QRegion InBlocks(const QRegion& region, const QSize& size, int block) {
    const int columns = (size.width() + block - 1) / block;
    const int rows = (size.height() + block - 1) / block;
    QImage cells(columns, rows, QImage::Format_Grayscale8);
    cells.fill(0);
    for (const QRect& r : region) {
        const QRect in = r.intersected(QRect(QPoint(), size));
        for (int y = in.top() / block; y <= in.bottom() / block; ++y)
            std::fill_n(cells.scanLine(y) + in.left() / block, in.right() / block - in.left() / block + 1,
                        uchar(1));
    }
    TRegionRows rows_;
    TRuns runs;
    for (int y = 0; y < rows; ++y) {
        const uchar* line = cells.constScanLine(y);
        runs.clear();
        for (int x = 0; x < columns;) {
            while (x < columns && !line[x])
                ++x;
            if (x == columns)
                break;
            const int left = x;
            while (x < columns && line[x])
                ++x;
            runs.push_back(left * block);
            runs.push_back(x * block);
        }
        rows_.AddRow(y * block, runs, block);
    }
    return rows_.Region().intersected(QRect(QPoint(), size));
}

// A transparent caption's text alone, as drawn for its paint: the part within clip.
QImage CaptionText(const TLabel& caption, const QRect& clip) {
    const QImage& drawn = caption.TextImage();
    return clip == caption.rect() ? drawn : drawn.copy(clip);
}

// Any other control as it paints itself, its background only when it fills one: the part within clip.
QImage Drawn(const QWidget& control, const QRect& clip) {
    QImage drawn(clip.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QWidget::RenderFlags flags = QWidget::DrawChildren;
    if (control.autoFillBackground())
        flags |= QWidget::DrawWindowBackground;
    const_cast<QWidget&>(control).render(&drawn, QPoint(), QRegion(clip), flags);
    return drawn;
}

} // namespace

TMaskLayer PictureMaskLayer(const QImage& picture, QRgb key) {
    TMaskLayer layer;
    if (picture.isNull())
        return layer;
    const bool alpha = picture.hasAlphaChannel();
    const QImage image = picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const QRgb keyRgb = key & RGB_MASK;
    TRegionRows opaque;
    TRegionRows shown;
    TRuns runs;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (alpha) {
            if (!AnyPixel(line, width,
                          [keyRgb](QRgb p) { return qAlpha(p) != 255 || (p & RGB_MASK) == keyRgb; })) {
                WholeLine(runs, width); // opaque and shown alike
                opaque.AddRow(y, runs);
            } else {
                AddRuns(line, width, runs, [](QRgb p) { return qAlpha(p) == 255; });
                opaque.AddRow(y, runs);
                AddRuns(line, width, runs,
                        [keyRgb](QRgb p) { return qAlpha(p) != 0 && (p & RGB_MASK) != keyRgb; });
            }
        } else if (AnyPixel(line, width, [keyRgb](QRgb p) { return (p & RGB_MASK) == keyRgb; })) {
            AddRuns(line, width, runs, [keyRgb](QRgb p) { return (p & RGB_MASK) != keyRgb; });
        } else {
            WholeLine(runs, width);
        }
        shown.AddRow(y, runs);
    }
    layer.Opaque = alpha ? opaque.Region() : QRegion(image.rect());
    layer.Shown = shown.Region();
    return layer;
}

TMaskLayer TWindowMask::Scan(const QImage& image) {
    FPixelsScanned += qint64(image.width()) * image.height();
    return PictureMaskLayer(image, FKey);
}

TMaskLayer TWindowMask::Layer(const QWidget& control, const QRect& clip) {
    const QRgb keyRgb = FKey & RGB_MASK;
    if (const auto* shape = qobject_cast<const TShape*>(&control)) {
        // A pen outline around a brush filling: nothing to scan.
        const QRect all = shape->rect();
        const QRect inner = all.width() > 2 && all.height() > 2 ? all.adjusted(1, 1, -1, -1) : QRect();
        TMaskLayer layer;
        layer.Opaque = all;
        if ((ColorToQColor(shape->PenColor()).rgb() & RGB_MASK) != keyRgb)
            layer.Shown += QRegion(all).subtracted(inner);
        if ((ColorToQColor(shape->BrushColor()).rgb() & RGB_MASK) != keyRgb)
            layer.Shown += inner;
        layer.Opaque &= clip;
        layer.Shown &= clip;
        return layer;
    }

    TLayerKey key;
    const auto* image = qobject_cast<const TImage*>(&control);
    if (image) {
        key.Kind = TLayerKey::Picture;
        key.PictureKey = image->Picture().cacheKey();
        key.Flags = int(image->Stretch()) | int(image->Proportional()) << 1 | int(image->Center()) << 2;
    } else if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        key.Kind = TLayerKey::Label;
        key.PictureKey = control.palette().cacheKey();
        key.Flags = int(control.autoFillBackground());
        key.Font = control.font();
        key.Text = label->text();
    } else if (const auto* keyed = dynamic_cast<const TMaskKeyed*>(&control)) {
        key.Kind = TLayerKey::Keyed;
        key.Text = keyed->MaskKey();
    }
    if (key.Kind != TLayerKey::None) {
        key.Size = control.size();
        // Only the part inside the window is looked at, so where that part lies is part of the key.
        key.Clip = clip;
        const auto cached = FCache.constFind(&control);
        if (cached != FCache.constEnd() && cached->Key == key)
            return cached->Layer;
    }

    TMaskLayer layer;
    if (image) {
        const QRect at = image->PictureRect();
        const QRect seen = at & clip;
        if (at.size() == image->Picture().size()) {
            layer =
                Scan(seen == at ? image->Picture() : image->Picture().copy(seen.translated(-at.topLeft())));
        } else if (!seen.isEmpty() && !image->Picture().isNull()) {
            // Drawn stretched: scan it as it is drawn.
            QImage drawn(seen.size(), QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            QPainter painter(&drawn);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(at.translated(-seen.topLeft()), image->Picture());
            painter.end();
            layer = Scan(drawn);
        }
        layer.Opaque.translate(seen.topLeft());
        layer.Shown.translate(seen.topLeft());
    } else if (!clip.isEmpty()) {
        const auto* caption = qobject_cast<const TLabel*>(&control);
        layer = Scan(caption && caption->Transparent() ? CaptionText(*caption, clip) : Drawn(control, clip));
        layer.Opaque.translate(clip.topLeft());
        layer.Shown.translate(clip.topLeft());
    }
    if (key.Kind != TLayerKey::None)
        FCache.insert(&control, {std::move(key), layer});
    return layer;
}

QRegion TWindowMask::Build(const QWidget& window) {
    QRegion shown;
    QHash<const QWidget*, TCached> kept;
    for (QObject* child : window.children()) {
        const auto* control = qobject_cast<const QWidget*>(child);
        if (!control || control->isWindow() || !control->isVisibleTo(&window))
            continue;
        const QRect clip = control->rect() & window.rect().translated(-control->pos());
        TMaskLayer layer = Layer(*control, clip);
        layer.Opaque.translate(control->pos());
        layer.Shown.translate(control->pos());
        shown = shown.subtracted(layer.Opaque).united(layer.Shown);
        const auto cached = FCache.constFind(control);
        if (cached != FCache.constEnd())
            kept.insert(control, *cached);
    }
    // Layers of controls that went away or were hidden are not kept.
    FCache.swap(kept);
    shown &= window.rect();
    // Past what one request carries, whole blocks of pixels are shown: a few pixels of key colour
    // at the edges rather than a shape the display cannot take.
    for (int block = 2; shown.rectCount() > MaxRects; block *= 2)
        shown = InBlocks(shown, window.size(), block);
    return shown;
}
