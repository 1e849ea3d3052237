/*
 * Builds the "Window properties" dialog's pages and runs it on one picture window. Execute hands
 * the window to SetSourceForm, which fills the pages and keeps the window's settings in
 * OldSettings. While the dialog is open, the page handlers show changed look settings on the
 * window through Preview, and Button1Click writes the settings to ListIni and the window.
 * FormClose runs after every closing: it resets the window's highlight and opacity, puts
 * OldSettings' look back unless the dialog was accepted, applies OldonTop and lets go of the
 * window.
 */
#include "PropForm.h"

#include "DataFolders.h"
#include "ExceptionBox.h"
#include "GlimmoraProgram.h"
#include "IniFile.h"
#include "ModalFormSeam.h"
#include "PickerSeams.h"
#include "ProcessValues.h"
#include "Pult.h"
#include "SharedDialog.h"
#include "Unit1.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A spin box whose number changes only through its arrows.
QSpinBox* NewUpDown(QWidget* parent, const QString& name, int minimum, int maximum, int step) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setAlignment(Qt::AlignRight);
    box->setGroupSeparatorShown(false);
    // Only the inner line edit is read-only, so typing is refused but the arrows still step the
    // value.
    box->findChild<QLineEdit*>()->setReadOnly(true);
    return box;
}

QCheckBox* NewCheckBox(QWidget* parent, const QString& name, const QString& text) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

// "Tahoma" 8 points, the properties dialog's font.
QFont TahomaPoints8() {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    return font;
}

void SetTextColor(QLabel* label, TColor color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ColorToQColor(color));
    label->setPalette(palette);
}

} // namespace

TPropForm::TPropForm()
    : TSharedDialog(QStringLiteral("PropForm"), QStringLiteral("Window properties"), QSize(370, 361),
                    TahomaPoints8()) {
    // Drops anywhere on the dialog reach the drop handlers of the playlist page, which replace the
    // playlist.
    setAcceptDrops(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    TabSheet3 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral("Playlist"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Settings"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Frame"));
    CreatePlaylistPage();
    CreateSettingsPage();
    CreateFramePage();
    // Index 2 is the "Frame" tab; TabSheet3Show acts only on its first showing.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 2)
            TabSheet3Show();
    });

    Button1 = new QPushButton(QStringLiteral("Save"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // The result is OK before the handler runs: a failing step still closes as after "Save".
    connect(Button1, &QPushButton::clicked, this, [this] {
        setResult(QDialog::Accepted);
        Guarded(this, [this] { Button1Click(); });
        accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    LayOutPagesAndButtons(*this, PageControl1, Button1, Button2);

    // FormCreate
    FramesFolder = datafolders::ProgramFolder() + QStringLiteral("Frames");
    LoadFrameList();
}

void TPropForm::CreateSettingsPage() {
    auto* grid = new QGridLayout(TabSheet2);
    grid->addWidget(new QLabel(QStringLiteral("Interval (in seconds):"), TabSheet2), 0, 0);
    // 30 to 3600 seconds in steps of 15: one arrow click from 30 gives 45.
    eInterval = NewUpDown(TabSheet2, QStringLiteral("eInterval"), 30, 3600, 15);
    grid->addWidget(eInterval, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Transparency:"), TabSheet2), 1, 0, 1, 2);
    TrackBar1 = new QSlider(Qt::Horizontal, TabSheet2);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    // The same 10..255 range that LoadFromSourceForm clamps MaxBlendValue into; TrackBar1Change
    // treats only 255 as opaque.
    TrackBar1->setRange(10, 255);
    TrackBar1->setTickInterval(25);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    grid->addWidget(TrackBar1, 2, 0, 1, 2);
    Label3 = new QLabel(QStringLiteral("Transparent"), TabSheet2);
    Label4 = new QLabel(QStringLiteral("Opaque"), TabSheet2);
    Label4->setAlignment(Qt::AlignRight);
    SetTextColor(Label3, clInactiveCaption);
    SetTextColor(Label4, clInactiveCaption);
    grid->addWidget(Label3, 3, 0);
    grid->addWidget(Label4, 3, 1);
    cbRandom = NewCheckBox(TabSheet2, QStringLiteral("cbRandom"), QStringLiteral("Random order play"));
    cbRealSize = NewCheckBox(TabSheet2, QStringLiteral("cbRealSize"),
                             QStringLiteral("Set window to real size of image"));
    cbCaptionVisible =
        NewCheckBox(TabSheet2, QStringLiteral("cbCaptionVisible"), QStringLiteral("Show caption"));
    Label8 = new TLinkLabel(QStringLiteral("Label8"), QStringLiteral("Change caption font"), TabSheet2);
    SetUnderlined(*Label8, true);
    cbLoadingVisible =
        NewCheckBox(TabSheet2, QStringLiteral("cbLoadingVisible"), QStringLiteral("Show loading label"));
    cbShowOnTop = NewCheckBox(TabSheet2, QStringLiteral("cbShowOnTop"), QStringLiteral("Show on top"));
    // Rows 0 to 3 hold the interval, the transparency label, the slider and its end labels, so the
    // checks start at row 4. The stretch row after the last check keeps them packed at the top.
    int row = 4;
    for (QWidget* control : std::initializer_list<QWidget*>{cbRandom, cbRealSize, cbCaptionVisible, Label8,
                                                            cbLoadingVisible, cbShowOnTop})
        grid->addWidget(control, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);

    // Qt's change signals run the handlers only when a state changes, also while the dialog is filled.
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    connect(cbCaptionVisible, &QCheckBox::toggled, this, [this] { cbCaptionVisibleClick(); });
    connect(cbLoadingVisible, &QCheckBox::toggled, this, [this] { cbLoadingVisibleClick(); });
    connect(Label8, &TLinkLabel::Click, this, [this] { Guarded(this, [this] { Button3Click(); }); });
}

void TPropForm::CreateFramePage() {
    auto* grid = new QGridLayout(TabSheet3);
    rbSimple = new QRadioButton(QStringLiteral("Simple color"), TabSheet3);
    rbSimple->setObjectName(QStringLiteral("rbSimple"));
    rbImageFrame = new QRadioButton(QStringLiteral("Images frame"), TabSheet3);
    rbImageFrame->setObjectName(QStringLiteral("rbImageFrame"));
    rbImageFrame->setChecked(true);
    eFrameWidth = NewUpDown(TabSheet3, QStringLiteral("eFrameWidth"), 0, 300, 1);
    // Set before eFrameWidth's valueChanged is connected, so this default runs no preview.
    eFrameWidth->setValue(30);
    Label7 = new TLinkLabel(QStringLiteral("Label7"), QStringLiteral("Change color"), TabSheet3);
    SetUnderlined(*Label7, true);
    Label6 = new TLinkLabel(QStringLiteral("Label6"), QStringLiteral("Refresh list"), TabSheet3);
    SetUnderlined(*Label6, true);
    lbFrames = new QListWidget(TabSheet3);
    lbFrames->setObjectName(QStringLiteral("lbFrames"));
    lbFrames->setSelectionMode(QAbstractItemView::SingleSelection);
    lbFrames->setIconSize(QSize(24, 24));
    QPalette palette = lbFrames->palette();
    palette.setColor(QPalette::Highlight, ColorToQColor(clGradientInactiveCaption));
    palette.setColor(QPalette::HighlightedText, ColorToQColor(clWindowText));
    lbFrames->setPalette(palette);
    grid->addWidget(rbSimple, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Frame width:"), TabSheet3), 0, 1);
    grid->addWidget(eFrameWidth, 0, 2);
    grid->addWidget(Label7, 1, 0);
    grid->addWidget(rbImageFrame, 2, 0);
    grid->addWidget(Label6, 2, 2);
    grid->addWidget(lbFrames, 3, 0, 1, 3);

    // toggled fires for the button turned off as well, so acting only on "on" runs one handler per
    // switch.
    connect(rbSimple, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Guarded(this, [this] { rbSimpleClick(); });
    });
    connect(rbImageFrame, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Guarded(this, [this] { rbImageFrameClick(); });
    });
    connect(eFrameWidth, &QSpinBox::valueChanged, this,
            [this] { Guarded(this, [this] { eFrameWidthChange(); }); });
    connect(Label7, &TLinkLabel::Click, this, [this] { Guarded(this, [this] { Button4Click(); }); });
    connect(Label6, &TLinkLabel::Click, this, [this] { Guarded(this, [this] { Label6Click(); }); });
    connect(lbFrames, &QListWidget::itemClicked, this,
            [this] { Guarded(this, [this] { lbFramesClick(); }); });
}

void TPropForm::Execute(TForm1& window) {
    // Uses the program's one properties dialog; without it the command does nothing.
    if (!Program().PropForm)
        return;
    Program().PropForm->SetSourceForm(&window);
    const int result = ExecuteModalForm(*Program().PropForm);
    // Button1 sets the Accepted result before saving, so a failed save still reaches here as
    // saved.
    Program().PropForm->FormClose(result == QDialog::Accepted);
}

void TPropForm::SetSourceForm(TForm1* Value) {
    FSourceForm = Value;
    // A null window only clears the pointer; FormClose uses that after restoring the window.
    if (Value)
        LoadFromSourceForm();
}

void TPropForm::LoadFromSourceForm() {
    TForm1* w = FSourceForm;
    if (Program().PultForm)
        Program().PultForm->hide();
    // The window is marked while it is edited; FormClose sets the pen back to clBlack.
    w->Shape1->SetPenColor(clHighlight);
    PageControl1->setCurrentIndex(0);
    SetPlaylistLines(w->PlayList);
    // Taken before any preview changes the window, so a closing without "Save" can restore it.
    OldSettings = w->Settings();
    OldonTop = OldSettings.StayOnTop;
    cbCaptionVisible->setChecked(OldSettings.CaptionVisible);
    cbLoadingVisible->setChecked(OldSettings.LoadingVisible);
    // Stay-on-top is switched off while the dialog is open; OldonTop keeps the opening state that
    // FormClose applies.
    w->SetOnTop(false);
    // The dialog is not yet visible here, so checking a radio button below previews nothing:
    // rbImageFrameClick and rbSimpleClick return at once.
    SelectFrameRows(OldSettings.ImageFrame);
    (OldSettings.ImageFrame.isEmpty() ? rbSimple : rbImageFrame)->setChecked(true);
    DialogFont = OldSettings.CaptionFont;
    DialogColor = OldSettings.FrameColor;
    UpdatePlaylistScrollWidth();
    // These two as stored, not as the window plays.
    const TWindowSettings stored =
        Program().ListIni ? TWindowSettings::Read(*Program().ListIni, w->ID) : TWindowSettings();
    cbRandom->setChecked(stored.RandomOrder);
    cbRealSize->setChecked(stored.RealSize);
    // Taken from the window's running timer, not from the stored settings.
    eInterval->setValue(IntervalBoxSeconds(w->WebTimer->Interval()));
    // Values are clamped into the widgets' ranges: a width of 500 shows as 300, and a
    // MaxBlendValue of 5 shows as 10.
    eFrameWidth->setValue(qBound(0, OldSettings.FrameWidth, 300));
    TrackBar1->setValue(qBound(10, OldSettings.MaxBlendValue, 255));
    // OldonTop was read before SetOnTop(false) above, so this is the window's state at opening.
    cbShowOnTop->setChecked(OldonTop);
}

TPropValues TPropForm::Values() const {
    TPropValues v = SettingsValues();
    v.PlayList = PlaylistLines();
    return v;
}

TPropValues TPropForm::SettingsValues() const {
    TPropValues v;
    // The text is kept without prefix or suffix rather than as the number value.
    v.IntervalText = eInterval->cleanText();
    v.Transparency = TrackBar1->value();
    v.RealSize = cbRealSize->isChecked();
    v.CaptionFont = DialogFont;
    v.FrameColor = DialogColor;
    v.FrameWidth = eFrameWidth->value();
    v.RandomOrder = cbRandom->isChecked();
    v.CaptionVisible = cbCaptionVisible->isChecked();
    v.LoadingVisible = cbLoadingVisible->isChecked();
    v.ImagesFrame = rbImageFrame->isChecked();
    return v;
}

void TPropForm::Preview(TLookSettings which, const QString& imageFrame) {
    if (!FSourceForm)
        return;
    // Builds complete settings from OldSettings and the pages, then sets ImageFrame from the
    // argument. That is empty unless a frame row passes its folder, so rbSimpleClick previews with
    // no picture frame. Only the settings named in which are applied to the window.
    TWindowSettings s = SavedSettings(OldSettings, SettingsValues());
    s.ImageFrame = imageFrame;
    FSourceForm->ApplyLookSettings(s, which);
}

void TPropForm::TrackBar1Change() {
    // Only the far right end, 255, highlights "Opaque"; any lower value highlights "Transparent".
    const bool opaque = TrackBar1->value() == TrackBar1->maximum();
    SetTextColor(Label4, opaque ? clWindowText : clInactiveCaption);
    SetTextColor(Label3, opaque ? clInactiveCaption : clWindowText);
    Preview(TLookSetting::Opacity);
}

void TPropForm::Button3Click() {
    // A cancelled font dialog leaves DialogFont and the window unchanged.
    const auto chosen = ExecuteFontDialog({DialogFont.ToQFont(), this});
    if (!chosen)
        return;
    // A QFont carries no colour or character set, so both are kept from the previous DialogFont.
    DialogFont = TFont::FromQFont(*chosen, DialogFont.Color, DialogFont.CharSet);
    Preview(TLookSetting::CaptionFont);
}

void TPropForm::cbCaptionVisibleClick() {
    Preview(TLookSetting::CaptionVisible);
}

void TPropForm::cbLoadingVisibleClick() {
    Preview(TLookSetting::LoadingVisible);
}

void TPropForm::Button4Click() {
    const auto chosen = ExecuteColorDialog({ColorToQColor(DialogColor), this});
    if (!chosen)
        return;
    // If the frame was a picture, this check fires rbSimpleClick first, previewing with the old
    // colour; the line below then previews the new one.
    rbSimple->setChecked(true);
    DialogColor = QColorToColor(*chosen);
    Preview(TLookSetting::FrameColor);
}

void TPropForm::eFrameWidthChange() {
    // Values set while filling the dialog arrive while it is hidden, so they neither switch to a
    // simple frame nor preview.
    if (!isVisible() || !FSourceForm)
        return;
    rbSimple->setChecked(true);
    Preview(TLookSetting::FrameWidth);
}

void TPropForm::rbSimpleClick() {
    if (!isVisible())
        return;
    // With the default empty imageFrame, Preview takes the picture frame off and shows the plain
    // frame at its width.
    Preview(TLookSetting::ImageFrame | TLookSetting::FrameWidth);
}

void TPropForm::rbImageFrameClick() {
    if (!isVisible())
        return;
    // Switching to the picture frame re-previews the selected row; with no row selected nothing is
    // previewed.
    lbFramesClick();
}

void TPropForm::lbFramesClick() {
    const QListWidgetItem* row = lbFrames->currentItem();
    if (!row || !row->isSelected() || !FSourceForm)
        return;
    const QString folder = FramesFolder + QLatin1Char('/') + row->text();
    // A row whose folder is gone since the list was read previews nothing.
    if (!QFileInfo(folder).isDir())
        return;
    Preview(TLookSetting::ImageFrame, folder);
    // Checked without its handler, which would apply the same row again.
    const QSignalBlocker blocker(rbImageFrame);
    rbImageFrame->setChecked(true);
}

void TPropForm::TabSheet3Show() {
    // FTag is never reset here, so this runs only on the first showing of the "Frame" tab in the
    // dialog's lifetime.
    if (FTag != 0)
        return;
    (OldSettings.ImageFrame.isEmpty() ? rbSimple : rbImageFrame)->setChecked(true);
    FTag = 1;
}

void TPropForm::Button1Click() {
    TForm1* w = FSourceForm;
    if (!w)
        return;
    const TPropValues v = Values();
    // The frame folder is stored last, after the playlist: a failed playlist write leaves it as it was.
    const TWindowSettings s = SavedSettings(TWindowSettings::Read(*Program().ListIni, w->ID), v);
    s.Write(*Program().ListIni, w->ID);
    w->ApplyPlaySettings(s);
    w->PlayList = v.PlayList;
    w->WritePlayList();
    // A plain frame clears the window's picture frame, so the write below stores an empty frame
    // folder.
    if (!v.ImagesFrame)
        w->SetImageFrame(QString());
    // Stores the frame the window holds now, which includes a row previewed during this opening.
    Program().ListIni->WriteString(w->ID, TWindowSettings::KeyImageFrame, w->ImageFrame());
    // FormClose applies OldonTop, so the checkbox's state reaches the window only when the dialog
    // closes.
    OldonTop = cbShowOnTop->isChecked();
    // "Stay on top" shows its check mark from OnTop, which the closing sets to OldonTop.
    w->RefreshCommands();
    w->NormalizeImage(w);
}

void TPropForm::FormClose(bool saved) {
    TForm1* w = FSourceForm;
    // Without a window there is nothing to restore.
    if (!w) {
        FSourceForm = nullptr;
        return;
    }
    w->Shape1->SetPenColor(clBlack);
    w->SetAlphaBlendValue(w->MaxBlendValue);
    // Only an unsaved closing puts the opening look back; after "Save" the previewed look stays.
    if (!saved)
        w->ApplyLookSettings(OldSettings);
    w->SetOnTop(OldonTop);
    // Passing null clears the window without loading the dialog from it.
    SetSourceForm(nullptr);
}
