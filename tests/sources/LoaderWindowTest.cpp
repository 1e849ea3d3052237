// When a load reads its window, and a window that goes while its load runs.
#include "ImageLoader.h"
#include "LoaderTestSupport.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace {

using loadertest::ColourPattern;
using loadertest::EncodeJpeg;
using loadertest::TestWindow;
using testsupport::TestHttpServer;

const QStringList HandOverSteps = {
    "SetIsEmpty",      "HideLoading",     "SetImageURL",     "SetPicture",
    "SetImageType",    "SetImageCommand", "SetRealWidth",    "SetRealHeight",
    "SetImageCaption", "NormalizeImage",  "SetCurPlayCount",
};
const QStringList End = {"HideLoading", "ClearCurLoader"};
const QStringList RefitOnly = loadertest::HandOverCalls + QStringList{"SetIsResize"} + End;

class LoaderWindow : public ::testing::Test {
public:
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        testsupport::WriteBytes(path, bytes);
        return path;
    }
    QString Picture() { return Write("p.jpg", jpeg); }
    // A script that fetches the page, then hands over the picture address.
    QString PageScript(const QString& page, const QString& picture) {
        return Write("s.script",
                     QStringLiteral("unit Test;\r\n\r\nprocedure Main;\r\nbegin\r\n"
                                    "  DownloadHTML('%1');\r\n  SetImageURL('%2', '%1', 'Caption');\r\n"
                                    "end;\r\n\r\nend.")
                         .arg(page, picture)
                         .toUtf8());
    }
    // The server's answer for the path, held until the test releases it; returns its address.
    QString Hold(const std::string& path, const QByteArray& body, const std::string& type) {
        held = path;
        server.Hold(path, body, type);
        return server.Url(QString::fromStdString(path));
    }
    // Runs the event loop (the load asks its window on this thread) until the held path is asked for.
    bool WaitUntilAsked() const {
        const QDeadlineTimer deadline(30000);
        while (server.RequestCount(held) == 0) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    QTemporaryDir dir;
    TestHttpServer server;
    std::string held;
    const QByteArray jpeg = EncodeJpeg(ColourPattern(1024, 640), 90);
};

// ---- the window changes while the load does its own work ----

struct ChangeCase {
    const char* name;
    // Makes the item, whose load waits for the held answer.
    std::function<QString(LoaderWindow& f, TestWindow& window)> item;
    std::function<void(LoaderWindow& f, TestWindow& window)> change; // made while the answer is held
    QStringList calls;
    QSize picture; // the window's picture afterwards
};
void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class ChangedDuringTheWork : public LoaderWindow, public ::testing::WithParamInterface<ChangeCase> {};

// What the window is when the load's work is done counts, not what it was when the load started.
TEST_P(ChangedDuringTheWork, IsSeenByTheReadsAfterIt) {
    const ChangeCase& c = GetParam();
    TestWindow window;
    const QPointer<TImageLoader> loader = window.StartLoader(c.item(*this, window));
    ASSERT_TRUE(WaitUntilAsked());
    c.change(*this, window);
    server.Release(held);
    ASSERT_TRUE(loadertest::WaitUntilDestroyed(loader));
    EXPECT_EQ(window.Log->Calls, c.calls);
    EXPECT_EQ(window.Picture.size(), c.picture);
    EXPECT_TRUE(window.History.isEmpty());
}

const ChangeCase changeCases[] = {
    // As "Set real size on/off" does: the picture is fitted, and only re-fits the one shown.
    {"RealSizeSwitchedOffDuringTheDownload",
     [](LoaderWindow& f, TestWindow& window) {
         window.RealSize = true;
         return f.Hold("/p.jpg", f.jpeg, "image/jpeg");
     },
     [](LoaderWindow&, TestWindow& window) {
         window.RealSize = false;
         window.IsResize = true;
     },
     RefitOnly, QSize(500, 312)},
    // Another load handed the script's picture over meanwhile: nothing more to show.
    {"ScriptsPictureShownDuringItsRun",
     [](LoaderWindow& f, TestWindow& window) {
         window.ImageURL = f.server.Url("/before.jpg");
         return f.PageScript(f.Hold("/page", "<html></html>", "text/html"), f.server.Url("/now.jpg"));
     },
     [](LoaderWindow& f, TestWindow& window) { window.ImageURL = f.server.Url("/now.jpg"); }, End,
     QSize(0, 0)},
};
INSTANTIATE_TEST_SUITE_P(Load, ChangedDuringTheWork, ::testing::ValuesIn(changeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture file's load looks at its window once, when the picture is in: what changes right after
// that look waits for the next read. The fit keeps the size it saw; whether the window only re-fits
// is read as the fade would start.
TEST_F(LoaderWindow, ChangesRightAfterTheLookWaitForTheNextRead) {
    TestWindow window;
    window.AfterSnapshot = [&window] {
        window.MaxSize = 100;
        window.IsResize = true;
    };
    window.Load(Picture());
    EXPECT_EQ(window.Picture.size(), QSize(500, 312));
    EXPECT_EQ(window.Log->Calls, RefitOnly);
    EXPECT_TRUE(window.History.isEmpty());
}

// ---- a window that goes while its load runs ----

struct GoneCase {
    const char* name;
    // Starts the load and returns once the window may go; it may have gone already.
    std::function<QPointer<TImageLoader>(LoaderWindow& f, TestWindow* window)> start;
    QStringList calls; // what the window was told before it went
};
void PrintTo(const GoneCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowGone : public LoaderWindow, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(WindowGone, IsNeverTouchedAgain) {
    auto* window = new TestWindow;
    const std::shared_ptr<loadertest::CallLog> log = window->Log;
    const QPointer<TestWindow> alive = window;
    const QPointer<TImageLoader> loader = GetParam().start(*this, window);
    delete alive.data();
    ASSERT_TRUE(loadertest::WaitUntilDestroyed(loader));
    EXPECT_EQ(log->Calls, GetParam().calls);
}

// Starts the load and waits, answering its calls, until the window has deleted itself.
QPointer<TImageLoader> LoadUntilGone(TestWindow* window, const QString& item) {
    QPointer<TImageLoader> loader = window->StartLoader(item);
    EXPECT_TRUE(loadertest::WaitUntilDestroyed(window, 30000));
    return loader;
}

// Starts the load and waits until it asks for the held answer.
QPointer<TImageLoader> LoadUntilAsked(LoaderWindow& f, TestWindow* window, const QString& item) {
    QPointer<TImageLoader> loader = window->StartLoader(item);
    EXPECT_TRUE(f.WaitUntilAsked());
    return loader;
}

const GoneCase goneCases[] = {
    {"WhileItsPictureDownloads",
     [](LoaderWindow& f, TestWindow* window) {
         return LoadUntilAsked(f, window, f.Hold("/p.jpg", f.jpeg, "image/jpeg"));
     },
     {}},
    {"WhileItsScriptRuns",
     [](LoaderWindow& f, TestWindow* window) {
         return LoadUntilAsked(
             f, window, f.PageScript(f.Hold("/page", "<html></html>", "text/html"), f.server.Url("/p.jpg")));
     },
     {}},
    // The look ends the call it is made in: the window goes before the load's next call.
    {"RightAfterTheLoadLooked",
     [](LoaderWindow& f, TestWindow* window) {
         window->AfterSnapshot = [window] {
             delete window;
         };
         return LoadUntilGone(window, f.Picture());
     },
     {}},
    {"InItsFade",
     [](LoaderWindow& f, TestWindow* window) {
         window->OnFadeIn = [window] {
             delete window;
         };
         return LoadUntilGone(window, f.Picture());
     },
     {"FadeIn"}},
};
INSTANTIATE_TEST_SUITE_P(Load, WindowGone, ::testing::ValuesIn(goneCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
