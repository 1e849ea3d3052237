#pragma once

#include "Exceptions.h"

#include <QByteArray>
#include <QString>
#include <functional>

// Why a request failed.
enum class THttpFailure {
    Connect,          // no connection: refused, unreachable, host unknown, connect time-out
    Timeout,          // no data came within the read time-out
    TooManyRedirects, // more redirects in a row than allowed
    TooLarge,         // the response body passed the size bound
    Protocol,         // the server answered with an error status (EIdHTTPProtocolException)
    Other,            // a bad address, an unsupported scheme, a TLS or transfer failure
    Cancelled         // the caller asked the request to stop
};

// A request that failed; the message is the one a user sees (the client's error text).
class EHTTPError : public Exception {
public:
    EHTTPError(THttpFailure reason, QString message) : Exception(std::move(message)), FReason(reason) {}
    THttpFailure Reason() const { return FReason; }

private:
    THttpFailure FReason;
};

// The server's final answer was not a success; the message is its status line, e.g. "HTTP/1.1 404 Not Found".
class EIdHTTPProtocolException : public EHTTPError {
public:
    EIdHTTPProtocolException(int errorCode, QString message)
        : EHTTPError(THttpFailure::Protocol, std::move(message)), FErrorCode(errorCode) {}
    int ErrorCode() const { return FErrorCode; }

private:
    int FErrorCode;
};

// One HTTP/1.1 client per request: set it up, call Get once, drop it. Nothing is kept between
// requests (no connection reuse, no cookies); no proxy, no compression. Only "http" and "https"
// addresses are fetched, so a script cannot read local files through a "file" address.
// Safe to use on any thread; each thread uses its own client.
class TIdHTTP {
public:
    // Request headers. An empty content type or referer sends no such header.
    QByteArray ContentType;
    QByteArray UserAgent = "Mozilla/3.0";
    QByteArray Accept = "text/html, */*";
    QString Referer;

    bool HandleRedirects = true;
    int RedirectMaximum = 15;
    // Milliseconds. The read time-out bounds each wait for data: from the request going out, or
    // from the last bytes received, to the next bytes. The transfer looks about once a second, so
    // a stall is noticed within a second after it passes the time-out. Response headers count a
    // line at a time.
    int ConnectTimeout = 30000;
    int ReadTimeout = 30000;
    // A body larger than this ends the request with THttpFailure::TooLarge.
    qint64 MaxBodySize = 64 * 1048576;
    // Milliseconds for the whole request, redirects included; 0: no limit. A server that trickles
    // a byte now and then passes the read time-out, not this; it ends with THttpFailure::Timeout.
    qint64 TotalTimeout = 300000;
    // Asked now and then (about once a second while no data comes); true ends the request with
    // THttpFailure::Cancelled. A THttpCancelScope of the calling thread is asked as well.
    std::function<bool()> Cancelled;

    // The body of the address's final answer. Raises EIdHTTPProtocolException for a status outside
    // 200..299 after the redirects, EHTTPError for every other failure.
    QByteArray Get(const QString& URL);
};

// While it lives, every request made on the creating thread (a script's download included) also
// ends with THttpFailure::Cancelled once stop returns true. Scopes nest; the innermost is asked.
class THttpCancelScope {
public:
    explicit THttpCancelScope(std::function<bool()> stop);
    ~THttpCancelScope();
    THttpCancelScope(const THttpCancelScope&) = delete;
    THttpCancelScope& operator=(const THttpCancelScope&) = delete;

    // The innermost scope's test on this thread; empty outside any scope.
    static const std::function<bool()>* Current();

private:
    std::function<bool()> FStop;
    THttpCancelScope* FOuter;
};
