#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <mutex>
#include <utility>

// What the picture program and the script editor share around their dialogs.

// The application's last resort for a failure nobody handled: its message in an error box (through
// the message seam). The program goes on.
void ShowException(const std::exception& error);
// The same for the exception being handled; call it inside a catch block.
void HandleCurrentException();

// "Description|*.a;*.b|Description|*.c" as the name filters a Qt file dialog takes:
// "Description (*.a *.b)", "Description (*.c)". A description without patterns is left out.
QStringList QtFileFilters(const QString& filter);

// The handler a kind of dialog goes through: the program installs one that shows the real dialog,
// tests one that answers at once.
template <typename Handler> class TDialogSeam {
public:
    // Installs the handler and returns the one it replaces.
    Handler Set(Handler handler) {
        std::lock_guard guard(FLock);
        std::swap(FHandler, handler);
        return handler;
    }
    // A copy, so a handler that replaces itself while it runs stays alive until it returns.
    Handler Get() const {
        std::lock_guard guard(FLock);
        return FHandler;
    }

private:
    mutable std::mutex FLock;
    Handler FHandler;
};
