#pragma once

#include <functional>
#include <mutex>
#include <utility>

// The handler one kind of dialog goes through: each program installs one that shows the real dialog,
// tests one that answers at once. Without a handler nothing is shown and the seam's fallback answers
// at once: cancelled (a default answer) unless the seam says otherwise.
template <typename Request, typename Answer> class TDialogSeam {
public:
    using Handler = std::function<Answer(const Request&)>;
    using Fallback = Answer (*)(const Request&);

    explicit TDialogSeam(Fallback fallback = nullptr) : FFallback(fallback) {}

    // Installs the handler and returns the one it replaces; an empty handler removes it.
    Handler Set(Handler handler) {
        std::lock_guard guard(FLock);
        std::swap(FHandler, handler);
        return handler;
    }

    // Runs on a copy, so a handler that replaces itself while it runs stays alive until it returns.
    Answer Ask(const Request& request) const {
        Handler handler;
        {
            std::lock_guard guard(FLock);
            handler = FHandler;
        }
        if (handler)
            return handler(request);
        return FFallback ? FFallback(request) : Answer{};
    }

private:
    mutable std::mutex FLock;
    Handler FHandler;
    Fallback FFallback;
};
