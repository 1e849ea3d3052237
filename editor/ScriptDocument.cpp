/*
 * Converts script text between the editor's LF-joined form and the file's CR LF form, and keeps
 * TScriptDocument's file name and caption in step with loads and saves. Start, Open and DropFiles
 * check the file's size, read it into the lines, then set FFileName and the caption. Save and
 * SaveAs write the lines through Write. Every caption change after construction goes through
 * SetCaption, so OnCaption hears each one.
 */
#include "ScriptDocument.h"

#include "FileBytes.h"
#include "MessageSeam.h"
#include "PathParts.h"
#include "ScriptLimits.h"
#include "TextFile.h"

namespace oseditor {

QString ProgramCaption() {
    return QStringLiteral("Ondrila Script editor");
}

QString CaptionFor(const QString& shown) {
    return shown + QStringLiteral(" - ") + ProgramCaption();
}

QString DefaultScript() {
    static const char* const lines[] = {
        "unit Unit1;",
        "",
        "procedure Main;",
        "var ImageURL, PageURL, ImageCaption: string;",
        "begin",
        " ",
        "  ImageURL:=DownloadHTML('http://...');",
        "  ImageURL:=ParseBetween(ImageURL,'<h3>Top Rated Photos</h3></div>','border=0');",
        "  ",
        "  //Memo1.Text:=ImageURL; //test",
        "  // exit;",
        "",
        "  ImageCaption:=ReplaceHTMLTags(ImageCaption); // remove HTML tags",
        "  //ImageCaption:=Utf8ToAnsi(ImageCaption); //convert from UTF8 if needed",
        "  SetImageURL(ImageURL, PageURL, ImageCaption);",
        "end;",
        "",
        "end.",
    };
    QStringList text;
    for (const char* line : lines)
        text.append(QString::fromLatin1(line));
    return text.join(QLatin1Char('\n'));
}

bool IsScriptFile(const QString& path) {
    return pathparts::Extension(path) == QLatin1String(".script");
}

QString EditorTextFromFile(const QString& fileText) {
    return SplitLines(fileText).join(QLatin1Char('\n'));
}

QString FileTextFromEditor(const QString& editorText) {
    if (editorText.isEmpty())
        return {};
    // Appending LF first gives the last line a break too: "a\nb" becomes "a\r\nb\r\n". The empty
    // case returns early so an empty editor saves as an empty file rather than a lone CR LF.
    return NormalizeLineBreaks(editorText + QLatin1Char('\n'), LineBreak::CrLf);
}

void TScriptDocument::Start(const QStringList& arguments) {
    if (arguments.isEmpty() || !IsScriptFile(arguments.first()))
        return;
    // A file too large to be a script is refused before the editor takes its name: a save would
    // write over it.
    RefuseFileLargerThan(arguments.first(), script::MaxSourceFileSize);
    FFileName = arguments.first();
    Load(FFileName);
    SetCaption(CaptionFor(pathparts::FileNamePart(FFileName)));
}

void TScriptDocument::Open(const QString& path) {
    RefuseFileLargerThan(path, script::MaxSourceFileSize);
    // The lines are cleared and the name is taken before the read, so a read that throws leaves an
    // empty editor, the new path as file name and the old caption.
    FLines.Clear();
    FFileName = path;
    FLines.SetText(EditorTextFromFile(ReadTextFile(path, script::MaxSourceFileSize)));
    SetCaption(CaptionFor(FFileName));
}

void TScriptDocument::DropFiles(const QStringList& names) {
    for (const QString& name : names) {
        if (!IsScriptFile(name)) {
            ShowMessageBox(QStringLiteral("Can' accepr files of this type"), QString(), mtInformation, mbOK);
            continue;
        }
        // Load runs before the name changes, so a throwing load keeps the previous name and leaves
        // the loop with the remaining names unprocessed.
        Load(name);
        FFileName = name;
        SetCaption(CaptionFor(pathparts::FileNamePart(name)));
    }
}

bool TScriptDocument::Save() {
    // With no name yet, the caller is expected to ask for a path and call SaveAs.
    if (FFileName.isEmpty())
        return false;
    Write(FFileName);
    return true;
}

void TScriptDocument::SaveAs(const QString& path) {
    // The name is set before writing, so a throwing write keeps the new name but leaves the old
    // caption.
    FFileName = path;
    Write(path);
    SetCaption(CaptionFor(path));
}

void TScriptDocument::Load(const QString& path) {
    RefuseFileLargerThan(path, script::MaxSourceFileSize); // the text shown stays
    FLines.Clear();
    FLines.SetText(EditorTextFromFile(ReadTextFile(path, script::MaxSourceFileSize)));
}

void TScriptDocument::SetCaption(const QString& caption) {
    FCaption = caption;
    if (OnCaption)
        OnCaption(caption);
}

void TScriptDocument::Write(const QString& path) const {
    WriteTextFile(path, FileTextFromEditor(FLines.Text()), LineBreak::CrLf);
}

} // namespace oseditor
