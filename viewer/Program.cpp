#include "Program.h"

#include "Forms.h"
#include "MainForm.h"
#include "MessageSeam.h"
#include "ProcessValues.h"
#include "Pult.h"
#include "RealDialogs.h"
#include "Unit1.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

TMainForm* MainForm = nullptr;
TPultForm* PultForm = nullptr;
TForm1* Form1 = nullptr;

namespace {

// Without a display (the offscreen platform) nobody could see or close a dialog: the seams' own
// answers (a message on the standard error output, cancel) stand in for them.
bool CanShowBoxes() {
    return QGuiApplication::platformName() != QLatin1String("offscreen") &&
           QGuiApplication::platformName() != QLatin1String("minimal");
}

} // namespace

int RunGlimmora(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Glimmora"));
    if (CanShowBoxes())
        InstallRealDialogs();
    const QString exePath = QCoreApplication::applicationFilePath();
    if (!TakeInstanceLock(exePath)) {
        ShowMessageBox(QStringLiteral("Glimmora already launched"), QString(), mtInformation, mbOK);
        return 0;
    }
    RemoveStaleWrites(exePath);

    QApplication::setApplicationName(QStringLiteral("Glimmora"));
    // Only "Close all" ends the program; windows come and go without ending it.
    QApplication::setQuitOnLastWindowClosed(false);

    auto mainForm = std::make_unique<TMainForm>();
    MainForm = mainForm.get();
    auto pultForm = std::make_unique<TPultForm>();
    PultForm = pultForm.get();
    Form1 = new TForm1(nullptr);
    // The about box, the properties dialog and the options dialog are created here once they exist.

    const int rc = MainForm->Closed() ? 0 : QApplication::exec();
    // Nothing is written at the end: the windows, and loaders still running, end with the process
    // rather than being taken down one by one under a running download or fade.
    std::fflush(nullptr);
    std::_Exit(rc);
}
