/*
 * Builds the part of a window that stays visible when pixels in a key colour are left out. Each
 * visible child control gives a layer: Opaque, the part that covers what lies below, and Shown,
 * the part drawn in a colour other than the key. Build stacks the layers in child order. Each
 * layer first cuts its opaque part out of what earlier children showed, then adds its shown part.
 * Layers come from scanning pixel rows into runs, which TRegionRows merges into bands of equal
 * rows. They are cached per control under a key string that describes what the control draws.
 */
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
    // A band grows only when this row's runs equal it and the row follows right below it. An empty
    // row never grows a band and adds nothing when flushed. For example, rows 0 to 2 each with
    // runs {4,10} give one rect (4,0,6,3).
    void AddRow(int y, const TRuns& runs) {
        if (runs == FBandRuns && !FBandRuns.empty() && FBandBottom == y) {
            ++FBandBottom;
            return;
        }
        Flush();
        FBandRuns = runs;
        FBandTop = y;
        FBandBottom = y + 1;
    }
    QRegion Region() {
        Flush();
        QRegion region;
        // Rects come out ordered by top and then by left, because rows arrive in rising y and runs
        // go left to right, which is the banded order setRects takes.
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

// Fills runs with [left, right) pairs for the marked pixels of one line: marks at x 2, 3 and 7
// give {2,4,7,8}.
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

} // namespace

TMaskLayer PictureMaskLayer(const QImage& picture, QRgb key) {
    TMaskLayer layer;
    if (picture.isNull())
        return layer;
    const bool alpha = picture.hasAlphaChannel();
    // A fixed 32-bit format lets each scan line be read directly as QRgb values.
    const QImage image = picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Only the colour channels are compared with the key; alpha never counts.
    const QRgb keyRgb = key & RGB_MASK;
    TRegionRows opaque;
    TRegionRows shown;
    TRuns runs;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (alpha) {
            // With alpha, only fully opaque pixels cover lower layers. Any pixel that is not fully
            // transparent and not in the key colour is shown.
            AddRuns(line, image.width(), runs, [](QRgb p) { return qAlpha(p) == 255; });
            opaque.AddRow(y, runs);
            AddRuns(line, image.width(), runs,
                    [keyRgb](QRgb p) { return qAlpha(p) != 0 && (p & RGB_MASK) != keyRgb; });
        } else {
            AddRuns(line, image.width(), runs, [keyRgb](QRgb p) { return (p & RGB_MASK) != keyRgb; });
        }
        shown.AddRow(y, runs);
    }
    // A picture without alpha covers its whole rectangle.
    layer.Opaque = alpha ? opaque.Region() : QRegion(image.rect());
    layer.Shown = shown.Region();
    return layer;
}

TMaskLayer TWindowMask::Scan(const QImage& image) {
    FPixelsScanned += qint64(image.width()) * image.height();
    return PictureMaskLayer(image, FKey);
}

TMaskLayer TWindowMask::Layer(const QWidget& control) {
    const QRgb keyRgb = FKey & RGB_MASK;
    if (const auto* shape = qobject_cast<const TShape*>(&control)) {
        // A pen outline around a brush filling: nothing to scan.
        const QRect all = shape->rect();
        // A shape 2 pixels or less on a side has no inside, so its outline is the whole rectangle.
        const QRect inner = all.width() > 2 && all.height() > 2 ? all.adjusted(1, 1, -1, -1) : QRect();
        TMaskLayer layer;
        layer.Opaque = all;
        if ((ColorToQColor(shape->PenColor()).rgb() & RGB_MASK) != keyRgb)
            layer.Shown += QRegion(all).subtracted(inner);
        if ((ColorToQColor(shape->BrushColor()).rgb() & RGB_MASK) != keyRgb)
            layer.Shown += inner;
        return layer;
    }

    // A control of any other kind gets no key, so it is rendered again on every build and never
    // cached.
    QString key;
    const auto* image = qobject_cast<const TImage*>(&control);
    if (image) {
        key = QStringLiteral("image %1 %2x%3 %4%5%6")
                  .arg(image->Picture().cacheKey())
                  .arg(control.width())
                  .arg(control.height())
                  .arg(image->Stretch)
                  .arg(image->Proportional)
                  .arg(image->Center);
    } else if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        key = QStringLiteral("label %1x%2 %3 %4 %5 %6")
                  .arg(control.width())
                  .arg(control.height())
                  .arg(control.palette().cacheKey())
                  .arg(control.autoFillBackground())
                  .arg(control.font().key(), label->text());
    } else if (const auto* keyed = dynamic_cast<const TMaskKeyed*>(&control)) {
        key =
            QStringLiteral("keyed %1x%2 %3").arg(control.width()).arg(control.height()).arg(keyed->MaskKey());
    }
    if (!key.isEmpty()) {
        const auto cached = FCache.constFind(&control);
        // A cached layer is used only when its key matches in full. A change of size, picture,
        // palette, font or text forces a new scan.
        if (cached != FCache.constEnd() && cached->Key == key)
            return cached->Layer;
    }

    TMaskLayer layer;
    if (image) {
        const QRect at = image->PictureRect();
        // A picture drawn at its own size is scanned as it is; otherwise it is scanned as drawn.
        if (at.size() == image->Picture().size()) {
            layer = Scan(image->Picture());
        } else if (!at.isEmpty() && !image->Picture().isNull()) {
            // Drawn stretched: scan it as it is drawn.
            QImage drawn(at.size(), QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            QPainter painter(&drawn);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(drawn.rect(), image->Picture());
            painter.end();
            layer = Scan(drawn);
        }
        // When there was nothing to scan, the layer is empty and moving it changes nothing.
        layer.Opaque.translate(at.topLeft());
        layer.Shown.translate(at.topLeft());
    } else if (!control.size().isEmpty()) {
        // Any other control as it paints itself, its background only when it fills one.
        QImage drawn(control.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QWidget::RenderFlags flags = QWidget::DrawChildren;
        if (control.autoFillBackground())
            flags |= QWidget::DrawWindowBackground;
        // render is not const, though drawing into the image leaves the control as it is.
        const_cast<QWidget&>(control).render(&drawn, QPoint(), QRegion(), flags);
        layer = Scan(drawn);
    }
    if (!key.isEmpty())
        FCache.insert(&control, {key, layer});
    return layer;
}

QRegion TWindowMask::Build(const QWidget& window) {
    QRegion shown;
    QHash<const QWidget*, TCached> kept;
    for (QObject* child : window.children()) {
        const auto* control = qobject_cast<const QWidget*>(child);
        if (!control || control->isWindow() || !control->isVisibleTo(&window))
            continue;
        TMaskLayer layer = Layer(*control);
        layer.Opaque.translate(control->pos());
        layer.Shown.translate(control->pos());
        // The order matters: a later child covers earlier ones where it is opaque, even where it
        // shows nothing.
        shown = shown.subtracted(layer.Opaque).united(layer.Shown);
        const auto cached = FCache.constFind(control);
        if (cached != FCache.constEnd())
            kept.insert(control, *cached);
    }
    // Layers of controls that went away or were hidden are not kept.
    FCache.swap(kept);
    // Parts of a child outside the window are cut off.
    return shown.intersected(window.rect());
}
