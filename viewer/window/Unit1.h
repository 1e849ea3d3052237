#pragma once

#include "ColorKeyForm.h"
#include "Controls.h"
#include "ExceptionBox.h"
#include "Fader.h"
#include "FileDialog.h"
#include "FrameControls.h"
#include "FrameTiles.h"
#include "PictureWindow.h"
#include "TiledPanel.h"
#include "Timer.h"
#include "WindowCommands.h"
#include "WindowGesture.h"
#include "WindowLayout.h"
#include "WindowSettings.h"
#include "WindowState.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

// The picture window: a borderless, colour-keyed, alpha-blended window that shows one picture in
// a frame with a caption below it, and plays its playlist as a slideshow. Its settings, playlist and
// history are the state it derives from; the window adds the controls and the handlers.
class TImageLoader;

class TForm1 : public TColorKeyForm, public TPictureWindowState, public TPictureWindow {
    Q_OBJECT
public:
    // A window whose playlist file lies in listsFolder; the program is set up before. Raises
    // ENoProgram outside a run of the program.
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
    TTimer* WebTimer;
    TTimer* EnumTimer;
    TFileDialog* OpenDialog;
    TFileDialog* OpenDirDialog;

    // The actions and menus, wired to the handlers below.
    TWindowCommands& Commands() const { return *FCommands; }
    // Gives the commands the state of the window's switches and of the shared dialogs made so far.
    void RefreshCommands();

    // ---- properties ----
    bool OnTop() const { return FOnTop; }
    // Puts the window into the top-most band or takes it out (the others on top stay there), stores
    // it (TWindowSettings::KeyStayOnTop) and checks "Stay on top" to match; the same value again
    // changes and writes nothing.
    void SetOnTop(bool Value);
    int FrameWidth() const { return FFrameWidth; }
    // The picture's inset inside Shape1, less one pixel; fits and re-lays the window out (an image
    // frame then sets its own).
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
    // The slideshow's settings: real size and random order with their commands' check marks, the
    // interval, and the opacity the window rests at, shown at once.
    void ApplyPlaySettings(const TWindowSettings& s);
    // The settings named, on a window that is laid out, in TLookSetting's order. The frame folder
    // is read at once (SetImageFrame: a corner that cannot be read raises).
    void ApplyLookSettings(const TWindowSettings& s, TLookSettings which = AllLookSettings);
    // The settings as the window shows them: the picture area as stored (SizeToStore), the place it
    // stands at, the interval in whole seconds.
    TWindowSettings Settings() const;
    // The picture area's size as the section stores it (KeyImageWidth, KeyImageHeight): the size
    // shown, unless the stored box was fitted inside a smaller desktop and the user has not set
    // another size since; then what the stored box would show (the stored box itself while no
    // picture is shown).
    QSize SizeToStore() const;
    // Writes "Top" and "Left": the place the user sees is the one the next start restores.
    void WritePlace(QPoint place);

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
    // Builds, re-lays out or removes Window's frame, laying the window out around its picture as it
    // stands; Reload reads every tile again, else only a frame not read yet is read. A corner tile
    // that cannot be read raises once the window is laid out without it.
    static void BuildFrame(TForm1* Window, bool Reload);
    // The frame's controls, for whoever routes the grip corner's mouse events.
    const TFrameControls& FrameControls() const { return *FFrame; }

    // ---- slideshow ----
    void WebTimerTimer();
    void StartLoader(const QString& Item);
    // Makes Item the whole playlist and loads it at once, ending a history replay.
    void SetSource(const QString& Item);

    // ---- fitting, captions, fades ----
    // Fits f's picture to its box and lays f out around it; "ImageWidth" and "ImageHeight" are
    // written. A frame that cannot be read raises once the rest is done.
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
    // Shape1's handlers serve the frame's corner tile imBotRight too.
    void Shape1MouseDown(QObject* Sender, Qt::MouseButton Button, QPoint pos);
    void Shape1MouseMove(QObject* Sender, Qt::MouseButtons Shift, QPoint pos, QPoint screenPos);
    void Shape1MouseUp(QObject* Sender);
    void Shape1MouseEnter(QObject* Sender);
    void Shape1MouseLeave(QObject* Sender);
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
    // One tick of show-one mode over WindowList; its timer is the program's, not a window's.
    static void EnumTimerTimer();
    static TTimer* ShowOneTimer();
    // The pause after each opacity step of a show-one fade (5 ms), the program's; returns the one it
    // replaces.
    static std::chrono::milliseconds SetShowOneStepDelay(std::chrono::milliseconds delay);
    void aEditLabelExecute();
    void Edit1KeyDown(int Key);
    void Edit1Exit();

    // The label's font drawn without smoothing, so the colour key leaves no fringe.
    static void DisableFontSmoothing(QLabel* label);
    // The loader running for this window, if any.
    TImageLoader* CurLoader() const;
    // The pointer's gesture under way on the window, if any.
    const TWindowGesture& Gesture() const { return FGesture; }

private:
    void FormCreate();
    void CreateComponents();
    void CreateFader();
    void CreateFrame();
    void CreateCommands();

    void ApplyCaptionFont(const TFont& font);
    // The picture area's box, which a picture is fitted into.
    void ApplyPictureBox(QSize box);
    // The first chosen item becomes the source, the rest are appended; none, nothing happens.
    void SetChosenSource(const QStringList& items);
    // The files the commands offer: pictures (their folder remembered) or scripts; none when cancelled.
    QStringList ChooseImages();
    QStringList ChooseScripts();

    // mouse, drops, clipboard and hidden commands
    void CreateMouseRouting();
    void SetHoverOpacity(bool enter);
    bool IsBotRightCorner(const QObject* sender) const;
    TPointerPart PartOf(const QObject* sender) const;
    // The window as the gesture reads it, for an event from sender.
    TGestureWindow GestureWindow(const QObject* sender);
    // Does what the gesture returned; menuAt is where the picture's menu opens, on the screen.
    void ApplyGesture(const TGestureAction& action, QPoint menuAt = {});
    // The frame around Shape1's new rectangle after a grip step; a failure shows once per drag.
    void RelayoutFrameAfterResize();
    // The grip's release: fits the picture to the box, stores its size and loads the item again.
    void FinishResize();
    bool MovingItself() const override { return FGesture.MovingWindow(); }
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    int FDropTag = 0;
    TWindowGesture FGesture;

    // ---- window set and frame ----
    // The first item through NewWindowFromItem, the others appended to the new window's playlist.
    void NewWindowFromItems(const QStringList& items);
    TFrameTiles FFrameTiles;
    std::unique_ptr<TFrameControls> FFrame;

    // ---- layout ----
    struct TLayoutRequest {
        bool Fit = false;              // fit the picture to the box (NormalizeImage)
        std::optional<int> FrameWidth; // a new frame width: the picture goes in by it
        bool Reload = false;           // every tile of the frame is read again
    };
    // NormalizeImage, with a new frame width when one is given.
    void Normalize(std::optional<int> frameWidth);
    // ShowLabel's text, leaving the window's size to whoever calls.
    void SetLabelText();
    // Reads the frame's tiles the layout needs; with no frame read before, one that cannot be read
    // leaves the plain frame, and raises.
    void ReadFrameTiles(bool Reload);
    // Lays the whole window out once and applies it. The frame's read error is handed back, for the
    // caller to raise once its own steps are done.
    std::exception_ptr LayOut(const TLayoutRequest& request);
    TWindowLayoutInput LayoutInput(const TLayoutRequest& request) const;
    void ApplyLayout(const TWindowLayout& layout);

    int FAlphaBlendValue = 255;
    // The stored box and the MaxSize shown for it, while the desktop keeps the window smaller than
    // stored; FShownMaxSize -1 when nothing was fitted.
    QSize FStoredBox;
    int FShownMaxSize = -1;
    QPointer<TImageLoader> FCurLoader;
    std::unique_ptr<TFader> FFader;
    TWindowCommands* FCommands = nullptr; // a child of the window
};
