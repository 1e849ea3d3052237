/*
 * Holds the single file-dialog seam, which has no fallback, so with no handler Ask returns an
 * empty list: cancelled.
 */
#include "FileDialogSeam.h"

#include "DialogSeam.h"

namespace {
TDialogSeam<TFileDialogRequest, QStringList> fileDialogSeam;
}

TFileDialogHandler SetFileDialogHandler(TFileDialogHandler handler) {
    return fileDialogSeam.Set(std::move(handler));
}

QStringList ExecuteFileDialog(const TFileDialogRequest& request) {
    return fileDialogSeam.Ask(request);
}
