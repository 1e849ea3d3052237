#pragma once

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <functional>
#include <httplib.h>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A request as the server received it.
struct TestHttpRequest {
    std::string Method;
    std::string Path;
    httplib::Headers Headers; // names compared without regard to case

    bool HasHeader(const std::string& name) const { return Headers.find(name) != Headers.end(); }
    // The header's value, '' when it is missing.
    std::string Header(const std::string& name) const;
};

// A real HTTP server on 127.0.0.1 and a free port, serving from the moment it is made until it is
// destroyed. Answers are set per path (the query is ignored) and may be changed at any time; an
// unknown path answers 404. Every request is recorded before it is answered.
class TestHttpServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int Port() const { return FPort; }
    // "http://127.0.0.1:<port>" followed by the path.
    QString Url(const QString& path) const;

    // Answers GET path with the status and body.
    void Reply(const std::string& path, const QByteArray& body, int status = 200,
               const std::string& contentType = "text/html");
    // The same after holding the request for that long: a download still running when the test acts.
    void ReplyAfter(int milliseconds, const std::string& path, const QByteArray& body,
                    const std::string& contentType = "text/html");
    // Answers GET path with a redirect to target (a path on this server or a full address).
    void Redirect(const std::string& path, const std::string& target, int status = 302);
    // Answers GET path with a handler of the test's own (runs on a server thread).
    void Handle(const std::string& path, Handler handler);
    // Takes the request and never answers until the server is destroyed.
    void Stall(const std::string& path);
    // Answers GET path with the body only once Release(path) is called (or the server is
    // destroyed); the request is recorded when it comes, so a test can act while its client waits.
    void Hold(const std::string& path, const QByteArray& body, const std::string& contentType = "text/html");
    void Release(const std::string& path);

    int RequestCount() const;
    int RequestCount(const std::string& path) const;
    std::vector<TestHttpRequest> Requests() const;
    // The last request for the path; fails the test when there was none.
    TestHttpRequest LastRequest(const std::string& path) const;

    // A port on 127.0.0.1 where nothing listens (bound once, then closed again).
    static int UnusedPort();

private:
    void Dispatch(const httplib::Request& request, httplib::Response& response);

    httplib::Server FServer;
    std::thread FThread;
    int FPort = 0;

    mutable std::mutex FLock;
    std::condition_variable FStopping; // also told when a held path is released
    bool FStopped = false;
    std::set<std::string> FHeld;
    std::map<std::string, Handler> FRoutes;
    std::vector<TestHttpRequest> FRequests;
};

} // namespace testsupport
