/*
 * Replaces the message box and file dialog handlers with recording ones for the lifetime of a
 * TDialogs object, and puts the earlier handlers back when it is destroyed. RunScript loads a
 * script into the window's editor and runs it through the window's "aRun" action.
 */
#include "EditorTestSupport.h"

namespace editortest {

TDialogs::TDialogs() {
    FPreviousMessages = SetMessageBoxHandler([this](const TMessageBoxRequest& request) {
        Messages.push_back(request);
        return int(mrOk);
    });
    FPreviousFileDialogs = SetFileDialogHandler([this](const TFileDialogRequest& request) {
        FileDialogs.push_back(request);
        // An empty queued answer is used up and cancels just as an empty queue does, so a test can
        // queue a cancel between real answers.
        if (FileAnswers.isEmpty() || FileAnswers.first().isEmpty()) {
            if (!FileAnswers.isEmpty())
                FileAnswers.removeFirst();
            return QStringList();
        }
        return QStringList{FileAnswers.takeFirst()};
    });
}

// Restores the handlers that were current at construction. When several objects overlap, they must
// be destroyed in reverse order for the first handlers to return.
TDialogs::~TDialogs() {
    SetMessageBoxHandler(FPreviousMessages);
    SetFileDialogHandler(FPreviousFileDialogs);
}

void RunScript(oseditor::TForm1& form, const QString& script) {
    Editor(form)->setText(script);
    Find<QAction>(form, "aRun")->trigger();
}

QString Unit(const QString& statements) {
    return QStringLiteral("unit Test;\n\nprocedure Main;\nbegin\n%1\nend;\n\nend.").arg(statements);
}

} // namespace editortest
