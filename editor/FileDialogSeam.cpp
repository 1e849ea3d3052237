/*
 * Holds the editor's single file-dialog handler. ExecuteFileDialog reads it on each call and
 * answers an empty path, meaning cancelled, when none is set.
 */
#include "FileDialogSeam.h"

#include "Dialogs.h"

namespace {
TDialogSeam<TFileDialogHandler> fileDialogSeam;
}

TFileDialogHandler SetFileDialogHandler(TFileDialogHandler handler) {
    return fileDialogSeam.Set(std::move(handler));
}

QString ExecuteFileDialog(const TFileDialogRequest& request) {
    const TFileDialogHandler handler = fileDialogSeam.Get();
    return handler ? handler(request) : QString();
}
