#include "JpegDecoder.h"

#include "DecodeGate.h"
#include "Exif.h"
#include "FileBytes.h"
#include "FreeMemory.h"
#include "JpegCoefficientMemory.h"
#include "Resampler.h"

#include <QFile>
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

// One decompression: the libjpeg state, its error manager and its input. The header is read when
// it is made; the pixels may follow once, at any scale.
class Decompressor {
public:
    explicit Decompressor(TJpegSource source) : FSource(std::move(source)) {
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
        if (!HeaderStep()) {
            // No destructor runs for an object whose constructor raises.
            jpeg_destroy_decompress(&cinfo);
            Fail();
        }
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    QSize Size() const {
        return QSize(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height));
    }

    // The orientation of the first EXIF block among the APP1 segments the header read kept.
    int Orientation() const {
        for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
            if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0)
                return ExifOrientation(m->data, m->data_length);
        return 1;
    }

    // Sets the output for a decode at scaleNum / 8; the output size follows.
    void Scale(int scaleNum) {
        if (!ScaleStep(std::clamp(scaleNum, 1, 8)))
            Fail();
    }
    QSize OutputSize() const {
        return QSize(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
    }
    QImage::Format Format() const {
        return cinfo.out_color_space == JCS_GRAYSCALE ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
    }

    // The coefficients of the whole picture that a progressive or multi-scan one keeps.
    qint64 CoefficientMemory() {
        qint64 bytes = 0;
        if (jpeg_has_multiple_scans(&cinfo))
            for (int c = 0; c < cinfo.num_components; ++c)
                bytes += qint64(cinfo.comp_info[c].width_in_blocks) * cinfo.comp_info[c].height_in_blocks *
                         DCTSIZE2 * qint64(sizeof(JCOEF));
        return bytes;
    }

    // Decodes every line, top to bottom. place(y) names where line y is decoded to, or nullptr for
    // a buffer of the decoder's own; take(y, line) then gets it, in the byte order of Format_RGB32
    // (one byte a pixel for grey), CMYK converted on the way (always through the own buffer).
    template <typename Place, typename Take> void Read(Place&& place, Take&& take) {
        if (!StartStep())
            Fail();
        const int width = static_cast<int>(cinfo.output_width);
        const bool cmyk = cinfo.out_color_space == JCS_CMYK;
        constexpr int MaxLines = 4;
        const int lines = std::clamp(cinfo.rec_outbuf_height, 1, MaxLines);
        // libjpeg-turbo writes colour lines that start on a vector boundary with stores that bypass
        // the cache, and its line is read back at once: the own lines start 8 bytes past one, so
        // they are written into the cache (up to a tenth of a fit at 1920 x 1080).
        const size_t pitch =
            (size_t(width) * size_t(cinfo.output_components) + 2 * BandAlign - 1) & ~(BandAlign - 1);
        FBand.resize(pitch * size_t(lines) + BandAlign);
        JSAMPLE* band = AlignedUp(FBand.data()) + BandAlign / 4;
        if (cmyk)
            FConverted.resize(size_t(width) * 4);
        JSAMPROW rows[MaxLines];
        while (cinfo.output_scanline < cinfo.output_height) {
            const int y = static_cast<int>(cinfo.output_scanline);
            for (int i = 0; i < lines; ++i) {
                JSAMPROW own = band + pitch * size_t(i);
                rows[i] = cmyk ? own : static_cast<JSAMPROW>(place(y + i));
                if (!rows[i])
                    rows[i] = own;
            }
            JDIMENSION got = 0;
            if (!ReadStep(rows, JDIMENSION(lines), got))
                Fail();
            for (JDIMENSION i = 0; i < got; ++i) {
                if (cmyk) {
                    CmykToRgb(rows[i], reinterpret_cast<QRgb*>(FConverted.data()), width);
                    take(y + int(i), static_cast<const uchar*>(FConverted.data()));
                } else {
                    take(y + int(i), static_cast<const uchar*>(rows[i]));
                }
            }
        }
    }

    jpeg_decompress_struct cinfo{};

private:
    [[noreturn]] void Fail() {
        const QString name = FSource.InMemory ? QStringLiteral("picture") : FSource.FileName;
        throw EJpegError(
            QStringLiteral("JPEG error in %1: %2").arg(name, QString::fromLocal8Bit(err.Message)));
    }

    void CmykToRgb(const JSAMPLE* in, QRgb* out, int width) const {
        const bool inverted = cinfo.saw_Adobe_marker; // Adobe writes CMYK inverted
        for (int x = 0; x < width; ++x) {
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

    // The steps that call libjpeg, each with its own return point for libjpeg's errors; none
    // keeps C++ objects alive across the jump.

    bool CreateStep() {
        if (setjmp(err.Jump))
            return false;
        jpeg_create_decompress(&cinfo);
        // Beyond this libjpeg would need a backing store, which it does not have: it fails
        // instead. Only a picture that keeps its coefficients (progressive, multi-scan) needs any.
        cinfo.mem->max_memory_to_use = jpeg::MaxDecodeMemory;
        coefficients.Serve(&cinfo);
        return true;
    }

    bool HeaderStep() {
        if (setjmp(err.Jump))
            return false;
        cinfo.src = &input.Pub;
        jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF); // the EXIF block, for the orientation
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
        return true;
    }

    bool ScaleStep(int scaleNum) {
        if (setjmp(err.Jump))
            return false;
        cinfo.scale_num = static_cast<unsigned>(scaleNum);
        cinfo.scale_denom = 8;
        jpeg_calc_output_dimensions(&cinfo);
        return true;
    }

    bool StartStep() {
        if (setjmp(err.Jump))
            return false;
        jpeg_start_decompress(&cinfo);
        return true;
    }

    bool ReadStep(JSAMPROW* rows, JDIMENSION count, JDIMENSION& got) {
        if (setjmp(err.Jump))
            return false;
        got = jpeg_read_scanlines(&cinfo, rows, count);
        return true;
    }

    const TJpegSource FSource;
    TJpegCoefficientMemory coefficients; // outlives cinfo's pools, freed after them
    ErrorManager err{};
    FileCloser file;
    Source input{};
    static constexpr size_t BandAlign = 32; // the widest vector libjpeg-turbo stores
    static JSAMPLE* AlignedUp(JSAMPLE* p) {
        return reinterpret_cast<JSAMPLE*>((reinterpret_cast<uintptr_t>(p) + BandAlign - 1) &
                                          ~(BandAlign - 1));
    }
    std::vector<JSAMPLE> FBand;    // the lines of one read
    std::vector<uchar> FConverted; // one CMYK line as colour
};

} // namespace

namespace jpeg {

struct TReader::Impl : Decompressor {
    using Decompressor::Decompressor;
    bool Used = false;
};

TReader::TReader(const TJpegSource& source) : F(std::make_unique<Impl>(source)) {}

TReader::~TReader() = default;

THeader TReader::Header() const {
    return {F->Size(), F->Orientation()};
}

QImage TReader::Decode(int scaleNum) {
    Begin(scaleNum);
    const QSize size = F->OutputSize();
    const TDecodeGate::Turn turn(TDecodeGate::Pictures(),
                                 qint64(size.width()) * size.height() * 4 + F->CoefficientMemory());
    QImage image(size, F->Format());
    if (image.isNull())
        throw EJpegError(QStringLiteral("The picture of %1 x %2 pixels does not fit into memory.")
                             .arg(size.width())
                             .arg(size.height()));
    const int height = size.height();
    const size_t bytes = size_t(size.width()) * (image.depth() / 8);
    F->Read([&](int y) { return y < height ? image.scanLine(y) : nullptr; },
            [&](int y, const uchar* line) {
                if (line != image.constScanLine(y))
                    std::memcpy(image.scanLine(y), line, bytes);
            });
    F.reset(); // the coefficients go before the next decode takes its turn
    return image;
}

QImage TReader::DecodeResampled(int scaleNum, const QSize& target, double plainUpTo) {
    Begin(scaleNum);
    const QSize size = F->OutputSize();
    // The decode covers the picture's sides times the scale exactly; its last pixels only partly.
    const QSize picture = F->Size();
    const QSizeF extent(picture.width() * F->cinfo.scale_num / 8.0,
                        picture.height() * F->cinfo.scale_num / 8.0);
    const TDecodeGate::Turn turn(TDecodeGate::Pictures(),
                                 qint64(target.width()) * target.height() * 4 + F->CoefficientMemory());
    TRowResampler resampler(size, extent, target, F->Format(), plainUpTo);
    if (resampler.Result().isNull())
        throw EJpegError(QStringLiteral("The picture of %1 x %2 pixels does not fit into memory.")
                             .arg(target.width())
                             .arg(target.height()));
    F->Read([](int) { return nullptr; }, [&](int, const uchar* line) { resampler.Push(line); });
    F.reset();
    return resampler.Result();
}

void TReader::Begin(int scaleNum) {
    static const bool largeBlocksReturned = (ReturnLargeBlocksWhenFreed(), true);
    Q_UNUSED(largeBlocksReturned);
    if (!F || F->Used)
        throw EJpegError(QStringLiteral("The picture was decoded already."));
    F->Used = true;
    F->Scale(scaleNum);
}

THeader ReadHeader(const TJpegSource& source) {
    return TReader(source).Header();
}

QSize ReadSize(const TJpegSource& source) {
    return ReadHeader(source).Size;
}

QImage Decode(const TJpegSource& source, int scaleNum) {
    return TReader(source).Decode(scaleNum);
}

QImage DecodeWithin(const TJpegSource& source, int maxSide) {
    TReader reader(source);
    const QSize size = reader.Header().Size;
    if (size.width() > maxSide || size.height() > maxSide)
        throw EJpegError(
            QStringLiteral("JPEG error in %1: the picture is %2 x %3 pixels, more than the %4 on a "
                           "side it may have here")
                .arg(source.InMemory ? QStringLiteral("picture") : source.FileName)
                .arg(size.width())
                .arg(size.height())
                .arg(maxSide));
    return reader.Decode(8);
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
