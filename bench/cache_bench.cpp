// The download cache's count as a whole process, for bench/cache.sh to time beside find and du.
//
//   bench_cache make FOLDER FILES   a cache of FILES files, 100 in each host folder, saved over a year
//   bench_cache count FOLDER        counts the folder as the program does at start-up, then exits

#include "ImageCache.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>

namespace {

constexpr int FilesPerHost = 100;

bool MakeCache(const QString& dir, int files) {
    std::mt19937 random(42);
    const QByteArray bytes(2048, 'j');
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int h = 0; h * FilesPerHost < files; ++h) {
        const QString host = dir + QStringLiteral("/img%1.example.com").arg(h);
        if (!QDir().mkpath(host))
            return false;
        for (int f = 0; f < FilesPerHost && h * FilesPerHost + f < files; ++f) {
            const QString path =
                host + QStringLiteral("/picture%1.jpg_%2.jpg").arg(f).arg(random() % 9000 + 1000);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes.constData(), random() % 2048 + 1) < 0)
                return false;
            file.close();
            // Pictures saved over the last year, so the index sorts real times.
            const qint64 when = now - qint64(random() % (365 * 86400));
            const struct timespec times[2] = {{when, 0}, {when, 0}};
            if (utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
                return false;
        }
    }
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: bench_cache make FOLDER FILES | count FOLDER\n");
    return 2;
}

// One count as the program runs it at start-up: switch the cache on and wait until the walk has
// ended. The program walks at idle priority, which on a busy machine measures the other processes
// rather than the walk; the walk's own cost is measured at normal priority, as find runs.
int Count(const QString& dir) {
    TImageCache cache(dir);
    cache.CountPriority = QThread::NormalPriority;
    cache.SetEnabled(true);
    cache.WaitForCounts();
    std::printf("%d files, %lld bytes\n", cache.FileCount(), static_cast<long long>(cache.CacheSize()));
    return cache.Ready() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == u"make" && argc == 4) {
        const int files = std::atoi(argv[3]);
        return MakeCache(QString::fromLocal8Bit(argv[2]), files) ? 0 : 1;
    }
    if (mode == u"count" && argc == 3)
        return Count(QString::fromLocal8Bit(argv[2]));
    return Usage();
}
