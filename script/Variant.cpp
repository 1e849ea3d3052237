/*
 * Implements the out-of-line parts of TVariant. The string and object-reference members of the
 * union are built, moved and destroyed in place here, chosen by FType, which the caller has
 * already set. The conversions to text, integer, float and Boolean switch on the type. Where a
 * value has no such form, CannotConvert throws EVariantTypeCastError. CharText and FloatToText
 * give the text of a single character and of a float.
 */
#include "Variant.h"

#include "FloatText.h"
#include "ScriptObject.h"

#include <array>
#include <cmath>

// Called only when FType, already set by the constructor, is String or Object; the member is built
// with placement new because the union holds no live member yet.
void TVariant::CopyHeavy(const TVariant& other) {
    if (FType == TVarType::String)
        new (&FStr) QString(other.FStr);
    else
        new (&FObj) TScriptObjectRef(other.FObj);
}

void TVariant::MoveHeavy(TVariant&& other) noexcept {
    if (FType == TVarType::String)
        new (&FStr) QString(std::move(other.FStr));
    else
        new (&FObj) TScriptObjectRef(std::move(other.FObj));
}

void TVariant::DestroyHeavy() noexcept {
    if (FType == TVarType::String)
        FStr.~QString();
    else
        FObj.~TScriptObjectRef();
}

// Float is named Double, as the conversion errors name it; the empty string after the switch is
// reached only for a value outside the enumeration.
QString TVariant::TypeName(TVarType type) {
    switch (type) {
    case TVarType::Empty:
        return QStringLiteral("Empty");
    case TVarType::Null:
        return QStringLiteral("Null");
    case TVarType::Integer:
        return QStringLiteral("Integer");
    case TVarType::Float:
        return QStringLiteral("Double");
    case TVarType::Boolean:
        return QStringLiteral("Boolean");
    case TVarType::String:
        return QStringLiteral("String");
    case TVarType::Object:
        return QStringLiteral("Object");
    }
    return QString();
}

void TVariant::CannotConvert(const char* target) const {
    throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                                    .arg(TypeName(), QLatin1String(target)));
}

QString TVariant::ToText() const {
    switch (FType) {
    case TVarType::Empty:
        return QString();
    case TVarType::Integer:
        return QString::number(FInt);
    case TVarType::Float:
        return FloatToText(FFloat);
    case TVarType::Boolean:
        return FBool ? QStringLiteral("True") : QStringLiteral("False");
    case TVarType::String:
        return FStr;
    default:
        CannotConvert("String");
    }
}

qint64 TVariant::ToInteger() const {
    switch (FType) {
    case TVarType::Empty:
        return 0;
    case TVarType::Integer:
        return FInt;
    case TVarType::Float:
        // The bound keeps the cast inside qint64's range of about 9.22e18. nearbyint follows the
        // current rounding mode, so under the default mode 2.5 gives 2. NaN, infinities and larger
        // values fall through to the error.
        if (std::isfinite(FFloat) && std::fabs(FFloat) < 9.2e18)
            return static_cast<qint64>(std::nearbyint(FFloat));
        break;
    case TVarType::Boolean:
        return FBool ? 1 : 0;
    case TVarType::String: {
        bool ok = false;
        // Only a whole decimal number converts: ' 42 ' gives 42, while '4.2' or 'x' throw.
        const qint64 v = FStr.trimmed().toLongLong(&ok);
        if (ok)
            return v;
        break;
    }
    default:
        break;
    }
    CannotConvert("Integer");
}

double TVariant::ToFloat() const {
    switch (FType) {
    case TVarType::Empty:
        return 0;
    case TVarType::Integer:
        return static_cast<double>(FInt);
    case TVarType::Float:
        return FFloat;
    case TVarType::Boolean:
        return FBool ? 1 : 0;
    case TVarType::String: {
        bool ok = false;
        const double v = FStr.trimmed().toDouble(&ok);
        if (ok)
            return v;
        break;
    }
    default:
        break;
    }
    CannotConvert("Double");
}

bool TVariant::ToBoolean() const {
    switch (FType) {
    case TVarType::Empty:
        return false;
    case TVarType::Integer:
        return FInt != 0;
    case TVarType::Float:
        return FFloat != 0;
    case TVarType::Boolean:
        return FBool;
    case TVarType::String:
        // Nothing is trimmed and numbers are not read: only 'true' or 'false', in any case,
        // convert, so '1' throws.
        if (FStr.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (FStr.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        break;
    default:
        break;
    }
    CannotConvert("Boolean");
}

QString CharText(QChar c) {
    // Built once, on the first call; each later call returns a copy that shares the table entry's
    // data.
    static const auto table = [] {
        std::array<QString, 256> texts;
        for (ushort i = 0; i < texts.size(); ++i)
            texts[i] = QString(QChar(i));
        return texts;
    }();
    return c.unicode() < table.size() ? table[c.unicode()] : QString(c);
}

QString FloatToText(double value) {
    return script::GeneralText(value, 15, 0);
}
