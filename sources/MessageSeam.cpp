/*
 * Routes message boxes to a handler that can be swapped at run time. Without one, the text is
 * printed to stderr and a button is chosen in a fixed order. A call from a thread other than the
 * application's thread is passed to that thread and blocks until it is answered.
 */
#include "MessageSeam.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <cstdio>
#include <exception>
#include <mutex>

namespace {

// Guards installedHandler. Answer copies the handler under the lock and calls the copy outside it,
// so a handler may itself call SetMessageBoxHandler.
std::mutex handlerLock;
TMessageBoxHandler installedHandler;

int DefaultAnswer(const TMessageBoxRequest& request) {
    std::fprintf(stderr, "%s\n", request.Text.toLocal8Bit().constData());
    static const struct {
        TMsgDlgBtn button;
        TModalResult result;
    } order[] = {{mbOK, mrOk},       {mbYes, mrYes}, {mbRetry, mrRetry},  {mbIgnore, mrIgnore},
                 {mbAbort, mrAbort}, {mbNo, mrNo},   {mbCancel, mrCancel}};
    // The first requested button in this order wins: mbYes | mbNo gives mrYes, and no buttons at
    // all give mrNone.
    for (const auto& o : order)
        if (request.Buttons & o.button)
            return o.result;
    return mrNone;
}

int Answer(const TMessageBoxRequest& request) {
    TMessageBoxHandler handler;
    {
        std::lock_guard guard(handlerLock);
        handler = installedHandler;
    }
    return handler ? handler(request) : DefaultAnswer(request);
}

} // namespace

TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler) {
    std::lock_guard guard(handlerLock);
    // The swap leaves the previous handler in the argument, which is returned so that a caller can
    // put it back.
    std::swap(installedHandler, handler);
    return handler;
}

int ShowMessageBox(const QString& text, const QString& caption, TMsgDlgType type, TMsgDlgButtons buttons) {
    const TMessageBoxRequest request{text, caption, type, buttons};
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return Answer(request);

    // A worker thread: the box belongs to the user-interface thread, and the worker waits for it.
    // The handler's exception must not unwind through the event loop, so it is carried back here.
    int result = mrNone;
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        app,
        [&] {
            try {
                result = Answer(request);
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

void ShowMessage(const QString& text) {
    ShowMessageBox(text, QString(), mtCustom, mbOK);
}
