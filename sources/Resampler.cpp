#include "Resampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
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

// plainUpTo: reductions up to this factor keep the kernel's own width (at most four pixels a target
// pixel), larger ones widen it by the reduction.
Contributions MakeContributions(int inSize, double extent, int outSize, double plainUpTo = 1.0) {
    const double scale = outSize / extent;
    const double filterScale = 1.0 / scale <= plainUpTo ? 1.0 : std::max(1.0, 1.0 / scale);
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

#if defined(__x86_64__) && defined(__GNUC__)
#define GLIMMORA_HAS_AVX2_PATH 1

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The weights of one axis laid out for the AVX2 pass along x: four target pixels at a time, each
// reading Groups blocks of four source pixels from LoadStart on (moved left at the right edge so
// that no read passes the row's end, the weights moved with it), weight pairs ready to multiply.
struct WideWeights {
    int Groups = 0;
    int Outputs = 0;            // rounded up to four
    std::vector<int> LoadStart; // per target pixel
    std::vector<int32_t> Pairs; // eight per four target pixels and group
};

int32_t PairOf(const int16_t* w, int k) {
    return int32_t(uint32_t(uint16_t(w[k])) | uint32_t(uint16_t(w[k + 1])) << 16);
}

// Empty when the row is too short for whole blocks.
WideWeights MakeWideWeights(const Contributions& c, int inSize) {
    WideWeights wide;
    const int out = static_cast<int>(c.Start.size());
    int most = 1;
    for (int x = 0; x < out; ++x)
        most = std::max(most, c.Count[x]);
    wide.Groups = (most + 3) / 4;
    if (inSize < wide.Groups * 4)
        return {};
    const int span = wide.Groups * 4;
    wide.Outputs = (out + 3) / 4 * 4;
    wide.LoadStart.assign(wide.Outputs, 0);
    std::vector<int16_t> taps(size_t(wide.Outputs) * span, 0);
    for (int x = 0; x < out; ++x) {
        const int load = std::min(c.Start[x], inSize - span);
        wide.LoadStart[x] = load;
        const int16_t* w = &c.Weights[static_cast<size_t>(x) * c.Taps];
        std::copy(w, w + c.Count[x], &taps[size_t(x) * span + (c.Start[x] - load)]);
    }
    // Per four target pixels x .. x + 3 and group: the weight pairs of taps 0-1 and 2-3 of x and
    // x + 2 in the first half, of x + 1 and x + 3 in the second, for the halves' pixels.
    wide.Pairs.resize(size_t(wide.Outputs / 4) * wide.Groups * 8);
    for (int x4 = 0; x4 < wide.Outputs; x4 += 4)
        for (int g = 0; g < wide.Groups; ++g) {
            int32_t* p = &wide.Pairs[(size_t(x4 / 4) * wide.Groups + g) * 8];
            const int of[8] = {0, 0, 2, 2, 1, 1, 3, 3};
            for (int i = 0; i < 8; ++i)
                p[i] = PairOf(&taps[size_t(x4 + of[i]) * span + 4 * g], 2 * (i % 2));
        }
    return wide;
}

// Two blocks of four source pixels, one in each half.
__attribute__((target("avx2"))) inline __m256i TwoBlocks(const uint8_t* a, const uint8_t* b) {
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), 1);
}

// Four target pixels a step. Each block's bytes are spread by channel into pixel pairs as 16-bit
// values (b0 b1 g0 g1 r0 r1 a0 a1), which multiply-add with the weight pairs.
__attribute__((target("avx2"))) void HorizontalRow4Avx2(const uint8_t* src, uint8_t* dst,
                                                        const WideWeights& wide, int outSize) {
    const __m256i half = _mm256_set1_epi32(Half);
    const __m256i taps01 = _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1, //
                                            0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
    const __m256i taps23 = _mm256_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1, //
                                            8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const int groups = wide.Groups;
    for (int x = 0; x < wide.Outputs; x += 4) {
        const auto* w = reinterpret_cast<const __m256i*>(&wide.Pairs[size_t(x / 4) * groups * 8]);
        const uint8_t* p0 = src + size_t(wide.LoadStart[x]) * 4;
        const uint8_t* p1 = src + size_t(wide.LoadStart[x + 1]) * 4;
        const uint8_t* p2 = src + size_t(wide.LoadStart[x + 2]) * 4;
        const uint8_t* p3 = src + size_t(wide.LoadStart[x + 3]) * 4;
        __m256i a = half, b = half; // pixels x and x + 1; x + 2 and x + 3
        for (int g = 0; g < groups; ++g, ++w) {
            const __m256i pa = TwoBlocks(p0 + 16 * g, p1 + 16 * g);
            const __m256i pb = TwoBlocks(p2 + 16 * g, p3 + 16 * g);
            const __m256i pairs = _mm256_loadu_si256(w);
            a = _mm256_add_epi32(
                a, _mm256_madd_epi16(_mm256_shuffle_epi8(pa, taps01), _mm256_shuffle_epi32(pairs, 0x00)));
            a = _mm256_add_epi32(
                a, _mm256_madd_epi16(_mm256_shuffle_epi8(pa, taps23), _mm256_shuffle_epi32(pairs, 0x55)));
            b = _mm256_add_epi32(
                b, _mm256_madd_epi16(_mm256_shuffle_epi8(pb, taps01), _mm256_shuffle_epi32(pairs, 0xAA)));
            b = _mm256_add_epi32(
                b, _mm256_madd_epi16(_mm256_shuffle_epi8(pb, taps23), _mm256_shuffle_epi32(pairs, 0xFF)));
        }
        a = _mm256_srai_epi32(a, WeightBits);
        b = _mm256_srai_epi32(b, WeightBits);
        // as bytes the halves hold pixels (x, x + 2) and (x + 1, x + 3): put them in order
        const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(a, b), _mm256_setzero_si256());
        const __m128i four = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(packed, order));
        if (x + 4 <= outSize) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + size_t(x) * 4), four);
        } else {
            alignas(16) uint8_t last[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(last), four);
            std::memcpy(dst + size_t(x) * 4, last, size_t(outSize - x) * 4);
        }
    }
}

// As VerticalRow, 32 bytes a step.
__attribute__((target("avx2"))) int VerticalRowAvx2(const uint8_t* const* rows, const int16_t* w, int n,
                                                    uint8_t* dst, int bytes) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi32(Half);
    int i = 0;
    for (; i + 32 <= bytes; i += 32) {
        __m256i acc0 = half, acc1 = half, acc2 = half, acc3 = half;
        for (int k = 0; k < n; k += 2) {
            const __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + i));
            const __m256i r1 =
                k + 1 < n ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k + 1] + i)) : zero;
            const __m256i wp = _mm256_set1_epi32(k + 1 < n ? PairOf(w, k) : int32_t(uint16_t(w[k])));
            const __m256i lo = _mm256_unpacklo_epi8(r0, r1);
            const __m256i hi = _mm256_unpackhi_epi8(r0, r1);
            acc0 = _mm256_add_epi32(acc0, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), wp));
            acc1 = _mm256_add_epi32(acc1, _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), wp));
            acc2 = _mm256_add_epi32(acc2, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), wp));
            acc3 = _mm256_add_epi32(acc3, _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), wp));
        }
        const __m256i a =
            _mm256_packs_epi32(_mm256_srai_epi32(acc0, WeightBits), _mm256_srai_epi32(acc1, WeightBits));
        const __m256i b =
            _mm256_packs_epi32(_mm256_srai_epi32(acc2, WeightBits), _mm256_srai_epi32(acc3, WeightBits));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_packus_epi16(a, b));
    }
    return i;
}
#endif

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

// The pass along x for one picture, by the fastest way this processor has.
class HorizontalPass {
public:
    HorizontalPass(std::shared_ptr<const Contributions> c, int inSize, int channels)
        : FKeep(std::move(c)), FC(*FKeep), FChannels(channels) {
#if defined(GLIMMORA_HAS_AVX2_PATH)
        if (channels == 4 && HasAvx2())
            FWide = MakeWideWeights(FC, inSize);
#else
        (void)inSize;
#endif
    }

    void Row(const uint8_t* src, uint8_t* dst) const {
#if defined(GLIMMORA_HAS_AVX2_PATH)
        if (FWide.Groups > 0) {
            HorizontalRow4Avx2(src, dst, FWide, static_cast<int>(FC.Start.size()));
            return;
        }
#endif
#if defined(__SSE2__)
        if (FChannels == 4) {
            HorizontalRow4(src, dst, FC);
            return;
        }
#endif
        HorizontalRowScalar(src, dst, FC, FChannels);
    }

private:
    const std::shared_ptr<const Contributions> FKeep;
    const Contributions& FC;
    const int FChannels;
#if defined(GLIMMORA_HAS_AVX2_PATH)
    WideWeights FWide;
#endif
};

// The weights of one axis and the pass along x made from them, as a fit of that size made them
// last. Pictures of one camera fit to one window size alike, and working the weights out again is
// a tenth of the resampling.
struct TAxisKey {
    int InSize = 0;
    double Extent = 0;
    int OutSize = 0;
    double PlainUpTo = 0;
    int Channels = 0; // 0: no pass along x
    bool operator==(const TAxisKey&) const = default;
};

class TPreparedAxes {
public:
    static TPreparedAxes& Shared() {
        // Never destroyed: loader threads may still fit after the end of main.
        static TPreparedAxes* axes = new TPreparedAxes;
        return *axes;
    }

    std::shared_ptr<const Contributions> Weights(const TAxisKey& key) {
        return Find(FWeights, key, [&] {
            return std::make_shared<const Contributions>(
                MakeContributions(key.InSize, key.Extent, key.OutSize, key.PlainUpTo));
        });
    }

    std::shared_ptr<const HorizontalPass> AlongX(const TAxisKey& key) {
        return Find(FPasses, key, [&] {
            TAxisKey weights = key;
            weights.Channels = 0;
            return std::make_shared<const HorizontalPass>(Weights(weights), key.InSize, key.Channels);
        });
    }

private:
    // A folder of a few dozen picture sizes played in turn finds each size's axes still kept: a
    // smaller list that pictures walk through in order would never be hit. An entry of a fit to a
    // window of 320 pixels is about 8 KB.
    static constexpr size_t Kept = 64;
    template <typename T> using TEntries = std::vector<std::pair<TAxisKey, std::shared_ptr<const T>>>;

    // Made outside the lock: two threads may make one entry at once, the later one is kept.
    template <typename T, typename Make>
    std::shared_ptr<const T> Find(TEntries<T>& entries, const TAxisKey& key, Make make) {
        {
            std::lock_guard guard(FLock);
            for (auto it = entries.begin(); it != entries.end(); ++it)
                if (it->first == key) {
                    std::rotate(entries.begin(), it, it + 1); // most recent first
                    return entries.front().second;
                }
        }
        std::shared_ptr<const T> made = make();
        std::lock_guard guard(FLock);
        entries.insert(entries.begin(), {key, made});
        if (entries.size() > Kept)
            entries.pop_back();
        return made;
    }

    std::mutex FLock;
    TEntries<Contributions> FWeights;
    TEntries<HorizontalPass> FPasses;
};

// One target row along y from the rows of the intermediate; bytes are filtered independently.
void VerticalRow(const uint8_t* const* rows, const int16_t* w, int n, uint8_t* dst, int bytes) {
    int i = 0;
#if defined(GLIMMORA_HAS_AVX2_PATH)
    if (HasAvx2())
        i = VerticalRowAvx2(rows, w, n, dst, bytes);
#endif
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

    TPreparedAxes& axes = TPreparedAxes::Shared();
    const std::shared_ptr<const HorizontalPass> alongX =
        axes.AlongX({in.width(), extentW, size.width(), 1.0, channels});
    const std::shared_ptr<const Contributions> cyKept =
        axes.Weights({in.height(), extentH, size.height(), 1.0});
    const Contributions& cy = *cyKept;

    // Along x first, only for the source rows that the y pass reads.
    const int rows = cy.Last - cy.First;
    const size_t midStride = static_cast<size_t>(size.width()) * channels;
    // Every byte is written before it is read: no need to clear it first.
    const auto mid = std::make_unique_for_overwrite<uint8_t[]>(midStride * size_t(rows));
    Parallel(rows, threads, [&](int begin, int end) {
        for (int r = begin; r < end; ++r)
            alongX->Row(in.constScanLine(cy.First + r), mid.get() + midStride * r);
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

// The pixel memory of fitted pictures that were let go, kept for the next fit: its pixels are
// then written into memory already mapped, not into pages the system faults in and clears anew
// (a quarter of the resampling's time at 1920 x 1080). A few blocks of a fitted picture's size
// are kept; larger ones, and any beyond those, go back to the system as before.
class PixelPool {
public:
    static PixelPool& Shared() {
        // Never destroyed: pictures may be let go after the end of main.
        static PixelPool* pool = new PixelPool;
        return *pool;
    }

    QImage Take(const QSize& size, QImage::Format format) {
        const qsizetype perLine =
            (qsizetype(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
        const size_t bytes = size_t(perLine) * size_t(size.height());
        if (bytes == 0 || bytes > Largest || size.width() > 65535 || size.height() > 65535)
            return QImage(size, format);
        Block* block = nullptr;
        {
            std::lock_guard guard(FLock);
            for (auto it = FKept.begin(); it != FKept.end(); ++it)
                if ((*it)->Size >= bytes && (*it)->Size <= 2 * bytes) {
                    block = *it;
                    FKept.erase(it);
                    break;
                }
        }
        if (!block) {
            void* memory = std::malloc(bytes);
            if (!memory)
                return {};
            block = new Block{memory, bytes};
        }
        return QImage(static_cast<uchar*>(block->Memory), size.width(), size.height(), perLine, format,
                      &PixelPool::Returned, block);
    }

private:
    struct Block {
        void* Memory;
        size_t Size;
    };
    static constexpr size_t Largest = size_t(16) << 20;
    static constexpr size_t Kept = 2;

    static void Returned(void* info) {
        auto* block = static_cast<Block*>(info);
        PixelPool& pool = Shared();
        {
            std::lock_guard guard(pool.FLock);
            if (pool.FKept.size() < Kept) {
                pool.FKept.push_back(block);
                return;
            }
        }
        std::free(block->Memory);
        delete block;
    }

    std::mutex FLock;
    std::vector<Block*> FKept;
};

struct TRowResampler::State {
    std::shared_ptr<const Contributions> Cy;
    int Last = 0; // source rows from this one on are not read
    std::shared_ptr<const HorizontalPass> AlongX;
    size_t MidStride = 0;
    int RingRows = 0; // rows of the intermediate kept: the most any target row reads
    std::unique_ptr<uint8_t[]> Ring;
    std::vector<const uint8_t*> Taps;
    QImage Out;
    int Next = 0;    // the next source row pushed
    int NextOut = 0; // the next target row written
};

TRowResampler::TRowResampler(const QSize& source, const QSizeF& extent, const QSize& target,
                             QImage::Format format, double plainUpTo)
    : F(new State) {
    if (target.isEmpty() || source.isEmpty())
        return;
    const int channels = format == QImage::Format_Grayscale8 ? 1 : 4;
    const double extentW =
        extent.width() > 0 ? std::min<double>(extent.width(), source.width()) : source.width();
    const double extentH =
        extent.height() > 0 ? std::min<double>(extent.height(), source.height()) : source.height();
    TPreparedAxes& axes = TPreparedAxes::Shared();
    F->AlongX = axes.AlongX({source.width(), extentW, target.width(), plainUpTo, channels});
    F->Cy = axes.Weights({source.height(), extentH, target.height(), plainUpTo});
    F->Last = F->Cy->Last;
    F->MidStride = size_t(target.width()) * channels;
    // A target row is written once the last row of it and of every row above it has come; the rows
    // it reads from its first on must still be kept then.
    int last = 0;
    F->RingRows = 1;
    for (int y = 0; y < target.height(); ++y) {
        last = std::max(last, F->Cy->Start[y] + F->Cy->Count[y] - 1);
        F->RingRows = std::max(F->RingRows, last - F->Cy->Start[y] + 1);
    }
    F->Ring = std::make_unique_for_overwrite<uint8_t[]>(F->MidStride * size_t(F->RingRows));
    F->Taps.resize(F->Cy->Taps);
    F->Out = PixelPool::Shared().Take(target, format);
    if (F->Out.isNull())
        F->Last = 0; // nothing to read
}

TRowResampler::~TRowResampler() {
    delete F;
}

int TRowResampler::EndRow() const {
    return F->Last;
}

const QImage& TRowResampler::Result() const {
    return F->Out;
}

// Each row along x as it comes, then each target row along y from the rows kept.
void TRowResampler::Push(const uchar* row) {
    State& s = *F;
    const int r = s.Next++;
    if (r < s.Cy->First || r >= s.Last)
        return;
    uint8_t* mid = s.Ring.get() + s.MidStride * size_t((r - s.Cy->First) % s.RingRows);
    s.AlongX->Row(row, mid);
    const int height = s.Out.height();
    while (s.NextOut < height && s.Cy->Start[s.NextOut] + s.Cy->Count[s.NextOut] - 1 <= r) {
        const int y = s.NextOut++;
        const int n = s.Cy->Count[y];
        for (int k = 0; k < n; ++k)
            s.Taps[k] = s.Ring.get() + s.MidStride * size_t((s.Cy->Start[y] + k - s.Cy->First) % s.RingRows);
        VerticalRow(s.Taps.data(), &s.Cy->Weights[static_cast<size_t>(y) * s.Cy->Taps], n, s.Out.scanLine(y),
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
