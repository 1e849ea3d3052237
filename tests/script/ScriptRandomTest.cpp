// Random draws from the process's generator, seeded once: a script that picks a random picture must
// not pick the same one on every run, nor after every restart.
#include "ScriptTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace scripttest;

namespace {

// When this variable names a file, DrawsInRange writes its draws there. This is how the parent
// test reads what each child process drew.
const char* const DrawsEnvironment = "SCRIPT_RANDOM_DRAWS";

// Eight integer draws below 1000000, then one Random float, give exactly nine '|'-separated
// fields. Only the last field carries the float's trailing f.
const QString DrawingScript = QStringLiteral(
    "unit U; procedure Main; var i: Integer; begin for i := 1 to 8 do Out(Random(1000000)); Out(Random); "
    "end; end.");

// Error text without '|' splits into a single field, so the size checks of nine catch a failed
// run.
QStringList Draws(const QString& output) {
    return output.split(QLatin1Char('|'));
}

// Also the child of TwoProcessesDrawDifferentSequences: it then writes what it drew to the file the
// environment names.
TEST(ScriptRandom, DrawsInRange) {
    const QStringList draws = Draws(RunAndCollect(DrawingScript));
    ASSERT_EQ(draws.size(), 9);
    for (int i = 0; i < 8; ++i) {
        const qint64 value = draws[i].toLongLong();
        EXPECT_TRUE(value >= 0 && value < 1000000) << draws[i].toStdString();
    }
    QString fraction = draws[8];
    ASSERT_TRUE(fraction.endsWith(QLatin1Char('f')));
    fraction.chop(1);
    const double value = fraction.toDouble();
    EXPECT_TRUE(value >= 0 && value < 1) << draws[8].toStdString();
    // Set only in the child started by TwoProcessesDrawDifferentSequences. A plain run skips the
    // file.
    if (const QString path = qEnvironmentVariable(DrawsEnvironment); !path.isEmpty()) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(draws.join(QLatin1Char('|')).toUtf8());
    }
}

TEST(ScriptRandom, TwoRunsDrawDifferentSequences) {
    TJvInterpreterProgram program;
    TRecorder recorder;
    recorder.Attach(program);
    program.Pas = DrawingScript;
    program.Run();
    const QString first = recorder.Joined();
    // Clearing Output makes Joined below hold only the second run's draws.
    recorder.Output.clear();
    program.Run();
    EXPECT_NE(recorder.Joined(), first) << "the same engine run again";
    EXPECT_NE(RunAndCollect(DrawingScript), first)
        << "a new engine, as the picture program makes for each run";
    RunAndCollect(QStringLiteral("unit U; procedure Main; begin Randomize; end; end."));
    EXPECT_NE(RunAndCollect(DrawingScript), first) << "after Randomize";
}

TEST(ScriptRandom, TwoProcessesDrawDifferentSequences) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto drawInChild = [&](const QString& name) -> QString {
        const QString path = dir.filePath(name);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(DrawsEnvironment), path);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ScriptRandom.DrawsInRange")});
        // The child runs only DrawsInRange. A timeout or a nonzero exit code means it failed, and
        // its output is returned as text, so the size assertions below print it instead of
        // comparing empty results.
        if (!child.waitForFinished(60000) || child.exitCode() != 0)
            return QStringLiteral("child failed: ") + QString::fromLocal8Bit(child.readAll());
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("child wrote nothing");
        return QString::fromUtf8(file.readAll());
    };
    const QString first = drawInChild(QStringLiteral("first"));
    const QString second = drawInChild(QStringLiteral("second"));
    ASSERT_EQ(Draws(first).size(), 9) << first.toStdString();
    ASSERT_EQ(Draws(second).size(), 9) << second.toStdString();
    // Each process seeds its own generator, so two processes must not draw the same sequence.
    EXPECT_NE(first, second);
}

} // namespace
