// Picture downloads through the download cache, against a real HTTP server on 127.0.0.1 and a real
// cache folder.
#include "ImageCache.h"
#include "ScriptUtils.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using testsupport::TestHttpServer;

QByteArray JpegPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // The colour changes with position, so the encoder has real content to store; for 40×30 the
    // channels reach at most 39*5=195 and 29*7=203, both within 0..255.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 5, y * 7, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Without a JPEG writer no test here can build its picture, so this stops the test instead of
    // returning empty bytes.
    if (!image.save(&buffer, "JPG"))
        throw std::runtime_error("no JPEG writer");
    return bytes;
}

class PictureDownload : public ::testing::Test {
protected:
    void SetUp() override {
        cache = std::make_unique<TImageCache>(temp.path() + "/Cache");
        cache->SetEnabled(true);
        // Nothing is saved before the first count of the folder has finished.
        QElapsedTimer timer;
        timer.start();
        // Polls for up to 30 seconds, handling events in 5 ms slices, because the cache only
        // becomes Ready after its first count of the folder.
        while (!cache->Ready() && timer.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        ASSERT_TRUE(cache->Ready());
    }

    QString Url(const std::string& path) const { return server.Url(QString::fromStdString(path)); }
    QString CachedFile(const QString& url) const { return cache->GetCacheFileName(url); }

    TestHttpServer server;
    QTemporaryDir temp;
    std::unique_ptr<TImageCache> cache;
    // Built anew for each test, so every test compares against the same 40×30 JPEG bytes.
    const QByteArray picture = JpegPicture(40, 30);
};

TEST_F(PictureDownload, FreshPictureIsStoredAndThenServedFromTheCache) {
    server.Reply("/pics/sun.jpg", picture, 200, "image/jpeg");
    const QString url = Url("/pics/sun.jpg");

    const TDownloadedImage fetched = DownloadImage(url, cache.get());
    EXPECT_EQ(fetched.Size, QSize(40, 30));
    EXPECT_EQ(fetched.Bytes, picture);
    EXPECT_FALSE(fetched.FromCache);
    EXPECT_EQ(testsupport::ReadBytes(CachedFile(url)), picture);
    EXPECT_EQ(cache->FileCount(), 1);

    // The second call is answered from the stored file, so the server still counts a single
    // request.
    const TDownloadedImage cached = DownloadImage(url, cache.get());
    EXPECT_TRUE(cached.FromCache);
    EXPECT_EQ(cached.Size, QSize(40, 30));
    EXPECT_EQ(cached.Bytes, picture);
    EXPECT_EQ(server.RequestCount(), 1);
}

TEST_F(PictureDownload, AddressInTheCacheMakesNoRequest) {
    const QString url = Url("/pics/moon.jpg"); // the server would answer 404
    // The file is written by hand at the name the cache would use; DownloadImage takes it from
    // there and never asks the server.
    testsupport::WriteBytes(CachedFile(url), JpegPicture(7, 9));
    const TDownloadedImage image = DownloadImage(url, cache.get());
    EXPECT_TRUE(image.FromCache);
    EXPECT_EQ(image.Size, QSize(7, 9));
    EXPECT_EQ(server.RequestCount(), 0);
}

TEST_F(PictureDownload, NonPictureIsStoredAndLeavesThePictureWithoutASize) {
    const QByteArray page = "<html>This picture has moved</html>";
    server.Reply("/pics/gone.jpg", page);
    const QString url = Url("/pics/gone.jpg");

    const TDownloadedImage image = DownloadImage(url, cache.get());
    // Empty means no picture size was found, yet the page's bytes are still returned and stored.
    EXPECT_TRUE(image.Empty());
    EXPECT_EQ(image.Bytes, page);
    EXPECT_EQ(testsupport::ReadBytes(CachedFile(url)), page);

    // A cached file that does not load as a picture is fetched again.
    server.Reply("/pics/gone.jpg", picture, 200, "image/jpeg");
    const TDownloadedImage again = DownloadImage(url, cache.get());
    EXPECT_FALSE(again.FromCache);
    EXPECT_EQ(again.Size, QSize(40, 30));
    EXPECT_EQ(testsupport::ReadBytes(CachedFile(url)), picture);
    EXPECT_EQ(server.RequestCount(), 2);
}

struct NoPictureCase {
    const char* name;
    std::function<QByteArray()> body;
};

void PrintTo(const NoPictureCase& c, std::ostream* os) {
    *os << c.name;
}

// Reuses the download fixture and adds one body per case from noPictureCases.
class NoPicture : public PictureDownload, public ::testing::WithParamInterface<NoPictureCase> {};

TEST_P(NoPicture, IsStoredAsItCameButHasNoSize) {
    const QByteArray body = GetParam().body();
    server.Reply("/p.jpg", body, 200, "image/jpeg");
    const QString url = Url("/p.jpg");
    const TDownloadedImage image = DownloadImage(url, cache.get());
    EXPECT_TRUE(image.Empty());
    EXPECT_EQ(image.Bytes, body);
    EXPECT_TRUE(QFileInfo(CachedFile(url)).isFile());
    EXPECT_EQ(testsupport::ReadBytes(CachedFile(url)), body);
}

const NoPictureCase noPictureCases[] = {
    {"empty body",
     [] {
         return QByteArray();
     }},
    {"only the start marker",
     [] {
         // Only the two-byte JPEG start marker, with nothing after it.
         return QByteArray("\xFF\xD8");
     }},
    {"cut off before the frame header",
     [] {
         // The first 100 bytes of a valid 40×30 JPEG.
         return JpegPicture(40, 30).left(100);
     }},
    {"a PNG picture",
     [] {
         QByteArray bytes;
         QBuffer buffer(&bytes);
         buffer.open(QIODevice::WriteOnly);
         // A valid picture, but this case expects DownloadImage to give it no size.
         QImage(8, 8, QImage::Format_RGB32).save(&buffer, "PNG");
         return bytes;
     }},
};

INSTANTIATE_TEST_SUITE_P(Download, NoPicture, ::testing::ValuesIn(noPictureCases));

TEST_F(PictureDownload, RequestSendsThePicturesOwnAddressAsReferer) {
    server.Redirect("/pics/old.jpg", "/pics/new.jpg");
    server.Reply("/pics/new.jpg", picture, 200, "image/jpeg");
    const QString url = Url("/pics/old.jpg");
    EXPECT_EQ(DownloadImage(url, cache.get()).Size, QSize(40, 30));
    // The redirected request must carry the same headers as the first one, and its Referer stays
    // the address first asked for.
    for (const char* path : {"/pics/old.jpg", "/pics/new.jpg"}) {
        const testsupport::TestHttpRequest request = server.LastRequest(path);
        EXPECT_EQ(request.Method, "GET") << path;
        EXPECT_EQ(request.Header("Referer"), url.toStdString()) << path;
        EXPECT_EQ(request.Header("Content-Type"), "image/jpeg") << path;
        EXPECT_EQ(request.Header("User-Agent"), "Mozilla/3.0") << path;
        EXPECT_EQ(request.Header("Accept"), "text/html, */*") << path;
        EXPECT_FALSE(request.HasHeader("Accept-Encoding")) << path;
    }
    // Stored under the address asked for, not the one redirected to.
    EXPECT_EQ(testsupport::ReadBytes(CachedFile(url)), picture);
}

TEST_F(PictureDownload, WorksWithoutACache) {
    server.Reply("/pics/sun.jpg", picture, 200, "image/jpeg");
    // With a null cache the picture is still fetched and decoded; FromCache is false and no
    // failure is reported.
    const TDownloadedImage image = DownloadImage(Url("/pics/sun.jpg"), nullptr);
    EXPECT_EQ(image.Size, QSize(40, 30));
    EXPECT_FALSE(image.FromCache);
    EXPECT_TRUE(image.Failure.isEmpty());
}

struct FailureCase {
    const char* name;
    // Sets the server up and gives the address to download.
    std::function<QString(TestHttpServer&)> prepare;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class FailedPictureDownload : public PictureDownload, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedPictureDownload, LeavesThePictureEmptyAndStoresNothing) {
    const QString url = GetParam().prepare(server);
    // Explicit timeouts are passed so that the "never answers" case ends instead of waiting on the
    // stalled server.
    const TDownloadedImage image = DownloadImage(url, cache.get(), TDownloadTimeouts{30000, 1000});
    EXPECT_TRUE(image.Empty());
    EXPECT_TRUE(image.Bytes.isEmpty());
    EXPECT_FALSE(image.Failure.isEmpty()) << "the failure keeps its cause";
    EXPECT_FALSE(image.FromCache);
    // A failed download must leave no file under the cache name and must not change the file
    // count.
    EXPECT_FALSE(QFileInfo::exists(CachedFile(url)));
    EXPECT_EQ(cache->FileCount(), 0);
}

const FailureCase failureCases[] = {
    {"not found",
     [](TestHttpServer& s) {
         s.Reply("/p.jpg", "missing", 404);
         return s.Url("/p.jpg");
     }},
    {"server error",
     [](TestHttpServer& s) {
         s.Reply("/p.jpg", "broken", 500);
         return s.Url("/p.jpg");
     }},
    {"never answers",
     [](TestHttpServer& s) {
         s.Stall("/p.jpg");
         return s.Url("/p.jpg");
     }},
    {"nothing listens",
     [](TestHttpServer&) {
         // A port with no listener, so the connection is refused before any HTTP takes place.
         return QStringLiteral("http://127.0.0.1:%1/p.jpg").arg(TestHttpServer::UnusedPort());
     }},
    {"sixteen redirects",
     [](TestHttpServer& s) {
         // Builds the chain r16 → r15 → … → r0, so sixteen redirects come before the picture at
         // r0, and the case expects the download to fail.
         for (int i = 1; i <= 16; ++i)
             s.Redirect("/r" + std::to_string(i), "/r" + std::to_string(i - 1));
         s.Reply("/r0", JpegPicture(4, 4), 200, "image/jpeg");
         return s.Url("/r16");
     }},
    {"over 100 MiB",
     [](TestHttpServer& s) {
         QByteArray huge = JpegPicture(4, 4);
         // Pads the small JPEG with 'x' up to 100*1048576+1 = 104857601 bytes, one byte past 100
         // MiB.
         huge.resize(100 * 1048576 + 1, 'x');
         s.Reply("/p.jpg", huge, 200, "image/jpeg");
         return s.Url("/p.jpg");
     }},
};

// Each failure case runs as its own test with a fresh fixture, server and cache.
INSTANTIATE_TEST_SUITE_P(Download, FailedPictureDownload, ::testing::ValuesIn(failureCases));

} // namespace
