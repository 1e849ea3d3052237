#pragma once

#include "FileDialogSeam.h"

#include <QIcon>
#include <QList>
#include <QObject>

namespace oseditor {

// The class name a component shows to scripts (TMemo, TAction, ...), kept on the object.
void SetScriptClass(QObject* component, const char* className);
QString ScriptClass(const QObject* component);

// A component without a window of its own, present so scripts find it by its name.
QObject* MakeComponent(QObject* owner, const char* name, const char* className);

// An open or save dialog as a component: its settings, and Execute, which shows it through the
// file-dialog seam and keeps the chosen path in FileName.
class TFileDialogComponent : public QObject {
public:
    TFileDialogComponent(TFileDialogKind kind, QObject* owner) : QObject(owner), Kind(kind) {}

    // True when a file was chosen; FileName then holds it.
    bool Execute(QWidget* parent = nullptr);

    TFileDialogKind Kind;
    QString Filter;
    QString InitialDir;
    QString FileName;
};

// The tool bar's icons, by image index.
class TImageListComponent : public QObject {
public:
    using QObject::QObject;
    QList<QIcon> Icons;
    int Width = 32;
    int Height = 32;
};

} // namespace oseditor
