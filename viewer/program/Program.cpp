#include "Program.h"

#include "AboutForm.h"
#include "DosDateTime.h"
#include "ExceptionBox.h"
#include "GlimmoraProgram.h"
#include "IniFile.h"
#include "MainForm.h"
#include "MessageSeam.h"
#include "OptionsForm.h"
#include "PlayList.h"
#include "ProcessValues.h"
#include "PropForm.h"
#include "Pult.h"
#include "RealDialogs.h"
#include "Unit1.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Without a display (the offscreen platform) nobody could see or close a dialog: the seams' own
// answers (a message on the standard error output, cancel) stand in for them.
bool CanShowBoxes() {
    return QGuiApplication::platformName() != QLatin1String("offscreen") &&
           QGuiApplication::platformName() != QLatin1String("minimal");
}

const QString FirstRunCaption = QStringLiteral("Use context menu or drag file to image...");

void ShowFirstRunWindow(TForm1& w) {
    Program().WindowList.append(&w);
    w.ImageCaption = FirstRunCaption;
    w.ShowLabel();
    w.Image1->resize(320, 240);
    w.MaxSize = 320;
    w.ID = NewWindowID();
    w.NormalizeImage(&w);
    w.move(20, 20);
    w.show();
    // Not the screen's corner at the next start: the window comes back where it was first seen.
    w.WritePlace(w.pos());
    w.RefreshShape();
}

void RestoreWindow(TForm1& W, const QString& S) {
    Program().WindowList.append(&W);
    // The whole name: a shorter ID would name a section of its own at the first write.
    W.ID = S;
    W.IsEmpty = true;
    // A failure is shown and the window still comes up: an unreadable playlist leaves it empty,
    // a setting that cannot be applied leaves the rest at their defaults.
    const QString playList = W.PlayListFile();
    W.PlayListTime = 0;
    if (QFileInfo::exists(playList)) {
        // The age first: a file that cannot be read is not tried again until it changes.
        W.PlayListTime = dosdatetime::FileAge(playList);
        Guarded(nullptr, [&] { W.PlayList = LoadPlayList(playList); });
    }
    W.PlayCount = -1;
    W.ImagePath.clear();
    Guarded(nullptr, [&] {
        // The sizes come before the first slideshow step, so its loader fits into the stored box.
        const QScreen* screen = QGuiApplication::primaryScreen();
        W.ApplySettings(TWindowSettings::Read(*Program().ListIni, S),
                        screen ? screen->virtualGeometry() : QRect());
    });
    // A setting that could not be applied (a frame that cannot be read) does not hold the pictures up.
    Guarded(nullptr, [&] { W.WebTimerTimer(); });
    W.show();
    W.RefreshShape();
    // Windows paint, and a load of a window restored before may be handed over.
    QCoreApplication::processEvents();
}

} // namespace

TForm1* StartPictureWindows() {
    // The restore lets events run, so "Remove" may take the first window away before it ends.
    QPointer<TForm1> first;
    Guarded(nullptr, [&] {
        Program().SetUp(QCoreApplication::applicationFilePath());
        first = new TForm1(Program().ListsDir);
        const int showMode =
            Program().ConfIni->ReadInteger(QStringLiteral("PlayControl"), QStringLiteral("ShowMode"), 2);
        if (Program().PultForm)
            Program().PultForm->ShowMode = showMode;
        const QStringList sections = Program().ListIni->ReadSections();
        Program().WindowList.clear();
        if (sections.isEmpty())
            ShowFirstRunWindow(*first);
        for (qsizetype i = 0; i < sections.size(); ++i)
            RestoreWindow(i == 0 ? *first : *new TForm1(Program().ListsDir), sections.at(i));
    });
    return first && Program().WindowList.contains(first.data()) ? first.data() : nullptr;
}

int RunGlimmora(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Glimmora"));
    if (CanShowBoxes())
        InstallRealDialogs();
    // Made before the first window; the process ends without destroying it (see the end).
    auto program = std::make_unique<TGlimmoraProgram>();
    const QString exePath = QCoreApplication::applicationFilePath();
    const TInstanceLock lock = program->TakeInstanceLock(exePath);
    if (lock.State == TInstanceLock::HeldByOther) {
        ShowMessageBox(QStringLiteral("Glimmora already launched"), QString(), mtInformation, mbOK);
        return 0;
    }
    if (lock.State != TInstanceLock::Taken) {
        ShowMessageBox(lock.Error, QString(), mtError, mbOK);
        return 1;
    }
    RemoveStaleWrites(exePath);

    QApplication::setApplicationName(QStringLiteral("Glimmora"));
    // Only "Close all" ends the program; windows come and go without ending it.
    QApplication::setQuitOnLastWindowClosed(false);

    program->MainForm = std::make_unique<TMainForm>();
    program->PultForm = std::make_unique<TPultForm>();
    program->PropForm = std::make_unique<TPropForm>();
    program->Form1 = StartPictureWindows();
    // The shared dialogs come after the windows, as the forms are created; until then the windows'
    // dialog commands stay off, since the restore runs events a right click could reach them by.
    program->OptionsForm = std::make_unique<TOptionsForm>();
    program->AboutForm = std::make_unique<TAboutForm>();
    for (TForm1* window : program->WindowList)
        window->RefreshCommands();

    const int rc = program->MainForm->Closed() ? 0 : QApplication::exec();
    // Nothing is written at the end: the windows, and loaders still running, end with the process
    // rather than being taken down one by one under a running download or fade.
    std::fflush(nullptr);
    std::_Exit(rc);
}
