#pragma once

#include "EditorForm.h"
#include "FileDialogSeam.h"
#include "MessageSeam.h"
#include "SourceEditor.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QStringList>
#include <QToolButton>
#include <gtest/gtest.h>
#include <vector>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace editortest {

// Answers every message box and file dialog while it lives, and records them. File dialogs take
// the queued answers in order; an empty answer, or none left, cancels.
class TDialogs {
public:
    TDialogs();
    ~TDialogs();
    TDialogs(const TDialogs&) = delete;
    TDialogs& operator=(const TDialogs&) = delete;

    std::vector<TMessageBoxRequest> Messages;
    std::vector<TFileDialogRequest> FileDialogs;
    QStringList FileAnswers;

private:
    TMessageBoxHandler FPreviousMessages;
    TFileDialogHandler FPreviousFileDialogs;
};

// The named component of the window; fails the test when it is missing.
template <class T> T* Find(oseditor::TForm1& form, const char* name) {
    T* found = form.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << "no component " << name;
    return found;
}

inline oseditor::TSourceEditor* Editor(oseditor::TForm1& form) {
    return Find<oseditor::TSourceEditor>(form, "Editor1");
}
inline QPlainTextEdit* Memo(oseditor::TForm1& form, const char* name = "Memo1") {
    return Find<QPlainTextEdit>(form, name);
}

// Puts the script into the editor and triggers "Run" as the tool bar does.
void RunScript(oseditor::TForm1& form, const QString& script);

// A unit whose main holds the statements.
QString Unit(const QString& statements);

} // namespace editortest
