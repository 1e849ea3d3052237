#pragma once

#include "Exceptions.h"
#include "Variant.h"

#include <QString>
#include <span>

using TVariantSpan = std::span<const TVariant>;

// A failure inside an object's member, a library routine or a get-value handler that the script sees as a
// script error: it is reported at the member or call that caused it, and the script's try/except can
// catch it as ScriptClass.
class EScriptError : public Exception {
public:
    explicit EScriptError(QString message, QString scriptClass = QStringLiteral("Exception"))
        : Exception(std::move(message)), FScriptClass(std::move(scriptClass)) {}
    const QString& ScriptClass() const { return FScriptClass; }

private:
    QString FScriptClass;
};

// How a program hands an object to scripts: the engine reads and writes its properties and calls its
// methods by name. Names arrive as the script wrote them; compare them without regard to case (IsName).
// Each member function returns false when the object has no member of that name, and the engine then
// reports the name as unknown. Throw EScriptError for a failure the script should see as its own (a bad
// index); a value without the form asked for (EVariantTypeCastError) is one too. Any other exception
// passes through the engine unchanged. Objects live as long as a
// reference to them, in a variable of a script or in the program.
class TScriptObject {
public:
    virtual ~TScriptObject() = default;

    // The class name scripts see (ClassName, messages).
    virtual QString ClassName() const = 0;

    // obj.Name in an expression and obj.Name := value.
    virtual bool GetProperty(const QString& name, TVariant& value);
    virtual bool SetProperty(const QString& name, const TVariant& value);
    // obj.Name[index] and, with an empty name, the default property obj[index].
    virtual bool GetIndexed(const QString& name, TVariantSpan index, TVariant& value);
    virtual bool SetIndexed(const QString& name, TVariantSpan index, const TVariant& value);
    // obj.Name(args) and obj.Name as a statement; result stays empty for a procedure.
    virtual bool CallMethod(const QString& name, TVariantSpan args, TVariant& result);
    // The var parameters of method name, bit i for argument i: the script must pass variables there,
    // the method writes them through VarArg and the engine stores them back after the call.
    virtual quint32 VarParams(const QString& name) const;

    static bool IsName(const QString& name, const char* member) {
        return name.compare(QLatin1String(member), Qt::CaseInsensitive) == 0;
    }
    // Raises the script error for a call with fewer than min or more than max arguments.
    static void CheckArgCount(TVariantSpan args, int min, int max);
    // Argument i of a call, named in VarParams, to write: the engine's own copy of the variable.
    static TVariant& VarArg(TVariantSpan args, size_t i) { return const_cast<TVariant&>(args[i]); }
};
