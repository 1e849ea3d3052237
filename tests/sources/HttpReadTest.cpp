// The read time-out and the bound on response headers of the HTTP client.
#include "HttpClient.h"
#include "TestHttpServer.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

using testsupport::TestHttpServer;

// A body sent in pieces, each after a pause.
TestHttpServer::Handler Paced(std::vector<int> pausesMs) {
    // offset counts the bytes sent so far; each call sends one byte, so it also indexes pausesMs,
    // and the body ends after one byte per pause.
    return [pausesMs](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider(
            "text/html", [pausesMs](size_t offset, httplib::DataSink& sink) {
                if (offset >= pausesMs.size()) {
                    sink.done();
                    return true;
                }
                // The pause comes before each byte, so with {0, 0, 2500} the long wait follows the
                // first two bytes.
                std::this_thread::sleep_for(std::chrono::milliseconds(pausesMs[offset]));
                return sink.write("x", 1);
            });
    };
}

// Each case sets exactly one of body and failure.
struct ReadCase {
    const char* name;
    TestHttpServer::Handler handler;
    int readTimeoutMs;
    const char* body;    // the body that arrives, or
    const char* failure; // the message of the failure
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class HttpRead : public ::testing::TestWithParam<ReadCase> {
protected:
    TestHttpServer server;
};

TEST_P(HttpRead, TimesEachWaitAndBoundsTheHeaders) {
    const ReadCase& c = GetParam();
    server.Handle("/page", c.handler);
    TIdHTTP http;
    http.ReadTimeout = c.readTimeoutMs;
    try {
        const QByteArray body = http.Get(server.Url("/page"));
        // A missing expectation is compared with a placeholder string, so an unexpected body or
        // failure shows as a readable mismatch.
        EXPECT_EQ(c.body ? c.body : "<a failure>", body.toStdString());
    } catch (const EHTTPError& e) {
        EXPECT_EQ(c.failure ? c.failure : "<the body>", e.Message().toStdString());
        // Only the time-out case also checks the failure's reason.
        if (c.failure && std::string(c.failure) == "Read timed out.") {
            EXPECT_EQ(e.Reason(), THttpFailure::Timeout);
        }
    }
}

// Four pauses of 1300 ms add up to 5200 ms for four bytes, yet each stays under 2000 ms, so the
// time-out bounds each wait, not the whole body. The header cases place the bound on header size
// between 20 headers of 1000 bytes, which pass, and 400 of them or one 2 MiB header, which fail.
const ReadCase readCases[] = {
    // Slower on average than a byte a second, yet no wait reaches the time-out.
    {"sparseBytesWithinTheTimeOut", Paced({1300, 1300, 1300, 1300}), 2000, "xxxx", nullptr},
    {"aStallAfterTheFirstBytes", Paced({0, 0, 2500}), 1000, nullptr, "Read timed out."},
    {"oneHugeHeader",
     [](const httplib::Request&, httplib::Response& response) {
         response.set_header("X-Filler", std::string(2 * 1024 * 1024, 'a'));
         response.set_content("body", "text/html");
     },
     30000, nullptr, "The response headers are too large."},
    {"manyHeaders",
     [](const httplib::Request&, httplib::Response& response) {
         for (int i = 0; i < 400; ++i)
             response.set_header("X-Filler-" + std::to_string(i), std::string(1000, 'a'));
         response.set_content("body", "text/html");
     },
     30000, nullptr, "The response headers are too large."},
    {"ordinaryHeaders",
     [](const httplib::Request&, httplib::Response& response) {
         for (int i = 0; i < 20; ++i)
             response.set_header("X-Filler-" + std::to_string(i), std::string(1000, 'a'));
         response.set_content("body", "text/html");
     },
     30000, "body", nullptr},
};

// Test names come from each case's name.
INSTANTIATE_TEST_SUITE_P(Http, HttpRead, ::testing::ValuesIn(readCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
