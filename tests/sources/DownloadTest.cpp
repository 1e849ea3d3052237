// Page requests against a real HTTP server on 127.0.0.1: what the server receives, redirects, error
// statuses, time-outs, size bounds and how the page's bytes become text.
#include "HttpClient.h"
#include "ScriptUtils.h"
#include "TestHttpServer.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using testsupport::TestHttpServer;

// Each test gets its own TestHttpServer as a fixture member, and Url turns a path such as "/page"
// into a full address on that server.
class Download : public ::testing::Test {
protected:
    QString Url(const std::string& path) const { return server.Url(QString::fromStdString(path)); }

    TestHttpServer server;
};

// DownloadHTML adds a line break to a body that has none, so "hello" comes back as "hello\r\n".
// Besides the exact values of the four headers it sends, the request must not carry Referer,
// Accept-Encoding, Cookie or Authorization.
TEST_F(Download, PageRequestSendsItsHeadersAndNoOthers) {
    server.Reply("/page", "hello");
    EXPECT_EQ(DownloadHTML(Url("/page")), QStringLiteral("hello\r\n"));
    const testsupport::TestHttpRequest request = server.LastRequest("/page");
    EXPECT_EQ(request.Method, "GET");
    EXPECT_EQ(request.Header("Content-Type"), "text/html");
    EXPECT_EQ(request.Header("User-Agent"), "Mozilla/3.0");
    EXPECT_EQ(request.Header("Accept"), "text/html, */*");
    EXPECT_EQ(request.Header("Host"), "127.0.0.1:" + std::to_string(server.Port()));
    EXPECT_FALSE(request.HasHeader("Referer"));
    EXPECT_FALSE(request.HasHeader("Accept-Encoding"));
    EXPECT_FALSE(request.HasHeader("Cookie"));
    EXPECT_FALSE(request.HasHeader("Authorization"));
}

// The Referer and ContentType set on the client must reach both the first request and the one that
// follows the redirect. LastRequest reads what the server saw for each path, and the path is
// streamed into the message so a failure shows which hop lacked the header.
TEST_F(Download, ClientSendsItsRefererThroughRedirects) {
    server.Redirect("/old.jpg", "/new.jpg");
    server.Reply("/new.jpg", "x", 200, "image/jpeg");
    TIdHTTP http;
    http.ContentType = "image/jpeg";
    http.Referer = Url("/old.jpg");
    EXPECT_EQ(http.Get(Url("/old.jpg")), QByteArray("x"));
    for (const char* path : {"/old.jpg", "/new.jpg"}) {
        const testsupport::TestHttpRequest request = server.LastRequest(path);
        EXPECT_EQ(request.Header("Referer"), Url("/old.jpg").toStdString()) << path;
        EXPECT_EQ(request.Header("Content-Type"), "image/jpeg") << path;
    }
}

// The first download receives a cookie together with its redirect. Neither the redirected request
// nor a later, separate download may send it back. Requests() lists every request the server got,
// so one loop checks them all.
TEST_F(Download, CookiesAreNotKept) {
    server.Handle("/login", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Set-Cookie", "session=1; Path=/");
        response.set_redirect("/home");
    });
    server.Reply("/home", "home");
    EXPECT_EQ(DownloadHTML(Url("/login")), QStringLiteral("home\r\n"));
    EXPECT_EQ(DownloadHTML(Url("/home")), QStringLiteral("home\r\n"));
    for (const testsupport::TestHttpRequest& request : server.Requests())
        EXPECT_FALSE(request.HasHeader("Cookie")) << request.Path;
}

// hops is the number of redirects before /r0 answers, and followed is whether the download should
// succeed.
struct RedirectCase {
    int hops;
    bool followed;
};

// gtest uses this to print the parameter in test names and failure output, in place of raw bytes.
void PrintTo(const RedirectCase& c, std::ostream* os) {
    *os << c.hops << " redirects";
}

class Redirects : public Download, public ::testing::WithParamInterface<RedirectCase> {};

// The chain runs /rN to /rN-1 and so on down to /r0. For hops 2, /r2 redirects to /r1, /r1 to /r0,
// and /r0 answers "end", so the server counts 3 requests. With 0 hops the download starts at /r0
// itself. With 16 the client gives up before reaching /r0, so /r0 is never asked for.
TEST_P(Redirects, AreFollowedFifteenInARow) {
    const RedirectCase& c = GetParam();
    for (int i = 1; i <= c.hops; ++i)
        server.Redirect("/r" + std::to_string(i), "/r" + std::to_string(i - 1));
    server.Reply("/r0", "end");
    const QString start = Url("/r" + std::to_string(c.hops));
    if (c.followed) {
        EXPECT_EQ(DownloadHTML(start), QStringLiteral("end\r\n"));
        EXPECT_EQ(server.RequestCount(), c.hops + 1);
    } else {
        // FAIL only runs if DownloadHTML returns. An exception other than EHTTPError is not caught
        // here and fails the test.
        try {
            DownloadHTML(start);
            FAIL() << "no failure";
        } catch (const EHTTPError& e) {
            EXPECT_EQ(e.Reason(), THttpFailure::TooManyRedirects) << e.what();
        }
        EXPECT_EQ(server.RequestCount("/r0"), 0);
    }
}

// 15 and 16 sit on either side of the limit on redirects. 0 and 1 cover a plain request and a
// single hop.
INSTANTIATE_TEST_SUITE_P(Download, Redirects,
                         ::testing::Values(RedirectCase{0, true}, RedirectCase{1, true},
                                           RedirectCase{15, true}, RedirectCase{16, false}));

// viaRedirect makes the request start at /moved. message is the exact text the exception must
// carry, which is the status line.
struct StatusCase {
    const char* name;
    int status;
    bool viaRedirect;
    const char* message;
};

void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.name;
}

class ErrorStatus : public Download, public ::testing::WithParamInterface<StatusCase> {};

// Both routes are set up in every case, so one handler serves the direct request and the
// redirected one. The 301 reply carries no target, so it must fail like any other error status
// rather than be followed.
TEST_P(ErrorStatus, RaisesWithTheStatusLine) {
    const StatusCase& c = GetParam();
    server.Reply("/answer", "<html>error page</html>", c.status);
    server.Redirect("/moved", "/answer");
    try {
        DownloadHTML(Url(c.viaRedirect ? "/moved" : "/answer"));
        FAIL() << "no failure";
    } catch (const EIdHTTPProtocolException& e) {
        EXPECT_EQ(e.ErrorCode(), c.status);
        EXPECT_EQ(e.Reason(), THttpFailure::Protocol);
        EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
    }
}

const StatusCase statusCases[] = {
    {"not found", 404, false, "HTTP/1.1 404 Not Found"},
    {"server error", 500, false, "HTTP/1.1 500 Internal Server Error"},
    {"forbidden", 403, false, "HTTP/1.1 403 Forbidden"},
    {"redirect without a target", 301, false, "HTTP/1.1 301 Moved Permanently"},
    {"not found after a redirect", 404, true, "HTTP/1.1 404 Not Found"},
};

INSTANTIATE_TEST_SUITE_P(Download, ErrorStatus, ::testing::ValuesIn(statusCases));

// The server never answers. The download must fail with a Timeout reason and that exact message,
// and the server must have seen exactly one request, so it is not retried.
TEST_F(Download, ServerThatNeverAnswersTimesOut) {
    server.Stall("/silent");
    try {
        DownloadHTML(Url("/silent"), TDownloadTimeouts{30000, 1000});
        FAIL() << "no failure";
    } catch (const EHTTPError& e) {
        EXPECT_EQ(e.Reason(), THttpFailure::Timeout) << e.what();
        EXPECT_EQ(e.Message(), QStringLiteral("Read timed out."));
    }
    EXPECT_EQ(server.RequestCount("/silent"), 1);
}

// The read time-out bounds each wait for data, not the whole transfer.
TEST_F(Download, SlowButSteadyBodyArrivesWhole) {
    // The provider sleeps 600 ms, then writes ten digits at offsets 0, 10 and 20, and ends once
    // offset reaches 30. The whole body takes about 1.8 s, but no single pause lasts longer than
    // 600 ms, so the result is the 30 digits plus CRLF.
    server.Handle("/slow", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/html", [](size_t offset, httplib::DataSink& sink) {
            if (offset >= 30) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            sink.write("0123456789", 10);
            return true;
        });
    });
    EXPECT_EQ(DownloadHTML(Url("/slow"), TDownloadTimeouts{30000, 1000}),
              QStringLiteral("012345678901234567890123456789\r\n"));
}

// UnusedPort gives a port with no listener, so the failure must be a Connect failure with a
// non-empty message.
TEST_F(Download, PortWhereNothingListensFailsAtOnce) {
    const QString url = QStringLiteral("http://127.0.0.1:%1/page").arg(TestHttpServer::UnusedPort());
    try {
        DownloadHTML(url);
        FAIL() << "no failure";
    } catch (const EHTTPError& e) {
        EXPECT_EQ(e.Reason(), THttpFailure::Connect) << e.what();
        EXPECT_FALSE(e.Message().isEmpty());
    }
}

// Scripts choose the addresses; nothing but the web may be read through them.
TEST(DownloadAddress, OnlyWebAddressesAreFetched) {
    // ADD_FAILURE, unlike FAIL, does not return, so the loop still tries the remaining addresses
    // after one is wrongly fetched.
    for (const char* url :
         {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "not an address", ""}) {
        try {
            DownloadHTML(QString::fromLatin1(url));
            ADD_FAILURE() << url << " was fetched";
        } catch (const EHTTPError& e) {
            EXPECT_EQ(e.Reason(), THttpFailure::Other) << url << ": " << e.what();
            EXPECT_FALSE(e.Message().isEmpty());
        }
    }
}

// A file: address reached through a redirect from a web server must be refused as well, not only
// one given directly.
TEST_F(Download, RedirectToALocalFileIsRefused) {
    server.Redirect("/leak", "file:///etc/passwd");
    EXPECT_THROW(DownloadHTML(Url("/leak")), EHTTPError);
}

// chunked sends the body without a length up front, and fits says whether the Get should succeed.
struct SizeCase {
    const char* name;
    int bodySize;
    bool chunked;
    bool fits;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class BodySize : public Download, public ::testing::WithParamInterface<SizeCase> {};

// The bound is checked both against a response that announces its length and a chunked one sent in
// 300-byte pieces. For example, 1001 bytes chunked arrive as 300, 300, 300 and 101, and only the
// running total crosses 1000. With MaxBodySize 1000, exactly 1000 bytes pass and 1001 fail with
// TooLarge.
TEST_P(BodySize, IsBounded) {
    const SizeCase& c = GetParam();
    const std::string body(size_t(c.bodySize), 'x');
    // c refers to the test parameter, which outlives the Get calls that run this handler. body is
    // copied into both lambdas.
    server.Handle("/body", [&c, body](const httplib::Request&, httplib::Response& response) {
        if (!c.chunked) {
            response.set_content(body, "text/html");
            return;
        }
        response.set_chunked_content_provider("text/html", [body](size_t offset, httplib::DataSink& sink) {
            if (offset < body.size())
                sink.write(body.data() + offset, std::min<size_t>(300, body.size() - offset));
            else
                sink.done();
            return true;
        });
    });
    TIdHTTP http;
    http.MaxBodySize = 1000;
    if (c.fits) {
        // The empty case expects a 0-byte body back, not a failure.
        EXPECT_EQ(http.Get(Url("/body")).size(), c.bodySize);
        return;
    }
    try {
        http.Get(Url("/body"));
        FAIL() << "no failure";
    } catch (const EHTTPError& e) {
        EXPECT_EQ(e.Reason(), THttpFailure::TooLarge) << e.what();
    }
}

const SizeCase sizeCases[] = {
    {"at the bound", 1000, false, true},
    {"one byte over", 1001, false, false},
    {"chunked at the bound", 1000, true, true},
    {"chunked one byte over", 1001, true, false},
    {"empty", 0, false, true},
};

INSTANTIATE_TEST_SUITE_P(Download, BodySize, ::testing::ValuesIn(sizeCases));

// With no bound set by the caller, DownloadHTML must refuse 64 × 1048576 + 1 = 67108865 bytes.
// body is captured by reference and lives until the end of the test.
TEST_F(Download, PageOverSixtyFourMebibytesFails) {
    const std::string body(64 * 1048576 + 1, 'x');
    server.Handle("/huge", [&body](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "text/html");
    });
    try {
        DownloadHTML(Url("/huge"));
        FAIL() << "no failure";
    } catch (const EHTTPError& e) {
        EXPECT_EQ(e.Reason(), THttpFailure::TooLarge);
    }
}

// codePage applies only when the body has no byte-order mark, and text is the expected decoded
// result.
struct BodyCase {
    const char* name;
    QByteArray body;
    const char* codePage;
    const char16_t* text;
};

void PrintTo(const BodyCase& c, std::ostream* os) {
    *os << c.name;
}

// A mark overrides the code page. Without one, the bytes C3 A9 read as CP1252 become two
// characters, "Ã©". The UTF-16 bodies are given an explicit length of 10 because they contain zero
// bytes. An empty body and a body that is only a mark both give empty text, with no CRLF added.
const BodyCase bodyCases[] = {
    {"empty body", "", "UTF-8", u""},
    {"LF line ends", "a\nb\n", "UTF-8", u"a\r\nb\r\n"},
    {"CR line ends", "a\rb\r", "UTF-8", u"a\r\nb\r\n"},
    {"mixed line ends", "a\r\nb\rc\nd", "UTF-8", u"a\r\nb\r\nc\r\nd\r\n"},
    {"no final line break", "<html></html>", "UTF-8", u"<html></html>\r\n"},
    {"empty lines are kept", "a\n\n\nb", "UTF-8", u"a\r\n\r\n\r\nb\r\n"},
    {"a single line break", "\n", "UTF-8", u"\r\n"},
    {"no mark: the code page", "caf\xE9\n", "CP1252", u"caf\u00E9\r\n"},
    {"no mark: UTF-8 page in a single-byte code page", "caf\xC3\xA9", "CP1252", u"caf\u00C3\u00A9\r\n"},
    {"no mark: UTF-8 code page", "caf\xC3\xA9", "UTF-8", u"caf\u00E9\r\n"},
    {"UTF-8 mark",
     "\xEF\xBB\xBF"
     "caf\xC3\xA9\n",
     "CP1252", u"caf\u00E9\r\n"},
    {"UTF-16 LE mark",
     QByteArray("\xFF\xFE"
                "a\0\xE9\0\n\0b\0",
                10),
     "CP1252", u"a\u00E9\r\nb\r\n"},
    {"UTF-16 BE mark", QByteArray("\xFE\xFF\0a\0\r\0\n\x20\xAC", 10), "CP1252", u"a\r\n\u20AC\r\n"},
    {"only a mark", "\xEF\xBB\xBF", "UTF-8", u""},
};

class PageText : public Download, public ::testing::WithParamInterface<BodyCase> {};

// The empty braces keep the default time-outs, and the code page goes in as the third argument.
TEST_P(PageText, IsDecodedAndEndsEveryLineWithCrLf) {
    const BodyCase& c = GetParam();
    server.Reply("/page", c.body);
    EXPECT_EQ(DownloadHTML(Url("/page"), {}, c.codePage), QStringView(c.text).toString());
}

INSTANTIATE_TEST_SUITE_P(Download, PageText, ::testing::ValuesIn(bodyCases));

} // namespace
