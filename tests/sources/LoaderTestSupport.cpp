/*
 * Helpers shared by the loader tests: synthetic colour and grey pictures, JPEG encoders (with an
 * EXIF date, or in CMYK or YCCK), a patch of a JPEG's claimed frame size, and pixel difference
 * measures. TestWindow logs each call by name, notes any call made off the GUI thread and keeps
 * the result of the loader it started. Load starts a loader through the one shared TLoaderOwner
 * and then spins a local event loop until that loader object is destroyed or the timeout passes.
 */
#include "LoaderTestSupport.h"

#include "JpegEncoder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>
#include <utility>

namespace loadertest {

namespace {

// TIFF data of an EXIF block whose first directory holds DateTime alone, little-endian.
QByteArray ExifBlock(const QByteArray& dateTime) {
    // The terminating zero is part of the string and of the count written below.
    QByteArray text = dateTime + '\0';
    // The identifier that opens an EXIF block, followed by two zero bytes.
    QByteArray b("Exif\0\0", 6);
    auto word = [&](quint16 v) {
        b.append(char(v & 0xFF)).append(char(v >> 8));
    };
    auto dword = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    };
    // "II" marks little-endian TIFF data, 42 is the TIFF magic number, and offset 8 puts the first
    // directory right after this 8-byte header.
    b.append("II", 2);
    word(42);
    dword(8);     // first directory
    word(1);      // one entry
    word(0x0132); // DateTime
    word(2);      // ASCII
    dword(quint32(text.size()));
    // 26 = 8 header bytes + 2 for the entry count + 12 for the one entry + 4 for the
    // next-directory link, so the text sits just after the directory.
    dword(8 + 2 + 12 + 4); // behind the directory
    dword(0);              // no next directory
    b.append(text);
    return b;
}

} // namespace

QImage ColourPattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Red rises left to right, green top to bottom and blue follows a sine wave, with a
            // red ring around the centre and a green-free block at the lower left. This gives both
            // smooth gradients and sharp edges; u and v are scaled separately, so the ring is an
            // ellipse on a non-square picture.
            const double u = double(x) / width, v = double(y) / height;
            const double d = std::hypot(u - 0.5, v - 0.5);
            const bool ring = d > 0.2 && d < 0.25;
            const bool block = u > 0.1 && u < 0.3 && v > 0.6 && v < 0.9;
            const int r = ring ? 250 : int(40 + 180 * u);
            const int g = block ? 20 : int(60 + 150 * v);
            const int b = int(128 + 100 * std::sin(u * 7 + v * 3));
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

QImage GreyPattern(int width, int height) {
    return ColourPattern(width, height).convertToFormat(QImage::Format_Grayscale8);
}

QByteArray EncodeJpeg(const QImage& image, int quality, const QByteArray& exifDateTime) {
    // An empty date means the JPEG gets no EXIF block at all.
    return testsupport::ImageToJpeg(image, quality,
                                    exifDateTime.isEmpty() ? QByteArray() : ExifBlock(exifDateTime));
}

qsizetype FrameSizeAt(const QByteArray& jpeg) {
    // The scan starts past the start-of-image marker, and i + 8 < size keeps the height and width
    // bytes inside the data. The result i + 5 skips the two marker bytes, two length bytes and one
    // precision byte to reach the height; it is -1 when no frame marker is found.
    for (qsizetype i = 2; i + 8 < jpeg.size(); ++i) {
        const auto marker = uchar(jpeg[i + 1]);
        // Start-of-frame markers: C0 to CF but for the Huffman (C4) and arithmetic (CC) tables and C8
        if (uchar(jpeg[i]) == 0xFF && marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC)
            return i + 5;
    }
    return -1;
}

QByteArray WithClaimedSize(QByteArray jpeg, int width, int height) {
    const qsizetype at = FrameSizeAt(jpeg);
    if (at < 0)
        return jpeg;
    // Height then width, each big-endian; values above 65535 keep only their low 16 bits. A width
    // of 40000 (0x9C40) is written as 0x9C, 0x40.
    jpeg[at] = char(height >> 8);
    jpeg[at + 1] = char(height);
    jpeg[at + 2] = char(width >> 8);
    jpeg[at + 3] = char(width);
    return jpeg;
}

QByteArray EncodeCmykJpeg(const QImage& source, bool ycck, bool keyOnly) {
    // RGB32 lets each scanline be read as an array of QRgb.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const auto colours = ycck ? testsupport::JpegColours::CmykAsYcck : testsupport::JpegColours::Cmyk;
    return testsupport::CompressJpeg(
        image.width(), image.height(), colours, 95, {}, [&](int y, unsigned char* row) {
            const auto* px = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Inverted: a stored value is 255 minus the ink.
                if (keyOnly) {
                    row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 255;
                    row[4 * x + 3] = static_cast<unsigned char>(qRed(px[x]));
                } else {
                    // Otherwise red, green and blue become the three colour channels, with no key
                    // ink.
                    row[4 * x] = static_cast<unsigned char>(qRed(px[x]));
                    row[4 * x + 1] = static_cast<unsigned char>(qGreen(px[x]));
                    row[4 * x + 2] = static_cast<unsigned char>(qBlue(px[x]));
                    row[4 * x + 3] = 255;
                }
            }
        });
}

int MaxDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    // 256 is above any channel difference, so a size mismatch always fails a bound.
    if (x.size() != y.size())
        return 256;
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            worst = std::max({worst, std::abs(qRed(p[col]) - qRed(q[col])),
                              std::abs(qGreen(p[col]) - qGreen(q[col])),
                              std::abs(qBlue(p[col]) - qBlue(q[col]))});
        }
    }
    return worst;
}

double MeanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    // Null pictures also give 256, which avoids a division by zero below.
    if (x.size() != y.size() || x.isNull())
        return 256;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    // The mean per channel: a 1×1 pair that differs by 3 in red only gives 1.0.
    return sum / (3.0 * x.width() * x.height());
}

TLoaderOwner& TestLoaders() {
    // One owner with no parent, created on first use and shared by every test in the process.
    static TLoaderOwner owner(nullptr);
    return owner;
}

bool WaitUntilDestroyed(QObject* object, int timeoutMs) {
    // QPointer turns null when the object is destroyed; an object already gone returns true at
    // once.
    QPointer<QObject> watched = object;
    if (!watched)
        return true;
    QEventLoop loop;
    QObject::connect(object, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // Runs until the destroyed signal or the timer quits the loop; the pointer then tells which of
    // the two it was.
    loop.exec();
    return !watched;
}

void PrintTo(const HistoryEntry& e, std::ostream* os) {
    *os << "{" << e.URL.toStdString() << ", " << e.Item.toStdString() << ", " << e.Caption.toStdString()
        << ", " << e.Command.toStdString() << "}";
}

TestWindow::TestWindow() = default;

void TestWindow::Note(const char* call) {
    Read();
    Log->Calls.append(QString::fromLatin1(call));
}

void TestWindow::Read() const {
    // OnUiThread is only ever set to false, so a single off-thread call stays recorded.
    if (QThread::currentThread() != qApp->thread())
        Log->OnUiThread = false;
}

TWindowSnapshot TestWindow::Snapshot() const {
    Read();
    const TWindowSnapshot now = SnapshotOf(*this);
    // It may delete the window, and itself with it.
    const std::function<void()> hook = std::exchange(AfterSnapshot, nullptr);
    if (hook)
        hook();
    return now;
}

void TestWindow::HistoryAdd(const QString& ValURL, const QString& ValItem, const QString& ValCaption,
                            const QString& ValCommand) {
    Note("HistoryAdd");
    History.append({ValURL, ValItem, ValCaption, ValCommand});
}
void TestWindow::FadeIn(std::function<void()> done) {
    Note("FadeIn");
    // A local copy runs even if the hook deletes the window with its member; done is a parameter,
    // so it is still called afterwards.
    const std::function<void()> hook = OnFadeIn; // it may delete the window, and itself with it
    if (hook)
        hook();
    done();
}
void TestWindow::ClearCurLoader(const TImageLoader* loader) {
    Note("ClearCurLoader");
    // Only the current loader is cleared, so the end of an older loader cannot clear a newer one.
    if (CurLoader == loader)
        CurLoader = nullptr;
}

QPointer<TImageLoader> TestWindow::StartLoader(const QString& item,
                                               const std::function<void(TImageLoader&)>& configure) {
    TImageLoader* loader = Owner->Start(this, item, configure);
    CurLoader = loader;
    // Every LoadEnded of the owner reaches this slot, so the address check keeps only the result
    // of the loader started here.
    connect(Owner, &TLoaderOwner::LoadEnded, this, [this, loader](const TImageLoader& ended) {
        if (&ended == loader)
            LastResult = ended.Result;
    });
    return loader;
}

void TestWindow::Load(const QString& item, const std::function<void(TImageLoader&)>& configure) {
    const QPointer<TImageLoader> loader = StartLoader(item, configure);
    // The test fails if the loader is not destroyed within the timeout.
    ASSERT_TRUE(WaitUntilDestroyed(loader)) << "the loader of " << item.toStdString() << " did not end";
}

} // namespace loadertest
