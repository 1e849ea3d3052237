#pragma once

#include "ScriptObject.h"

#include <QObject>
#include <QPlainTextEdit>
#include <QStringList>

namespace oseditor {

class TForm1;

// A component of the editor window as scripts see it: its everyday properties and methods by name.
// The object refers to the component weakly; using it after the component is gone is a script error.
TScriptObjectRef MakeScriptObject(QObject* component, TForm1& form);

// A memo's lines as the class library's memo keeps them: every added line ends with a line break,
// and a final empty line does not count.
QStringList MemoLines(const QPlainTextEdit& memo);
void MemoAddLine(QPlainTextEdit& memo, const QString& line);

} // namespace oseditor
