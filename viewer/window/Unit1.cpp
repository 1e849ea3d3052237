/*
 * Builds the picture window: a frameless, key-coloured tool form whose controls are made first,
 * then its fader, frame, commands and mouse routing. Stored settings come in through
 * ApplySettings, which clamps a copy to the desktop and hands it to the play, picture-box and look
 * appliers. Settings gathers the same values back from the controls and fields. Handlers connected
 * to signals and commands run inside Guarded with this window. When destroyed, the window leaves
 * the current program's window list.
 */
#include "Unit1.h"

#include "DataFolders.h"
#include "DefaultPicture.h"
#include "DosDateTime.h"
#include "Exceptions.h"
#include "Font.h"
#include "GlimmoraProgram.h"
#include "ImageLoader.h"
#include "IniFile.h"
#include "MainForm.h"
#include "MessageSeam.h"
#include "PlayList.h"
#include "ProcessValues.h"
#include "Pult.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>

TForm1::TForm1(const QString& listsFolder, QWidget* owner)
    : TColorKeyForm(owner, Qt::FramelessWindowHint | Qt::Tool | Qt::NoDropShadowWindowHint, clMaroon),
      TPictureWindowState(listsFolder) {
    Program(); // a window belongs to a run of the program: refused outside one
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Glimmora"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);
    // FormCreate comes last because it changes the labels that CreateComponents makes.
    CreateComponents();
    CreateFader();
    CreateFrame();
    CreateCommands();
    CreateMouseRouting();
    FormCreate();
}

TForm1::~TForm1() {
    // Whoever waits for a fade of this window goes on now, before any part of it is gone.
    FFader.reset();
    // A running loader must not hand its picture to a window that is gone.
    if (FCurLoader)
        FCurLoader->DontUpdate = true;
    // With no current program there is no list to leave.
    if (TGlimmoraProgram* program = TGlimmoraProgram::Current())
        program->WindowList.removeAll(this);
}

void TForm1::CreateComponents() {
    Shape1 = new TShape(this, QStringLiteral("Shape1"));
    // The frame shape is made first, so the picture and labels created after it are drawn above
    // it.
    Shape1->setGeometry(0, 0, 297, 289);
    Shape1->SetBrushColor(clSilver);
    Shape1->SetPenColor(clBlack);

    Image1 = new TImage(this, QStringLiteral("Image1"));
    Image1->setGeometry(8, 8, 193, 161);
    Image1->SetPicture(DefaultPicture());
    Image1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point handed on is in Image1's own coordinates.
    connect(Image1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { Guarded(this, [this, at] { Image1ContextPopup(at); }); });

    // The shadow first, so the caption is drawn above it.
    Label3 = new TLabel(this, QStringLiteral("Label3"), QStringLiteral("Image caption"));
    Label3->move(17, 25);
    Label1 = new TLabel(this, QStringLiteral("Label1"), QStringLiteral("Image caption"));
    Label1->move(8, 191);
    // This needs both caption labels, so it follows their creation.
    ApplyCaptionFont(TWindowSettings::DefaultCaptionFont());
    connect(Label1, &TLabel::Click, this, [this] { Guarded(this, [this] { Label1Click(); }); });
    // Clicking the caption or its shadow runs the same handler.
    connect(Label3, &TLabel::Click, this, [this] { Guarded(this, [this] { Label1Click(); }); });

    lLoading = new TLabel(this, QStringLiteral("lLoading"), QStringLiteral("Loading..."));
    QFont loadingFont(QStringLiteral("Tahoma"));
    loadingFont.setPointSize(8);
    lLoading->setFont(loadingFont);
    lLoading->SetFontColor(clWhite);
    lLoading->move(8, 210);
    // SetCaption in the constructor sized the label for the default font, so it is sized again
    // after the font change.
    lLoading->AdjustBounds();
    lLoading->hide();

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(17, 229, 193, 21);
    Edit1->hide();

    // Ticks every 30 s from the start; ApplyPlaySettings later sets the stored interval.
    WebTimer = new TTimer(this, QStringLiteral("WebTimer"), 30000, true);
    connect(WebTimer, &TTimer::Timer, this, [this] { Guarded(this, [this] { WebTimerTimer(); }); });
    EnumTimer = ShowOneTimer(); // the program's, as Form1 may be removed

    OpenDialog = new TFileDialog(TFileDialogKind::Open, this);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    // There are two filter entries, pictures first and scripts second; ChooseItemFiles picks one
    // through its filterIndex.
    OpenDialog->Filter = QStringLiteral("Supported images|*.jpg;*.bmp|Ondrila scipt|*.script");
    OpenDialog->MultiSelect = true;
    OpenDirDialog = new TFileDialog(TFileDialogKind::Folder, this);
    OpenDirDialog->setObjectName(QStringLiteral("OpenDirDialog"));
}

void TForm1::CreateFader() {
    TFader::THooks hooks;
    // The fader reads and sets this window's opacity through these hooks. Its resting opacity is
    // MaxBlendValue, and its speed is the program's FadeValue, read each time the hook is called
    // rather than captured.
    hooks.Alpha = [this] {
        return AlphaBlendValue();
    };
    hooks.SetAlpha = [this](int value) {
        SetAlphaBlendValue(value);
    };
    hooks.RestingAlpha = [this] {
        return MaxBlendValue;
    };
    hooks.Speed = [] {
        return Program().FadeValue;
    };
    hooks.SetFading = [this](bool value) {
        Fading = value;
    };
    FFader = std::make_unique<TFader>(std::move(hooks));
}

void TForm1::CreateCommands() {
    // Each command handler is run through Guarded with this window; RefreshCommands then sets the
    // first menu states.
    FCommands =
        new TWindowCommands(*this, [this](const std::function<void()>& handler) { Guarded(this, handler); });
    RefreshCommands();
}

void TForm1::ApplyCaptionFont(const TFont& font) {
    QFont qfont = font.ToQFont();
    // With NoAntialias, TLabel paints its kept text picture instead of drawing the text at each
    // paint (at a device pixel ratio of 1).
    qfont.setStyleStrategy(QFont::NoAntialias);
    Label1->setFont(qfont);
    Label1->SetFontColor(font.Color);
    Label1->AdjustBounds();
    // The shadow is the same font in black.
    Label3->setFont(qfont);
    Label3->SetFontColor(clBlack);
    Label3->AdjustBounds();
}

void TForm1::DisableFontSmoothing(QLabel* label) {
    QFont font = label->font();
    font.setStyleStrategy(QFont::NoAntialias);
    label->setFont(font);
}

TImageLoader* TForm1::CurLoader() const {
    return FCurLoader.data();
}

void TForm1::HideLoading() {
    if (lLoading->isHidden())
        return; // the shape is already without it
    lLoading->hide();
    // Hiding the label changes the bounds of the visible controls, so the form is resized and its
    // shape rebuilt once the event is done.
    RefreshShape();
}

void TForm1::SetLoadingText(const QString& text) {
    // SetCaption resizes the label, so the form's size and shape follow it.
    lLoading->SetCaption(text);
    RefreshShape();
}

void TForm1::SetPicture(const QImage& picture) {
    Image1->SetPicture(picture);
}

void TForm1::HistoryAdd(const QString& ValURL, const QString& ValItem, const QString& ValCaption,
                        const QString& ValCommand) {
    HistoryList.Add(ValURL, ValItem, ValCaption, ValCommand);
}

void TForm1::ClearCurLoader(const TImageLoader* loader) {
    // Only the loader that is still current is cleared, so an older loader finishing late does not
    // drop a newer one.
    if (FCurLoader == loader)
        FCurLoader = nullptr;
}

// ---- creation and settings ----

void TForm1::FormCreate() {
    // lLoading gets unsmoothed glyphs only here; the caption labels already have them from
    // ApplyCaptionFont.
    DisableFontSmoothing(lLoading);
    DisableFontSmoothing(Label1);
    DisableFontSmoothing(Label3);
    CaptionVisible = true;
    LoadingVisible = true;
}

void TForm1::ApplySettings(const TWindowSettings& stored, const QRect& desktop) {
    TWindowSettings s = stored;
    // Only the copy is clamped, so stored keeps the asked values for the comparison below.
    s.ClampToDesktop(desktop);
    ApplyPlaySettings(s);
    ApplyPictureBox(QSize(s.ImageWidth, s.ImageHeight));
    // The frame width is laid out once, below, with the frame folder and the place.
    ApplyLookSettings(s, AllLookSettings & ~TLookSettings(TLookSetting::ImageFrame | TLookSetting::Opacity |
                                                          TLookSetting::FrameWidth));
    // The frame's tiles are read by the layout below.
    FImageFrame = !s.ImageFrame.isEmpty() && !QFileInfo(s.ImageFrame).isDir() ? QString() : s.ImageFrame;
    SetOnTop(s.StayOnTop);
    const QSize storedBox(stored.ImageWidth, stored.ImageHeight);
    // Fitted is true only when clamping changed a non-empty stored box, for example a stored
    // 800x600 that the clamp altered. Then that box and the MaxSize it is shown at are remembered;
    // otherwise they are reset to empty and -1.
    const bool fitted = storedBox != QSize(s.ImageWidth, s.ImageHeight) && !storedBox.isEmpty();
    FStoredBox = fitted ? storedBox : QSize();
    // MaxSize is the clamped box's longer side, set by ApplyPictureBox above.
    FShownMaxSize = fitted ? MaxSize : -1;
    // Placed before the fit, which raises when the frame's corners cannot be read.
    move(s.Left, s.Top);
    // One layout: the stored frame width insets the picture (an image frame sets its own).
    SetFrameWidth(s.FrameWidth);
}

void TForm1::ApplyPlaySettings(const TWindowSettings& s) {
    RealSize = s.RealSize;
    RandomOrder = s.RandomOrder;
    RefreshCommands();
    // s.Interval counts seconds, which Settings gives back by dividing by 1000 and rounding; for
    // example, 30000 ms gives 30.
    WebTimer->SetInterval(IntervalMilliseconds(s.Interval));
    MaxBlendValue = s.MaxBlendValue;
    // MaxBlendValue keeps the stored value as it is; the opacity takes its low byte, so 200 shows
    // at 200/255.
    SetAlphaBlendValue(s.MaxBlendValue & 0xFF);
}

// Only the parts set in which are applied, in this order; ApplySettings leaves out ImageFrame,
// Opacity and FrameWidth and lays those out itself.
void TForm1::ApplyLookSettings(const TWindowSettings& s, TLookSettings which) {
    if (which & TLookSetting::CaptionFont)
        ApplyCaptionFont(s.CaptionFont);
    if (which & TLookSetting::FrameColor)
        Shape1->SetBrushColor(s.FrameColor);
    if (which & TLookSetting::ImageFrame)
        SetImageFrame(s.ImageFrame);
    if (which & TLookSetting::FrameWidth)
        SetFrameWidth(s.FrameWidth);
    if (which & TLookSetting::CaptionVisible) {
        CaptionVisible = s.CaptionVisible;
        ShowLabel();
    }
    if (which & TLookSetting::LoadingVisible)
        LoadingVisible = s.LoadingVisible;
    if (which & TLookSetting::Opacity)
        SetAlphaBlendValue(s.MaxBlendValue);
}

void TForm1::ApplyPictureBox(QSize box) {
    Image1->resize(box);
    // For example, a 193x161 box gives MaxSize 193.
    MaxSize = qMax(box.width(), box.height());
    RealWidth = box.width();
    RealHeight = box.height();
}

TWindowSettings TForm1::Settings() const {
    TWindowSettings s;
    s.RealSize = RealSize;
    s.RandomOrder = RandomOrder;
    s.CaptionVisible = CaptionVisible;
    s.LoadingVisible = LoadingVisible;
    s.CaptionFont = CaptionFont();
    const QSize box = SizeToStore();
    s.ImageWidth = box.width();
    s.ImageHeight = box.height();
    s.FrameWidth = FFrameWidth;
    s.ImageFrame = FImageFrame;
    s.MaxBlendValue = MaxBlendValue;
    s.FrameColor = Shape1->BrushColor();
    s.Interval = qRound(WebTimer->Interval() / 1000.0);
    s.StayOnTop = FOnTop;
    s.Top = y();
    s.Left = x();
    return s;
}

// ---- properties ----

void TForm1::SetAlphaBlendValue(int value) {
    // The value is bounded to 0..255: 300 is stored as 255 and shows fully opaque, and -5 is
    // stored as 0.
    FAlphaBlendValue = qBound(0, value, 255);
    setWindowOpacity(FAlphaBlendValue / 255.0);
}

void TForm1::aCloseAllExecute() {
    // With a main form, closing is left to it; without one, the application's event loop exits
    // with code 0.
    if (Program().MainForm)
        Program().MainForm->Close();
    else
        QCoreApplication::exit(0);
}
