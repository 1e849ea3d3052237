/*
 * Gives TScriptObject's members their defaults: each lookup reports no member, so the engine
 * reports the name as unknown, and no method has var parameters. CheckArgCount raises a plain
 * EScriptError, which a script catches as Exception.
 */
#include "ScriptObject.h"

bool TScriptObject::GetProperty(const QString&, TVariant&) {
    return false;
}

bool TScriptObject::SetProperty(const QString&, const TVariant&) {
    return false;
}

bool TScriptObject::GetIndexed(const QString&, TVariantSpan, TVariant&) {
    return false;
}

bool TScriptObject::SetIndexed(const QString&, TVariantSpan, const TVariant&) {
    return false;
}

bool TScriptObject::CallMethod(const QString&, TVariantSpan, TVariant&) {
    return false;
}

quint32 TScriptObject::VarParams(const QString&) const {
    return 0;
}

void TScriptObject::CheckArgCount(TVariantSpan args, int min, int max) {
    const auto count = static_cast<int>(args.size());
    if (count < min)
        throw EScriptError(QStringLiteral("Not enough actual parameters"));
    if (count > max)
        throw EScriptError(QStringLiteral("Too many actual parameters"));
}
