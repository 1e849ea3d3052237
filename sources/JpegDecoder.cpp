#include "JpegDecoder.h"

#include "DecodeGate.h"
#include "FileBytes.h"
#include "FreeMemory.h"

#include <QFile>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
#include <memory>
#include <unistd.h>
#include <vector>

// libjpeg reports errors by calling a handler that must not return. Ours jumps back into the step
// that called libjpeg; every step keeps only plain C data alive across that jump, and the C++ side
// then cleans up and raises.

namespace {

struct ErrorManager {
    jpeg_error_mgr Pub; // first: libjpeg sees only this part
    jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

extern "C" void ErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->Message);
    longjmp(err->Jump, 1);
}

// Warnings that mean the decoded picture lacks data; the rest (extra bytes between segments, a
// missing end marker after complete data) leave the picture whole.
bool LosesData(int code) {
    switch (code) {
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
        return true;
    default:
        return false;
    }
}

extern "C" void EmitMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && LosesData(cinfo->err->msg_code))
        ErrorExit(cinfo);
}

extern "C" void OutputMessage(j_common_ptr) {}

struct FileCloser {
    FILE* File = nullptr;
    ~FileCloser() {
        if (File)
            fclose(File);
    }
};

// One source for a file and for bytes in memory, handing libjpeg the data in the same pieces:
// libjpeg-turbo decodes Huffman codes on a fast path that lets a bad code pass where the data at
// hand is long, and on a slow one that reports it where it is short. With the same pieces the
// same bytes give the same result from either place.
constexpr size_t SourcePiece = 65536;

struct Source {
    jpeg_source_mgr Pub; // first: libjpeg sees only this part
    FILE* File = nullptr;
    const JOCTET* Bytes = nullptr;
    size_t Size = 0;
    size_t Offset = 0;
    std::unique_ptr<JOCTET[]> Buffer;
};

extern "C" void InitSource(j_decompress_ptr) {}
extern "C" void TermSource(j_decompress_ptr) {}

extern "C" boolean FillInputBuffer(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    size_t got = 0;
    if (src->File) {
        while (got < SourcePiece) {
            const size_t n = fread(src->Buffer.get() + got, 1, SourcePiece - got, src->File);
            if (n == 0)
                break;
            got += n;
        }
        src->Pub.next_input_byte = src->Buffer.get();
    } else {
        got = std::min(SourcePiece, src->Size - src->Offset);
        src->Pub.next_input_byte = src->Bytes + src->Offset;
        src->Offset += got;
    }
    if (got == 0) {
        // As libjpeg's own sources do: a warning, then an end marker, so that a cut-off picture
        // shows what it has (and the lost data is reported by the decoder).
        static const JOCTET end[2] = {0xFF, JPEG_EOI};
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->Pub.next_input_byte = end;
        got = 2;
    }
    src->Pub.bytes_in_buffer = got;
    return TRUE;
}

extern "C" void SkipInputData(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    while (count > 0) {
        if (size_t(count) <= src->Pub.bytes_in_buffer) {
            src->Pub.next_input_byte += count;
            src->Pub.bytes_in_buffer -= size_t(count);
            return;
        }
        count -= long(src->Pub.bytes_in_buffer);
        FillInputBuffer(cinfo);
    }
}

// One decompression: the libjpeg state, its error manager and its input.
class Decompressor {
public:
    explicit Decompressor(const TJpegSource& source) : FSource(source) {
        cinfo.err = jpeg_std_error(&err.Pub);
        err.Pub.error_exit = ErrorExit;
        err.Pub.emit_message = EmitMessage;
        err.Pub.output_message = OutputMessage;
        err.Message[0] = 0;
        if (!FSource.InMemory) {
            const int fd = OpenRegularFile(FSource.FileName);
            file.File = fdopen(fd, "rb");
            if (!file.File) {
                ::close(fd);
                throw EInOutError(QStringLiteral("Cannot open file \"%1\".").arg(FSource.FileName));
            }
            input.File = file.File;
            input.Buffer = std::make_unique_for_overwrite<JOCTET[]>(SourcePiece);
        } else {
            input.Bytes = reinterpret_cast<const JOCTET*>(FSource.Bytes.constData());
            input.Size = size_t(FSource.Bytes.size());
        }
        input.Pub.init_source = InitSource;
        input.Pub.fill_input_buffer = FillInputBuffer;
        input.Pub.skip_input_data = SkipInputData;
        input.Pub.resync_to_restart = jpeg_resync_to_restart;
        input.Pub.term_source = TermSource;
        if (!CreateStep())
            Fail();
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    // Reads the header and sets the output for a decode at scaleNum / 8.
    void Prepare(int scaleNum) {
        if (!PrepareSteps(scaleNum))
            Fail();
    }

    // Decodes every line into the picture, converting CMYK through the row buffer.
    void Read(QImage& image) {
        std::vector<JSAMPLE> row;
        if (cinfo.out_color_space == JCS_CMYK)
            row.resize(static_cast<size_t>(cinfo.output_width) * 4);
        if (!ReadSteps(image, row.empty() ? nullptr : row.data()))
            Fail();
    }

    // The memory of the decode: the picture, and the coefficients of the whole picture that a
    // progressive or multi-scan one keeps.
    qint64 MemoryNeeded() {
        qint64 bytes = qint64(cinfo.output_width) * cinfo.output_height * 4;
        if (jpeg_has_multiple_scans(&cinfo))
            for (int c = 0; c < cinfo.num_components; ++c)
                bytes += qint64(cinfo.comp_info[c].width_in_blocks) * cinfo.comp_info[c].height_in_blocks *
                         DCTSIZE2 * qint64(sizeof(JCOEF));
        return bytes;
    }

    jpeg_decompress_struct cinfo{};

private:
    [[noreturn]] void Fail() {
        const QString name = FSource.InMemory ? QStringLiteral("picture") : FSource.FileName;
        throw EJpegError(
            QStringLiteral("JPEG error in %1: %2").arg(name, QString::fromLocal8Bit(err.Message)));
    }

    bool CreateStep() {
        if (setjmp(err.Jump))
            return false;
        jpeg_create_decompress(&cinfo);
        // Beyond this libjpeg would need a backing store, which it does not have: it fails
        // instead. Only a picture that keeps its coefficients (progressive, multi-scan) needs any.
        cinfo.mem->max_memory_to_use = jpeg::MaxDecodeMemory;
        return true;
    }

    bool PrepareSteps(int scaleNum) {
        if (setjmp(err.Jump))
            return false;
        cinfo.src = &input.Pub;
        jpeg_read_header(&cinfo, TRUE);
        // A header may claim any size up to 65535 x 65535; what follows it is only worth the work
        // for a picture of a size a camera takes.
        if (qint64(cinfo.image_width) * cinfo.image_height > jpeg::MaxPixels) {
            std::snprintf(err.Message, sizeof err.Message, "the header claims %u x %u pixels",
                          cinfo.image_width, cinfo.image_height);
            return false;
        }
        switch (cinfo.jpeg_color_space) {
        case JCS_GRAYSCALE:
            cinfo.out_color_space = JCS_GRAYSCALE;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            cinfo.out_color_space = JCS_CMYK;
            break;
        default:
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
            cinfo.out_color_space = JCS_EXT_BGRX; // the byte order of Format_RGB32
#else
            cinfo.out_color_space = JCS_EXT_XRGB;
#endif
            break;
        }
        cinfo.scale_num = static_cast<unsigned>(scaleNum);
        cinfo.scale_denom = 8;
        jpeg_calc_output_dimensions(&cinfo);
        return true;
    }

    bool ReadSteps(QImage& image, JSAMPLE* cmykRow) {
        if (setjmp(err.Jump))
            return false;
        jpeg_start_decompress(&cinfo);
        const bool inverted = cinfo.saw_Adobe_marker; // Adobe writes CMYK inverted
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW line = image.scanLine(static_cast<int>(cinfo.output_scanline));
            if (!cmykRow) {
                jpeg_read_scanlines(&cinfo, &line, 1);
                continue;
            }
            JSAMPROW in = cmykRow;
            jpeg_read_scanlines(&cinfo, &in, 1);
            auto* out = reinterpret_cast<QRgb*>(line);
            for (JDIMENSION x = 0; x < cinfo.output_width; ++x) {
                int c = in[4 * x], m = in[4 * x + 1], y = in[4 * x + 2], k = in[4 * x + 3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    y = 255 - y;
                    k = 255 - k;
                }
                out[x] = qRgb((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
            }
        }
        return true;
    }

    const TJpegSource& FSource;
    ErrorManager err{};
    FileCloser file;
    Source input{};
};

} // namespace

namespace jpeg {

QSize ReadSize(const TJpegSource& source) {
    Decompressor d(source);
    d.Prepare(8);
    return QSize(static_cast<int>(d.cinfo.image_width), static_cast<int>(d.cinfo.image_height));
}

namespace {

QImage DecodePrepared(std::unique_ptr<Decompressor> d) {
    const qint64 memory = d->MemoryNeeded();
    const TDecodeGate::Turn turn(TDecodeGate::Pictures(), memory);
    const QImage::Format format =
        d->cinfo.out_color_space == JCS_GRAYSCALE ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
    QImage image(static_cast<int>(d->cinfo.output_width), static_cast<int>(d->cinfo.output_height), format);
    if (image.isNull())
        throw EJpegError(QStringLiteral("The picture of %1 x %2 pixels does not fit into memory.")
                             .arg(d->cinfo.output_width)
                             .arg(d->cinfo.output_height));
    d->Read(image);
    d.reset(); // the coefficients go before the next decode takes its turn
    return image;
}

void ReturnLargeBlocksOnce() {
    static const bool largeBlocksReturned = (ReturnLargeBlocksWhenFreed(), true);
    Q_UNUSED(largeBlocksReturned);
}

} // namespace

QImage Decode(const TJpegSource& source, int scaleNum) {
    ReturnLargeBlocksOnce();
    auto d = std::make_unique<Decompressor>(source);
    d->Prepare(std::clamp(scaleNum, 1, 8));
    return DecodePrepared(std::move(d));
}

QImage DecodeWithin(const TJpegSource& source, int maxSide) {
    ReturnLargeBlocksOnce();
    auto d = std::make_unique<Decompressor>(source);
    d->Prepare(8);
    const auto width = d->cinfo.image_width;
    const auto height = d->cinfo.image_height;
    if (qint64(width) > maxSide || qint64(height) > maxSide)
        throw EJpegError(
            QStringLiteral("JPEG error in %1: the picture is %2 x %3 pixels, more than the %4 on a "
                           "side it may have here")
                .arg(source.InMemory ? QStringLiteral("picture") : source.FileName)
                .arg(width)
                .arg(height)
                .arg(maxSide));
    return DecodePrepared(std::move(d));
}

int ScaledSide(int side, int scaleNum) {
    return static_cast<int>((static_cast<qint64>(side) * scaleNum + 7) / 8);
}

int ChooseScale(const QSize& picture, const QSize& target, double oversample) {
    for (const int num : {1, 2, 4}) {
        if (ScaledSide(picture.width(), num) >= target.width() * oversample &&
            ScaledSide(picture.height(), num) >= target.height() * oversample)
            return num;
    }
    return 8;
}

} // namespace jpeg
