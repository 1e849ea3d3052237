// Counts a download cache of 100,000 files in 1,000 host folders, as the program does at start-up,
// and times GNU find | sort over the same folder in the same run.
//
//   bench_cache [FOLDER]   FOLDER is filled when it is empty or missing; a temporary one otherwise.

#include "ImageCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int Hosts = 1000;
constexpr int FilesPerHost = 100;
constexpr int Runs = 7;

bool MakeCache(const QString& dir) {
    std::mt19937 random(42);
    const QByteArray bytes(2048, 'j');
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int h = 0; h < Hosts; ++h) {
        const QString host = dir + QStringLiteral("/img%1.example.com").arg(h);
        if (!QDir().mkpath(host))
            return false;
        for (int f = 0; f < FilesPerHost; ++f) {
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

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One count as the program runs it: switch the cache on and wait until the walk has ended. The
// program walks at idle priority, which on a busy machine measures the other processes rather than
// the walk; the walk's own cost is measured at normal priority, as find runs.
double TimeCount(const QString& dir, int& files) {
    TImageCache cache(dir);
    cache.CountPriority = QThread::NormalPriority;
    QElapsedTimer timer;
    timer.start();
    cache.SetEnabled(true);
    while (!cache.Ready())
        QThread::usleep(50);
    const double ms = timer.nsecsElapsed() / 1e6;
    files = cache.FileCount();
    return ms;
}

double TimeFind(const QString& dir) {
    QProcess shell;
    QElapsedTimer timer;
    timer.start();
    shell.start("sh", {"-c", "find \"$0\" -type f -printf '%T@ %s %p\\n' | sort >/dev/null", dir});
    shell.waitForFinished(-1);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
        std::fprintf(stderr, "find | sort failed\n");
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::unique_ptr<QTemporaryDir> temp;
    QString dir;
    if (argc > 1) {
        dir = QString::fromLocal8Bit(argv[1]);
    } else {
        temp = std::make_unique<QTemporaryDir>();
        dir = temp->path() + "/Cache";
    }
    if (QDir(dir).isEmpty()) {
        std::printf("making %d files in %d host folders under %s\n", Hosts * FilesPerHost, Hosts,
                    qPrintable(dir));
        std::fflush(stdout);
        if (!MakeCache(dir)) {
            std::fprintf(stderr, "cannot make the cache folder\n");
            return 1;
        }
    }

    int files = 0;
    TimeCount(dir, files); // warm the file system's caches for both
    TimeFind(dir);
    std::vector<double> counts, finds;
    for (int run = 0; run < Runs; ++run) {
        counts.push_back(TimeCount(dir, files));
        finds.push_back(TimeFind(dir));
    }
    const double count = Median(counts), find = Median(finds);
    std::printf("bench cache-count: %.1f ms for %d files (median of %d)\n", count, files, Runs);
    std::printf("bench find-sort: %.1f ms (median of %d)\n", find, Runs);
    std::printf("bench cache-count-vs-find: %.2fx (goal <= 1.5x)\n", count / find);
    return files == Hosts * FilesPerHost || argc > 1 ? 0 : 1;
}
