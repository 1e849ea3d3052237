// What the picture loader does to a JPEG file, as a whole process that can be timed against its
// peers: decode, fit to a longer side, write the result as a JPEG of quality 90.
//
//   bench_loader make OUT.jpg WIDTH HEIGHT [progressive]   a photo-like test picture, quality 90
//   bench_loader fit IN.jpg OUT.jpg MAXSIZE    the loader's decode and fit, then the JPEG
//   bench_loader choice IN.jpg MAXSIZE         "SCALE WIDTH HEIGHT": the decode scale in eighths the
//                                              loader chooses and the fitted size
//   bench_loader psnr IN.jpg MAXSIZE REF       PSNR of the loader's fit against a reference picture
//   bench_loader scales IN.jpg MAXSIZE REF     "SCALE MARGIN PSNR" for each fast scale whose decode is
//                                              at least the fitted size: how the quality follows the
//                                              margin of the decode over the fitted size
//   bench_loader time IN MAXSIZE SECONDS      the loader's decode and fit in this process, repeated for
//                                              at least SECONDS after one load to warm up: "MS", the
//                                              mean time of one load
//   bench_loader startup COUNT MAXSIZE IN...   COUNT loads at once, as windows starting together
//   bench_loader maxrss PROGRAM ARGS...        runs the program, prints its peak resident size in KiB
#include "ImageFit.h"
#include "JpegDecoder.h"
#include "JpegEncoder.h"
#include "LoadedPicture.h"
#include "Resampler.h"

#include <QImage>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

bool WriteFile(const char* fileName, const QByteArray& bytes) {
    FILE* out = std::fopen(fileName, "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out) == size_t(bytes.size());
    return std::fclose(out) == 0 && written;
}

bool WriteImage(const char* fileName, const QImage& image) {
    return WriteFile(fileName, testsupport::ImageToJpeg(image, 90));
}

uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Smooth lattice noise in [0, 1].
double ValueNoise(double x, double y, uint32_t seed) {
    const int xi = static_cast<int>(std::floor(x));
    const int yi = static_cast<int>(std::floor(y));
    double fx = x - xi;
    double fy = y - yi;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    auto v = [&](int dx, int dy) {
        return (Hash(xi + dx, yi + dy, seed) & 0xFFFF) / 65535.0;
    };
    const double top = v(0, 0) + (v(1, 0) - v(0, 0)) * fx;
    const double bottom = v(0, 1) + (v(1, 1) - v(0, 1)) * fx;
    return top + (bottom - top) * fy;
}

// A landscape of sorts: sky, clouds, hills with foliage, a few hard-edged objects and sensor noise,
// so that smooth areas, edges and fine detail all count in the comparison.
bool MakePicture(const char* fileName, int width, int height, testsupport::JpegCoding coding) {
    const double s = width / 1280.0; // feature sizes follow the picture's size
    const auto writeRow = [&](int y, unsigned char* line) {
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const double v = double(y) / height;
            double clouds = 0;
            for (int o = 0; o < 4; ++o)
                clouds +=
                    ValueNoise(x / (160.0 * s) * (1 << o), y / (160.0 * s) * (1 << o), 7 + o) / (1 << o);
            const double hill = 0.55 + 0.08 * std::sin(u * 9.0) + 0.05 * ValueNoise(u * 12, 0.5, 3);
            double r, g, b;
            if (v < hill) {
                const double c = std::clamp((clouds - 1.0) * 1.6, 0.0, 1.0);
                r = 90 + 90 * v + 150 * c;
                g = 140 + 70 * v + 110 * c;
                b = 230 - 20 * v + 25 * c;
            } else {
                double leaves = 0;
                for (int o = 0; o < 5; ++o)
                    leaves +=
                        ValueNoise(x / (6.0 * s) * (1 << o), y / (6.0 * s) * (1 << o), 40 + o) / (1 << o);
                const double shade = 0.6 + 0.4 * ValueNoise(x / (90.0 * s), y / (90.0 * s), 21);
                r = (40 + 45 * leaves) * shade;
                g = (70 + 70 * leaves) * shade;
                b = (25 + 25 * leaves) * shade;
            }
            // A house: a wall with windows, hard edges at odd positions.
            const double hx = (u - 0.62) / 0.16;
            const double hy = (v - 0.42) / 0.22;
            if (hx >= 0 && hx < 1 && hy >= 0 && hy < 1) {
                const bool window = std::fmod(hx * 5.0, 1.0) > 0.35 && std::fmod(hy * 3.0, 1.0) > 0.4;
                r = window ? 30 : 205;
                g = window ? 40 : 190;
                b = window ? 60 : 160;
            }
            const double noise = (static_cast<int>(Hash(x, y, 99) & 15) - 7.5) * 0.6;
            line[3 * x] = static_cast<unsigned char>(std::clamp(r + noise, 0.0, 255.0));
            line[3 * x + 1] = static_cast<unsigned char>(std::clamp(g + noise, 0.0, 255.0));
            line[3 * x + 2] = static_cast<unsigned char>(std::clamp(b + noise, 0.0, 255.0));
        }
    };
    return WriteFile(fileName, testsupport::CompressJpeg(width, height, testsupport::JpegColours::Rgb, 90, {},
                                                         writeRow, false, coding));
}

double Psnr(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return 0;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int dr = qRed(p[col]) - qRed(q[col]);
            const int dg = qGreen(p[col]) - qGreen(q[col]);
            const int db = qBlue(p[col]) - qBlue(q[col]);
            sum += dr * dr + dg * dg + db * db;
        }
    }
    const double mse = sum / (3.0 * x.width() * x.height());
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// The peak resident size of a child process, as the kernel accounts it.
int MaxRss(char** argv) {
    const pid_t pid = fork();
    if (pid < 0)
        return 1;
    if (pid == 0) {
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_loader: %s failed\n", argv[0]);
        return 1;
    }
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
}

QImage Reference(const char* fileName) {
    QImage reference(QString::fromLocal8Bit(fileName));
    if (reference.isNull())
        throw std::runtime_error(std::string("cannot read ") + fileName);
    return reference;
}

// The fit of a decode at scaleNum / 8, as the loader resamples it.
QImage FitAtScale(const QString& in, const QSize& size, const QSize& target, int scaleNum) {
    const QImage decoded = jpeg::Decode(TJpegSource::File(in), scaleNum);
    return ResampleCubic(decoded, target,
                         QSizeF(size.width() * scaleNum / 8.0, size.height() * scaleNum / 8.0), 1);
}

int Scales(const QString& in, int maxSize, const char* referenceFile) {
    const QSize size = jpeg::ReadSize(TJpegSource::File(in));
    const QSize target = FitSize(size.width(), size.height(), maxSize);
    const QImage reference = Reference(referenceFile);
    for (const int scale : {1, 2, 4, 8}) {
        const double margin = std::min(double(jpeg::ScaledSide(size.width(), scale)) / target.width(),
                                       double(jpeg::ScaledSide(size.height(), scale)) / target.height());
        if (margin >= 1.0)
            std::printf("%d %.2f %.1f\n", scale, margin,
                        Psnr(FitAtScale(in, size, target, scale), reference));
    }
    return 0;
}

// Loads that start together, each on a thread of its own.
int Startup(int count, int maxSize, const std::vector<QString>& files) {
    std::vector<std::thread> loads;
    std::atomic<int> failed{0};
    for (int i = 0; i < count; ++i)
        loads.emplace_back([&, i] {
            try {
                TLoadedPicture picture;
                picture.LoadJpegFile(files[size_t(i) % files.size()]);
                picture.Fit(maxSize);
            } catch (const std::exception&) {
                ++failed;
            }
        });
    for (std::thread& load : loads)
        load.join();
    return failed == 0 ? 0 : 1;
}

// The loader's own work for a file, as tjbench times its decode: the mean over a stretch of time.
int Time(const QString& in, int maxSize, double seconds) {
    const auto load = [&] {
        TLoadedPicture picture;
        picture.LoadJpegFile(in);
        picture.Fit(maxSize);
        return picture.Width();
    };
    load();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    long runs = 0;
    Clock::duration elapsed{};
    do {
        if (load() <= 0)
            return 1;
        ++runs;
        elapsed = Clock::now() - start;
    } while (elapsed < std::chrono::duration<double>(seconds));
    std::printf("%.3f\n", std::chrono::duration<double, std::milli>(elapsed).count() / double(runs));
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: bench_loader make OUT W H [progressive] | fit IN OUT MAXSIZE | choice IN MAXSIZE | "
                 "psnr IN MAXSIZE REF | scales IN MAXSIZE REF | time IN MAXSIZE SECONDS | "
                 "startup COUNT MAXSIZE IN... | "
                 "maxrss PROGRAM ARGS...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    try {
        const std::string mode = argv[1];
        if (mode == "maxrss" && argc >= 3)
            return MaxRss(argv + 2);
        if (mode == "make" && (argc == 5 || argc == 6)) {
            const auto coding = argc == 6 && std::string(argv[5]) == "progressive"
                                    ? testsupport::JpegCoding::Progressive
                                    : testsupport::JpegCoding::Baseline;
            return MakePicture(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), coding) ? 0 : 1;
        }
        if (mode == "fit" && argc == 5) {
            TLoadedPicture picture;
            picture.LoadJpegFile(QString::fromLocal8Bit(argv[2]));
            picture.Fit(std::atoi(argv[4]));
            return WriteImage(argv[3], picture.Bitmap()) ? 0 : 1;
        }
        if (mode == "choice" && argc == 4) {
            const QSize size = jpeg::ReadSize(TJpegSource::File(QString::fromLocal8Bit(argv[2])));
            const QSize target = FitSize(size.width(), size.height(), std::atoi(argv[3]));
            std::printf("%d %d %d\n", jpeg::ChooseScale(size, target, TLoadedPicture::JpegOversample),
                        target.width(), target.height());
            return 0;
        }
        if (mode == "psnr" && argc == 5) {
            TLoadedPicture picture;
            picture.LoadJpegFile(QString::fromLocal8Bit(argv[2]));
            picture.Fit(std::atoi(argv[3]));
            std::printf("%.1f\n", Psnr(picture.Bitmap(), Reference(argv[4])));
            return 0;
        }
        if (mode == "time" && argc == 5)
            return Time(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atof(argv[4]));
        if (mode == "scales" && argc == 5)
            return Scales(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), argv[4]);
        if (mode == "startup" && argc >= 5) {
            std::vector<QString> files;
            for (int i = 4; i < argc; ++i)
                files.push_back(QString::fromLocal8Bit(argv[i]));
            return Startup(std::atoi(argv[2]), std::atoi(argv[3]), files);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_loader: %s\n", e.what());
        return 1;
    }
    return Usage();
}
