#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

// The font picker, the colour picker and popup menus go through these seams. Without a handler
// each answers as if the user had cancelled.

struct TFontDialogRequest {
    QFont Initial;
    QWidget* Owner = nullptr;
};
// The chosen font; none when the dialog is cancelled.
using TFontDialogHandler = std::function<std::optional<QFont>(const TFontDialogRequest&)>;
TFontDialogHandler SetFontDialogHandler(TFontDialogHandler handler);
std::optional<QFont> ExecuteFontDialog(const TFontDialogRequest& request);

struct TColorDialogRequest {
    QColor Initial;
    QWidget* Owner = nullptr;
};
// The chosen colour; none when the dialog is cancelled.
using TColorDialogHandler = std::function<std::optional<QColor>(const TColorDialogRequest&)>;
TColorDialogHandler SetColorDialogHandler(TColorDialogHandler handler);
std::optional<QColor> ExecuteColorDialog(const TColorDialogRequest& request);

struct TPopupMenuRequest {
    // The commands in order; an empty text is a separator.
    QStringList Items;
    // Where the menu opens, in screen coordinates.
    QPoint At;
    QWidget* Owner = nullptr;
};
// The index of the chosen item in Items; -1 when the menu is dismissed.
using TPopupMenuHandler = std::function<int(const TPopupMenuRequest&)>;
TPopupMenuHandler SetPopupMenuHandler(TPopupMenuHandler handler);
int ExecutePopupMenu(const TPopupMenuRequest& request);
