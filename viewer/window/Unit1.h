#pragma once

#include "ColorKeyForm.h"
#include "Controls.h"
#include "ExceptionBox.h"
#include "Fader.h"
#include "FileDialogs.h"
#include "FrameControls.h"
#include "FrameTiles.h"
#include "PictureWindow.h"
#include "TiledPanel.h"
#include "Timer.h"
#include "WindowSettings.h"
#include "WindowState.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

// The picture window: a borderless, colour-keyed, alpha-blended window that shows one picture in
// a frame with a caption below it, and plays its playlist as a slideshow. Its settings, playlist and
// history are the state it derives from; the window adds the controls and the handlers.
class TImageLoader;

class TForm1 : public TColorKeyForm, public TPictureWindowState, public TPictureWindow {
    Q_OBJECT
public:
    // A window whose playlist file lies in listsFolder; the process is set up before.
    explicit TForm1(const QString& listsFolder, QWidget* owner = nullptr);
    // FormDestroy: writes nothing; the window leaves WindowList.
    ~TForm1() override;

    // ---- components, named as the form names them ----
    TShape* Shape1;
    TImage* Image1;
    TLabel* Label3; // the caption's shadow, drawn beneath Label1
    TLabel* Label1;
    TLabel* lLoading;
    QLineEdit* Edit1;
    QMenu* PopupMenu1;
    QObject* ActionManager1;
    QMenu* pmDrop;
    TTimer* WebTimer;
    TTimer* EnumTimer;
    TOpenDialog* OpenDialog;
    TBrowseForFolderDialog* OpenDirDialog;

    QAction* aNewPic;
    QAction* aSetImage;
    QAction* aCloseAll;
    QAction* aRemove;
    QAction* aOpenLst;
    QAction* aEditLabel;
    QAction* aShowOne;
    QAction* aRealSize;
    QAction* aStayonTop;
    QAction* aRandomOrder;
    QAction* aAddToList;
    QAction* aNewFolder;
    QAction* aSetDirectory;
    QAction* aAddDirToList;
    QAction* aAbout;
    QAction* aSetScript;
    QAction* aAddScript;
    QAction* aNewScript;
    QAction* aProperties;
    QAction* aEditScript;
    QAction* aPause;
    QAction* aPlay;
    QAction* aNext;
    QAction* aPrevious;
    QAction* aCopyImageURL;
    QAction* aCopyPageURL;
    QAction* aCopyImage;
    QAction* aCopyImageWithFrame;
    QAction* aOptions;

    // ---- properties ----
    bool OnTop() const { return FOnTop; }
    // Puts the window into the top-most band or takes it out (the others on top stay there) and
    // stores "StayOnTop"; the same value again changes and writes nothing.
    void SetOnTop(bool Value);
    int FrameWidth() const { return FFrameWidth; }
    // The picture's inset inside Shape1, less one pixel; re-lays the window out.
    void SetFrameWidth(int Value);
    const QString& ImageFrame() const { return FImageFrame; }
    // The frame folder, '' for the plain frame.
    void SetImageFrame(const QString& Value);
    // The window's opacity, 0..255.
    int AlphaBlendValue() const { return FAlphaBlendValue; }
    void SetAlphaBlendValue(int value);

    // Takes the settings as a list.ini section gives them (a frame folder that is gone gives the plain
    // frame), brought within the desktop (TWindowSettings::ClampToDesktop), lays the window out around
    // its picture area and moves it to the stored place. A stored box that had to be fitted inside the
    // desktop stays stored as it is until the user sets another size (SizeToStore).
    void ApplySettings(const TWindowSettings& s, const QRect& desktop = {});
    // The picture area's size as "ImageWidth" and "ImageHeight" store it: the size shown, unless the
    // stored box was fitted inside a smaller desktop and the user has not set another size since;
    // then what the stored box would show (the stored box itself while no picture is shown).
    QSize SizeToStore() const;

    // ---- window set ----
    // Makes, stores and shows a new window playing Item, 20 px right of and below this one; none
    // for an empty item.
    TForm1* NewWindowFromItem(const QString& Item);
    void aNewPicExecute();
    void aNewFolderExecute();
    void aNewScriptExecute();
    // Asks, then erases the window's section and playlist file; the window is destroyed once the
    // running command has returned.
    void aRemoveExecute();
    void aStayonTopExecute();

    // ---- frame ----
    // Builds, re-lays out or removes Window's frame; Reload reads every tile again, else only a
    // frame not read yet is read. A corner tile that cannot be read raises.
    static void BuildFrame(TForm1* Window, bool Reload);
    // The frame's controls, for whoever routes the grip corner's mouse events.
    const TFrameControls& FrameControls() const { return *FFrame; }

    // ---- slideshow ----
    void WebTimerTimer();
    void StartLoader(const QString& Item);
    // Makes Item the whole playlist and loads it at once, ending a history replay.
    void SetSource(const QString& Item);

    // ---- fitting, captions, fades ----
    void NormalizeImage(TForm1* f);
    void ShowLabel();
    void Label1Click();
    void FadeIn(std::function<void()> done) override;
    void FadeOut(std::function<void()> done) override;

    // ---- the window as its loader sees it ----
    QObject* WindowObject() override { return this; }
    TWindowSnapshot Snapshot() const override;
    QStringList& GetDirPlayList() override { return DirPlayList; }
    void HideLoading() override;
    void SetLoadingText(const QString& text) override;
    void ClearCurLoader(const TImageLoader* loader) override;

protected:
    // The steps of the loader's hand-over.
    void SetIsEmpty(bool value) override { IsEmpty = value; }
    void SetImageURL(const QString& value) override { ImageURL = value; }
    void SetPicture(const QImage& picture) override;
    void SetImageType(TImageType value) override { ImageType = value; }
    void SetImageCommand(const QString& value) override { ImageCommand = value; }
    void SetRealWidth(int value) override { RealWidth = value; }
    void SetRealHeight(int value) override { RealHeight = value; }
    void SetImageCaption(const QString& value) override { ImageCaption = value; }
    void NormalizeImage() override { NormalizeImage(this); }
    void SetCurPlayCount(int value) override { CurPlayCount = value; }
    void HistoryAdd(const QString& ValURL, const QString& ValItem, const QString& ValCaption,
                    const QString& ValCommand) override;
    void SetIsResize(bool value) override { IsResize = value; }

public:
    // ---- properties dialog ----
    TFont CaptionFont() const;
    void SetCaptionFont(const TFont& font) { ApplyCaptionFont(font); }
    void aPropertiesExecute();

    // ---- action handlers ----
    void aCloseAllExecute();
    void aPlayExecute();
    void aPauseExecute();
    void aNextExecute();
    void aPreviousExecute();
    void aRandomOrderExecute();
    void aRealSizeExecute();
    void aSetImageExecute();
    void aSetScriptExecute();
    void aSetDirectoryExecute();
    void aAddToListExecute();
    void aAddDirToListExecute();
    void aAddScriptExecute();

    // ---- launching and the shared dialogs ----
    void aEditScriptExecute();
    void aOpenLstExecute();
    void aOptionsExecute();
    void aAboutExecute();
    // The dialog commands work once their dialogs are made.
    void EnableDialogCommands();

    // ---- mouse, drops, clipboard and hidden commands ----
    bool eventFilter(QObject* watched, QEvent* event) override;
    void lMoveMouseDown(Qt::MouseButton Button, QPoint pos);
    void lMoveMouseMove(Qt::MouseButtons Shift, QPoint pos, QPoint screenPos);
    void lMoveMouseUp(Qt::MouseButton Button, QPoint pos);
    void lMoveDblClick();
    // The context menu on the picture. It opens on the press and takes its release, so the press's
    // gesture ends here as at a release.
    void Image1ContextPopup(QPoint pos);
    void Image1MouseEnter();
    void Image1MouseLeave();
    void Image1DragOver();
    void Shape1MouseDown(QObject* Sender, QPoint pos);
    void Shape1MouseMove(QObject* Sender, QPoint pos);
    void Shape1MouseUp();
    void Shape1MouseEnter();
    void Shape1MouseLeave();
    void Label1MouseEnter(TLabel* Sender);
    void Label1MouseLeave(TLabel* Sender);
    void FormMouseEnter() {}
    void FormMouseLeave();
    // The files of a drop, handled after the drop event has returned.
    void WMDropFiles(const QStringList& paths);
    void Replace1Click(int Tag) { FDropTag = Tag; }
    void aCopyImageURLExecute();
    void aCopyPageURLExecute();
    void aCopyImageExecute();
    void aCopyImageWithFrameExecute();
    void aShowOneExecute();
    // One tick of show-one mode over WindowList; its timer is the process's, not a window's.
    static void EnumTimerTimer();
    static TTimer* ShowOneTimer();
    void aEditLabelExecute();
    void Edit1KeyDown(int Key);
    void Edit1Exit();

    // The label's font drawn without smoothing, so the colour key leaves no fringe.
    static void DisableFontSmoothing(QLabel* label);
    // Every action of the window, in the order of the form's action list.
    QList<QAction*> Actions() const;
    // The loader running for this window, if any.
    TImageLoader* CurLoader() const;

private:
    void FormCreate();
    void CreateComponents();
    void CreateFader();
    void CreateFrame();
    void CreateActions();
    void CreateMenus();
    QAction* NewAction(const QString& name, const QString& caption, void (TForm1::*handler)() = nullptr);

    void ApplyCaptionFont(const TFont& font);
    void SetImageAndScriptSource(int filterIndex, const QString& initialDir);
    // The files the set commands offer: pictures (their folder remembered) or scripts; none when cancelled.
    QStringList ChooseImages();
    QStringList ChooseScripts();

    // Runs a handler; a failure is shown in the application's error box.
    void Guarded(const std::function<void()>& handler);

    // mouse, drops, clipboard and hidden commands
    void CreateMouseRouting();
    void SetHoverOpacity(bool enter);
    bool IsBotRightCorner(const QObject* sender) const;
    // The frame around Shape1's new rectangle after a grip step; a failure shows once per drag.
    void RelayoutFrameAfterResize();
    bool MovingItself() const override { return StartDrag || ResizeStart; }
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    int FDropTag = 0;
    QPoint FGrabOffset; // where the press on the picture was, in the window's coordinates
    bool FResizeErrorShown = false;

    // ---- window set and frame ----
    // The first item through NewWindowFromItem, the others appended to the new window's playlist.
    void NewWindowFromItems(const QStringList& items);
    TFrameTiles FFrameTiles;
    std::unique_ptr<TFrameControls> FFrame;
    int FFrameWidthNesting = 0;

    int FAlphaBlendValue = 255;
    // The stored box and the MaxSize shown for it, while the desktop keeps the window smaller than
    // stored; FShownMaxSize -1 when nothing was fitted.
    QSize FStoredBox;
    int FShownMaxSize = -1;
    QPointer<TImageLoader> FCurLoader;
    std::unique_ptr<TFader> FFader;
};
