/*
 * Stores each component's script-visible class name as a dynamic Qt property; a component without
 * one reads as TComponent. MakeComponent creates a bare QObject child that carries both names.
 */
#include "Components.h"

#include <QVariant>

namespace oseditor {

namespace {
constexpr char ScriptClassProperty[] = "scriptClass";
}

void SetScriptClass(QObject* component, const char* className) {
    component->setProperty(ScriptClassProperty, QString::fromLatin1(className));
}

QString ScriptClass(const QObject* component) {
    const QString name = component->property(ScriptClassProperty).toString();
    return name.isEmpty() ? QStringLiteral("TComponent") : name;
}

QObject* MakeComponent(QObject* owner, const char* name, const char* className) {
    auto* component = new QObject(owner);
    component->setObjectName(QString::fromLatin1(name));
    SetScriptClass(component, className);
    return component;
}

} // namespace oseditor
