#include "HttpClient.h"

#include <chrono>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

// curl_global_init is not safe to race with other threads; every request passes through here first.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

thread_local THttpCancelScope* CurrentScope = nullptr;

using Clock = std::chrono::steady_clock;

// A bound on the response headers of one answer, far above what any server sends.
constexpr qint64 MaxHeaderBytes = 256 * 1024;

struct Transfer {
    QByteArray Body;
    qint64 MaxBodySize = 0;
    bool TooLarge = false;
    QByteArray StatusLine;  // of the last response seen, redirects included
    qint64 HeaderBytes = 0; // of the answer being read
    bool HeadersTooLarge = false;

    // The read time-out counts from the request going out or the last data that came, whichever
    // is later; before the request goes out the connect time-out rules.
    Clock::duration ReadTimeout{};
    bool Waiting = false;
    Clock::time_point LastData;
    bool ReadTimedOut = false;

    bool HasDeadline = false;
    std::chrono::steady_clock::time_point Deadline;
    const std::function<bool()>* Cancelled = nullptr;      // the client's own
    const std::function<bool()>* ScopeCancelled = nullptr; // the thread's
    bool TimedOut = false;
    bool WasCancelled = false;
};

// Called by the transfer about once a second even while no data comes: the place to stop it.
int CheckProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    try {
        if ((transfer->Cancelled && *transfer->Cancelled && (*transfer->Cancelled)()) ||
            (transfer->ScopeCancelled && *transfer->ScopeCancelled && (*transfer->ScopeCancelled)())) {
            transfer->WasCancelled = true;
            return 1;
        }
    } catch (...) {
        transfer->WasCancelled = true; // nothing may pass through the transfer's C frames
        return 1;
    }
    const Clock::time_point now = Clock::now();
    if (transfer->HasDeadline && now >= transfer->Deadline) {
        transfer->TimedOut = true;
        return 1;
    }
    if (transfer->Waiting && transfer->ReadTimeout > Clock::duration::zero() &&
        now - transfer->LastData >= transfer->ReadTimeout) {
        transfer->ReadTimedOut = true;
        return 1;
    }
    return 0;
}

// A connection is ready and the request is about to go out: the wait for the answer starts.
int RequestGoesOut(void* user, char*, char*, int, int) {
    auto* transfer = static_cast<Transfer*>(user);
    transfer->Waiting = true;
    transfer->LastData = Clock::now();
    transfer->HeaderBytes = 0;
    return CURL_PREREQFUNC_OK;
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    transfer->LastData = Clock::now();
    if (transfer->Body.size() + qint64(bytes) > transfer->MaxBodySize) {
        transfer->TooLarge = true;
        return 0; // ends the transfer with a write error
    }
    transfer->Body.append(data, qsizetype(bytes));
    return bytes;
}

size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    transfer->LastData = Clock::now();
    const QByteArray line = QByteArray(data, qsizetype(bytes)).trimmed();
    if (line.startsWith("HTTP/")) {
        transfer->StatusLine = line;
        transfer->HeaderBytes = 0; // an interim answer (100 Continue) or a redirect's
    }
    transfer->HeaderBytes += qint64(bytes);
    if (transfer->HeaderBytes > MaxHeaderBytes) {
        transfer->HeadersTooLarge = true;
        return 0; // ends the transfer with a write error
    }
    return bytes;
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

QString CurlMessage(CURLcode code, const char* errorBuffer) {
    const QString text = QString::fromUtf8(errorBuffer).trimmed();
    return text.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : text;
}

} // namespace

QByteArray TIdHTTP::Get(const QString& URL) {
    InitCurlOnce();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        throw EHTTPError(THttpFailure::Other, QStringLiteral("The HTTP client could not be created"));
    CURL* h = curl.get();

    Transfer transfer;
    transfer.MaxBodySize = MaxBodySize;
    transfer.Cancelled = &Cancelled;
    transfer.ScopeCancelled = THttpCancelScope::Current();
    transfer.ReadTimeout = std::chrono::milliseconds(qMax(0, ReadTimeout));
    if (TotalTimeout > 0) {
        transfer.HasDeadline = true;
        transfer.Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TotalTimeout);
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};

    std::unique_ptr<curl_slist, SlistDeleter> headers;
    auto addHeader = [&headers](const QByteArray& header) {
        curl_slist* list = curl_slist_append(headers.get(), header.constData());
        if (!list)
            throw std::bad_alloc();
        (void)headers.release();
        headers.reset(list);
    };
    if (!ContentType.isEmpty())
        addHeader("Content-Type: " + ContentType);
    addHeader(Accept.isEmpty() ? QByteArray("Accept:") : "Accept: " + Accept);

    const QByteArray url = URL.toUtf8();
    const QByteArray referer = Referer.toUtf8();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_USERAGENT, UserAgent.constData());
    if (!referer.isEmpty())
        curl_easy_setopt(h, CURLOPT_REFERER, referer.constData());
    // Scripts choose the addresses: nothing but the web.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, HandleRedirects ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, long(RedirectMaximum));
    // No proxy from the environment either; no cookie engine and no Accept-Encoding are ever set up.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    // Loader threads must not get signals from the name resolver's time-outs.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    if (ConnectTimeout > 0)
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(ConnectTimeout));
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, RequestGoesOut);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(MaxBodySize));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, ReadHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, CheckProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = curl_easy_perform(h);
    if (transfer.WasCancelled)
        throw EHTTPError(THttpFailure::Cancelled, QStringLiteral("The request was cancelled."));
    if (transfer.TimedOut)
        throw EHTTPError(
            THttpFailure::Timeout,
            QStringLiteral("The request took longer than %1 seconds.").arg((TotalTimeout + 999) / 1000));
    if (transfer.ReadTimedOut)
        throw EHTTPError(THttpFailure::Timeout, QStringLiteral("Read timed out."));
    // A single header line past the transfer's own bound fails inside it as if memory ran out,
    // before any of that answer's headers are handed over.
    if (transfer.HeadersTooLarge ||
        (code == CURLE_OUT_OF_MEMORY && transfer.Waiting && transfer.Body.isEmpty()))
        throw EHTTPError(THttpFailure::Other, QStringLiteral("The response headers are too large."));
    if (transfer.TooLarge || code == CURLE_FILESIZE_EXCEEDED)
        throw EHTTPError(THttpFailure::TooLarge,
                         QStringLiteral("The response is larger than %1 bytes").arg(MaxBodySize));
    switch (code) {
    case CURLE_OK:
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        throw EHTTPError(THttpFailure::Connect, CurlMessage(code, errorBuffer));
    case CURLE_OPERATION_TIMEDOUT: {
        curl_off_t connectTime = 0;
        curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connectTime);
        if (connectTime == 0)
            throw EHTTPError(THttpFailure::Connect, CurlMessage(code, errorBuffer));
        throw EHTTPError(THttpFailure::Timeout, QStringLiteral("Read timed out."));
    }
    case CURLE_TOO_MANY_REDIRECTS:
        throw EHTTPError(THttpFailure::TooManyRedirects, CurlMessage(code, errorBuffer));
    default:
        throw EHTTPError(THttpFailure::Other, CurlMessage(code, errorBuffer));
    }

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) {
        QString message = QString::fromLatin1(transfer.StatusLine);
        if (message.isEmpty())
            message = QStringLiteral("HTTP/1.1 %1").arg(status);
        throw EIdHTTPProtocolException(int(status), message);
    }
    return std::move(transfer.Body);
}

THttpCancelScope::THttpCancelScope(std::function<bool()> stop)
    : FStop(std::move(stop)), FOuter(CurrentScope) {
    CurrentScope = this;
}

THttpCancelScope::~THttpCancelScope() {
    CurrentScope = FOuter;
}

const std::function<bool()>* THttpCancelScope::Current() {
    return CurrentScope ? &CurrentScope->FStop : nullptr;
}
