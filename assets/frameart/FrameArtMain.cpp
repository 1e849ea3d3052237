// Draws the frames the program ships into a "Frames" folder, one sub-folder of JPEG tiles each:
//   frameart FOLDER
// With --preview, draws each frame around a sample picture into FOLDER/<Name>.png instead, made from
// the JPEG files as the program shows them, to judge the frames by eye.
#include "FrameArt.h"
#include "FrameGeometry.h"
#include "FrameTiles.h"
#include "JpegDecoder.h"
#include "JpegEncoder.h"
#include "TiledPanel.h"

#include <QDir>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSaveFile>
#include <cstdio>
#include <memory>

namespace {

constexpr int jpegQuality = 95;

// QSaveFile writes to a temporary file and replaces path only on commit, so a failed open or a
// short write returns false and leaves any earlier file at path as it was.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Both the tile folders and the preview go through this encoding, so the preview shows the JPEG
// losses the program will load.
QByteArray TileJpeg(const TFrameStyle& style, TFramePart part) {
    return testsupport::ImageToJpeg(DrawFrameTile(style, part), jpegQuality, {}, true);
}

// A landscape to frame: sky, sun, hills and water.
QImage SamplePicture(QSize size) {
    // Every shape is placed in proportions of size, so the 320 x 240 and 150 x 203 windows get the
    // same scene. The water band is painted last and covers the bottom 28% of the hills.
    QImage picture(size, QImage::Format_RGB32);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    const double h = size.height();
    QLinearGradient sky(0, 0, 0, h * 0.6);
    sky.setColorAt(0, QColor(70, 120, 200));
    sky.setColorAt(1, QColor(250, 200, 150));
    p.fillRect(picture.rect(), sky);
    QRadialGradient sun(w * 0.7, h * 0.35, h * 0.12);
    sun.setColorAt(0, QColor(255, 250, 220));
    sun.setColorAt(1, QColor(255, 210, 120, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(w * 0.7, h * 0.35), h * 0.12, h * 0.12);
    QPainterPath hills;
    hills.moveTo(0, h * 0.55);
    hills.cubicTo(w * 0.3, h * 0.35, w * 0.5, h * 0.7, w, h * 0.5);
    hills.lineTo(w, h);
    hills.lineTo(0, h);
    p.setBrush(QColor(60, 110, 70));
    p.drawPath(hills);
    QLinearGradient water(0, h * 0.72, 0, h);
    water.setColorAt(0, QColor(90, 140, 190));
    water.setColorAt(1, QColor(30, 60, 110));
    p.fillRect(QRectF(0, h * 0.72, w, h * 0.28), water);
    return picture;
}

// The window as the program lays it out: Shape1 with its pen, the picture, the corners, then the
// edges above them, all from the decoded tiles.
QImage Framed(const TFrameSizes& sizes, const TFrameParts<QImage>& tiles, QSize pictureSize) {
    // The top-left corner tile's width stands for the frame's width, which InsetPicture takes to
    // place the picture inside Shape1.
    const int w = sizes[TFramePart::TopLeft].width();
    const TFrameInset inset = InsetPicture(QPoint(0, 0), pictureSize, w);
    QImage window(inset.Shape1.size(), QImage::Format_RGB32);
    QPainter p(&window);
    p.fillRect(window.rect(), Qt::black);
    // adjusted(1, 1, -1, -1) shrinks the rectangle by one pixel on every side, leaving a one-pixel
    // black border, the pen, around the grey.
    p.fillRect(window.rect().adjusted(1, 1, -1, -1), QColor(192, 192, 192));
    p.drawImage(inset.Image1.topLeft(), SamplePicture(pictureSize));
    const TFrameRects rects = FrameRects(inset.Shape1, sizes);
    // Parts are painted in the order of TFramePart's values, so a later part covers an earlier one
    // where they overlap.
    for (int i = 0; i < FramePartCount; ++i) {
        const auto part = static_cast<TFramePart>(i);
        // save, translate and restore draw each tile from its own rectangle's origin without the
        // translation adding up over the parts.
        p.save();
        p.translate(rects[part].topLeft());
        if (IsCorner(part))
            p.drawImage(0, 0, tiles[part]);
        else
            TileImage(QPixmap::fromImage(tiles[part]), p, rects[part].height(), rects[part].width());
        // Corners are drawn once at their natural size, while edges repeat their strip across the
        // rectangle through TileImage, as the program does.
        p.restore();
    }
    return window;
}

QImage Preview(const TFrameStyle& style) {
    TFrameParts<QImage> tiles;
    TFrameSizes sizes;
    for (int i = 0; i < FramePartCount; ++i) {
        const auto part = static_cast<TFramePart>(i);
        // Each tile goes through the real encode and decode, and the sizes are taken from the
        // decoded images rather than from the style.
        tiles[part] = jpeg::Decode(TJpegSource::Memory(TileJpeg(style, part)));
        sizes[part] = tiles[part].size();
    }
    // A landscape and a portrait window test strips that are cut short at different lengths.
    const QImage landscape = Framed(sizes, tiles, QSize(320, 240));
    const QImage portrait = Framed(sizes, tiles, QSize(150, 203));
    const int gap = 24;
    const int zoom = 4;
    // The square of two frame widths at a window's corner holds the mitred corner tile and the
    // start of both strips that meet it.
    const QRect joint(0, 0, 2 * style.Width, 2 * style.Width);
    // The width holds four gaps (left, between the windows, before the zooms, right) and the three
    // widths. The height is the taller of the landscape with two gaps or the two zooms with three,
    // e.g. Width 22 gives a joint of 44, zoomed to 176, so 3 * 24 + 352 = 424.
    QImage sheet(gap * 4 + landscape.width() + portrait.width() + zoom * joint.width(),
                 std::max(gap * 2 + landscape.height(), gap * 3 + 2 * zoom * joint.height()),
                 QImage::Format_RGB32);
    QPainter p(&sheet);
    QLinearGradient desk(0, 0, sheet.width(), sheet.height());
    desk.setColorAt(0, QColor(58, 82, 110));
    desk.setColorAt(1, QColor(110, 130, 150));
    p.fillRect(sheet.rect(), desk);
    p.drawImage(gap, gap, landscape);
    const int right = gap * 2 + landscape.width();
    p.drawImage(right, gap, portrait);
    // The top-left and bottom-right corners enlarged, to judge the joints.
    p.drawImage(QRect(right + portrait.width() + gap, gap, joint.width() * zoom, joint.height() * zoom),
                landscape.copy(joint));
    // The square of the same size at the landscape's bottom-right corner.
    const QRect bottomRight(landscape.width() - joint.width(), landscape.height() - joint.height(),
                            joint.width(), joint.height());
    p.drawImage(QRect(right + portrait.width() + gap, gap * 2 + joint.height() * zoom, joint.width() * zoom,
                      joint.height() * zoom),
                landscape.copy(bottomRight));
    return sheet;
}

} // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // removeAll returns how many it removed, so --preview counts wherever it appears, even twice.
    // After it, exactly one folder must be left.
    const bool preview = args.removeAll(QStringLiteral("--preview")) > 0;
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: frameart [--preview] FOLDER\n");
        // Exit code 2 is for usage and 1 for a failure while drawing or writing.
        return 2;
    }
    // Drawing tiles needs no application; the preview paints through pixmaps, which do.
    std::unique_ptr<QGuiApplication> app;
    if (preview) {
        // Offscreen lets the preview run with no display, and a platform the user has set is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    const QString root = args.first();
    for (const TFrameStyle& style : FrameStyles()) {
        // Previews are all written as PNGs into the folder itself, while tiles go to one
        // sub-folder per style name.
        const QString folder = preview ? root : root + QLatin1Char('/') + style.Name;
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "frameart: cannot make %s\n", qPrintable(folder));
            return 1;
        }
        if (preview) {
            const QString path = folder + QLatin1Char('/') + style.Name + QStringLiteral(".png");
            if (!Preview(style).save(path)) {
                std::fprintf(stderr, "frameart: cannot write %s\n", qPrintable(path));
                return 1;
            }
            continue;
        }
        for (int i = 0; i < FramePartCount; ++i) {
            const auto part = static_cast<TFramePart>(i);
            const QString path = folder + QLatin1Char('/') + FrameTileName(part);
            // The first file that fails stops the run with 1, and files already written stay.
            if (!WriteFile(path, TileJpeg(style, part))) {
                std::fprintf(stderr, "frameart: cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
    }
    return 0;
}
