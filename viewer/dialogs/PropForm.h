#pragma once

#include "Font.h"
#include "FrameList.h"
#include "LinkLabel.h"
#include "PropValues.h"
#include "SharedDialog.h"
#include "VclColor.h"
#include "WindowSettings.h"

#include <QLabel>
#include <QPointer>

class QCheckBox;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolBar;
class QToolButton;
class TForm1;

// "Window properties": edits one picture window's playlist and settings, previews some at once,
// stores them on "Save" and puts the previewed ones back otherwise.
class TPropForm : public TSharedDialog {
    Q_OBJECT
public:
    TPropForm();

    TForm1* SourceForm() const { return FSourceForm; }
    // Stores the window and, for a window, fills the dialog from it.
    void SetSourceForm(TForm1* Value);
    // Opens the dialog modally on the window and closes it: the "Window properties..." command.
    static void Execute(TForm1& window);
    // Closing after "Save" (accepted) or "Cancel" and the close box.
    void FormClose(bool saved);

    // What the dialog holds, as "Save" stores it.
    TPropValues Values() const;

    // ---- "Settings" and "Frame" pages ----
    void TrackBar1Change();
    void Button3Click();
    void cbCaptionVisibleClick();
    void cbLoadingVisibleClick();
    void Button4Click();
    void eFrameWidthChange();
    void rbSimpleClick();
    void rbImageFrameClick();
    void lbFramesClick();
    void TabSheet3Show();
    void Button1Click();

    // ---- "Playlist" page and frame list ----
    void UpdatePlaylistScrollWidth();
    void LoadFrameList();
    void ToolButton1Click();
    void Images1Click();
    void Script1Click();
    void Folder1Click();
    // The accepted paths replace the working list; with none accepted nothing changes.
    void DropPaths(const QStringList& paths);
    void ToolButton2Click();
    void ToolButton5Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void Editscript1Click();
    void Label6Click();
    QStringList PlaylistLines() const;
    // The list's horizontal extent: its widest line in pixels.
    int PlaylistScrollWidth() const { return FScrollWidth; }

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    // "Playlist"
    QToolBar* ToolBar1;
    QToolButton* ToolButton1;
    QAction* ToolButton2;
    QAction* ToolButton5;
    QAction* ToolButton3;
    QAction* ToolButton4;
    QMenu* PopupMenu1;
    QAction* Images1;
    QAction* Folder1;
    QAction* Script1;
    QListWidget* lbPlaylist;
    // "Settings"
    QSpinBox* eInterval;
    QSlider* TrackBar1;
    QLabel* Label3;
    QLabel* Label4;
    QCheckBox* cbRandom;
    QCheckBox* cbRealSize;
    QCheckBox* cbCaptionVisible;
    TLinkLabel* Label8;
    QCheckBox* cbLoadingVisible;
    QCheckBox* cbShowOnTop;
    // "Frame"
    QRadioButton* rbSimple;
    QRadioButton* rbImageFrame;
    QSpinBox* eFrameWidth;
    TLinkLabel* Label7;
    TLinkLabel* Label6;
    QListWidget* lbFrames;
    QPushButton* Button1;
    QPushButton* Button2;

    // The folder of the frame list: "Frames" in the program's folder.
    QString FramesFolder;
    // The font and colour dialogs' current values.
    TFont DialogFont;
    TColor DialogColor = clSilver;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreatePlaylistPage();
    void CreateSettingsPage();
    void CreateFramePage();
    void LoadFromSourceForm();
    void SelectFrameRows(const QString& imageFrame);
    void SetPlaylistLines(const QStringList& lines);
    void AddFromOpenDialog(int filterIndex, const QString& initialDir, bool storeFolder);
    // Shows the dialog's settings named on the window; a picture frame is previewed with its folder.
    void Preview(TLookSettings which, const QString& imageFrame = QString());
    // The "Settings" and "Frame" pages as "Save" stores them, without the playlist.
    TPropValues SettingsValues() const;

    QPointer<TForm1> FSourceForm;
    // The window's settings at opening: closing without "Save" puts the previewed ones back.
    TWindowSettings OldSettings;
    // The stay-on-top at opening; "Save" takes "Show on top". Closing applies it.
    bool OldonTop = false;
    int FScrollWidth = 0;
    int FTag = 0;
    QList<TFrameRow> FFrameRows;
};
