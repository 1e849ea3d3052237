/*
 * Tests that slow HTTP downloads, and loaders running scripts or downloads, can be stopped by
 * something other than the read time-out. The fixture's server streams one byte every 200 ms on
 * /trickle. The parametrised test ends the request in one of three ways once three bytes have
 * arrived: a total time-out, the client's cancel callback, or a cancel scope on the calling
 * thread. It then checks the failure reason. The loader tests pump the Qt event loop until a
 * download or script is running, then drop the result, delete the window or stop every load
 * through the owner, and check which window calls were made.
 */
#include "HttpClient.h"
#include "ImageLoader.h"
#include "LoaderTestSupport.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using loadertest::TestWindow;
using testsupport::TestHttpServer;

// A server that sends one byte every 200 ms, well within any read time-out, until the client
// goes or the test ends.
class Trickle : public ::testing::Test {
protected:
    std::atomic<bool> ending{false};
    std::atomic<int> sent{0};
    TestHttpServer server; // goes first: its handlers use the counters

    void SetUp() override {
        server.Handle("/trickle", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("text/html", [this](size_t, httplib::DataSink& sink) {
                // Once the test is ending, the provider finishes the response instead of sleeping
                // again, so the server's worker is not left streaming to no one.
                if (ending) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                ++sent;
                // The result of write is handed back, so a client that has gone ends the provider
                // on its next call.
                return sink.write("x", 1);
            });
        });
    }
    // Runs before the fixture's members are destroyed, so the provider stops on its next call
    // while the server is still alive.
    void TearDown() override { ending = true; }
};

enum class StopBy { TotalTimeout, ClientFlag, ThreadScope };

struct StopCase {
    const char* name;
    StopBy by;
    THttpFailure reason;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

const StopCase stopCases[] = {
    {"totalTimeout", StopBy::TotalTimeout, THttpFailure::Timeout},
    {"clientFlag", StopBy::ClientFlag, THttpFailure::Cancelled},
    {"threadScope", StopBy::ThreadScope, THttpFailure::Cancelled},
};

class TrickleStop : public Trickle, public ::testing::WithParamInterface<StopCase> {};

TEST_P(TrickleStop, EndsARequestThatTheReadTimeOutNeverEnds) {
    const StopCase& c = GetParam();
    TIdHTTP http;
    http.ReadTimeout = 30000;
    // A 1500 ms limit lets about seven 200 ms bytes through, so the check for three bytes below
    // still holds in this case.
    http.TotalTimeout = c.by == StopBy::TotalTimeout ? 1500 : 0;
    std::atomic<bool> stop{false};
    if (c.by == StopBy::ClientFlag)
        http.Cancelled = [&] {
            return stop.load();
        };
    // The scope is installed on this thread, the one that calls Get. Its condition can only become
    // true in the ThreadScope case.
    THttpCancelScope scope([&] { return c.by == StopBy::ThreadScope && stop.load(); });
    std::thread stopper([&] {
        // Waits for three bytes, or for the test to end if Get returned early, so the thread
        // always finishes and can be joined.
        while (sent < 3 && !ending)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stop = true;
    });
    try {
        http.Get(server.Url("/trickle"));
        ADD_FAILURE() << "no failure";
    } catch (const EHTTPError& e) {
        EXPECT_EQ(e.Reason(), c.reason) << e.what();
    }
    // Set before the join: if Get failed before three bytes came, this is what lets the stopper
    // leave its loop.
    ending = true;
    stopper.join();
    EXPECT_GE(sent.load(), 3) << "the bytes came";
}

INSTANTIATE_TEST_SUITE_P(Http, TrickleStop, ::testing::ValuesIn(stopCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Trickle, TheDefaultTotalLimitIsMinutesAndAScopeEndsOnlyItsOwnThread) {
    // The default total limit lies between one and ten minutes.
    EXPECT_GE(TIdHTTP().TotalTimeout, 60000);
    EXPECT_LE(TIdHTTP().TotalTimeout, 600000);
    const THttpCancelScope outer([] { return true; });
    // Scopes are per thread: while outer is alive here, another thread sees none.
    std::thread other([&] { EXPECT_EQ(THttpCancelScope::Current(), nullptr); });
    other.join();
    ASSERT_NE(THttpCancelScope::Current(), nullptr);
    EXPECT_TRUE((*THttpCancelScope::Current())());
}

// A loader whose result is dropped, or whose window goes, stops its script and download.
class LoaderStop : public Trickle {
protected:
    QTemporaryDir dir;
    QString Script(const QString& body, const QString& name = "s.script") {
        const QString path = dir.filePath(name);
        testsupport::WriteBytes(
            path, (QStringLiteral("unit Test;\r\n\r\nprocedure Main;\r\n") + body + "\r\n\r\nend.").toUtf8());
        return path;
    }
    // Waits, answering the loader's calls, until the condition holds.
    static void Spin(const std::function<bool()>& done) {
        // Each turn handles pending events for at most 5 ms, so the loader's calls into the window
        // are answered while waiting.
        while (!done())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

TEST_F(LoaderStop, DroppingTheResultStopsTheScriptsDownload) {
    TestWindow window;
    const QPointer<TImageLoader> loader = window.StartLoader(
        Script(QStringLiteral("begin\r\n  DownloadHTML('%1');\r\nend;").arg(server.Url("/trickle"))));
    Spin([&] { return sent > 0; });
    // Marks the result as unwanted. The loader must then stop its download and destroy itself
    // within 20 s, showing no failure.
    loader->DontUpdate = true;
    ASSERT_TRUE(loadertest::WaitUntilDestroyed(loader, 20000));
    EXPECT_EQ(window.Log->Calls, QStringList({"HideLoading", "ClearCurLoader"})) << "no failure shown";
}

TEST_F(LoaderStop, DroppingTheResultStopsARunningScript) {
    // The script fetches a page just before its endless loop: once the server has seen the request,
    // the script is running.
    server.Reply("/started", "started");
    TestWindow window;
    const QPointer<TImageLoader> loader = window.StartLoader(
        Script(QStringLiteral("var i: Integer;\r\nbegin\r\n  DownloadHTML('%1');\r\n  i := 0;\r\n"
                              "  while True do\r\n    i := i + 1;\r\nend;")
                   .arg(server.Url("/started"))));
    // The endless loop can only end by being stopped, so this test checks that a running script is
    // aborted.
    Spin([&] { return server.RequestCount("/started") > 0; });
    loader->DontUpdate = true;
    ASSERT_TRUE(loadertest::WaitUntilDestroyed(loader, 20000));
    EXPECT_EQ(window.Log->Calls, QStringList({"HideLoading", "ClearCurLoader"}));
}

TEST_F(LoaderStop, ARemovedWindowStopsThePictureDownload) {
    auto* removed = new TestWindow;
    const std::shared_ptr<loadertest::CallLog> log = removed->Log;
    const QPointer<TImageLoader> loader = removed->StartLoader(server.Url("/trickle"));
    Spin([&] { return sent > 0; });
    // The log is shared, so it outlives the window. Its size is compared afterwards to prove the
    // loader made no call to the deleted window.
    const qsizetype before = log->Calls.size();
    delete removed;
    ASSERT_TRUE(loadertest::WaitUntilDestroyed(loader, 20000));
    EXPECT_EQ(log->Calls.size(), before);
}

TEST_F(LoaderStop, TheOwnerStopsEveryRunningLoadAndWaitsForIt) {
    TLoaderOwner owner(nullptr);
    TestWindow first, second;
    first.Owner = second.Owner = &owner;
    server.Reply("/started", "started");
    const QString endless =
        Script(QStringLiteral("var i: Integer;\r\nbegin\r\n  DownloadHTML('%1');\r\n  i := 0;\r\n"
                              "  while True do\r\n    i := i + 1;\r\nend;")
                   .arg(server.Url("/started")),
               "endless.script");
    first.StartLoader(endless);
    second.StartLoader(
        Script(QStringLiteral("begin\r\n  DownloadHTML('%1');\r\nend;").arg(server.Url("/trickle"))));
    // Both are running: the endless script has fetched its page, the other one's page is coming.
    Spin([&] { return sent > 0 && server.RequestCount("/started") > 0; });
    // Both loads must be counted as running before StopAll. WaitAll must then see them finish
    // within 20 s.
    EXPECT_EQ(owner.RunningCount(), 2);
    owner.StopAll();
    ASSERT_TRUE(owner.WaitAll(20000));
    EXPECT_EQ(owner.RunningCount(), 0);
    for (const TestWindow* window : {&first, &second}) {
        EXPECT_FALSE(window->LastResult.Failed);
        EXPECT_EQ(window->Log->Calls, QStringList({"HideLoading", "ClearCurLoader"})) << "no failure shown";
    }
    // Only the endless script was aborted mid-run, so its cause is checked separately.
    EXPECT_EQ(first.LastResult.Cause, "Script aborted");
}

} // namespace
