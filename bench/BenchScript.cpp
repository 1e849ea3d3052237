// Runs a script's main a few times and prints the median CPU time and what the script reported, so
// bench/script.sh can set it beside the same work done in Lua or compiled by fpc. BenchSize answers
// the BENCH_SIZE environment variable, as the compiled programs read it. Also writes the test page.
#include "JvInterpreter.h"

#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// This is CPU time of the whole process, not wall time, so waiting and other processes do not
// count. Nanoseconds are turned into fractional seconds.
double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// About 1 MB of markup holding 10,000 picture addresses between filler text.
QByteArray MakePage() {
    QByteArray page;
    // Reserving about 1.1 MB up front spares regrowing the array as the entries are appended.
    page.reserve(1100000);
    page += "<html><head><title>Pictures</title></head><body>\n";
    // The fixed seed and linear congruential step give the same page on every run. The filler
    // length, 20 to 39, comes from bits 16 and up.
    unsigned seed = 12345;
    for (int i = 0; i < 10000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int filler = 20 + static_cast<int>((seed >> 16) % 20);
        page += "<div class=\"thumb\"><span>";
        for (int j = 0; j < filler; ++j)
            page += static_cast<char>('a' + (seed >> (j % 24)) % 26);
        page += "</span><a href=\"http://pictures.example.com/gallery/";
        page += QByteArray::number(i);
        page += "/photo.jpg\">";
        page += QByteArray::number(seed % 1000);
        page += "</a></div>\n";
    }
    page += "</body></html>\n";
    return page;
}

int Usage() {
    std::fprintf(stderr, "usage: bench_script page FILE | bench_script run SCRIPT RUNS [PAGE]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // In page mode any arguments after FILE are ignored.
    if (argc >= 3 && QByteArrayView(argv[1]) == "page") {
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::WriteOnly) || file.write(MakePage()) < 0)
            return 1;
        return 0;
    }
    if (argc < 4 || QByteArrayView(argv[1]) != "run")
        return Usage();
    QFile scriptFile(QString::fromLocal8Bit(argv[2]));
    if (!scriptFile.open(QIODevice::ReadOnly))
        return Usage();
    // A RUNS that is not a number reads as 0 and is raised to one run.
    const int runs = std::max(1, std::atoi(argv[3]));
    QString page;
    if (argc > 4) {
        QFile pageFile(QString::fromLocal8Bit(argv[4]));
        if (!pageFile.open(QIODevice::ReadOnly))
            return Usage();
        // Latin-1 maps each byte of the page to one character, whatever the file holds.
        page = QString::fromLatin1(pageFile.readAll());
    }

    TJvInterpreterProgram program;
    program.Pas = QString::fromUtf8(scriptFile.readAll());
    QString reported;
    // The callback answers only Page, BenchSize and Report. For any other name done is left as it
    // was. Report keeps only the last text, so what is printed comes from the final run.
    program.OnGetValue = [&](const QString& name, TVariant& value, const TJvInterpreterArgs& args,
                             bool& done) {
        if (name == QLatin1String("Page")) {
            value = page;
            done = true;
        } else if (name == QLatin1String("BenchSize")) {
            value = qEnvironmentVariableIntValue("BENCH_SIZE");
            done = true;
        } else if (name == QLatin1String("Report")) {
            reported = args[0].ToText();
            done = true;
        }
    };
    std::vector<double> times;
    try {
        // The script is compiled once, outside the timed loop, so only Run is measured.
        program.Compile();
        for (int i = 0; i < runs; ++i) {
            const double start = CpuSeconds();
            program.Run();
            times.push_back(CpuSeconds() - start);
        }
    } catch (const EJvInterpreterError& e) {
        // An error while compiling or in any run prints its script line and message and ends with
        // 1.
        std::fprintf(stderr, "line %d: %s\n", e.ErrLine(), qPrintable(e.ErrMessage()));
        return 1;
    }
    std::sort(times.begin(), times.end());
    // This is the median of the sorted times. With an even count it is the upper of the two middle
    // values, e.g. 4 runs give index 2, the third smallest.
    std::printf("%.6f %s\n", times[times.size() / 2], qPrintable(reported));
    return 0;
}
