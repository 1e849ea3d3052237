#pragma once

#include "ScriptDocument.h"
#include "ScriptRunner.h"

#include <QStringList>
#include <QWidget>
#include <map>
#include <memory>

class QAction;
class QCheckBox;
class QPlainTextEdit;
class QToolBar;
class QsciLexerPascal;
class TFileDialog;

namespace oseditor {

class TSourceEditor;
class TImageListComponent;

// The script editor's window. Every component carries its name as its object name; scripts reach
// them by that name.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Arguments: the command line without the program.
    explicit TForm1(const QStringList& arguments, QWidget* parent = nullptr);
    ~TForm1() override;

    const QString& FileName() const { return FDocument.FileName(); }

    // The handlers of the actions. They raise what fails; the tool bar hands that to the default
    // handler, a script that executes an action sees it in its run.
    void aOpenExecute();
    void aSaveFileExecute();
    void aSaveAsExecute();
    void aRunExecute();
    // Runs the handler of one of the four actions.
    void ExecuteAction(QAction* action);

    // Dropped file names, in the order they came; failures go to the default handler.
    void DropFiles(const QStringList& names);
    // The answer to SetImageURL.
    void ShowScriptResult(const QString& imageURL, const QString& pageURL, const QString& caption);
    // Every key press in the editor: the colours go back to normal.
    void Editor1KeyDown();

    // The components the window owns, in the order scripts search them.
    const QList<QObject*>& Components() const { return FComponents; }
    // A component by its name, without regard to case; null when there is none.
    QObject* FindComponent(const QString& name) const;
    // The script object of the window or one of its components, the same one for every use.
    TScriptObjectRef ScriptObject(QObject* component);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TEditorLines;

    void CreateComponents();
    QAction* CreateAction(const QString& caption, int imageIndex);
    void Own(QObject* component, const char* name, const char* className);
    void AcceptDropsOn(QWidget* widget);
    // Takes the drop when it carries file names.
    bool HandleDrop(QEvent* event);
    void ShowScriptError(const TScriptRunError& error);

    QWidget* Panel1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QWidget* Splitter1 = nullptr;
    QWidget* CoolBar1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    TSourceEditor* Editor1 = nullptr;
    QObject* SynEditSearch1 = nullptr;
    QPlainTextEdit* ErrMemo = nullptr;
    QCheckBox* cbOpenBrowser = nullptr;
    QsciLexerPascal* SynPasSyn1 = nullptr;
    QObject* Interpreter = nullptr;
    QObject* ActionManager1 = nullptr;
    QAction* aSaveFile = nullptr;
    QAction* aSaveAs = nullptr;
    QAction* aOpen = nullptr;
    QAction* aRun = nullptr;
    TFileDialog* OpenDialog1 = nullptr;
    TFileDialog* SaveDialog1 = nullptr;
    TImageListComponent* ImageList1 = nullptr;
    QObject* IdHTTP1 = nullptr;

    QList<QObject*> FComponents;
    std::map<QObject*, TScriptObjectRef> FScriptObjects;
    std::unique_ptr<TEditorLines> FLines;
    TScriptDocument FDocument;
    TScriptRunner FRunner;
};

} // namespace oseditor
