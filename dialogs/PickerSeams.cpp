/*
 * Keeps one process-wide seam for each picker and forwards every Set and Execute call to it: Set
 * hands back whatever the seam's Set returns, and Execute hands back what its Ask returns. Only
 * the popup-menu seam is built with a function, and that function answers -1, the index that means
 * the menu was dismissed.
 */
#include "PickerSeams.h"

#include "DialogSeam.h"

namespace {

TDialogSeam<TFontDialogRequest, std::optional<QFont>> fontSeam;
TDialogSeam<TColorDialogRequest, std::optional<QColor>> colorSeam;
TDialogSeam<TPopupMenuRequest, int> popupMenuSeam([](const TPopupMenuRequest&) { return -1; });

} // namespace

TFontDialogHandler SetFontDialogHandler(TFontDialogHandler handler) {
    return fontSeam.Set(std::move(handler));
}

std::optional<QFont> ExecuteFontDialog(const TFontDialogRequest& request) {
    return fontSeam.Ask(request);
}

TColorDialogHandler SetColorDialogHandler(TColorDialogHandler handler) {
    return colorSeam.Set(std::move(handler));
}

std::optional<QColor> ExecuteColorDialog(const TColorDialogRequest& request) {
    return colorSeam.Ask(request);
}

TPopupMenuHandler SetPopupMenuHandler(TPopupMenuHandler handler) {
    return popupMenuSeam.Set(std::move(handler));
}

int ExecutePopupMenu(const TPopupMenuRequest& request) {
    return popupMenuSeam.Ask(request);
}
