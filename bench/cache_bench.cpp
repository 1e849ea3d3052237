// The download cache's count as a whole process, for bench/cache.sh to time beside find and du.
//
//   bench_cache make FOLDER FILES   a cache of FILES files, 100 in each host folder, saved over a year
//   bench_cache count FOLDER        counts the folder as the program does at start-up, then exits
//   bench_cache run PROGRAM ARGS... runs the program with its output dropped; prints its wall time in
//                                   seconds and its peak resident size in KiB

#include "ImageCache.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int FilesPerHost = 100;

// Sparse files: the count sizes them as any other, and making and deleting a million of them
// writes no data.
bool MakeCache(const QString& dir, int files) {
    std::mt19937 random(42);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int h = 0; h * FilesPerHost < files; ++h) {
        const QString host = dir + QStringLiteral("/img%1.example.com").arg(h);
        if (!QDir().mkpath(host))
            return false;
        for (int f = 0; f < FilesPerHost && h * FilesPerHost + f < files; ++f) {
            const QString path =
                host + QStringLiteral("/picture%1.jpg_%2.jpg").arg(f).arg(random() % 9000 + 1000);
            const int fd =
                open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0)
                return false;
            // Pictures saved over the last year, so the index sorts real times.
            const qint64 when = now - qint64(random() % (365 * 86400));
            const struct timespec times[2] = {{when, 0}, {when, 0}};
            const bool made = ftruncate(fd, off_t(random() % 2048 + 1)) == 0 && futimens(fd, times) == 0;
            if (close(fd) != 0 || !made)
                return false;
        }
    }
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: bench_cache make FOLDER FILES | count FOLDER | run PROGRAM ARGS...\n");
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

// The whole process from fork to its end, as hyperfine times it, with the peak resident size the
// kernel kept for it.
int Run(char** argv) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0)
        return 1;
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDOUT_FILENO);
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child)
        return 1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_cache run: %s failed\n", argv[0]);
        return 1;
    }
    std::printf("%.6f %ld\n", seconds, usage.ru_maxrss);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string_view(argv[1]) == "run")
        return Run(argv + 2); // before Qt: the timing process stays small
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
