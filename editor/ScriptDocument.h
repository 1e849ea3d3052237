#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace oseditor {

// The window's caption when no file has been loaded or saved.
QString ProgramCaption();
// The caption that shows a file: its name or path + " - Ondrila Script editor".
QString CaptionFor(const QString& shown);
// The editor's text before anything is loaded.
QString DefaultScript();
// True when the path's extension, lower-cased, is ".script".
bool IsScriptFile(const QString& path);

// A file's text as the editor shows it: its lines joined by LF, a final line break dropped.
QString EditorTextFromFile(const QString& fileText);
// The editor's text as a script file holds it: every line followed by CR LF; an empty text is an
// empty file.
QString FileTextFromEditor(const QString& editorText);

// The editor's lines as the document loads and saves them; the text has LF line breaks.
class TScriptLines {
public:
    virtual ~TScriptLines() = default;
    virtual void Clear() = 0;
    virtual void SetText(const QString& text) = 0;
    virtual QString Text() const = 0;
};

// Which file the editor's text belongs to and what the caption says. Loads and saves the lines; a
// failure (EInOutError) leaves the state as far as the operation got, the lines cleared before a load.
class TScriptDocument {
public:
    explicit TScriptDocument(TScriptLines& lines) : FLines(lines) {}

    const QString& FileName() const { return FFileName; }
    const QString& Caption() const { return FCaption; }
    // Told every caption the document sets, also one equal to the last.
    std::function<void(const QString& caption)> OnCaption;

    // The command line (without the program): a first argument naming a ".script" file is loaded
    // and shown by its name; anything else is ignored.
    void Start(const QStringList& arguments);
    // A path chosen in the open dialog, shown by its full path.
    void Open(const QString& path);
    // Dropped names in order: a name that is not a script gets a message box, a script is loaded and
    // shown by its name, so the last one stays. The first failing load ends the drop.
    void DropFiles(const QStringList& names);
    // Writes the lines to FileName; false when there is none yet and a name must be asked for.
    bool Save();
    // Writes the lines to the path, which becomes the file name shown by its full path. No
    // extension is added.
    void SaveAs(const QString& path);

private:
    void Load(const QString& path);
    void Write(const QString& path) const;
    void SetCaption(const QString& caption);

    TScriptLines& FLines;
    QString FFileName;
    QString FCaption = ProgramCaption();
};

} // namespace oseditor
