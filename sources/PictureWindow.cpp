#include "PictureWindow.h"

void TPictureWindow::TakeHandOver(const THandOver& loaded) {
    SetIsEmpty(false);
    HideLoading();
    SetImageURL(loaded.ImageURL);
    SetPicture(loaded.Picture);
    SetImageType(loaded.ImageType);
    SetImageCommand(loaded.ImageCommand);
    SetRealWidth(loaded.RealWidth);
    SetRealHeight(loaded.RealHeight);
    SetImageCaption(loaded.ImageCaption);
    NormalizeImage();
    // After the fit: a caption taken from the item's file name still names the item shown before.
    const TWindowSnapshot now = Snapshot();
    SetCurPlayCount(now.PlayCount);
    if (!now.Replaying())
        HistoryAdd(loaded.ImageURL, loaded.ImagePath, loaded.ImageCaption, loaded.ImageCommand);
    SetIsResize(false);
}
