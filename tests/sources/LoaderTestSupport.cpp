#include "LoaderTestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <stdexcept>
#include <vector>

namespace loadertest {

namespace {

// Collects libjpeg's output in memory.
struct MemoryDestination {
    jpeg_destination_mgr Pub;
    std::vector<JOCTET> Buffer;
    QByteArray* Out;
};

extern "C" void InitDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    d->Buffer.resize(65536);
    d->Pub.next_output_byte = d->Buffer.data();
    d->Pub.free_in_buffer = d->Buffer.size();
}

extern "C" boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    d->Out->append(reinterpret_cast<const char*>(d->Buffer.data()), static_cast<qsizetype>(d->Buffer.size()));
    d->Pub.next_output_byte = d->Buffer.data();
    d->Pub.free_in_buffer = d->Buffer.size();
    return TRUE;
}

extern "C" void TermDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    d->Out->append(reinterpret_cast<const char*>(d->Buffer.data()),
                   static_cast<qsizetype>(d->Buffer.size() - d->Pub.free_in_buffer));
}

extern "C" void ThrowOnError(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    throw std::runtime_error(message);
}

// TIFF data of an EXIF block whose first directory holds DateTime alone, little-endian.
QByteArray ExifBlock(const QByteArray& dateTime) {
    QByteArray text = dateTime + '\0';
    QByteArray b("Exif\0\0", 6);
    auto word = [&](quint16 v) {
        b.append(char(v & 0xFF)).append(char(v >> 8));
    };
    auto dword = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    };
    b.append("II", 2);
    word(42);
    dword(8);     // first directory
    word(1);      // one entry
    word(0x0132); // DateTime
    word(2);      // ASCII
    dword(quint32(text.size()));
    dword(8 + 2 + 12 + 4); // behind the directory
    dword(0);              // no next directory
    b.append(text);
    return b;
}

using RowWriter = std::function<void(int y, JSAMPLE* row)>;

QByteArray Compress(int width, int height, int components, J_COLOR_SPACE in, J_COLOR_SPACE jpegSpace,
                    int quality, const QByteArray& exifDateTime, const RowWriter& writeRow) {
    QByteArray out;
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    err.error_exit = ThrowOnError;
    MemoryDestination dest{};
    dest.Out = &out;
    dest.Pub.init_destination = InitDestination;
    dest.Pub.empty_output_buffer = EmptyOutputBuffer;
    dest.Pub.term_destination = TermDestination;
    jpeg_create_compress(&cinfo);
    try {
        cinfo.dest = &dest.Pub;
        cinfo.image_width = JDIMENSION(width);
        cinfo.image_height = JDIMENSION(height);
        cinfo.input_components = components;
        cinfo.in_color_space = in;
        jpeg_set_defaults(&cinfo);
        jpeg_set_colorspace(&cinfo, jpegSpace);
        jpeg_set_quality(&cinfo, quality, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        if (!exifDateTime.isEmpty()) {
            const QByteArray exif = ExifBlock(exifDateTime);
            jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.constData()),
                              unsigned(exif.size()));
        }
        std::vector<JSAMPLE> row(size_t(width) * components);
        while (cinfo.next_scanline < cinfo.image_height) {
            writeRow(int(cinfo.next_scanline), row.data());
            JSAMPROW p = row.data();
            jpeg_write_scanlines(&cinfo, &p, 1);
        }
        jpeg_finish_compress(&cinfo);
    } catch (...) {
        jpeg_destroy_compress(&cinfo);
        throw;
    }
    jpeg_destroy_compress(&cinfo);
    return out;
}

} // namespace

QImage ColourPattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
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

QByteArray EncodeJpeg(const QImage& source, int quality, const QByteArray& exifDateTime) {
    if (source.format() == QImage::Format_Grayscale8)
        return Compress(
            source.width(), source.height(), 1, JCS_GRAYSCALE, JCS_GRAYSCALE, quality, exifDateTime,
            [&](int y, JSAMPLE* row) { memcpy(row, source.constScanLine(y), size_t(source.width())); });
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    return Compress(image.width(), image.height(), 3, JCS_RGB, JCS_YCbCr, quality, exifDateTime,
                    [&](int y, JSAMPLE* row) {
                        const auto* px = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                        for (int x = 0; x < image.width(); ++x) {
                            row[3 * x] = JSAMPLE(qRed(px[x]));
                            row[3 * x + 1] = JSAMPLE(qGreen(px[x]));
                            row[3 * x + 2] = JSAMPLE(qBlue(px[x]));
                        }
                    });
}

QByteArray EncodeCmykJpeg(const QImage& source, bool ycck, bool keyOnly) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    return Compress(image.width(), image.height(), 4, JCS_CMYK, ycck ? JCS_YCCK : JCS_CMYK, 95, {},
                    [&](int y, JSAMPLE* row) {
                        const auto* px = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                        for (int x = 0; x < image.width(); ++x) {
                            // Inverted: a stored value is 255 minus the ink.
                            if (keyOnly) {
                                row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 255;
                                row[4 * x + 3] = JSAMPLE(qRed(px[x]));
                            } else {
                                row[4 * x] = JSAMPLE(qRed(px[x]));
                                row[4 * x + 1] = JSAMPLE(qGreen(px[x]));
                                row[4 * x + 2] = JSAMPLE(qBlue(px[x]));
                                row[4 * x + 3] = 255;
                            }
                        }
                    });
}

int MaxDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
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
    return sum / (3.0 * x.width() * x.height());
}

bool WaitUntilDestroyed(QObject* object, int timeoutMs) {
    QPointer<QObject> watched = object;
    if (!watched)
        return true;
    QEventLoop loop;
    QObject::connect(object, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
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
    if (QThread::currentThread() != qApp->thread())
        Log->OnUiThread = false;
}

QString TestWindow::GetImageURL() const {
    Read();
    return ImageURL;
}
QString TestWindow::GetImageCaption() const {
    Read();
    return ImageCaption;
}
QString TestWindow::GetImageCommand() const {
    Read();
    return ImageCommand;
}
bool TestWindow::GetRealSize() const {
    Read();
    return RealSize;
}
int TestWindow::GetMaxSize() const {
    Read();
    return MaxSize;
}
bool TestWindow::GetIsResize() const {
    Read();
    return IsResize;
}
bool TestWindow::GetIsHistory() const {
    Read();
    return IsHistory;
}
bool TestWindow::GetRandomOrder() const {
    Read();
    return RandomOrder;
}
int TestWindow::GetPlayCount() const {
    Read();
    return PlayCount;
}
QStringList& TestWindow::GetDirPlayList() {
    Read();
    return DirPlayList;
}

void TestWindow::SetIsEmpty(bool value) {
    Note("SetIsEmpty");
    IsEmpty = value;
}
void TestWindow::HideLoading() {
    Note("HideLoading");
    LoadingVisible = false;
}
void TestWindow::SetImageURL(const QString& value) {
    Note("SetImageURL");
    ImageURL = value;
}
void TestWindow::SetPicture(const QImage& picture) {
    Note("SetPicture");
    Picture = picture;
}
void TestWindow::SetImageType(TImageType value) {
    Note("SetImageType");
    ImageType = value;
}
void TestWindow::SetImageCommand(const QString& value) {
    Note("SetImageCommand");
    ImageCommand = value;
}
void TestWindow::SetRealWidth(int value) {
    Note("SetRealWidth");
    RealWidth = value;
}
void TestWindow::SetRealHeight(int value) {
    Note("SetRealHeight");
    RealHeight = value;
}
void TestWindow::SetImageCaption(const QString& value) {
    Note("SetImageCaption");
    ImageCaption = value;
}
void TestWindow::NormalizeImage(int IsEffect) {
    Note(IsEffect == 0 ? "NormalizeImage" : "NormalizeImage with effect");
}
void TestWindow::SetCurPlayCount(int value) {
    Note("SetCurPlayCount");
    CurPlayCount = value;
}
void TestWindow::HistoryAdd(const QString& ValURL, const QString& ValItem, const QString& ValCaption,
                            const QString& ValCommand) {
    Note("HistoryAdd");
    History.append({ValURL, ValItem, ValCaption, ValCommand});
}
void TestWindow::SetIsResize(bool value) {
    Note("SetIsResize");
    IsResize = value;
}
void TestWindow::FadeIn() {
    Note("FadeIn");
    const std::function<void()> hook = OnFadeIn; // it may delete the window, and itself with it
    if (hook)
        hook();
}
void TestWindow::FadeOut() {
    Note("FadeOut");
}
void TestWindow::SetLoadingText(const QString& text) {
    Note("SetLoadingText");
    LoadingText = text;
}
void TestWindow::ClearCurLoader(const TImageLoader* loader) {
    Note("ClearCurLoader");
    if (CurLoader == loader)
        CurLoader = nullptr;
}

QPointer<TImageLoader> TestWindow::StartLoader(const QString& item,
                                               const std::function<void(TImageLoader&)>& configure) {
    auto* loader = new TImageLoader;
    loader->SetSourceForm(this);
    loader->ImagePath = item;
    loader->SetFreeOnTerminate(true);
    if (configure)
        configure(*loader);
    CurLoader = loader;
    QPointer<TImageLoader> guard = loader;
    loader->start(QThread::LowPriority);
    return guard;
}

void TestWindow::Load(const QString& item, const std::function<void(TImageLoader&)>& configure) {
    const QPointer<TImageLoader> loader = StartLoader(item, configure);
    ASSERT_TRUE(WaitUntilDestroyed(loader)) << "the loader of " << item.toStdString() << " did not end";
}

} // namespace loadertest
