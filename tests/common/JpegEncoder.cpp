/*
 * Encodes pictures to JPEG bytes in memory through libjpeg. CompressJpeg sets up a compressor
 * whose destination manager appends each full 65536-byte buffer to a QByteArray, plus the partly
 * filled last one at the end. It turns libjpeg's fatal errors into exceptions and pulls the
 * samples row by row from the caller's writer. ImageToJpeg adapts a QImage to that writer as grey
 * rows or RGB rows.
 */
#include "JpegEncoder.h"

#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <stdexcept>
#include <vector>

namespace testsupport {

namespace {

// Collects libjpeg's output in memory.
struct MemoryDestination {
    // Pub must stay the first member: libjpeg is handed &Pub, and the callbacks cast that pointer
    // back to the whole struct.
    jpeg_destination_mgr Pub;
    std::vector<JOCTET> Buffer;
    // Where the finished bytes go; CompressJpeg sets it before compression starts.
    QByteArray* Out;
};

extern "C" void InitDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    d->Buffer.resize(65536);
    d->Pub.next_output_byte = d->Buffer.data();
    d->Pub.free_in_buffer = d->Buffer.size();
}

// libjpeg calls this when the buffer is full, and it appends the whole buffer and hands it back
// empty. With 100000 bytes of output, 65536 leave here and the other 34464 leave in
// TermDestination.
extern "C" boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    d->Out->append(reinterpret_cast<const char*>(d->Buffer.data()), static_cast<qsizetype>(d->Buffer.size()));
    d->Pub.next_output_byte = d->Buffer.data();
    d->Pub.free_in_buffer = d->Buffer.size();
    return TRUE;
}

// Flushes only the used part of the buffer: its size minus the space still free.
extern "C" void TermDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    d->Out->append(reinterpret_cast<const char*>(d->Buffer.data()),
                   static_cast<qsizetype>(d->Buffer.size() - d->Pub.free_in_buffer));
}

// Replaces the standard error exit, which ends the process, so that a failure unwinds as
// std::runtime_error carrying libjpeg's own message.
extern "C" void ThrowOnError(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    throw std::runtime_error(message);
}

// Components is the number of samples per pixel in each row; In is how the rows come in, and
// Stored is how the file keeps them.
struct ColourSpaces {
    int Components;
    J_COLOR_SPACE In, Stored;
};

// Rgb breaks out to the return after the switch, which also serves any value outside the enum.
ColourSpaces SpacesOf(JpegColours colours) {
    switch (colours) {
    case JpegColours::Grey:
        return {1, JCS_GRAYSCALE, JCS_GRAYSCALE};
    case JpegColours::Rgb:
        break;
    case JpegColours::Cmyk:
        return {4, JCS_CMYK, JCS_CMYK};
    case JpegColours::CmykAsYcck:
        return {4, JCS_CMYK, JCS_YCCK};
    }
    return {3, JCS_RGB, JCS_YCbCr};
}

} // namespace

QByteArray CompressJpeg(int width, int height, JpegColours colours, int quality, const QByteArray& app1,
                        const JpegRowWriter& writeRow, bool fullChroma, JpegCoding coding) {
    const ColourSpaces spaces = SpacesOf(colours);
    QByteArray out;
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    // The error manager is wired up before jpeg_create_compress, so errors raised while creating
    // the compressor already throw.
    cinfo.err = jpeg_std_error(&err);
    err.error_exit = ThrowOnError;
    MemoryDestination dest{};
    dest.Out = &out;
    dest.Pub.init_destination = InitDestination;
    dest.Pub.empty_output_buffer = EmptyOutputBuffer;
    dest.Pub.term_destination = TermDestination;
    jpeg_create_compress(&cinfo);
    // From jpeg_create_compress on, the struct holds memory, so any throw, whether from libjpeg or
    // from writeRow, destroys it before passing the exception on.
    try {
        cinfo.dest = &dest.Pub;
        cinfo.image_width = JDIMENSION(width);
        cinfo.image_height = JDIMENSION(height);
        cinfo.input_components = spaces.Components;
        cinfo.in_color_space = spaces.In;
        // jpeg_set_defaults reads in_color_space, so the input fields must be set first;
        // jpeg_set_colorspace then chooses the stored space and its default sampling.
        jpeg_set_defaults(&cinfo);
        jpeg_set_colorspace(&cinfo, spaces.Stored);
        jpeg_set_quality(&cinfo, quality, TRUE);
        if (coding == JpegCoding::Progressive)
            jpeg_simple_progression(&cinfo);
        cinfo.arith_code = coding == JpegCoding::Arithmetic ? TRUE : FALSE;
        // This runs after the colour space is chosen, because jpeg_set_colorspace resets the
        // sampling factors; with every factor at 1, no component is subsampled.
        if (fullChroma)
            for (int c = 0; c < cinfo.num_components; ++c)
                cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
        jpeg_start_compress(&cinfo, TRUE);
        // A marker may only be written after jpeg_start_compress and before the first row; libjpeg
        // has already written the JFIF APP0 by then, so APP1 follows it.
        if (!app1.isEmpty())
            jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(app1.constData()),
                              unsigned(app1.size()));
        // One row buffer, width times components samples, is reused for every scanline.
        std::vector<JSAMPLE> row(size_t(width) * spaces.Components);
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

QByteArray ImageToJpeg(const QImage& source, int quality, const QByteArray& app1, bool fullChroma,
                       JpegCoding coding) {
    // Grayscale8 rows hold one byte per pixel, which is already libjpeg's grey layout, so they are
    // copied as they are.
    if (source.format() == QImage::Format_Grayscale8)
        return CompressJpeg(
            source.width(), source.height(), JpegColours::Grey, quality, app1,
            [&](int y, unsigned char* row) {
                std::memcpy(row, source.constScanLine(y), size_t(source.width()));
            },
            fullChroma, coding);
    // Any other format is converted to RGB32 first so that each pixel reads as a QRgb; the writer
    // takes only red, green and blue.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const auto writeRow = [&](int y, unsigned char* row) {
        const auto* px = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            row[3 * x] = JSAMPLE(qRed(px[x]));
            row[3 * x + 1] = JSAMPLE(qGreen(px[x]));
            row[3 * x + 2] = JSAMPLE(qBlue(px[x]));
        }
    };
    return CompressJpeg(image.width(), image.height(), JpegColours::Rgb, quality, app1, writeRow, fullChroma,
                        coding);
}

} // namespace testsupport
