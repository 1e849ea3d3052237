#pragma once

#include <QIcon>
#include <QList>
#include <QObject>

namespace oseditor {

// The class name a component shows to scripts (TMemo, TAction, ...), kept on the object.
void SetScriptClass(QObject* component, const char* className);
QString ScriptClass(const QObject* component);

// A component without a window of its own, present so scripts find it by its name.
QObject* MakeComponent(QObject* owner, const char* name, const char* className);

// The tool bar's icons, by image index.
class TImageListComponent : public QObject {
public:
    using QObject::QObject;
    QList<QIcon> Icons;
    int Width = 32;
    int Height = 32;
};

} // namespace oseditor
