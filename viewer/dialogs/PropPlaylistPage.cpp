/*
 * Builds the "Playlist" page and handles the playlist and the frame list for TPropForm. The list
 * widget is the working playlist: the add commands and drops replace its lines, "Delete", "Clear",
 * "Up" and "Down" edit them, and PlaylistLines reads them back for Values and "Save". Every change
 * of lines except "Up" and "Down", which keep the same lines, recomputes FScrollWidth.
 * LoadFrameList fills the frame list from FramesFolder and keeps its rows in FFrameRows, which
 * SelectFrameRows searches.
 */
#include "DroppedPaths.h"
#include "EditorLaunch.h"
#include "ExceptionBox.h"
#include "FileDialog.h"
#include "FrameList.h"
#include "GlimmoraProgram.h"
#include "ItemChoice.h"
#include "MessageSeam.h"
#include "PickerSeams.h"
#include "PlaylistMoves.h"
#include "PropForm.h"
#include "Unit1.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The filter indexes 1, 2 and 3 passed to AddFromOpenDialog below pick these three pairs in order:
// images, scripts, all supported files.
const QString OpenFilter = QStringLiteral("Supported images|*.jpg;*.bmp|Ondrila scipt|*.script|"
                                          "All supported files|*.jpg;*.bmp;*.script");

QAction* NewToolButton(QToolBar* bar, const QString& name, const QString& caption, const QString& hint,
                       QStyle::StandardPixmap icon) {
    QAction* action = bar->addAction(bar->style()->standardIcon(icon), caption);
    action->setObjectName(name);
    action->setToolTip(hint);
    return action;
}

// Takes each line's text together with its selection, for the moves in PlaylistMoves.
QList<TListLine> LinesOf(const QListWidget& list) {
    QList<TListLine> lines;
    for (int i = 0; i < list.count(); ++i)
        lines.append({list.item(i)->text(), list.item(i)->isSelected()});
    return lines;
}

void ShowLines(QListWidget& list, const QList<TListLine>& lines) {
    // Rebuilds the whole list, then sets each line's selection from the same index in lines.
    list.clear();
    for (const TListLine& line : lines)
        list.addItem(line.Text);
    for (int i = 0; i < lines.size(); ++i)
        list.item(i)->setSelected(lines.at(i).Selected);
}

} // namespace

void TPropForm::CreatePlaylistPage() {
    ToolBar1 = new QToolBar(TabSheet1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    PopupMenu1 = new QMenu(this);
    Images1 = PopupMenu1->addAction(QStringLiteral("Images..."));
    Folder1 = PopupMenu1->addAction(QStringLiteral("Folder..."));
    Script1 = PopupMenu1->addAction(QStringLiteral("Script..."));
    ToolButton1 = new QToolButton(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setText(QStringLiteral("Add"));
    ToolButton1->setToolTip(QStringLiteral("Add new items..."));
    ToolButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    ToolButton1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Clicking the button itself runs ToolButton1Click for all supported files; its arrow opens
    // the Images, Folder and Script menu.
    ToolButton1->setPopupMode(QToolButton::MenuButtonPopup);
    ToolButton1->setMenu(PopupMenu1);
    ToolBar1->addWidget(ToolButton1);
    ToolButton2 = NewToolButton(ToolBar1, QStringLiteral("ToolButton2"), QStringLiteral("Delete"),
                                QStringLiteral("Delete items"), QStyle::SP_TrashIcon);
    ToolButton5 = NewToolButton(ToolBar1, QStringLiteral("ToolButton5"), QStringLiteral("Clear"),
                                QStringLiteral("Clear list"), QStyle::SP_DialogResetButton);
    ToolButton3 = NewToolButton(ToolBar1, QStringLiteral("ToolButton3"), QStringLiteral("Up"),
                                QStringLiteral("Up item position"), QStyle::SP_ArrowUp);
    ToolButton4 = NewToolButton(ToolBar1, QStringLiteral("ToolButton4"), QStringLiteral("Down"),
                                QStringLiteral("Down item position"), QStyle::SP_ArrowDown);

    lbPlaylist = new QListWidget(TabSheet1);
    lbPlaylist->setObjectName(QStringLiteral("lbPlaylist"));
    // Several lines can be selected: "Delete", "Up" and "Down" act on all of them, and "Edit
    // script" on the first.
    lbPlaylist->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbPlaylist->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lbPlaylist->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* layout = new QVBoxLayout(TabSheet1);
    layout->addWidget(ToolBar1);
    layout->addWidget(lbPlaylist);

    connect(ToolButton1, &QToolButton::clicked, this,
            [this] { Guarded(this, [this] { ToolButton1Click(); }); });
    connect(Images1, &QAction::triggered, this, [this] { Guarded(this, [this] { Images1Click(); }); });
    connect(Folder1, &QAction::triggered, this, [this] { Guarded(this, [this] { Folder1Click(); }); });
    connect(Script1, &QAction::triggered, this, [this] { Guarded(this, [this] { Script1Click(); }); });
    connect(ToolButton2, &QAction::triggered, this, [this] { ToolButton2Click(); });
    connect(ToolButton5, &QAction::triggered, this, [this] { ToolButton5Click(); });
    connect(ToolButton3, &QAction::triggered, this, [this] { ToolButton3Click(); });
    connect(ToolButton4, &QAction::triggered, this, [this] { ToolButton4Click(); });
    connect(lbPlaylist, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu has one item, so index 0 is "Edit script..."; any other result does nothing.
        if (ExecutePopupMenu({{QStringLiteral("Edit script...")}, lbPlaylist->mapToGlobal(at), this}) == 0)
            Editscript1Click();
    });
}

QStringList TPropForm::PlaylistLines() const {
    QStringList lines;
    for (int i = 0; i < lbPlaylist->count(); ++i)
        lines << lbPlaylist->item(i)->text();
    return lines;
}

void TPropForm::SetPlaylistLines(const QStringList& lines) {
    lbPlaylist->clear();
    lbPlaylist->addItems(lines);
}

void TPropForm::UpdatePlaylistScrollWidth() {
    // Measured with the list's own font; an empty list gives a width of 0.
    const QFontMetrics metrics(lbPlaylist->font());
    FScrollWidth = 0;
    for (int i = 0; i < lbPlaylist->count(); ++i)
        FScrollWidth = qMax(FScrollWidth, metrics.horizontalAdvance(lbPlaylist->item(i)->text()));
}

void TPropForm::AddFromOpenDialog(int filterIndex, const QString& initialDir, bool storeFolder) {
    TFileDialog dialog(TFileDialogKind::Open);
    dialog.Filter = OpenFilter;
    dialog.MultiSelect = true;
    // An empty result, as from a cancelled dialog, leaves the list as it was. Otherwise the chosen
    // files replace the whole list rather than being added to it.
    const QStringList files = ChooseItemFiles(dialog, this, filterIndex, initialDir, storeFolder);
    if (files.isEmpty())
        return;
    SetPlaylistLines(files);
    UpdatePlaylistScrollWidth();
}

void TPropForm::ToolButton1Click() {
    // Index 3 offers all supported files, starting in the pictures folder, and the chosen folder
    // is remembered.
    AddFromOpenDialog(3, PicturesStartFolder(), true);
}

void TPropForm::Images1Click() {
    AddFromOpenDialog(1, PicturesStartFolder(), true);
}

void TPropForm::Script1Click() {
    // Scripts start in their own folder, and that folder is not remembered.
    AddFromOpenDialog(2, ScriptsStartFolder(), false);
}

void TPropForm::Folder1Click() {
    TFileDialog dialog(TFileDialogKind::Folder);
    const QString folder = ChooseItemFolder(dialog, this);
    if (folder.isEmpty())
        return;
    // A chosen folder becomes the playlist's single line.
    SetPlaylistLines({folder});
    UpdatePlaylistScrollWidth();
}

// The picture window's rule: local files as a copy, and here only the paths the list takes.
void TPropForm::dragEnterEvent(QDragEnterEvent* event) {
    TakeDropAsCopy(*event, true);
}

void TPropForm::dragMoveEvent(QDragMoveEvent* event) {
    TakeDropAsCopy(*event, true);
}

void TPropForm::dropEvent(QDropEvent* event) {
    const QStringList paths = TakeDropAsCopy(*event, true);
    // An empty drop leaves the list untouched.
    if (!paths.isEmpty())
        DropPaths(paths);
}

void TPropForm::DropPaths(const QStringList& paths) {
    const QStringList accepted = AcceptedDropPaths(paths);
    if (accepted.isEmpty())
        return; // nothing the list takes: the working list stays as it was
    SetPlaylistLines(accepted);
    UpdatePlaylistScrollWidth();
}

void TPropForm::ToolButton2Click() {
    // With nothing selected the scroll width is not recomputed.
    if (lbPlaylist->selectedItems().isEmpty())
        return;
    // Walking from the end keeps the indexes of rows not yet visited valid while rows are taken
    // out. takeItem hands the item back, so it is deleted here.
    for (int i = lbPlaylist->count() - 1; i >= 0; --i)
        if (lbPlaylist->item(i)->isSelected())
            delete lbPlaylist->takeItem(i);
    UpdatePlaylistScrollWidth();
}

void TPropForm::ToolButton5Click() {
    lbPlaylist->clear();
    UpdatePlaylistScrollWidth();
}

void TPropForm::ToolButton3Click() {
    // With B selected in A, B, C the list becomes B, A, C, and B stays selected.
    QList<TListLine> lines = LinesOf(*lbPlaylist);
    MoveSelectedUp(lines);
    ShowLines(*lbPlaylist, lines);
}

void TPropForm::ToolButton4Click() {
    QList<TListLine> lines = LinesOf(*lbPlaylist);
    MoveSelectedDown(lines);
    ShowLines(*lbPlaylist, lines);
}

void TPropForm::Editscript1Click() {
    // Only the first selected line is opened, even when several are selected.
    for (int i = 0; i < lbPlaylist->count(); ++i)
        if (lbPlaylist->item(i)->isSelected()) {
            OpenScriptEditor(lbPlaylist->item(i)->text(), Program().ScriptEditorFolder);
            return;
        }
}

void TPropForm::LoadFrameList() {
    const TFrameList list = ReadFrameList(FramesFolder, FrameTileBound(screen()));
    lbFrames->clear();
    for (const TFrameRow& row : list.Rows) {
        auto* item = new QListWidgetItem(row.Name, lbFrames);
        // A row height of 30 leaves room for the 24-pixel thumbnails set in CreateFramePage.
        item->setSizeHint(QSize(0, 30));
        if (!row.Thumbnail.isNull())
            item->setIcon(QPixmap::fromImage(row.Thumbnail));
    }
    // FFrameRows is kept in the list's row order, so a row index found by SelectFrameRows selects
    // the same list row.
    FFrameRows = list.Rows;
    // The rows that were read stay listed when an error is shown.
    if (!list.Error.isEmpty())
        ShowMessage(list.Error);
}

void TPropForm::SelectFrameRows(const QString& imageFrame) {
    const qsizetype row = FrameRowOf(FFrameRows, imageFrame);
    // A frame not in FFrameRows gives a negative row and leaves the selection as it was.
    if (row >= 0 && row < lbFrames->count()) {
        lbFrames->setCurrentRow(int(row));
        lbFrames->item(int(row))->setSelected(true);
    }
}

void TPropForm::Label6Click() {
    LoadFrameList();
    // After a refresh the window's current frame, possibly a previewed one, is selected again.
    if (FSourceForm)
        SelectFrameRows(FSourceForm->ImageFrame());
}
