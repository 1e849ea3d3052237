#include "GlimmoraProgram.h"

#include "AboutForm.h"
#include "ImageCache.h"
#include "IniFile.h"
#include "LoaderOwner.h"
#include "MainForm.h"
#include "NamedMutex.h"
#include "OptionsForm.h"
#include "PropForm.h"
#include "Pult.h"
#include "Shell.h"
#include "Timer.h"
#include "Unit1.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {

TGlimmoraProgram* current = nullptr;

void MakeFolder(const QString& path) {
    // A folder that cannot be made is not reported here: the writes that need it fail later.
    if (!QFileInfo(path).isDir())
        QDir().mkpath(path);
}

} // namespace

TGlimmoraProgram::TGlimmoraProgram() {
    if (current)
        throw ENoProgram(QStringLiteral("A program context exists already: a run has one at a time"));
    current = this;
}

TGlimmoraProgram::~TGlimmoraProgram() {
    ShowOneTimer.reset();
    // Every window still there: those listed, and those not (yet or any more) in the list, such as
    // a removed one whose deletion waits for the running command to return.
    QList<TForm1*> windows = WindowList;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<TForm1*>(widget); window && !windows.contains(window))
            windows << window;
    for (TForm1* window : windows)
        delete window;
    // Loads a newer one replaced may still run; they end before the cache they use goes.
    Loaders.reset();
    AboutForm.reset();
    OptionsForm.reset();
    PropForm.reset();
    PultForm.reset();
    MainForm.reset();
    FImageCache.reset();
    ConfIni.reset();
    ListIni.reset();
    CommonIni.reset();
    FInstanceLock.reset();
    current = nullptr;
}

TGlimmoraProgram* TGlimmoraProgram::Current() {
    return current;
}

TGlimmoraProgram& Program() {
    if (!current)
        throw ENoProgram(QStringLiteral("No program context: picture windows and their dialogs live "
                                        "only inside a run of the program"));
    return *current;
}

TInstanceLock TGlimmoraProgram::TakeInstanceLock(const QString& exePath) {
    const QString file = InstanceLockFile(exePath);
    if (FInstanceLock && FInstanceLock->Path() != file)
        FInstanceLock.reset();
    if (!FInstanceLock) {
        MakeFolder(UserDataFolderFor(exePath));
        FInstanceLock = std::make_unique<TNamedMutex>(TNamedMutex::AtPath{file});
    }
    switch (FInstanceLock->TryAcquire()) {
    case TNamedMutex::TResult::Taken:
        return {TInstanceLock::Taken, {}};
    case TNamedMutex::TResult::HeldByOther:
        return {TInstanceLock::HeldByOther, {}};
    case TNamedMutex::TResult::Failed:
        break;
    }
    return {TInstanceLock::Failed,
            QStringLiteral("Cannot lock \"%1\": %2.\nGlimmora does not start, so that no other instance "
                           "writes the same settings at the same time.")
                .arg(file, FInstanceLock->FailureReason())};
}

void TGlimmoraProgram::SetUp(const QString& exePath) {
    TakeInstanceLock(exePath); // the entry has taken it already; tests set up without the entry
    shell::SetIdlePriority();

    UserDataDir = UserDataFolderFor(exePath);
    CommonDataDir = CommonDataFolderFor(exePath);
    ListsDir = UserDataDir + QStringLiteral("Lists");
    MakeFolder(ListsDir);
    CacheDir = CommonDataDir + QStringLiteral("Cache");
    MakeFolder(CacheDir);

    ConfIni = std::make_unique<TIniFile>(UserDataDir + QStringLiteral("conf.ini"));
    ListIni = std::make_unique<TIniFile>(UserDataDir + QStringLiteral("list.ini"));
    CommonIni = std::make_unique<TIniFile>(CommonDataDir + QStringLiteral("common.ini"));

    // A second set-up ends the loads of the first before their cache goes.
    Loaders.reset();
    FImageCache = std::make_unique<TImageCache>(CacheDir);
    FImageCache->LoadFromIni(*CommonIni, QStringLiteral("Cache"));
    Loaders = std::make_unique<TLoaderOwner>(FImageCache.get());

    FadeValue = ConfIni->ReadInteger(QStringLiteral("Basic"), QStringLiteral("FadeValue"), 100);
    WindowList.clear();
}
