// Randomly damaged JPEG pictures, from seeds of each coding the decoder meets: whatever the bytes,
// a load ends with a fitted picture or a JPEG error, takes the same way from a file as from memory,
// and a header that claims a huge picture is refused before the work it asks for.
#include "JpegDecoder.h"
#include "JpegEncoder.h"
#include "LoadedPicture.h"
#include "LoaderTestSupport.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

using testsupport::JpegCoding;

std::vector<QByteArray> Seeds() {
    const QImage picture = loadertest::ColourPattern(40, 24);
    QImage grey = loadertest::GreyPattern(24, 16);
    return {testsupport::ImageToJpeg(picture, 85, {}, false, JpegCoding::Baseline),
            testsupport::ImageToJpeg(picture, 85, {}, false, JpegCoding::Progressive),
            testsupport::ImageToJpeg(picture, 85, {}, false, JpegCoding::Arithmetic),
            testsupport::ImageToJpeg(grey, 85, {}, false, JpegCoding::Progressive)};
}

QByteArray Mutate(std::mt19937& rng, QByteArray bytes) {
    auto pick = [&](qsizetype n) {
        return n <= 0 ? qsizetype(0) : qsizetype(rng() % quint32(n));
    };
    const int steps = 1 + int(pick(4));
    for (int s = 0; s < steps; ++s) {
        const qsizetype size = bytes.size();
        const qsizetype at = pick(size);
        switch (pick(8)) {
        case 0: // one byte changed
        case 1:
            if (size > 0)
                bytes[at] = char(rng());
            break;
        case 2: // a marker byte, or a stuffed zero, where none belongs
            if (size > 1)
                bytes[at] = char(pick(2) ? 0xFF : 0x00);
            break;
        case 3: // a piece cut out
            bytes.remove(at, 1 + pick(40));
            break;
        case 4: // a piece repeated
            bytes.insert(at, bytes.mid(pick(size), 1 + pick(60)));
            break;
        case 5: // cut off
            bytes.truncate(at);
            break;
        case 6: { // a header that claims another size: a small one, a long thin one, or one beyond
                  // any camera (a legal but huge size within the bounds is the bomb tests' part)
            if (loadertest::FrameSizeAt(bytes) < 0)
                break;
            const int kind = int(pick(3));
            const int height = kind == 2 ? 20000 + int(pick(45536)) : int(pick(64));
            const int width = kind == 0 ? int(pick(64)) : 20000 + int(pick(45536));
            bytes = loadertest::WithClaimedSize(bytes, width, height);
            break;
        }
        default: // bits flipped in the coded data near the end
            if (size > 4)
                bytes[size - 1 - pick(std::min<qsizetype>(size - 1, 200))] ^= char(1 << pick(8));
            break;
        }
    }
    return bytes;
}

// What a load of the bytes comes to: the fitted picture, or that it failed.
struct Outcome {
    bool Failed = false;
    QImage Picture;
    bool operator==(const Outcome& o) const { return Failed == o.Failed && Picture == o.Picture; }
};

Outcome Load(const QByteArray& bytes, const QString& file) {
    Outcome outcome;
    try {
        TLoadedPicture picture;
        if (file.isEmpty())
            picture.LoadJpegBytes(bytes);
        else
            picture.LoadJpegFile(file);
        EXPECT_LE(qint64(picture.Width()) * picture.Height(), jpeg::MaxPixels);
        picture.Fit(32);
        outcome.Picture = picture.Bitmap();
        EXPECT_FALSE(outcome.Picture.isNull());
    } catch (const Exception&) {
        outcome.Failed = true; // a JPEG error, or a picture that cannot be fitted
    }
    return outcome;
}

TEST(JpegFuzz, DamagedPicturesLoadOrFailAlikeFromFileAndMemory) {
    const std::vector<QByteArray> seeds = Seeds();
    QTemporaryDir dir;
    const QString file = dir.filePath("mutant.jpg");
    std::mt19937 rng(20240611);
    int runs = 0, failed = 0, loaded = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3000 && std::chrono::steady_clock::now() - start < std::chrono::seconds(4); ++i) {
        QByteArray bytes = seeds[size_t(i) % seeds.size()];
        const int generations = 1 + int(rng() % 3);
        for (int g = 0; g < generations; ++g)
            bytes = Mutate(rng, bytes);
        ++runs;
        const Outcome fromMemory = Load(bytes, {});
        (fromMemory.Failed ? failed : loaded)++;
        if (i % 4 == 0) {
            testsupport::WriteBytes(file, bytes);
            EXPECT_TRUE(Load(bytes, file) == fromMemory) << "mutant " << i;
        }
    }
    std::printf("%d mutants: %d loaded, %d failed\n", runs, loaded, failed);
    EXPECT_GT(runs, 100);
    EXPECT_GT(failed, 0);
    EXPECT_GT(loaded, 0);
}

} // namespace
