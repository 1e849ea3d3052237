// Whole loads on real threads for a recording picture window: picture files, folders, web
// addresses on a server on 127.0.0.1 and scripts, with their hand-over, failures and supersedes.
#include "ImageLoader.h"

#include "ImageCache.h"
#include "LoaderTestSupport.h"
#include "ScriptLimits.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using loadertest::ColourPattern;
using loadertest::EncodeJpeg;
using loadertest::HistoryEntry;
using loadertest::TestWindow;
using testsupport::TestHttpServer;

// The loading text the window shows after any failed load.
const QString LoadingFailed = QStringLiteral("Loading failed.");

// The window calls that carry the picture over, as the test support lists them.
const QStringList HandOver = loadertest::HandOverCalls;

// Joins call lists in order, so expected logs can be built from named pieces.
QStringList Concat(std::initializer_list<QStringList> parts) {
    QStringList all;
    for (const QStringList& p : parts)
        all += p;
    return all;
}

// A full load: fades around the hand-over with its history entry, then the end.
const QStringList FullLoad = Concat(
    {{"FadeIn"}, HandOver, {"HistoryAdd", "SetIsResize", "FadeOut"}, {"HideLoading", "ClearCurLoader"}});
// A failure sets the loading text, hides it and clears the current loader, with no fades.
const QStringList FailedLoad = {"SetLoadingText", "HideLoading", "ClearCurLoader"};
// The tail every load ends with; on its own it is a load that handed nothing over.
const QStringList NothingHandedOver = {"HideLoading", "ClearCurLoader"};

// Caption dates follow the system locale, so expectations are built the same way instead of
// written out.
QString ShortDate(const QDate& date) {
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

// A temporary folder for the items, and a recording window whose Load is checked right after it
// returns, with the whole load done.
class Loader : public ::testing::Test {
public:
    // A file in the temporary folder, with its last write set to a known day.
    QString Write(const QString& name, const QByteArray& bytes, const QDate& day = QDate(2011, 3, 4)) {
        const QString path = dir.filePath(name);
        testsupport::WriteBytes(path, bytes);
        QFile file(path);
        // Opened after writing only to set the modification day the captions show.
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.setFileTime(QDateTime(day, QTime(12, 0)), QFileDevice::FileModificationTime));
        return path;
    }
    QString Jpeg(const QString& name, int width = 1024, int height = 640, const QByteArray& exif = {}) {
        return Write(name, EncodeJpeg(ColourPattern(width, height), 90, exif));
    }
    QString Bitmap(const QString& name, int width, int height, const QDate& day = QDate(2011, 3, 4)) {
        // Qt writes the bitmap to a scratch file; its bytes then go through Write, which sets the
        // day.
        const QString tmp = dir.filePath("made.bmp");
        EXPECT_TRUE(ColourPattern(width, height).save(tmp, "BMP"));
        const QByteArray bytes = testsupport::ReadBytes(tmp);
        QFile::remove(tmp);
        return Write(name, bytes, day);
    }
    QString Script(const QString& name, const QString& body) {
        // Wraps the body in a unit with a Main procedure, using CRLF line ends.
        return Write(
            name, (QStringLiteral("unit Test;\r\n\r\nprocedure Main;\r\n") + body + "\r\n\r\nend.").toUtf8());
    }
    // A script that hands over the picture address, page address and caption.
    QString SetImageScript(const QString& name, const QString& url, const QString& page,
                           const QString& caption) {
        return Script(
            name,
            QStringLiteral("begin\r\n  SetImageURL('%1', '%2', '%3');\r\nend;").arg(url, page, caption));
    }

    QTemporaryDir dir;
    TestWindow window;
};

// ---- every kind of item ----

struct KindCase {
    const char* name;
    // Makes the item and the fields the hand-over must carry, given the fixture and a server.
    std::function<void(Loader& f, TestHttpServer& server, QString& item, HistoryEntry& expected,
                       TImageType& type)>
        make;
};
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

class ItemKinds : public Loader, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ItemKinds, LoadAndHandOverTheirFields) {
    TestHttpServer server;
    QString item;
    HistoryEntry expected;
    TImageType type = itFolder;
    GetParam().make(*this, server, item, expected, type);
    // The history must name the item loaded, such as the folder, while the window shows the
    // picture found through it.
    expected.Item = item;
    window.Load(item);

    // Every kind is fitted from 1024 × 640 to 500 × 312 and handed over once, on the UI thread,
    // ending with no current loader and the loading text hidden.
    EXPECT_EQ(window.Log->Calls, FullLoad);
    EXPECT_TRUE(window.Log->OnUiThread);
    EXPECT_EQ(window.ImageURL, expected.URL);
    EXPECT_EQ(window.ImageCommand, expected.Command);
    EXPECT_EQ(window.ImageCaption, expected.Caption);
    EXPECT_EQ(window.ImageType, type);
    EXPECT_EQ(QSize(window.RealWidth, window.RealHeight), QSize(1024, 640));
    EXPECT_EQ(window.Picture.size(), QSize(500, 312));
    EXPECT_FALSE(window.IsEmpty);
    EXPECT_EQ(window.CurPlayCount, window.PlayCount);
    EXPECT_EQ(window.History, QList<HistoryEntry>{expected});
    EXPECT_EQ(window.CurLoader, nullptr);
    EXPECT_FALSE(window.LoadingVisible);
}

// The file's modification day in brackets, as the captions of local pictures end.
const QString FileDate = QStringLiteral(" [") + ShortDate(QDate(2011, 3, 4)) + u']';

const KindCase kindCases[] = {
    {"JpegFile",
     [](Loader& f, TestHttpServer&, QString& item, HistoryEntry& e, TImageType& t) {
         // The caption is the name without its extension, followed by the file's day.
         item = f.Jpeg("Sea.JPG");
         e = {item, {}, "Sea" + FileDate, item};
         t = itImage;
     }},
    {"BitmapFile",
     [](Loader& f, TestHttpServer&, QString& item, HistoryEntry& e, TImageType& t) {
         item = f.Bitmap("Dunes.bmp", 1024, 640);
         e = {item, {}, "Dunes" + FileDate, item};
         t = itImage;
     }},
    {"Folder",
     [](Loader& f, TestHttpServer&, QString& item, HistoryEntry& e, TImageType& t) {
         // The picture lies two levels down, so the folder's load must descend to find it.
         const QString picture = f.Jpeg("album/sub/Hill.jpg");
         item = f.dir.filePath("album");
         e = {picture, {}, "Hill" + FileDate, picture};
         t = itImage;
     }},
    {"WebAddress",
     [](Loader&, TestHttpServer& server, QString& item, HistoryEntry& e, TImageType& t) {
         server.Reply("/dir/pic.jpg", EncodeJpeg(ColourPattern(1024, 640)), 200, "image/jpeg");
         item = server.Url("/dir/pic.jpg");
         e = {item, {}, "pic", item}; // split at the last "/" as every path is
         t = itWeb;
     }},
    {"ScriptWithWebPicture",
     [](Loader& f, TestHttpServer& server, QString& item, HistoryEntry& e, TImageType& t) {
         // The gallery page names the picture; the script reads both the picture's address and the
         // caption from it with ParseBetween.
         server.Reply("/pics/today.jpg", EncodeJpeg(ColourPattern(1024, 640)), 200, "image/jpeg");
         server.Reply("/gallery",
                      "<h1>Today</h1><img src=\"" + server.Url("/pics/today.jpg").toUtf8() + "\">");
         item = f.Script("gallery.script",
                         QStringLiteral("var Page: string;\r\nbegin\r\n"
                                        "  Page := DownloadHTML('%1');\r\n"
                                        "  SetImageURL(ParseBetween(Page, '<img src=\"', '\"'), '%1',\r\n"
                                        "    ParseBetween(Page, '<h1>', '</h1>'));\r\nend;")
                             .arg(server.Url("/gallery")));
         // A web picture's caption carries no date, and the page address is kept apart from the
         // picture's.
         e = {server.Url("/pics/today.jpg"), {}, "Today", server.Url("/gallery")};
         t = itWeb;
     }},
    {"ScriptWithLocalPicture",
     [](Loader& f, TestHttpServer&, QString& item, HistoryEntry& e, TImageType& t) {
         // A script may name a local file; then the caption gets the file's day like any local
         // picture.
         const QString picture = f.Jpeg("local.jpg");
         item = f.SetImageScript("local.script", picture, "http://page.example/", "Local");
         e = {picture, {}, "Local" + FileDate, "http://page.example/"};
         t = itImage;
     }},
};
INSTANTIATE_TEST_SUITE_P(Load, ItemKinds, ::testing::ValuesIn(kindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the fit ----

struct FitCase {
    // A picture size, whether the window shows real size, and the size expected to be handed over.
    int width, height;
    bool realSize;
    int fitWidth, fitHeight; // 0, 0: the load fails
};
void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << (c.realSize ? " at real size" : " fitted to 500");
}

class LoaderFit : public Loader, public ::testing::WithParamInterface<FitCase> {};

TEST_P(LoaderFit, LongerSideBecomesMaxSizeUnlessRealSize) {
    const FitCase& c = GetParam();
    window.RealSize = c.realSize;
    const QString item = Jpeg("p.jpg", c.width, c.height);
    window.Load(item);
    if (c.fitWidth == 0) {
        EXPECT_EQ(window.Log->Calls, FailedLoad);
        EXPECT_EQ(window.LoadingText, LoadingFailed);
        EXPECT_TRUE(window.Picture.isNull());
        return;
    }
    EXPECT_EQ(window.Log->Calls, FullLoad);
    EXPECT_EQ(window.Picture.size(), QSize(c.fitWidth, c.fitHeight));
    // The real size stays the picture's own even when fitted.
    EXPECT_EQ(QSize(window.RealWidth, window.RealHeight), QSize(c.width, c.height));
}

// 2000 × 1 fitted to 500 gives a height of 0.25, which rounds to 0 and fails, while at real size
// it is handed over whole; 200 × 100 is enlarged to 500 × 250.
const FitCase loaderFitCases[] = {
    {1024, 640, false, 500, 312}, {640, 1024, false, 312, 500}, {800, 800, false, 500, 500},
    {2000, 1, false, 0, 0},       {2000, 1, true, 2000, 1},     {1024, 640, true, 1024, 640},
    {200, 100, false, 500, 250},
};
INSTANTIATE_TEST_SUITE_P(Load, LoaderFit, ::testing::ValuesIn(loaderFitCases));

// ---- failures ----

struct FailureCase {
    const char* name;
    std::function<QString(Loader& f)> make;
    QString cause; // part of the failure's message
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class LoaderFailure : public Loader, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoaderFailure, ShowsLoadingFailedAndKeepsThePicture) {
    // A picture already shown, which a failed load must leave in place.
    window.ImageURL = "shown.jpg";
    window.ImageCaption = "Shown";
    const QString item = GetParam().make(*this);
    window.Load(item);
    EXPECT_EQ(window.Log->Calls, FailedLoad);
    EXPECT_EQ(window.LoadingText, LoadingFailed);
    EXPECT_FALSE(window.LoadingVisible);
    EXPECT_EQ(window.CurLoader, nullptr);
    EXPECT_EQ(window.ImageURL, "shown.jpg");
    EXPECT_EQ(window.ImageCaption, "Shown");
    EXPECT_TRUE(window.History.isEmpty());
    EXPECT_TRUE(window.LastResult.Failed);
    // The cause is matched in part, since the message may hold more than it.
    EXPECT_TRUE(window.LastResult.Cause.contains(GetParam().cause)) << window.LastResult.Cause.toStdString();
}

// PNG and .jpeg files yield no picture and fail as empty, as does a missing file, whereas a
// missing script fails as unreadable.
const FailureCase failureCases[] = {
    {"JpgThatIsNoJpeg", [](Loader& f) { return f.Write("text.jpg", "plain text"); }, "Not a JPEG file"},
    {"TruncatedJpeg",
     [](Loader& f) {
         const QByteArray j = EncodeJpeg(ColourPattern(600, 400));
         return f.Write("cut.jpg", j.left(j.size() / 2));
     },
     "premature end of data segment"},
    {"BmpThatIsNoBitmap", [](Loader& f) { return f.Write("bad.bmp", "BM......"); }, "Cannot read bitmap"},
    {"PngIsNotDecoded", [](Loader& f) { return f.Write("x.png", "\x89PNG whatever"); },
     "The picture is empty."},
    {"JpegExtensionIsNotDecoded",
     [](Loader& f) { return f.Write("x.jpeg", EncodeJpeg(ColourPattern(50, 50))); }, "The picture is empty."},
    {"MissingScriptFile", [](Loader& f) { return f.dir.filePath("gone.script"); }, "Cannot read file"},
    {"ScriptSyntaxError", [](Loader& f) { return f.Script("bad.script", "begin\r\n  if then;\r\nend;"); },
     "Expression expected but 'then' found"},
    {"ScriptNameNobodyAnswers",
     [](Loader& f) { return f.Script("bad.script", "begin\r\n  NoSuchThing(1);\r\nend;"); },
     "Undeclared identifier: 'NoSuchThing'"},
    {"EmptyFolder",
     [](Loader& f) {
         // An existing folder with nothing in it yields no picture.
         QDir(f.dir.path()).mkpath("empty");
         return f.dir.filePath("empty");
     },
     "The picture is empty."},
    {"MissingItem", [](Loader& f) { return f.dir.filePath("nothing here.jpg"); }, "The picture is empty."},
    {"WebAddressNobodyAnswers",
     [](Loader&) { return QStringLiteral("http://127.0.0.1:%1/p.jpg").arg(TestHttpServer::UnusedPort()); },
     "connect"},
};
INSTANTIATE_TEST_SUITE_P(Load, LoaderFailure, ::testing::ValuesIn(failureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A named pipe as a playlist item would block the loader for ever.
TEST_F(Loader, PipesNamedAsItemsFailWithoutWaiting) {
    for (const char* name : {"pipe.script", "pipe.jpg", "pipe.bmp"}) {
        const QString item = dir.filePath(name);
        // A FIFO has a name like any file, but opening it for reading blocks until a writer comes.
        testsupport::MakeFifo(item);
        // Watches the pipe while the load runs; Fired reports that the load got stuck on it.
        testsupport::PipeWatchdog watchdog(item);
        // Only this item's calls are compared.
        window.Log->Calls.clear();
        window.Load(item);
        EXPECT_FALSE(watchdog.Fired()) << name << ": the loader waited on the pipe";
        EXPECT_EQ(window.Log->Calls, FailedLoad) << name;
        EXPECT_EQ(window.LoadingText, LoadingFailed) << name;
    }
}

TEST_F(Loader, AWebAddressInCapitalsIsNoWebAddressAndAsksNobody) {
    TestHttpServer server;
    server.Reply("/p.jpg", EncodeJpeg(ColourPattern(300, 200)), 200, "image/jpeg");
    QString item = server.Url("/p.jpg");
    // Only the lower-case scheme makes an address, so the server gets no request and the item
    // fails as an empty picture.
    item.replace(0, 4, "HTTP");
    window.Load(item);
    EXPECT_EQ(server.RequestCount("/p.jpg"), 0);
    EXPECT_EQ(window.Log->Calls, FailedLoad);
    EXPECT_TRUE(window.LastResult.Failed);
    EXPECT_EQ(window.LastResult.Cause, "The picture is empty.");
}

// At real size the empty picture is not fitted, so nothing fails: it is handed over at 0 × 0 with
// a caption from the file name.
TEST_F(Loader, EmptyPictureAtRealSizeIsHandedOver) {
    window.RealSize = true;
    const QString item = Write("x.png", "no picture decoded");
    window.Load(item);
    EXPECT_EQ(window.Log->Calls, FullLoad);
    EXPECT_TRUE(window.Picture.isNull());
    EXPECT_EQ(QSize(window.RealWidth, window.RealHeight), QSize(0, 0));
    EXPECT_EQ(window.ImageCaption, "x" + FileDate);
}

TEST_F(Loader, FailureLeavesANewerLoaderInCurLoader) {
    const QString item = Write("text.jpg", "plain text");
    // Only its address matters: it stands for a load started after this one.
    TImageLoader newer(nullptr);
    // StartLoader returns at once; the QPointer turns null once the loader is destroyed.
    const QPointer<TImageLoader> loader = window.StartLoader(item);
    window.CurLoader = &newer; // a newer load was started meanwhile
    ASSERT_TRUE(loadertest::WaitUntilDestroyed(loader));
    EXPECT_EQ(window.Log->Calls, FailedLoad);
    // Clearing leaves CurLoader alone when it points to another loader.
    EXPECT_EQ(window.CurLoader, &newer);
}

// ---- captions ----

struct CaptionCase {
    const char* name;
    const char* file;
    // The EXIF date and time text written into the JPEG, or nothing.
    QByteArray exifDateTime;
    const char* expected; // '' : the file's date in the short format
};
void PrintTo(const CaptionCase& c, std::ostream* os) {
    *os << c.name;
}

class Captions : public Loader, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(Captions, NameAndDateInBrackets) {
    const CaptionCase& c = GetParam();
    // Bitmaps get no EXIF, so only JPEGs carry the case's date.
    const QString item =
        QString(c.file).endsWith(".bmp")
            ? Bitmap(c.file, 64, 40, QDate(2009, 12, 31))
            : Write(c.file, EncodeJpeg(ColourPattern(64, 40), 90, c.exifDateTime), QDate(2009, 12, 31));
    window.Load(item);
    const QString date = *c.expected ? QString(c.expected) : ShortDate(QDate(2009, 12, 31));
    // section('.', 0, -2) drops only the last extension, so my.holiday.jpg keeps my.holiday.
    EXPECT_EQ(window.ImageCaption, QString(c.file).section('.', 0, -2) + " [" + date + "]");
}

// Only a full EXIF date and time replaces the file's day, shown as its date part with colons; a
// date alone falls back to the file's day.
const CaptionCase captionCases[] = {
    {"ExifDate", "Lake.jpg", "2009:07:14 10:00:00", "2009:07:14"},
    {"ExifDateWithoutTime", "Lake.jpg", "2009:07:14", ""},
    {"NoExif", "Lake.jpg", {}, ""},
    {"Bitmap", "Lake.bmp", {}, ""},
    {"DotsInTheName", "my.holiday.jpg", "2001:01:02 03:04:05", "2001:01:02"},
};
INSTANTIATE_TEST_SUITE_P(Load, Captions, ::testing::ValuesIn(captionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- folders ----

// The files of a folder in the order the walk lists them: by name, case ignored, then regarded.
QStringList ListingOrder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext())
        files.append(it.next());
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return files;
}

TEST_F(Loader, FolderStepsSequentiallyToTheNextPicture) {
    Write("f/a.txt", "a");
    const QString picture = Jpeg("f/b.jpg", 300, 200);
    Write("f/c.txt", "c");
    const QString folder = dir.filePath("f");
    // The picture's place among all three files, the index the folder's play-list entry must hold.
    const QString index = QString::number(ListingOrder(folder).indexOf(picture));

    window.Load(folder);
    EXPECT_EQ(window.ImageURL, picture);
    // The play list keeps one "folder=index" entry per folder: the index of the file handed over.
    EXPECT_EQ(window.DirPlayList, QStringList{folder + "=" + index});
    // The next step tries the files after it, wraps round and takes it again.
    window.Log->Calls.clear();
    window.Load(folder);
    EXPECT_EQ(window.Log->Calls, FullLoad);
    EXPECT_EQ(window.DirPlayList, QStringList{folder + "=" + index});
    EXPECT_EQ(window.History.size(), 2);
}

TEST_F(Loader, FolderPositionContinuesAfterTheStoredOne) {
    QStringList pictures;
    for (const char* name : {"p1.jpg", "p2.jpg", "p3.jpg"})
        pictures.append(Jpeg(QStringLiteral("f/") + name, 60, 40));
    const QString folder = dir.filePath("f");
    const QStringList order = ListingOrder(folder);
    // Stored under another spelling: folder names are compared without regard to case.
    window.DirPlayList = {"other=2", folder.toUpper() + "=1"};
    window.Load(folder);
    // The stored index is 1, so the step takes index 2, and the entry is rewritten with the
    // folder's own spelling while the other entry stays first.
    EXPECT_EQ(window.ImageURL, order[2]);
    EXPECT_EQ(window.DirPlayList, (QStringList{"other=2", folder + "=2"}));
    window.Load(folder);
    EXPECT_EQ(window.ImageURL, order[0]); // wrapped round
    EXPECT_EQ(window.DirPlayList[1], folder + "=0");

    window.DirPlayList = {folder + "=not a number"}; // counts as 0
    window.Load(folder);
    // Counting from 0, the step takes index 1.
    EXPECT_EQ(window.ImageURL, order[1]);
    EXPECT_EQ(window.DirPlayList, QStringList{folder + "=1"});
}

TEST_F(Loader, FolderWithoutPicturesTakesTheFirstTryAndFails) {
    for (const char* name : {"a.txt", "b.doc", "c.png"})
        Write(QStringLiteral("f/") + name, "x");
    const QString folder = dir.filePath("f");
    // None of the files decodes: the first one tried fails the load, and its index 0 is still
    // stored.
    window.Load(folder);
    EXPECT_EQ(window.Log->Calls, FailedLoad);
    EXPECT_EQ(window.DirPlayList, QStringList{folder + "=0"});
    window.Load(folder); // the next step starts one entry further on
    EXPECT_EQ(window.DirPlayList, QStringList{folder + "=1"});
}

TEST_F(Loader, FolderInRandomOrderTakesAnyPictureAndStoresIt) {
    for (const char* name : {"p1.jpg", "p2.jpg", "p3.jpg"})
        Jpeg(QStringLiteral("f/") + name, 60, 40);
    const QString folder = dir.filePath("f");
    const QStringList order = ListingOrder(folder);
    // In random order a step may take any picture, but it must still store the index of the one it
    // took.
    window.RandomOrder = true;
    QSet<QString> seen;
    for (int step = 0; step < 12; ++step) {
        window.Load(folder);
        ASSERT_TRUE(order.contains(window.ImageURL));
        EXPECT_EQ(window.DirPlayList,
                  QStringList{folder + "=" + QString::number(order.indexOf(window.ImageURL))});
        seen.insert(window.ImageURL);
    }
    EXPECT_GT(seen.size(), 1);
}

TEST_F(Loader, FolderScriptRuns) {
    const QString picture = Jpeg("pic.jpg", 300, 200);
    Write("f/x.txt", "x");
    // The folder holds only a text file and the script, so the picture comes from running the
    // script, and its local picture gets the file's day.
    const QString script = SetImageScript("f/s.script", picture, "http://page.example/", "From a script");
    window.Load(dir.filePath("f"));
    EXPECT_EQ(window.ImageURL, picture);
    EXPECT_EQ(window.ImageCommand, "http://page.example/");
    EXPECT_EQ(window.ImageCaption, "From a script" + FileDate);
    EXPECT_EQ(window.History.value(0).Item, dir.filePath("f"));
    Q_UNUSED(script);
}

// ---- reloads ----

TEST_F(Loader, ResizeReloadsTheShownPictureWithoutFadesOrHistory) {
    QStringList pictures;
    for (const char* name : {"p1.jpg", "p2.jpg"})
        pictures.append(Jpeg(QStringLiteral("f/") + name, 400, 300));
    const QString folder = dir.filePath("f");
    // The second picture is shown while the stored position points elsewhere, so a resize must
    // reload what is shown.
    window.ImageURL = pictures[1];
    window.DirPlayList = {folder + "=7"};
    window.IsResize = true;
    // 400 × 300 fitted to 200 gives 200 × 150.
    window.MaxSize = 200;
    window.Load(folder);
    // No fades and no history entry, and SetIsResize switches the flag back off.
    EXPECT_EQ(window.Log->Calls, Concat({HandOver, {"SetIsResize"}, {"HideLoading", "ClearCurLoader"}}));
    EXPECT_EQ(window.ImageURL, pictures[1]);
    EXPECT_EQ(window.Picture.size(), QSize(200, 150));
    EXPECT_EQ(window.ImageCaption, "p2" + FileDate);
    EXPECT_FALSE(window.IsResize);
    EXPECT_EQ(window.DirPlayList, QStringList{folder + "=7"}); // neither read nor written
    EXPECT_TRUE(window.History.isEmpty());
}

struct ReplayCase {
    const char* name;
    bool resize;
};
void PrintTo(const ReplayCase& c, std::ostream* os) {
    *os << c.name;
}

class ScriptReplay : public Loader, public ::testing::WithParamInterface<ReplayCase> {};

// The script is not run: the picture, caption and page the window shows are loaded again.
TEST_P(ScriptReplay, RunsNoScriptAndAddsNoHistory) {
    TestHttpServer server;
    server.Reply("/p.jpg", EncodeJpeg(ColourPattern(1024, 640)), 200, "image/jpeg");
    // The script would ask for /page if it ran, so zero requests show it did not.
    const QString script =
        Script("s.script", "begin\r\n  DownloadHTML('" + server.Url("/page") + "');\r\nend;");
    window.ImageURL = server.Url("/p.jpg");
    window.ImageCaption = "Shown caption";
    window.ImageCommand = "http://page.example/";
    window.IsResize = GetParam().resize;
    window.IsHistory = !GetParam().resize;
    window.Load(script);
    // A resize skips the fades that a history reload keeps.
    const QStringList withoutFades = Concat({HandOver, {"SetIsResize"}});
    const QStringList withFades = Concat({{"FadeIn"}, withoutFades, {"FadeOut"}});
    EXPECT_EQ(window.Log->Calls, Concat({GetParam().resize ? withoutFades : withFades, NothingHandedOver}));
    EXPECT_EQ(server.RequestCount("/page"), 0);
    // The shown address is fetched again, once.
    EXPECT_EQ(server.RequestCount("/p.jpg"), 1);
    EXPECT_EQ(window.ImageCaption, "Shown caption");
    EXPECT_EQ(window.ImageCommand, "http://page.example/");
    EXPECT_EQ(window.ImageType, itWeb);
    EXPECT_TRUE(window.History.isEmpty());
}

const ReplayCase replayCases[] = {{"Resize", true}, {"History", false}};
INSTANTIATE_TEST_SUITE_P(Load, ScriptReplay, ::testing::ValuesIn(replayCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Loader, WebPicturesGoThroughTheProcessCache) {
    // The loader reaches this cache through the owner set on the window.
    TImageCache cache(dir.filePath("Cache"));
    cache.SetEnabled(true);
    QElapsedTimer timer;
    timer.start();
    while (!cache.Ready() && timer.elapsed() < 30000) // nothing is stored before the first count
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(cache.Ready());
    TLoaderOwner owner(&cache);
    window.Owner = &owner;
    TestHttpServer server;
    server.Reply("/p.jpg", EncodeJpeg(ColourPattern(300, 200)), 200, "image/jpeg");
    window.Load(server.Url("/p.jpg"));
    window.IsHistory = true; // a history reload fetches the address again: from the cache
    window.Load(server.Url("/p.jpg"));
    // One request for two loads: the second picture came from the cache.
    EXPECT_EQ(server.RequestCount("/p.jpg"), 1);
    EXPECT_EQ(window.Log->Calls,
              Concat({FullLoad, {"FadeIn"}, HandOver, {"SetIsResize", "FadeOut"}, NothingHandedOver}));
    // 300 × 200 fitted to 500 gives 200 × 500 / 300 = 333.3, so 333.
    EXPECT_EQ(window.Picture.size(), QSize(500, 333));
}

TEST_F(Loader, ResizeOfAScriptsLocalPictureAppendsTheDateAgain) {
    const QString picture = Jpeg("local.jpg", 300, 200);
    // The caption "Never run" must not appear, since a resize loads the shown picture without
    // running the script.
    const QString script = SetImageScript("s.script", picture, "http://page.example/", "Never run");
    window.ImageURL = picture;
    window.ImageCaption = "Local" + FileDate;
    window.IsResize = true;
    window.Load(script);
    // The shown caption already ends with the day, and the reload appends it once more.
    EXPECT_EQ(window.ImageCaption, "Local" + FileDate + FileDate);
}

// ---- scripts ----

TEST_F(Loader, ScriptGivingThePictureShownDoesNothing) {
    const QString picture = Jpeg("same.jpg", 300, 200);
    window.ImageURL = picture;
    // The script names the picture already shown, so nothing is handed over and the loading text
    // keeps "Loading...".
    window.Load(SetImageScript("s.script", picture, "http://page.example/", "Same"));
    EXPECT_EQ(window.Log->Calls, NothingHandedOver);
    EXPECT_TRUE(window.History.isEmpty());
    EXPECT_EQ(window.LoadingText, "Loading...");
}

TEST_F(Loader, ScriptWithoutSetImageUrlDoesNothing) {
    window.ImageURL = "http://shown.example/p.jpg";
    // An empty body gives no picture, which is no failure: no loading-failed text is set.
    window.Load(Script("s.script", "begin\r\nend;"));
    EXPECT_EQ(window.Log->Calls, NothingHandedOver);
}

TEST_F(Loader, BlankCaptionBecomesNonameAndTheLastCallWins) {
    const QString first = Jpeg("first.jpg", 300, 200);
    const QString second = Jpeg("second.jpg", 300, 200);
    // The second caption is spaces around a tab (#9 is the tab's character code in the script). A
    // blank caption becomes Noname, and the later call's picture and page win.
    window.Load(Script("s.script", QStringLiteral("begin\r\n"
                                                  "  SetImageURL('%1', 'http://one.example/', 'One');\r\n"
                                                  "  SetImageURL('%2', 'http://two.example/', ' '#9'  ');\r\n"
                                                  "end;")
                                       .arg(first, second)));
    EXPECT_EQ(window.ImageURL, second);
    EXPECT_EQ(window.ImageCommand, "http://two.example/");
    EXPECT_EQ(window.ImageCaption, "Noname" + FileDate);
}

TEST_F(Loader, ScriptOverItsTimeBudgetFails) {
    const QString script = Script("loop.script", "var i: Integer;\r\nbegin\r\n  i := 0;\r\n"
                                                 "  while True do\r\n    i := i + 1;\r\nend;");
    // The budget is set on the loader before it starts; the endless loop must then end the load as
    // a failure.
    window.Load(script, [](TImageLoader& loader) { loader.ScriptTimeBudget = 200; });
    EXPECT_EQ(window.Log->Calls, FailedLoad);
}

TEST_F(Loader, ScriptFileLargerThanAnyScriptFailsUnread) {
    const QString picture = Jpeg("p.jpg", 300, 200);
    // A working script behind a comment that takes it past the bound by one byte, and at the bound.
    const QString head = QStringLiteral("unit Test;\r\n{");
    const QString tail =
        QStringLiteral("}\r\nprocedure Main;\r\nbegin\r\n  SetImageURL('%1', '', 'C');\r\nend;\r\n\r\nend.")
            .arg(picture);
    // Chosen so head, fill and tail make exactly MaxSourceFileSize bytes; each x is one UTF-8
    // byte.
    const qint64 fill = script::MaxSourceFileSize - head.toUtf8().size() - tail.toUtf8().size();
    const QString over = Write("over.script", (head + QString(fill + 1, u'x') + tail).toUtf8());
    // One byte over the bound: the load fails without the script being run.
    window.Load(over);
    EXPECT_EQ(window.Log->Calls, FailedLoad);

    const QString at = Write("at.script", (head + QString(fill, u'x') + tail).toUtf8());
    window.Load(at);
    EXPECT_EQ(window.ImageURL, picture);
}

struct LoopCase {
    const char* name;
    std::function<QString(Loader& f, TestHttpServer& server)> make;
    int runs; // how often the script ran before the bound stopped it
};
void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << c.name;
}

class LoadsLeadingBack : public Loader, public ::testing::WithParamInterface<LoopCase> {};

// Each run of the script asks for /count once, so the server's count tells how many times it ran
// before the nesting bound ended the load.
TEST_P(LoadsLeadingBack, StopAtTheNestingBoundAndFail) {
    TestHttpServer server;
    server.Reply("/count", "counted");
    window.ImageURL = "http://shown.example/p.jpg";
    window.Load(GetParam().make(*this, server));
    EXPECT_EQ(window.Log->Calls, FailedLoad);
    EXPECT_EQ(server.RequestCount("/count"), GetParam().runs);
}

const LoopCase loopCases[] = {
    {"ScriptGivesItsOwnFile",
     [](Loader& f, TestHttpServer& server) {
         // The script's own path, handed over as the picture, so loading it runs the script again.
         const QString path = f.dir.filePath("self.script");
         return f.Script(
             "self.script",
             QStringLiteral("begin\r\n  DownloadHTML('%1');\r\n  SetImageURL('%2', '', 'Me');\r\nend;")
                 .arg(server.Url("/count"), path));
     },
     TImageLoader::MaxLoadNesting},
    // The folder's script never calls SetImageURL: its own path stays the address, loaded again
    // and again.
    {"FolderScriptWithoutSetImageUrl",
     [](Loader& f, TestHttpServer& server) {
         f.Script("f/quiet.script",
                  QStringLiteral("begin\r\n  DownloadHTML('%1');\r\nend;").arg(server.Url("/count")));
         return f.dir.filePath("f");
     },
     TImageLoader::MaxLoadNesting - 1},
};
INSTANTIATE_TEST_SUITE_P(Load, LoadsLeadingBack, ::testing::ValuesIn(loopCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- superseded loads and removed windows ----

TEST_F(Loader, SupersededLoadHandsNothingOverAndKeepsTheNewerLoader) {
    const QString item = Jpeg("p.jpg", 300, 200);
    TImageLoader newer(nullptr);
    // DontUpdate marks the load as superseded, so it must hand nothing over.
    const QPointer<TImageLoader> loader =
        window.StartLoader(item, [](TImageLoader& l) { l.DontUpdate = true; });
    // Set while the load runs, so at its end the loader finds another one in CurLoader.
    window.CurLoader = &newer;
    ASSERT_TRUE(loadertest::WaitUntilDestroyed(loader));
    EXPECT_EQ(window.Log->Calls, NothingHandedOver);
    EXPECT_EQ(window.CurLoader, &newer);
    EXPECT_TRUE(window.Picture.isNull());
    EXPECT_FALSE(window.LoadingVisible); // hidden even though the newer load still runs
}

TEST_F(Loader, NoItemOnlyClearsCurLoader) {
    // An empty item starts no load: only the current loader is cleared.
    window.Load(QString());
    EXPECT_EQ(window.Log->Calls, QStringList{"ClearCurLoader"});
    EXPECT_EQ(window.CurLoader, nullptr);
}

TEST_F(Loader, NoWindowEndsAtOnce) {
    // With no window to hand over to, the loader still ends and is destroyed.
    const QPointer<TImageLoader> loader = loadertest::TestLoaders().Start(nullptr, Jpeg("p.jpg", 30, 20));
    EXPECT_TRUE(loadertest::WaitUntilDestroyed(loader));
}

TEST_F(Loader, SeveralWindowsLoadAtOnce) {
    // Six loads run at once, each window with its own MaxSize, so a mixed-up hand-over shows as a
    // wrong width.
    std::vector<std::unique_ptr<TestWindow>> windows;
    std::vector<QPointer<TImageLoader>> loaders;
    for (int i = 0; i < 6; ++i) {
        windows.push_back(std::make_unique<TestWindow>());
        windows.back()->MaxSize = 100 + 10 * i;
        loaders.push_back(windows.back()->StartLoader(Jpeg(QStringLiteral("p%1.jpg").arg(i), 800, 600)));
    }
    for (auto& loader : loaders)
        ASSERT_TRUE(loadertest::WaitUntilDestroyed(loader));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(windows[i]->Log->Calls, FullLoad);
        // 800 × 600 fitted to MaxSize gives that width, such as 100 for the first window.
        EXPECT_EQ(windows[i]->Picture.width(), 100 + 10 * i);
    }
}

} // namespace
