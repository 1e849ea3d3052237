#include "ImageLoader.h"

#include "EnumFiles.h"
#include "Exif.h"
#include "HttpClient.h"
#include "JvInterpreter.h"
#include "MessageSeam.h"
#include "PathParts.h"
#include "PictureWindow.h"
#include "PlayItem.h"
#include "ScriptLimits.h"
#include "ScriptUtils.h"
#include "TextFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QSemaphore>
#include <exception>

class TImageLoader::EWindowGone : public Exception {
public:
    EWindowGone() : Exception(QStringLiteral("The window is gone.")) {}
};

namespace {

const QString LoadingFailed = QStringLiteral("Loading failed.");

// Counts one level of LoadImage for as long as it runs.
struct NestingLevel {
    int& Depth;
    explicit NestingLevel(int& depth) : Depth(depth) { ++Depth; }
    ~NestingLevel() { --Depth; }
};

// Blanks and control characters: every character up to U+0020.
QString TrimControls(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QString FailureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const Exception& error) {
        return error.Message();
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

bool PassesFolderStep(const QString& path) {
    const QString ext = pathparts::Extension(path);
    return ext == u".jpg" || ext == u".bmp" || ext == u".script";
}

// The line of DirPlayList that holds the folder's position; -1 when it has none. The whole item
// up to "=" is the name, so an item that itself holds "=" still finds its line.
qsizetype FolderLine(const QStringList& list, const QString& folder) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString& line = list.at(i);
        if (line.size() > folder.size() && line.at(folder.size()) == u'=' &&
            QStringView(line).left(folder.size()).compare(folder, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The index stored in a folder's line; a value that is no number counts as 0.
int StoredPosition(const QString& line, const QString& folder) {
    bool ok = false;
    const int p = line.mid(folder.size() + 1).trimmed().toInt(&ok);
    return ok ? p : 0;
}

// The entry a folder step takes: the first picture or script after the stored position p (-1: none
// stored), or a random one. After count + 1 tries the last candidate is taken, whatever it is.
int ChooseFolderEntry(const QStringList& files, bool random, int p) {
    const int count = static_cast<int>(files.size());
    int candidate = 0;
    for (int tries = 0; tries <= count; ++tries) {
        if (random) {
            candidate = static_cast<int>(QRandomGenerator::global()->bounded(count));
        } else {
            candidate = p + 1 < count ? std::max(p + 1, 0) : 0;
            p = candidate;
        }
        if (PassesFolderStep(files.at(candidate)))
            break;
    }
    return candidate;
}

} // namespace

TImageLoader::TImageLoader(TImageCache* cache, QObject* parent) : QThread(parent), FCache(cache) {}

void TImageLoader::SetSourceForm(TPictureWindow* window) {
    FWindow = window;
    FWindowObject = window ? window->WindowObject() : nullptr;
    FWindowGone = !FWindowObject;
    if (FWindowObject)
        connect(
            FWindowObject.data(), &QObject::destroyed, this, [this] { FWindowGone = true; },
            Qt::DirectConnection);
}

void TImageLoader::ForgetWindow() {
    FWindowObject.clear();
    FWindowGone = true;
}

bool TImageLoader::OnWindow(const std::function<void(TPictureWindow&)>& action) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    bool ran = false;
    std::exception_ptr failure;
    auto call = [&] {
        // The window is only destroyed on this thread, so it is there when the action starts; an
        // action that runs the event loop (the fades do) may outlive it and must look again.
        if (!FWindowObject || !FWindow)
            return;
        ran = true;
        try {
            action(*FWindow);
        } catch (...) {
            failure = std::current_exception();
        }
    };
    if (QThread::currentThread() == app->thread())
        call();
    else
        QMetaObject::invokeMethod(app, call, Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
    return ran;
}

void TImageLoader::WithWindow(const std::function<void(TPictureWindow&)>& action) {
    if (!OnWindow(action))
        throw EWindowGone();
}

const TWindowSnapshot& TImageLoader::Window() {
    if (!FWindowSnapshot) {
        WithWindow([this](TPictureWindow& w) { FWindowSnapshot = w.Snapshot(); });
        // The first look comes before any work of the load, unless a branch has set the address
        // already: this is the address the window showed when the load started.
        if (FURLFromWindow)
            SetImageURL(FWindowSnapshot->ImageURL);
    }
    return *FWindowSnapshot;
}

void TImageLoader::Await(const std::function<void(TPictureWindow&, std::function<void()>)>& start) {
    auto ended = std::make_shared<QSemaphore>();
    WithWindow([&](TPictureWindow& w) { start(w, [ended] { ended->release(); }); });
    ended->acquire();
}

void TImageLoader::run() {
    if (!FWindow)
        return;
    try {
        Execute();
    } catch (...) {
        // Nothing may leave the thread body.
    }
}

void TImageLoader::Execute() {
    if (ImagePath.isEmpty()) {
        OnWindow([this](TPictureWindow& w) { w.ClearCurLoader(this); });
        return;
    }
    bool gone = false;
    // A download of this load, a script's included, ends once nothing more will be shown.
    const THttpCancelScope cancel([this] { return Stopping(); });
    try {
        Image.Clear();
        ImageCommand = ImagePath;
        ImageCaption = pathparts::Name(ImagePath);
        FURLFromWindow = true;
        LoadImage(ImagePath);
        RealWidth = Image.Width();
        RealHeight = Image.Height();

        // One look at the window as the load has left it, for both questions below.
        const TWindowSnapshot window = Window();
        // A script that gives the picture already shown: nothing to fit, nothing to hand over.
        const bool unchanged = ImageType == itScript && window.ImageURL == ImageURL && !window.IsResize;
        if (!unchanged) {
            if (!window.RealSize)
                Image.Fit(window.MaxSize);
            else
                Image.Decode();
            if (!DontUpdate.load())
                HandOver();
        }
    } catch (const EWindowGone&) {
        gone = true;
    } catch (...) {
        // A failed download leaves an empty picture behind, which is what fails later.
        Result.Cause = FDownloadFailure.isEmpty() ? FailureText(std::current_exception()) : FDownloadFailure;
        // A load stopped on purpose has nothing to report.
        if (!Stopping()) {
            Result.Failed = true;
            gone = !OnWindow([](TPictureWindow& w) { w.SetLoadingText(LoadingFailed); });
            if (!gone)
                QThread::msleep(1000);
        }
    }
    Image.Clear();
    FileList.clear();
    if (gone)
        return;
    OnWindow([this](TPictureWindow& w) {
        w.HideLoading();
        w.ClearCurLoader(this);
    });
}

void TImageLoader::HandOver() {
    // Whether the window only re-fits is noted as its fade would start: real size switched off
    // during the fit still counts.
    bool faded = false;
    const auto fadeOut = [](TPictureWindow& w, std::function<void()> done) {
        w.FadeOut(std::move(done));
    };
    try {
        Await([&faded](TPictureWindow& w, std::function<void()> done) {
            faded = !w.Snapshot().IsResize;
            if (faded)
                w.FadeIn(std::move(done));
            else
                done();
        });
        UpdateForm();
    } catch (...) {
        // A window faded out by FadeIn would otherwise stay invisible.
        if (faded) {
            try {
                Await(fadeOut);
            } catch (...) {
            }
        }
        throw;
    }
    if (faded)
        Await(fadeOut);
}

void TImageLoader::UpdateForm() {
    const THandOver loaded{.ImagePath = ImagePath,
                           .ImageURL = ImageURL,
                           .ImageCaption = ImageCaption,
                           .ImageCommand = ImageCommand,
                           .ImageType = ImageType,
                           .Picture = Image.Bitmap(),
                           .RealWidth = RealWidth,
                           .RealHeight = RealHeight};
    WithWindow([&loaded](TPictureWindow& w) { w.TakeHandOver(loaded); });
}

void TImageLoader::LoadImage(const QString& Path) {
    if (FNesting >= MaxLoadNesting)
        throw ELoadNestingError(
            QStringLiteral("\"%1\" leads to itself: loads nested %2 deep.").arg(Path).arg(MaxLoadNesting));
    NestingLevel level(FNesting);

    switch (ItemKind(Path)) {
    case TItemKind::Web:
        LoadWeb(Path);
        return;
    case TItemKind::Script:
        LoadScript(Path);
        return;
    case TItemKind::File:
        LoadFile(Path);
        return;
    case TItemKind::Folder:
        FolderStep(Path);
        return;
    case TItemKind::None:
        return;
    }
}

void TImageLoader::LoadWeb(const QString& Path) {
    const TDownloadedImage downloaded = DownloadImage(Path, FCache);
    FDownloadFailure = downloaded.Failure;
    if (downloaded.Empty())
        Image.Clear();
    else
        Image.LoadJpegBytes(downloaded.Bytes);
    SetImageURL(Path);
    ImageType = itWeb;
    WindowMayHaveChanged();
}

void TImageLoader::LoadScript(const QString& Path) {
    if (Window().Replaying()) {
        ImageCaption = Window().ImageCaption;
        ImageCommand = Window().ImageCommand;
    } else {
        RunScript(Path);
        WindowMayHaveChanged();
    }
    ImageType = itScript;
    const TWindowSnapshot& window = Window();
    if (ImageURL != window.ImageURL || window.Replaying())
        LoadImage(ImageURL);
}

void TImageLoader::LoadFile(const QString& Path) {
    QString date;
    const QString ext = pathparts::Extension(Path);
    if (ext == u".jpg") {
        Image.LoadJpegFile(Path);
        ImageType = itImage;
        try {
            TExif exif;
            exif.ReadFromFile(Path);
            const qsizetype blank = exif.DateTime().indexOf(u' ');
            if (blank >= 0)
                date = exif.DateTime().left(blank);
        } catch (...) {
            date.clear(); // a broken EXIF block: the file's date instead
        }
    } else if (ext == u".bmp") {
        Image.LoadBitmapFile(Path);
    } else {
        Image.Clear(); // no other kind is decoded
    }
    if (date.isEmpty())
        date = QLocale::system().toString(QFileInfo(Path).lastModified().date(), QLocale::ShortFormat);
    ImageCaption = ImageCaption + QStringLiteral(" [") + date + u']';
    SetImageURL(Path);
    ImageType = itImage;
    WindowMayHaveChanged();
}

void TImageLoader::FolderStep(const QString& Path) {
    FileList.clear();
    QString entry;
    if (Window().Replaying()) {
        entry = Window().ImageURL;
    } else {
        GetFiles(Path);
        WindowMayHaveChanged();
        if (FileList.isEmpty())
            return;
        entry = FileList.at(TakeFolderEntry(Path));
    }
    ImageCommand = entry;
    SetImageURL(entry);
    ImageCaption = pathparts::Name(entry);
    LoadImage(entry);
}

int TImageLoader::TakeFolderEntry(const QString& Path) {
    int candidate = 0;
    // One call for the order, the stored position and the new one: no other load's position comes
    // between.
    WithWindow([&](TPictureWindow& w) {
        QStringList& positions = w.GetDirPlayList();
        const qsizetype line = FolderLine(positions, Path);
        const int stored = line >= 0 ? StoredPosition(positions.at(line), Path) : -1;
        candidate = ChooseFolderEntry(FileList, w.Snapshot().RandomOrder, stored);
        const QString taken = Path + u'=' + QString::number(candidate);
        if (line >= 0)
            positions[line] = taken;
        else
            positions.append(taken);
    });
    return candidate;
}

int TImageLoader::GetFiles(const QString& Dir) {
    return TEnumFiles::GetFiles(
        pathparts::WithoutTrailingSlash(Dir),
        [this](const QString& FileName, int Num, const TSearchRec&, bool&) { AddToFileList(FileName, Num); });
}

void TImageLoader::AddToFileList(const QString& FileName, int) {
    FileList.append(FileName);
}

void TImageLoader::RunScript(const QString& Path) {
    TJvInterpreterProgram program;
    program.OnGetValue = [this](const QString& Identifier, TVariant& Value, const TJvInterpreterArgs& Args,
                                bool& Done) {
        ProgramGetValue(Identifier, Value, Args, Done);
    };
    program.OnShowMessage = [](const QString& message) {
        ShowMessage(message);
    };
    program.SetTimeBudget(ScriptTimeBudget);
    program.Pas = ReadTextFile(Path, script::MaxSourceFileSize);
    // A script may run for minutes; it stops as its downloads do, once its result would be dropped.
    if (const std::function<bool()>* stop = THttpCancelScope::Current())
        program.Cancelled = *stop;
    program.Run();
}

void TImageLoader::ProgramGetValue(const QString& Identifier, TVariant& Value, const TJvInterpreterArgs& Args,
                                   bool& Done) {
    if (ScriptGetValue(Identifier, Value, Args)) {
        Done = true;
        return;
    }
    if (Identifier.compare(u"SetImageURL", Qt::CaseInsensitive) == 0) {
        SetImage(Args.Values(0).ToText(), Args.Values(1).ToText(), Args.Values(2).ToText());
        Done = true;
    }
}

void TImageLoader::SetImage(const QString& URL, const QString& PageURL, const QString& Caption) {
    ImageCaption = TrimControls(Caption).isEmpty() ? QStringLiteral("Noname") : Caption;
    ImageCommand = PageURL;
    SetImageURL(URL);
}

void TImageLoader::SetImageURL(const QString& URL) {
    ImageURL = URL;
    FURLFromWindow = false;
}
