#include "Resampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int WeightBits = 14;
constexpr int WeightOne = 1 << WeightBits;
constexpr int Half = 1 << (WeightBits - 1);

// For every target pixel along one axis: the first source pixel it reads and its weights.
struct Contributions {
    int Taps = 0; // weights stored per target pixel
    std::vector<int> Start;
    std::vector<int> Count;
    std::vector<int16_t> Weights;
    int First = 0; // source pixels [First, Last) are read at all
    int Last = 0;
};

Contributions MakeContributions(int inSize, double extent, int outSize) {
    const double scale = outSize / extent;
    const double filterScale = std::max(1.0, 1.0 / scale);
    const double support = 2.0 * filterScale;
    Contributions c;
    c.Taps = static_cast<int>(std::ceil(support)) * 2 + 2;
    c.Start.resize(outSize);
    c.Count.resize(outSize);
    c.Weights.assign(static_cast<size_t>(outSize) * c.Taps, 0);
    c.First = inSize;
    std::vector<double> w(c.Taps);
    for (int x = 0; x < outSize; ++x) {
        const double center = (x + 0.5) / scale;
        int lo = static_cast<int>(std::floor(center - support + 0.5));
        int hi = static_cast<int>(std::floor(center + support + 0.5));
        lo = std::clamp(lo, 0, inSize - 1);
        hi = std::clamp(hi, lo + 1, inSize);
        hi = std::min(hi, lo + c.Taps);
        double total = 0;
        for (int i = lo; i < hi; ++i) {
            w[i - lo] = CubicKernel((i + 0.5 - center) / filterScale);
            total += w[i - lo];
        }
        if (total == 0) { // cannot happen with this kernel, but a zero sum must not divide
            w[0] = total = 1;
            hi = lo + 1;
        }
        // Fixed-point weights that sum to exactly one, so flat areas stay flat.
        int16_t* fixed = &c.Weights[static_cast<size_t>(x) * c.Taps];
        int sum = 0;
        int largest = 0;
        for (int i = 0; i < hi - lo; ++i) {
            fixed[i] = static_cast<int16_t>(std::lround(w[i] / total * WeightOne));
            sum += fixed[i];
            if (fixed[i] > fixed[largest])
                largest = i;
        }
        fixed[largest] = static_cast<int16_t>(fixed[largest] + WeightOne - sum);
        // Zero weights at either end cost time and read nothing.
        int first = 0;
        int count = hi - lo;
        while (count > 1 && fixed[first] == 0) {
            ++first;
            --count;
        }
        while (count > 1 && fixed[first + count - 1] == 0)
            --count;
        if (first > 0)
            std::memmove(fixed, fixed + first, count * sizeof(int16_t));
        std::fill(fixed + count, fixed + c.Taps, int16_t(0));
        c.Start[x] = lo + first;
        c.Count[x] = count;
        c.First = std::min(c.First, lo + first);
        c.Last = std::max(c.Last, lo + first + count);
    }
    return c;
}

inline uint8_t ClampByte(int value) {
    return static_cast<uint8_t>(std::clamp(value >> WeightBits, 0, 255));
}

// One row along x, any number of channels.
void HorizontalRowScalar(const uint8_t* src, uint8_t* dst, const Contributions& c, int channels) {
    const int outSize = static_cast<int>(c.Start.size());
    for (int x = 0; x < outSize; ++x) {
        const int16_t* w = &c.Weights[static_cast<size_t>(x) * c.Taps];
        const uint8_t* p = src + static_cast<size_t>(c.Start[x]) * channels;
        const int n = c.Count[x];
        for (int ch = 0; ch < channels; ++ch) {
            int acc = Half;
            for (int k = 0; k < n; ++k)
                acc += p[k * channels + ch] * w[k];
            dst[x * channels + ch] = ClampByte(acc);
        }
    }
}

#if defined(__SSE2__)
inline __m128i LoadPixel(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

inline __m128i WeightPair(int16_t a, int16_t b) {
    return _mm_set1_epi32(static_cast<int32_t>(static_cast<uint16_t>(a) |
                                               static_cast<uint32_t>(static_cast<uint16_t>(b)) << 16));
}

// One row along x of four-byte pixels: two taps per multiply-add, all four channels at once.
void HorizontalRow4(const uint8_t* src, uint8_t* dst, const Contributions& c) {
    const __m128i zero = _mm_setzero_si128();
    const int outSize = static_cast<int>(c.Start.size());
    for (int x = 0; x < outSize; ++x) {
        const int16_t* w = &c.Weights[static_cast<size_t>(x) * c.Taps];
        const uint8_t* p = src + static_cast<size_t>(c.Start[x]) * 4;
        const int n = c.Count[x];
        __m128i acc = _mm_set1_epi32(Half);
        int k = 0;
        for (; k + 1 < n; k += 2) {
            // b0 b1 g0 g1 r0 r1 a0 a1 as 16-bit lanes against w0 w1 pairs
            const __m128i px =
                _mm_unpacklo_epi8(_mm_unpacklo_epi8(LoadPixel(p + k * 4), LoadPixel(p + k * 4 + 4)), zero);
            acc = _mm_add_epi32(acc, _mm_madd_epi16(px, WeightPair(w[k], w[k + 1])));
        }
        if (k < n) {
            const __m128i px = _mm_unpacklo_epi8(_mm_unpacklo_epi8(LoadPixel(p + k * 4), zero), zero);
            acc = _mm_add_epi32(acc, _mm_madd_epi16(px, WeightPair(w[k], 0)));
        }
        acc = _mm_srai_epi32(acc, WeightBits);
        acc = _mm_packs_epi32(acc, acc);
        acc = _mm_packus_epi16(acc, acc);
        const int32_t out = _mm_cvtsi128_si32(acc);
        std::memcpy(dst + x * 4, &out, 4);
    }
}
#endif

// One target row along y from the rows of the intermediate; bytes are filtered independently.
void VerticalRow(const uint8_t* const* rows, const int16_t* w, int n, uint8_t* dst, int bytes) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= bytes; i += 16) {
        __m128i acc0 = _mm_set1_epi32(Half);
        __m128i acc1 = acc0, acc2 = acc0, acc3 = acc0;
        int k = 0;
        for (; k < n; k += 2) {
            const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + i));
            const __m128i r1 =
                k + 1 < n ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + i)) : zero;
            const __m128i wp = WeightPair(w[k], k + 1 < n ? w[k + 1] : int16_t(0));
            const __m128i lo = _mm_unpacklo_epi8(r0, r1);
            const __m128i hi = _mm_unpackhi_epi8(r0, r1);
            acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), wp));
            acc1 = _mm_add_epi32(acc1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), wp));
            acc2 = _mm_add_epi32(acc2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), wp));
            acc3 = _mm_add_epi32(acc3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), wp));
        }
        const __m128i a = _mm_packs_epi32(_mm_srai_epi32(acc0, WeightBits), _mm_srai_epi32(acc1, WeightBits));
        const __m128i b = _mm_packs_epi32(_mm_srai_epi32(acc2, WeightBits), _mm_srai_epi32(acc3, WeightBits));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(a, b));
    }
#endif
    for (; i < bytes; ++i) {
        int acc = Half;
        for (int k = 0; k < n; ++k)
            acc += rows[k][i] * w[k];
        dst[i] = ClampByte(acc);
    }
}

// Runs work(begin, end) over [0, total) in up to `threads` slices at once.
void Parallel(int total, int threads, const std::function<void(int, int)>& work) {
    threads = std::clamp(threads, 1, std::max(1, total / 16));
    if (threads <= 1) {
        work(0, total);
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    const int step = (total + threads - 1) / threads;
    for (int t = 1; t < threads; ++t) {
        const int begin = std::min(total, t * step);
        const int end = std::min(total, begin + step);
        pool.emplace_back(work, begin, end);
    }
    work(0, std::min(total, step));
    for (std::thread& thread : pool)
        thread.join();
}

} // namespace

double CubicKernel(double x) {
    constexpr double a = -0.5;
    x = std::fabs(x);
    if (x < 1.0)
        return ((a + 2.0) * x - (a + 3.0)) * x * x + 1.0;
    if (x < 2.0)
        return ((a * x - 5.0 * a) * x + 8.0 * a) * x - 4.0 * a;
    return 0.0;
}

QImage ResampleCubic(const QImage& source, const QSize& size, int threads) {
    return ResampleCubic(source, size, QSizeF(source.size()), threads);
}

QImage ResampleCubic(const QImage& source, const QSize& size, const QSizeF& extent, int threads) {
    if (size.isEmpty() || source.isNull())
        return {};
    if (size == source.size() && extent == QSizeF(source.size()))
        return source;

    QImage in = source;
    switch (in.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        in = in.convertToFormat(in.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        break;
    }
    const int channels = in.format() == QImage::Format_Grayscale8 ? 1 : 4;
    const double extentW = extent.width() > 0 ? std::min<double>(extent.width(), in.width()) : in.width();
    const double extentH = extent.height() > 0 ? std::min<double>(extent.height(), in.height()) : in.height();

    const Contributions cx = MakeContributions(in.width(), extentW, size.width());
    const Contributions cy = MakeContributions(in.height(), extentH, size.height());

    // Along x first, only for the source rows that the y pass reads.
    const int rows = cy.Last - cy.First;
    const size_t midStride = static_cast<size_t>(size.width()) * channels;
    // Every byte is written before it is read: no need to clear it first.
    const auto mid = std::make_unique_for_overwrite<uint8_t[]>(midStride * size_t(rows));
    Parallel(rows, threads, [&](int begin, int end) {
        for (int r = begin; r < end; ++r) {
            const uint8_t* src = in.constScanLine(cy.First + r);
            uint8_t* dst = mid.get() + midStride * r;
#if defined(__SSE2__)
            if (channels == 4) {
                HorizontalRow4(src, dst, cx);
                continue;
            }
#endif
            HorizontalRowScalar(src, dst, cx, channels);
        }
    });

    QImage out(size, in.format());
    if (out.isNull())
        return out;
    Parallel(size.height(), threads, [&](int begin, int end) {
        std::vector<const uint8_t*> taps(cy.Taps);
        for (int y = begin; y < end; ++y) {
            const int n = cy.Count[y];
            for (int k = 0; k < n; ++k)
                taps[k] = mid.get() + midStride * (cy.Start[y] + k - cy.First);
            VerticalRow(taps.data(), &cy.Weights[static_cast<size_t>(y) * cy.Taps], n, out.scanLine(y),
                        static_cast<int>(midStride));
        }
    });
    return out;
}

struct TRowResampler::State {
    Contributions Cx, Cy;
    int Channels = 4;
    size_t MidStride = 0;
    int RingRows = 0; // rows of the intermediate kept: the most any target row reads
    std::unique_ptr<uint8_t[]> Ring;
    std::vector<const uint8_t*> Taps;
    QImage Out;
    int Next = 0;    // the next source row pushed
    int NextOut = 0; // the next target row written
};

TRowResampler::TRowResampler(const QSize& source, const QSizeF& extent, const QSize& target,
                             QImage::Format format)
    : F(new State) {
    if (target.isEmpty() || source.isEmpty())
        return;
    F->Channels = format == QImage::Format_Grayscale8 ? 1 : 4;
    const double extentW =
        extent.width() > 0 ? std::min<double>(extent.width(), source.width()) : source.width();
    const double extentH =
        extent.height() > 0 ? std::min<double>(extent.height(), source.height()) : source.height();
    F->Cx = MakeContributions(source.width(), extentW, target.width());
    F->Cy = MakeContributions(source.height(), extentH, target.height());
    F->MidStride = size_t(target.width()) * F->Channels;
    // A target row is written once the last row of it and of every row above it has come; the rows
    // it reads from its first on must still be kept then.
    int last = 0;
    F->RingRows = 1;
    for (int y = 0; y < target.height(); ++y) {
        last = std::max(last, F->Cy.Start[y] + F->Cy.Count[y] - 1);
        F->RingRows = std::max(F->RingRows, last - F->Cy.Start[y] + 1);
    }
    F->Ring = std::make_unique_for_overwrite<uint8_t[]>(F->MidStride * size_t(F->RingRows));
    F->Taps.resize(F->Cy.Taps);
    F->Out = QImage(target, format);
    if (F->Out.isNull())
        F->Cy.Last = 0; // nothing to read
}

TRowResampler::~TRowResampler() {
    delete F;
}

int TRowResampler::EndRow() const {
    return F->Cy.Last;
}

const QImage& TRowResampler::Result() const {
    return F->Out;
}

void TRowResampler::Push(const uchar* row) {
    State& s = *F;
    const int r = s.Next++;
    if (r < s.Cy.First || r >= s.Cy.Last)
        return;
    uint8_t* mid = s.Ring.get() + s.MidStride * size_t((r - s.Cy.First) % s.RingRows);
#if defined(__SSE2__)
    if (s.Channels == 4)
        HorizontalRow4(row, mid, s.Cx);
    else
#endif
        HorizontalRowScalar(row, mid, s.Cx, s.Channels);
    const int height = s.Out.height();
    while (s.NextOut < height && s.Cy.Start[s.NextOut] + s.Cy.Count[s.NextOut] - 1 <= r) {
        const int y = s.NextOut++;
        const int n = s.Cy.Count[y];
        for (int k = 0; k < n; ++k)
            s.Taps[k] = s.Ring.get() + s.MidStride * size_t((s.Cy.Start[y] + k - s.Cy.First) % s.RingRows);
        VerticalRow(s.Taps.data(), &s.Cy.Weights[static_cast<size_t>(y) * s.Cy.Taps], n, s.Out.scanLine(y),
                    static_cast<int>(s.MidStride));
    }
}

QImage Oriented(const QImage& stored, int orientation) {
    if (orientation < 2 || orientation > 8 || stored.isNull())
        return stored;
    QImage in = stored;
    if (in.depth() != 8 && in.depth() != 32)
        in = in.convertToFormat(in.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int w = in.width(), h = in.height();
    const qsizetype bpp = in.depth() / 8;
    const qsizetype stride = in.bytesPerLine();
    const qsizetype right = (w - 1) * bpp, bottom = (h - 1) * stride;
    // The stored pixel of upright pixel (x, y) lies at origin + x * dx + y * dy.
    qsizetype origin = 0, dx = bpp, dy = stride;
    switch (orientation) {
    case 2:
        origin = right, dx = -bpp, dy = stride;
        break;
    case 3:
        origin = bottom + right, dx = -bpp, dy = -stride;
        break;
    case 4:
        origin = bottom, dx = bpp, dy = -stride;
        break;
    case 5:
        origin = 0, dx = stride, dy = bpp;
        break;
    case 6:
        origin = bottom, dx = -stride, dy = bpp;
        break;
    case 7:
        origin = bottom + right, dx = -stride, dy = -bpp;
        break;
    case 8:
        origin = right, dx = stride, dy = -bpp;
        break;
    }
    const bool swapped = orientation >= 5;
    QImage out(swapped ? h : w, swapped ? w : h, in.format());
    if (out.isNull())
        return out;
    if (in.format() == QImage::Format_Indexed8)
        out.setColorTable(in.colorTable());
    const uchar* base = in.constBits() + origin;
    // In tiles, so that a quarter turn walks the stored columns within the cache.
    constexpr int Tile = 32;
    for (int ty = 0; ty < out.height(); ty += Tile) {
        const int yEnd = std::min(out.height(), ty + Tile);
        for (int tx = 0; tx < out.width(); tx += Tile) {
            const int xEnd = std::min(out.width(), tx + Tile);
            for (int y = ty; y < yEnd; ++y) {
                uchar* dst = out.scanLine(y) + tx * bpp;
                const uchar* src = base + (tx * dx + y * dy);
                if (bpp == 4) {
                    for (int x = tx; x < xEnd; ++x, dst += 4, src += dx)
                        std::memcpy(dst, src, 4);
                } else {
                    for (int x = tx; x < xEnd; ++x, ++dst, src += dx)
                        *dst = *src;
                }
            }
        }
    }
    return out;
}
