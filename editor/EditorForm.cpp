/*
 * The constructor builds the window in code, names every component, tags it with a script class
 * and lists it in FComponents, which FindComponent and scripts search. The document writes the
 * editor through TEditorLines. The script runner reaches the window and its components through
 * lambdas set in the constructor, and each of these goes through ScriptObject. Tool-bar actions,
 * dropped files and the command-line start all run through Guarded. Drops on the window or on the
 * viewports of the three text boxes all pass through HandleDrop and are processed once the drag
 * has ended.
 */
#include "EditorForm.h"

#include "Components.h"
#include "DataFolders.h"
#include "ExceptionBox.h"
#include "FileDialog.h"
#include "ScriptComponents.h"
#include "SourceEditor.h"
#include "SplitterBar.h"
#include "ToolIcons.h"
#include "WindowsStandIns.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <Qsci/qscilexerpascal.h>

namespace oseditor {

namespace {

// The starting size in pixels; the constructor then centres the window on the primary screen's
// available area.
constexpr int ClientWidth = 577;
constexpr int ClientHeight = 657;

QString ScriptsFolder() {
    // The folder name is appended with no separator, so this gives a Scripts subfolder only when
    // ProgramFolder ends with one.
    return datafolders::ProgramFolder() + QStringLiteral("Scripts");
}

// File names of a drop, whole; an address that is no local file keeps its text.
QStringList DroppedNames(const QMimeData* data) {
    QStringList names;
    for (const QUrl& url : data->urls())
        names.append(url.isLocalFile() ? url.toLocalFile() : url.toString());
    return names;
}

} // namespace

// The editor's lines for the document.
class TForm1::TEditorLines : public TScriptLines {
public:
    // Null until the constructor assigns Editor1 after CreateComponents, so the document must not
    // touch its lines before that.
    TSourceEditor* Editor = nullptr;
    void Clear() override { Editor->clear(); }
    // A loaded file starts a fresh undo history.
    void SetText(const QString& text) override {
        Editor->setText(text);
        // Emptying the undo buffer after setText means undo cannot step back into the text that
        // was there before the load.
        Editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    }
    QString Text() const override { return Editor->text(); }
};

TForm1::TForm1(const QStringList& arguments, QWidget* parent)
    : QWidget(parent), FLines(std::make_unique<TEditorLines>()), FDocument(*FLines) {
    setObjectName(QStringLiteral("Form1"));
    SetScriptClass(this, "TForm1");
    setWindowTitle(ProgramCaption());
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    // Resizing comes before moving so that rect().center() reflects the new size: at 577 by 657 it
    // is (288, 328), and the top-left lands that far up and left of the available centre.
    resize(ClientWidth, ClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The components must exist before Editor1 is handed to FLines and before the lambdas below
    // can use it.
    CreateComponents();
    FLines->Editor = Editor1;
    // The editor opens with DefaultScript's text; Start, called further down, may replace it.
    Editor1->setText(DefaultScript());

    FDocument.OnCaption = [this](const QString& caption) {
        setWindowTitle(caption);
    };
    // The runner reaches the window and its components only through these callbacks, and each goes
    // through ScriptObject, so repeated lookups give a script the same object.
    FRunner.OnSelf = [this] {
        return ScriptObject(this);
    };
    FRunner.OnFindComponent = [this](const QString& name) {
        QObject* component = FindComponent(name);
        // An unknown name gives an empty reference rather than raising an error.
        return component ? ScriptObject(component) : TScriptObjectRef();
    };
    FRunner.OnSetImageURL = [this](const QString& imageURL, const QString& pageURL, const QString& caption) {
        ShowScriptResult(imageURL, pageURL, caption);
    };
    Editor1->OnKeyDown = [this](QKeyEvent*) {
        Editor1KeyDown();
    };

    // FormCreate: the command line's script, then the window takes dropped files in any case.
    Guarded(this, [&] { FDocument.Start(arguments); });
    setAcceptDrops(true);
    // Each text box's viewport receives drags itself, so the window filters its events; a drop on
    // one of them reaches HandleDrop through eventFilter.
    for (QWidget* target : {Memo1->viewport(), ErrMemo->viewport(), Editor1->viewport()})
        AcceptDropsOn(target);
}

TForm1::~TForm1() {
    // Scripts' objects refer to the components weakly; drop ours before the components go.
    FScriptObjects.clear();
    // The lexer is a child of the window, not of the editor, so it is detached before the children
    // start to be deleted.
    Editor1->setLexer(nullptr);
}

// Only components passed through here, plus the tool buttons appended directly, are in
// FComponents, so only they are found by name or listed to scripts, in the order of these calls.
void TForm1::Own(QObject* component, const char* name, const char* className) {
    component->setObjectName(QString::fromLatin1(name));
    SetScriptClass(component, className);
    FComponents.append(component);
}

QAction* TForm1::CreateAction(const QString& caption, int imageIndex) {
    // Actions are children of ActionManager1, which must therefore exist first. An image index
    // past the end of the icon list gives an empty icon through value().
    auto* action = new QAction(ImageList1->Icons.value(imageIndex), caption, ActionManager1);
    action->setIconText(caption); // the tool bar shows the caption as it stands, dots included
    // The action's ImageIndex property, as scripts read it, comes from this stored value.
    action->setProperty("imageIndex", imageIndex);
    return action;
}

void TForm1::CreateComponents() {
    // Components that have no window of their own come first, so the controls can use them.
    ImageList1 = new TImageListComponent(this);
    ImageList1->Icons = PaintToolIcons();
    ActionManager1 = new QObject(this);
    aSaveFile = CreateAction(QStringLiteral("Save file"), 0);
    aSaveAs = CreateAction(QStringLiteral("Save as..."), 1);
    aOpen = CreateAction(QStringLiteral("Open script..."), 2);
    aRun = CreateAction(QStringLiteral("Run"), 3);
    // Each trigger goes through ExecuteAction, the same dispatch a script's Execute uses, wrapped
    // in Guarded.
    for (QAction* action : {aSaveFile, aSaveAs, aOpen, aRun})
        connect(action, &QAction::triggered, this,
                [this, action] { Guarded(this, [&] { ExecuteAction(action); }); });

    Panel1 = new QWidget(this);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);

    Memo1 = new QPlainTextEdit(Panel1);
    // Memo1 keeps a fixed height of 249; a script that sets its Height changes that fixed value,
    // because SetHeight treats an equal minimum and maximum as fixed.
    Memo1->setFixedHeight(249);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Splitter1 = new TSplitterBar(Memo1, Panel1);

    CoolBar1 = new QWidget(Panel1);
    auto* coolLayout = new QHBoxLayout(CoolBar1);
    coolLayout->setContentsMargins(2, 2, 2, 2);
    ToolBar1 = new QToolBar(CoolBar1);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    coolLayout->addWidget(ToolBar1);
    // Buttons in tool-bar order. The null action stands for the separator, which still gets a name
    // and a list entry.
    const struct {
        QAction* action;
        const char* name;
    } buttons[] = {{aOpen, "ToolButton3"},
                   {aSaveFile, "ToolButton1"},
                   {aSaveAs, "ToolButton2"},
                   {nullptr, "ToolButton5"},
                   {aRun, "ToolButton4"}};
    QList<QObject*> toolButtons;
    for (const auto& b : buttons) {
        // For the separator, the action that addSeparator returns is the one widgetForAction looks
        // up; for the other entries it is the action itself.
        QAction* added = b.action ? b.action : ToolBar1->addSeparator();
        if (b.action)
            ToolBar1->addAction(b.action);
        QWidget* button = ToolBar1->widgetForAction(added);
        if (b.action) {
            // 110 wide, or wider where the system's font needs more room for the caption.
            button->setMinimumSize(110, 38);
            button->setMaximumHeight(38);
        }
        button->setObjectName(QString::fromLatin1(b.name));
        SetScriptClass(button, "TToolButton");
        // Collected here and appended after ToolBar1, so the buttons follow their tool bar in
        // FComponents.
        toolButtons.append(button);
    }

    Editor1 = new TSourceEditor(Panel1);
    SynPasSyn1 = new QsciLexerPascal(this);
    Editor1->SetHighlighter(SynPasSyn1);
    // A placeholder QObject, like Interpreter and IdHTTP1: nothing here uses it, but it is named
    // and listed, so scripts can look it up.
    SynEditSearch1 = new QObject(this);

    ErrMemo = new QPlainTextEdit(Panel1);
    // Hidden until a script error is shown; aRunExecute hides it again at the start of each run.
    ErrMemo->setFixedHeight(53);
    ErrMemo->hide();

    panelLayout->addWidget(Memo1);
    panelLayout->addWidget(Splitter1);
    panelLayout->addWidget(CoolBar1);
    // Only Editor1 has stretch, so it takes all the height left over by the fixed-height memos and
    // the tool bar.
    panelLayout->addWidget(Editor1, 1);
    panelLayout->addWidget(ErrMemo);

    cbOpenBrowser = new QCheckBox(QStringLiteral("Open in browser"), this);
    auto* formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(0);
    formLayout->addWidget(Panel1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(4, 3, 8, 3);
    bottom->addStretch(1);
    bottom->addWidget(cbOpenBrowser);
    formLayout->addLayout(bottom);

    Interpreter = new QObject(this);
    OpenDialog1 = new TFileDialog(TFileDialogKind::Open, this);
    OpenDialog1->Filter = QStringLiteral("Ondrila scripts|*.script");
    SaveDialog1 = new TFileDialog(TFileDialogKind::Save, this);
    SaveDialog1->Filter = QStringLiteral("Ondrila script files|*.script");
    IdHTTP1 = new QObject(this);

    // Names in the order the window owns its components.
    Own(Panel1, "Panel1", "TPanel");
    Own(Memo1, "Memo1", "TMemo");
    Own(Splitter1, "Splitter1", "TSplitter");
    Own(CoolBar1, "CoolBar1", "TCoolBar");
    Own(ToolBar1, "ToolBar1", "TToolBar");
    // The tool buttons, separator included, land between ToolBar1 and Editor1 in tool-bar order.
    FComponents.append(toolButtons);
    Own(Editor1, "Editor1", "TSynEdit");
    Own(SynEditSearch1, "SynEditSearch1", "TSynEditSearch");
    Own(ErrMemo, "ErrMemo", "TMemo");
    Own(cbOpenBrowser, "cbOpenBrowser", "TCheckBox");
    Own(SynPasSyn1, "SynPasSyn1", "TSynPasSyn");
    Own(Interpreter, "Interpreter", "TJvInterpreterProgram");
    Own(ActionManager1, "ActionManager1", "TActionManager");
    Own(aSaveFile, "aSaveFile", "TAction");
    Own(aSaveAs, "aSaveAs", "TAction");
    Own(aOpen, "aOpen", "TAction");
    Own(aRun, "aRun", "TAction");
    Own(OpenDialog1, "OpenDialog1", "TOpenDialog");
    Own(SaveDialog1, "SaveDialog1", "TSaveDialog");
    Own(ImageList1, "ImageList1", "TImageList");
    Own(IdHTTP1, "IdHTTP1", "TIdHTTP");
}

QObject* TForm1::FindComponent(const QString& name) const {
    // The first match wins, and case is ignored, so "memo1" finds Memo1. The window itself is not
    // in FComponents, so its own name finds nothing here.
    for (QObject* component : FComponents)
        if (component->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return component;
    return nullptr;
}

TScriptObjectRef TForm1::ScriptObject(QObject* component) {
    // operator[] inserts an empty reference on first use, which the next line fills; later calls
    // return the stored object.
    TScriptObjectRef& object = FScriptObjects[component];
    if (!object)
        object = MakeScriptObject(component, *this);
    return object;
}

// Any other action does nothing.
void TForm1::ExecuteAction(QAction* action) {
    if (action == aOpen)
        aOpenExecute();
    else if (action == aSaveFile)
        aSaveFileExecute();
    else if (action == aSaveAs)
        aSaveAsExecute();
    else if (action == aRun)
        aRunExecute();
}

void TForm1::aOpenExecute() {
    // The folder is set before every Execute, so each open starts from Scripts.
    OpenDialog1->InitialDir = ScriptsFolder();
    if (!OpenDialog1->Execute(this))
        return;
    FDocument.Open(OpenDialog1->FileName);
}

void TForm1::aSaveFileExecute() {
    // When Save returns false, Save As follows, and that asks for a name.
    if (!FDocument.Save())
        aSaveAsExecute();
}

void TForm1::aSaveAsExecute() {
    SaveDialog1->InitialDir = ScriptsFolder();
    if (!SaveDialog1->Execute(this))
        return;
    FDocument.SaveAs(SaveDialog1->FileName);
}

void TForm1::aRunExecute() {
    // A running script can reach this again, for instance by executing aRun through its action
    // object, so a second run is refused as a script error.
    if (FRunner.Running())
        throw EScriptError(QStringLiteral("A script is running already"));
    // The script is taken from the editor at each run, so unsaved edits are what runs.
    FRunner.Interpreter().Pas = Editor1->text();
    ErrMemo->hide();
    // One pass, so the window repaints without the error box before the script holds it.
    QCoreApplication::processEvents();
    // An error from Run is shown in place rather than raised.
    if (const auto error = FRunner.Run())
        ShowScriptError(*error);
}

void TForm1::ShowScriptError(const TScriptRunError& error) {
    // An empty selection at ErrPos puts the cursor on the error. The line colour set here stays
    // until the next key press, when Editor1KeyDown restores it.
    Editor1->SetSel(error.ErrPos, error.ErrPos);
    ErrMemo->clear();
    MemoAddLine(*ErrMemo, error.Text());
    ErrMemo->show();
    Editor1->SetActiveLineColor(ErrorLineColor);
    Editor1->setFocus();
}

void TForm1::ShowScriptResult(const QString& imageURL, const QString& pageURL, const QString& caption) {
    // The result replaces the whole of Memo1, one line at a time.
    Memo1->clear();
    for (const QString& line : ScriptResultLines(imageURL, pageURL, caption))
        MemoAddLine(*Memo1, line);
    if (cbOpenBrowser->isChecked()) {
        // The image address and the page address are passed to LaunchFile separately.
        LaunchFile(imageURL, QString(), QString(), SW_SHOWNORMAL);
        LaunchFile(pageURL, QString(), QString(), SW_SHOWNORMAL);
    }
}

void TForm1::Editor1KeyDown() {
    // Each colour is checked before it is set, so a key press that changes nothing leaves the
    // editor alone.
    if (Editor1->ActiveLineColor() != clInactiveBorder)
        Editor1->SetActiveLineColor(clInactiveBorder);
    if (Editor1->FontColor() != clWindowText)
        Editor1->SetFontColor(clWindowText);
}

void TForm1::DropFiles(const QStringList& names) {
    Guarded(this, [&] { FDocument.DropFiles(names); });
}

void TForm1::AcceptDropsOn(QWidget* widget) {
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

bool TForm1::HandleDrop(QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both types.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Drags without URLs are not taken here; the filter passes them on to the watched widget.
        if (!drag->mimeData()->hasUrls())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasUrls())
            return false;
        drop->acceptProposedAction();
        // Handled once the drag has ended, so message boxes do not open inside it.
        QMetaObject::invokeMethod(
            this, [this, names = DroppedNames(drop->mimeData())] { DropFiles(names); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}

// The window's own drag handlers share HandleDrop with the event filter; its return value matters
// only to the filter.
void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    HandleDrop(event);
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
    HandleDrop(event);
}

void TForm1::dropEvent(QDropEvent* event) {
    HandleDrop(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (HandleDrop(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

} // namespace oseditor
