// Picture windows playing one folder at a fixed interval, counted as a user would see them.
//   bench_slideshow ours FOLDER WINDOWS SECONDS INTERVAL POINTER
//       runs the picture program's start-up over a list.ini of WINDOWS windows (in the data folder
//       that XDG_DATA_HOME names) and prints "shown N planned M cpu S panel P window-thread T";
//       POINTER "on" leaves the offscreen pointer where it starts, over the first window (which then
//       shows the play panel), "off" puts it beside every window
//   bench_slideshow peer SECONDS INTERVAL COMMAND...
//       runs COMMAND as long and prints the CPU seconds it used, "cpu S"
// Both run SECONDS less a tenth of INTERVAL: the pictures due at 0, INTERVAL, ... SECONDS - INTERVAL
// show, each with most of an interval to load and fade, and the one due at SECONDS does not start.
// Every picture is counted, each window's first included, as the peer's first is.
#include "GlimmoraProgram.h"
#include "LoaderOwner.h"
#include "MainForm.h"
#include "ProcessValues.h"
#include "Program.h"
#include "Pult.h"
#include "Unit1.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int RunMilliseconds(int seconds, int interval) {
    return seconds * 1000 - interval * 100;
}

double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

int Ours(int argc, char** argv) {
    QApplication app(argc, argv);
    // The offscreen platform says at every fade step that it has no opacity.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtWarningMsg || !text.startsWith(QLatin1String("This plugin does not support")))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const int windows = std::atoi(argv[3]);
    const int seconds = std::atoi(argv[4]);
    const int interval = std::atoi(argv[5]);
    const bool pointerOn = qstrcmp(argv[6], "on") == 0;
    if (!pointerOn)
        QCursor::setPos(5000, 5000);
    const QString data = qEnvironmentVariable("XDG_DATA_HOME") + "/Korvest/Glimmora/";
    QByteArray ini;
    for (int i = 1; i <= windows; ++i) {
        ini += QStringLiteral(
                   "[%1]\r\nInterval=%2\r\nImageWidth=320\r\nImageHeight=240\r\nLeft=%3\r\nTop=%4\r\n")
                   .arg(i)
                   .arg(interval)
                   .arg((i - 1) % 5 * 340)
                   .arg((i - 1) / 5 * 300)
                   .toUtf8();
        WriteFile(data + QStringLiteral("Lists/%1.lst").arg(i), folder.toUtf8() + "\r\n");
    }
    WriteFile(data + "list.ini", ini);
    WriteFile(data + "conf.ini", "[Basic]\r\nFadeValue=100\r\n");

    TGlimmoraProgram program;
    program.MainForm = std::make_unique<TMainForm>();
    program.PultForm = std::make_unique<TPultForm>();
    const TPultForm& pultForm = *program.PultForm;
    program.Form1 = StartPictureWindows();
    if (Program().WindowList.size() != windows) {
        std::fprintf(stderr, "%lld windows came up, not %d\n", qlonglong(Program().WindowList.size()),
                     windows);
        return 1;
    }
    // A picture is counted as its load ends (after its hand-over and fades).
    QList<QString> last(windows);
    int shown = 0;
    QObject::connect(Program().Loaders.get(), &TLoaderOwner::LoadEnded, &app, [&] {
        for (int i = 0; i < windows; ++i)
            if (Program().WindowList.at(i)->ImageURL != last.at(i)) {
                last[i] = Program().WindowList.at(i)->ImageURL;
                ++shown;
            }
    });
    QTimer::singleShot(RunMilliseconds(seconds, interval), &app, [] { QCoreApplication::exit(0); });
    QApplication::exec();
    const int planned = windows * (seconds / interval);
    // Whether the run measured what it says: the panel up over the first window, or no panel.
    std::printf("shown %d planned %d cpu %.3f panel %d window-thread %.3f\n", shown, planned,
                CpuSeconds(RUSAGE_SELF), int(pultForm.isVisible()), CpuSeconds(RUSAGE_THREAD));
    std::fflush(stdout);
    std::_Exit(0); // as the program ends: loaders still running go with the process
}

int Peer(char** argv) {
    const int milliseconds = RunMilliseconds(std::atoi(argv[2]), std::atoi(argv[3]));
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[4], argv + 4);
        std::_Exit(127);
    }
    usleep(useconds_t(milliseconds) * 1000);
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    std::printf("cpu %.3f\n", CpuSeconds(RUSAGE_CHILDREN));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 7 && qstrcmp(argv[1], "ours") == 0)
        return Ours(argc, argv);
    if (argc >= 5 && qstrcmp(argv[1], "peer") == 0)
        return Peer(argv);
    std::fprintf(stderr, "usage: bench_slideshow ours FOLDER WINDOWS SECONDS INTERVAL on|off | peer SECONDS "
                         "INTERVAL COMMAND...\n");
    return 2;
}
