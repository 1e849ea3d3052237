/*
 * Routes every message box through one seam, whose fallback prints the text and takes a button.
 * ShowMessageBox asks the seam directly on the user-interface thread, or when no application
 * exists. From any other thread it hands the request to that thread, blocks, and rethrows there
 * whatever the handler raised.
 */
#include "MessageSeam.h"

#include "DialogSeam.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <cstdio>
#include <exception>

namespace {

int FirstOfferedButton(const TMessageBoxRequest& request) {
    std::fprintf(stderr, "%s\n", request.Text.toLocal8Bit().constData());
    // Buttons are tried in this order, not by bit value: mbYes|mbNo|mbCancel gives mrYes, and
    // mbRetry|mbCancel gives mrRetry.
    static const struct {
        TMsgDlgBtn button;
        TModalResult result;
    } order[] = {{mbOK, mrOk},       {mbYes, mrYes}, {mbRetry, mrRetry},  {mbIgnore, mrIgnore},
                 {mbAbort, mrAbort}, {mbNo, mrNo},   {mbCancel, mrCancel}};
    for (const auto& o : order)
        if (request.Buttons & o.button)
            return o.result;
    return mrNone;
}

TDialogSeam<TMessageBoxRequest, int> messageSeam(FirstOfferedButton);

} // namespace

TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler) {
    return messageSeam.Set(std::move(handler));
}

int ShowMessageBox(const TMessageBoxRequest& request) {
    QCoreApplication* app = QCoreApplication::instance();
    // With no application there is no event loop to hand the request to, so it is answered on this
    // thread.
    if (!app || QThread::currentThread() == app->thread())
        return messageSeam.Ask(request);

    // A worker thread: the box belongs to the user-interface thread, and the worker waits for it.
    // The handler's exception must not unwind through the event loop, so it is carried back here.
    int result = mrNone;
    std::exception_ptr failure;
    // The blocking connection keeps request, result and failure on this stack valid until the
    // lambda has run.
    QMetaObject::invokeMethod(
        app,
        [&] {
            try {
                result = messageSeam.Ask(request);
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

int ShowMessageBox(const QString& text, const QString& caption, TMsgDlgType type, TMsgDlgButtons buttons) {
    return ShowMessageBox(TMessageBoxRequest{text, caption, type, buttons});
}

void ShowMessage(const QString& text) {
    ShowMessageBox(text, QString(), mtCustom, mbOK);
}
