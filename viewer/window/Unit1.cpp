#include "Unit1.h"

#include "DataFolders.h"
#include "DefaultPicture.h"
#include "DosDateTime.h"
#include "Exceptions.h"
#include "Forms.h"
#include "ImageLoader.h"
#include "IniFile.h"
#include "MainForm.h"
#include "MessageSeam.h"
#include "PlayList.h"
#include "ProcessValues.h"
#include "Pult.h"
#include "Useful.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>

TForm1::TForm1(const QString& listsFolder, QWidget* owner)
    : TColorKeyForm(owner, Qt::FramelessWindowHint | Qt::Tool | Qt::NoDropShadowWindowHint, clMaroon),
      TPictureWindowState(listsFolder) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Glimmora"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);
    CreateComponents();
    CreateFader();
    CreateFrame();
    CreateActions();
    CreateMenus();
    CreateMouseRouting();
    FormCreate();
}

TForm1::~TForm1() {
    // Whoever waits for a fade of this window goes on now, before any part of it is gone.
    FFader.reset();
    // A running loader must not hand its picture to a window that is gone.
    if (FCurLoader)
        FCurLoader->DontUpdate = true;
    WindowList.removeAll(this);
}

void TForm1::CreateComponents() {
    Shape1 = new TShape(this, QStringLiteral("Shape1"));
    Shape1->setGeometry(0, 0, 297, 289);
    Shape1->SetBrushColor(clSilver);
    Shape1->SetPenColor(clBlack);

    Image1 = new TImage(this, QStringLiteral("Image1"));
    Image1->setGeometry(8, 8, 193, 161);
    Image1->SetPicture(DefaultPicture());
    Image1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Image1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { Guarded([this, at] { Image1ContextPopup(at); }); });

    // The shadow first, so the caption is drawn above it.
    Label3 = new TLabel(this, QStringLiteral("Label3"), QStringLiteral("Image caption"));
    Label3->move(17, 25);
    Label1 = new TLabel(this, QStringLiteral("Label1"), QStringLiteral("Image caption"));
    Label1->move(8, 191);
    ApplyCaptionFont(TWindowSettings::DefaultCaptionFont());
    connect(Label1, &TLabel::Click, this, [this] { Guarded([this] { Label1Click(); }); });
    connect(Label3, &TLabel::Click, this, [this] { Guarded([this] { Label1Click(); }); });

    lLoading = new TLabel(this, QStringLiteral("lLoading"), QStringLiteral("Loading..."));
    QFont loadingFont(QStringLiteral("Tahoma"));
    loadingFont.setPointSize(8);
    lLoading->setFont(loadingFont);
    lLoading->SetFontColor(clWhite);
    lLoading->move(8, 210);
    lLoading->AdjustBounds();
    lLoading->hide();

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(17, 229, 193, 21);
    Edit1->hide();

    WebTimer = new TTimer(this, QStringLiteral("WebTimer"), 30000, true);
    connect(WebTimer, &TTimer::Timer, this, [this] { Guarded([this] { WebTimerTimer(); }); });
    EnumTimer = ShowOneTimer(); // one for the process, as Form1 may be removed

    OpenDialog = new TOpenDialog(this, QStringLiteral("OpenDialog"));
    OpenDialog->Filter = QStringLiteral("Supported images|*.jpg;*.bmp|Ondrila scipt|*.script");
    OpenDialog->MultiSelect = true;
    OpenDirDialog = new TBrowseForFolderDialog(this, QStringLiteral("OpenDirDialog"));
}

void TForm1::CreateFader() {
    TFader::THooks hooks;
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
        return FadeValue;
    };
    hooks.SetFading = [this](bool value) {
        Fading = value;
    };
    FFader = std::make_unique<TFader>(std::move(hooks));
}

QAction* TForm1::NewAction(const QString& name, const QString& caption, void (TForm1::*handler)()) {
    auto* action = new QAction(caption, ActionManager1);
    action->setObjectName(name);
    if (handler)
        connect(action, &QAction::triggered, this,
                [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    else
        action->setEnabled(false); // no command behind it
    return action;
}

void TForm1::CreateActions() {
    ActionManager1 = new QObject(this);
    ActionManager1->setObjectName(QStringLiteral("ActionManager1"));
    aNewPic =
        NewAction(QStringLiteral("aNewPic"), QStringLiteral("New from image(s)"), &TForm1::aNewPicExecute);
    aSetImage =
        NewAction(QStringLiteral("aSetImage"), QStringLiteral("Set to image(s)"), &TForm1::aSetImageExecute);
    aCloseAll =
        NewAction(QStringLiteral("aCloseAll"), QStringLiteral("Close all"), &TForm1::aCloseAllExecute);
    aRemove = NewAction(QStringLiteral("aRemove"), QStringLiteral("Remove"), &TForm1::aRemoveExecute);
    aOpenLst =
        NewAction(QStringLiteral("aOpenLst"), QStringLiteral("Open list-file"), &TForm1::aOpenLstExecute);
    aEditLabel =
        NewAction(QStringLiteral("aEditLabel"), QStringLiteral("Edit label"), &TForm1::aEditLabelExecute);
    aShowOne =
        NewAction(QStringLiteral("aShowOne"), QStringLiteral("Show one on/off"), &TForm1::aShowOneExecute);
    aRealSize = NewAction(QStringLiteral("aRealSize"), QStringLiteral("Set real size on/off"),
                          &TForm1::aRealSizeExecute);
    aStayonTop = NewAction(QStringLiteral("aStayonTop"), QStringLiteral("Stay on top on/off"),
                           &TForm1::aStayonTopExecute);
    aRandomOrder = NewAction(QStringLiteral("aRandomOrder"), QStringLiteral("Random order on/off"),
                             &TForm1::aRandomOrderExecute);
    aAddToList =
        NewAction(QStringLiteral("aAddToList"), QStringLiteral("Add image(s)"), &TForm1::aAddToListExecute);
    aNewFolder = NewAction(QStringLiteral("aNewFolder"), QStringLiteral("New window from folder"),
                           &TForm1::aNewFolderExecute);
    aSetDirectory = NewAction(QStringLiteral("aSetDirectory"), QStringLiteral("Set folder"),
                              &TForm1::aSetDirectoryExecute);
    aAddDirToList = NewAction(QStringLiteral("aAddDirToList"), QStringLiteral("Add folder to list"),
                              &TForm1::aAddDirToListExecute);
    aAbout = NewAction(QStringLiteral("aAbout"), QStringLiteral("About..."), &TForm1::aAboutExecute);
    aSetScript =
        NewAction(QStringLiteral("aSetScript"), QStringLiteral("Set script"), &TForm1::aSetScriptExecute);
    aAddScript =
        NewAction(QStringLiteral("aAddScript"), QStringLiteral("Add script"), &TForm1::aAddScriptExecute);
    aNewScript =
        NewAction(QStringLiteral("aNewScript"), QStringLiteral("New script"), &TForm1::aNewScriptExecute);
    aProperties = NewAction(QStringLiteral("aProperties"), QStringLiteral("Window properties..."),
                            &TForm1::aPropertiesExecute);
    aEditScript = NewAction(QStringLiteral("aEditScript"), QStringLiteral("Edit script..."),
                            &TForm1::aEditScriptExecute);
    aPause = NewAction(QStringLiteral("aPause"), QStringLiteral("Pause slideshow"), &TForm1::aPauseExecute);
    aPlay = NewAction(QStringLiteral("aPlay"), QStringLiteral("Start slideshow"), &TForm1::aPlayExecute);
    aNext = NewAction(QStringLiteral("aNext"), QStringLiteral("Next item"), &TForm1::aNextExecute);
    aPrevious =
        NewAction(QStringLiteral("aPrevious"), QStringLiteral("Previous image"), &TForm1::aPreviousExecute);
    aCopyImageURL = NewAction(QStringLiteral("aCopyImageURL"), QStringLiteral("Copy image URL"),
                              &TForm1::aCopyImageURLExecute);
    aCopyPageURL = NewAction(QStringLiteral("aCopyPageURL"), QStringLiteral("Copy page URL"),
                             &TForm1::aCopyPageURLExecute);
    aCopyImage =
        NewAction(QStringLiteral("aCopyImage"), QStringLiteral("Copy image"), &TForm1::aCopyImageExecute);
    aCopyImageWithFrame =
        NewAction(QStringLiteral("aCopyImageWithFrame"), QStringLiteral("Copy image with frame"),
                  &TForm1::aCopyImageWithFrameExecute);
    aOptions = NewAction(QStringLiteral("aOptions"), QStringLiteral("Options..."), &TForm1::aOptionsExecute);
    EnableDialogCommands();

    for (QAction* action : {aRealSize, aStayonTop, aRandomOrder})
        action->setCheckable(true);
    for (QAction* action : {aOpenLst, aEditLabel, aShowOne})
        action->setVisible(false);
}

QList<QAction*> TForm1::Actions() const {
    return {
        aNewPic,   aSetImage,  aCloseAll,    aRemove,       aOpenLst,     aEditLabel,    aShowOne,
        aRealSize, aStayonTop, aRandomOrder, aAddToList,    aNewFolder,   aSetDirectory, aAddDirToList,
        aAbout,    aSetScript, aAddScript,   aNewScript,    aProperties,  aEditScript,   aPause,
        aPlay,     aNext,      aPrevious,    aCopyImageURL, aCopyPageURL, aCopyImage,    aCopyImageWithFrame,
        aOptions};
}

namespace {

// A menu entry with a caption of its own that runs the action and follows its state.
void AddMenuEntry(QMenu* menu, const QString& caption, QAction* action) {
    QAction* entry = menu->addAction(caption);
    const auto follow = [entry, action] {
        entry->setEnabled(action->isEnabled());
        entry->setVisible(action->isVisible());
    };
    follow();
    QObject::connect(action, &QAction::changed, entry, follow);
    QObject::connect(entry, &QAction::triggered, action, [action] { action->trigger(); });
}

} // namespace

void TForm1::CreateMenus() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(aProperties);
    PopupMenu1->addSeparator();
    QMenu* setMenu = PopupMenu1->addMenu(QStringLiteral("Set current window"));
    AddMenuEntry(setMenu, QStringLiteral("To image(s)"), aSetImage);
    AddMenuEntry(setMenu, QStringLiteral("To folder"), aSetDirectory);
    AddMenuEntry(setMenu, QStringLiteral("To script"), aSetScript);
    QMenu* addMenu = PopupMenu1->addMenu(QStringLiteral("Add to list"));
    AddMenuEntry(addMenu, QStringLiteral("Image(s)"), aAddToList);
    AddMenuEntry(addMenu, QStringLiteral("Folder"), aAddDirToList);
    AddMenuEntry(addMenu, QStringLiteral("Script(s)"), aAddScript);
    QMenu* newMenu = PopupMenu1->addMenu(QStringLiteral("New window"));
    AddMenuEntry(newMenu, QStringLiteral("From image(s)"), aNewPic);
    AddMenuEntry(newMenu, QStringLiteral("From folder"), aNewFolder);
    AddMenuEntry(newMenu, QStringLiteral("From script(s)"), aNewScript);
    PopupMenu1->addSeparator();
    QMenu* playMenu = PopupMenu1->addMenu(QStringLiteral("Play control..."));
    playMenu->addActions({aPlay, aPause, aNext, aPrevious});
    QMenu* copyMenu = PopupMenu1->addMenu(QStringLiteral("Copy..."));
    copyMenu->addActions({aCopyImageURL, aCopyPageURL, aCopyImage, aCopyImageWithFrame});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions(
        {aRemove, aOpenLst, aEditLabel, aShowOne, aRealSize, aStayonTop, aRandomOrder, aEditScript});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({aOptions, aAbout, aCloseAll});

    pmDrop = new QMenu(this);
    pmDrop->setObjectName(QStringLiteral("pmDrop"));
    const struct {
        const char* caption;
        int tag;
    } dropItems[] = {{"Replace", 1}, {"Add to list", 2}, {"New", 3}};
    for (const auto& item : dropItems)
        pmDrop->addAction(QString::fromLatin1(item.caption))->setData(item.tag);
    pmDrop->addSeparator();
    pmDrop->addAction(QStringLiteral("Cancel"))->setData(0);
}

void TForm1::ApplyCaptionFont(const TFont& font) {
    QFont qfont = font.ToQFont();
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
    lLoading->hide();
    RefreshShape();
}

void TForm1::SetLoadingText(const QString& text) {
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
    if (FCurLoader == loader)
        FCurLoader = nullptr;
}

void TForm1::Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowException(error, this);
    }
}

// ---- creation and settings ----

void TForm1::FormCreate() {
    DisableFontSmoothing(lLoading);
    DisableFontSmoothing(Label1);
    DisableFontSmoothing(Label3);
    CaptionVisible = true;
    LoadingVisible = true;
    ResizeStart = false;
}

void TForm1::ApplySettings(const TWindowSettings& stored, const QRect& desktop) {
    TWindowSettings s = stored;
    s.ClampToDesktop(desktop);
    RealSize = s.RealSize;
    aRealSize->setChecked(s.RealSize);
    RandomOrder = s.RandomOrder;
    aRandomOrder->setChecked(s.RandomOrder);
    CaptionVisible = s.CaptionVisible;
    LoadingVisible = s.LoadingVisible;
    ApplyCaptionFont(s.CaptionFont);

    Image1->resize(s.ImageWidth, s.ImageHeight);
    SetFrameWidth(s.FrameWidth);
    // The frame's tiles are read by the fit below.
    FImageFrame = !s.ImageFrame.isEmpty() && !QFileInfo(s.ImageFrame).isDir() ? QString() : s.ImageFrame;
    MaxBlendValue = s.MaxBlendValue;
    Shape1->SetBrushColor(s.FrameColor);
    SetAlphaBlendValue(s.MaxBlendValue & 0xFF);
    WebTimer->SetInterval(IntervalMilliseconds(s.Interval));
    SetOnTop(s.StayOnTop);
    aStayonTop->setChecked(OnTop());
    MaxSize = qMax(Image1->width(), Image1->height());
    RealWidth = Image1->width();
    RealHeight = Image1->height();
    const QSize storedBox(stored.ImageWidth, stored.ImageHeight);
    const bool fitted = storedBox != QSize(s.ImageWidth, s.ImageHeight) && !storedBox.isEmpty();
    FStoredBox = fitted ? storedBox : QSize();
    FShownMaxSize = fitted ? MaxSize : -1;
    // Placed before the fit, which raises when the frame's corners cannot be read.
    move(s.Left, s.Top);
    NormalizeImage(this);
}

// ---- properties ----

void TForm1::SetAlphaBlendValue(int value) {
    FAlphaBlendValue = qBound(0, value, 255);
    setWindowOpacity(FAlphaBlendValue / 255.0);
}

void TForm1::aCloseAllExecute() {
    if (MainForm)
        MainForm->Close();
    else
        QCoreApplication::exit(0);
}
