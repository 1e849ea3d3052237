/*
 * Runs an httplib server on a background thread and sends every GET to a handler looked up by
 * exact path, in a table the test may change at any time. One mutex guards the route table, the
 * request log, the set of held paths and the stop flag. A condition variable wakes handlers that
 * wait for Release or for destruction. Each request is logged under the lock before its handler
 * runs, and the handler runs outside the lock, so a slow or waiting handler does not block
 * routing, logging or the test's queries.
 */
#include "TestHttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

std::string TestHttpRequest::Header(const std::string& name) const {
    const auto it = Headers.find(name);
    return it == Headers.end() ? std::string() : it->second;
}

TestHttpServer::TestHttpServer() {
    // A single catch-all route; Dispatch does the real routing by path.
    FServer.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        Dispatch(request, response);
    });
    // Binding in the constructor, before the thread starts, fixes the port at once, so Url and
    // Port are valid as soon as construction ends.
    FPort = FServer.bind_to_any_port("127.0.0.1");
    if (FPort <= 0)
        throw std::runtime_error("the test HTTP server could not bind a port");
    FThread = std::thread([this] { FServer.listen_after_bind(); });
    // stop() does nothing before the server runs, so the destructor could wait for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!FServer.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The destructor never runs when the constructor throws, and destroying a joinable std::thread
    // would terminate the process, so the thread is detached first.
    if (!FServer.is_running()) {
        FThread.detach();
        throw std::runtime_error("the test HTTP server did not start");
    }
}

// The flag is set and Stall and Hold handlers are woken before stop(), so their connections finish
// and join() can return.
TestHttpServer::~TestHttpServer() {
    {
        std::lock_guard guard(FLock);
        FStopped = true;
    }
    FStopping.notify_all();
    FServer.stop();
    FThread.join();
}

QString TestHttpServer::Url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(path);
}

void TestHttpServer::Reply(const std::string& path, const QByteArray& body, int status,
                           const std::string& contentType) {
    // The body is copied into the handler, so the caller's array may change or go away afterwards.
    const std::string content = body.toStdString();
    Handle(path, [content, status, contentType](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        response.set_content(content, contentType.c_str());
    });
}

void TestHttpServer::ReplyAfter(int milliseconds, const std::string& path, const QByteArray& body,
                                const std::string& contentType) {
    const std::string content = body.toStdString();
    Handle(path, [milliseconds, content, contentType](const httplib::Request&, httplib::Response& response) {
        // The sleep holds only the server thread serving this connection, not the lock.
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        response.set_content(content, contentType.c_str());
    });
}

void TestHttpServer::Redirect(const std::string& path, const std::string& target, int status) {
    Handle(path, [target, status](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(target, status);
    });
}

// Replaces any earlier handler for the path; a request already dispatched keeps the copy it took.
void TestHttpServer::Handle(const std::string& path, Handler handler) {
    std::lock_guard guard(FLock);
    FRoutes[path] = std::move(handler);
}

void TestHttpServer::Stall(const std::string& path) {
    Handle(path, [this](const httplib::Request&, httplib::Response&) {
        // Waits until destruction without setting any response, so the client gets nothing before
        // the server stops.
        std::unique_lock lock(FLock);
        FStopping.wait(lock, [this] { return FStopped; });
    });
}

void TestHttpServer::Hold(const std::string& path, const QByteArray& body, const std::string& contentType) {
    {
        std::lock_guard guard(FLock);
        // The path is marked held before the handler is installed, so the first request to reach
        // the new handler waits.
        FHeld.insert(path);
    }
    Handle(path, [this, path, body, contentType](const httplib::Request&, httplib::Response& response) {
        {
            std::unique_lock lock(FLock);
            FStopping.wait(lock, [&] { return FStopped || FHeld.count(path) == 0; });
        }
        // The body is sent both after a release and when the server is destroyed; the handler does
        // not tell the two apart.
        response.set_content(body.toStdString(), contentType);
    });
}

// notify_all wakes every waiting handler; each one checks its own path, and only the released ones
// go on.
void TestHttpServer::Release(const std::string& path) {
    {
        std::lock_guard guard(FLock);
        FHeld.erase(path);
    }
    FStopping.notify_all();
}

int TestHttpServer::RequestCount() const {
    std::lock_guard guard(FLock);
    return int(FRequests.size());
}

int TestHttpServer::RequestCount(const std::string& path) const {
    std::lock_guard guard(FLock);
    return int(std::count_if(FRequests.begin(), FRequests.end(),
                             [&path](const TestHttpRequest& r) { return r.Path == path; }));
}

std::vector<TestHttpRequest> TestHttpServer::Requests() const {
    std::lock_guard guard(FLock);
    return FRequests;
}

// Searches from the newest request; with no match it records a non-fatal test failure and returns
// an empty request, so the test carries on.
TestHttpRequest TestHttpServer::LastRequest(const std::string& path) const {
    std::lock_guard guard(FLock);
    for (auto it = FRequests.rbegin(); it != FRequests.rend(); ++it)
        if (it->Path == path)
            return *it;
    ADD_FAILURE() << "no request for " << path;
    return {};
}

// The handler is copied out under the lock and called after the lock is released, so handlers that
// take the lock again (Stall, Hold) or take long do not block other requests.
void TestHttpServer::Dispatch(const httplib::Request& request, httplib::Response& response) {
    Handler handler;
    {
        std::lock_guard guard(FLock);
        FRequests.push_back({request.method, request.path, request.headers});
        const auto it = FRoutes.find(request.path);
        if (it != FRoutes.end())
            handler = it->second;
    }
    if (handler) {
        handler(request, response);
    } else {
        response.status = 404;
        response.set_content("Not Found", "text/plain");
    }
}

// Binding to port 0 lets the system choose a free port, which getsockname reads back; the socket
// is closed before returning, so nothing listens there.
int TestHttpServer::UnusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(fd);
    if (!bound)
        throw std::runtime_error("no free port");
    // sin_port is in network byte order, hence ntohs.
    return ntohs(address.sin_port);
}

} // namespace testsupport
