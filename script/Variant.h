#pragma once

#include "Exceptions.h"

#include <QString>
#include <memory>

class TScriptObject;
using TScriptObjectRef = std::shared_ptr<TScriptObject>;

// A value that cannot be turned into the type asked for (a null value into text, say).
class EVariantTypeCastError : public Exception {
public:
    using Exception::Exception;
};

enum class TVarType : quint8 { Empty, Null, Integer, Float, Boolean, String, Object };

// The script engine's value: empty, null, a 64-bit integer, a float, a Boolean, a UTF-16 string or an
// object reference. Programs fill it in their get-value answers and read the arguments of a call from it.
class TVariant {
public:
    TVariant() noexcept : FType(TVarType::Empty), FInt(0) {}
    TVariant(int value) noexcept : FType(TVarType::Integer), FInt(value) {}
    TVariant(qint64 value) noexcept : FType(TVarType::Integer), FInt(value) {}
    TVariant(double value) noexcept : FType(TVarType::Float), FFloat(value) {}
    TVariant(bool value) noexcept : FType(TVarType::Boolean), FInt(0) { FBool = value; }
    TVariant(const QString& value) : FType(TVarType::String) { new (&FStr) QString(value); }
    TVariant(QString&& value) noexcept : FType(TVarType::String) { new (&FStr) QString(std::move(value)); }
    TVariant(const char* utf8) : TVariant(QString::fromUtf8(utf8)) {}
    TVariant(TScriptObjectRef object) noexcept : FType(TVarType::Object) {
        new (&FObj) TScriptObjectRef(std::move(object));
    }
    static TVariant Null() {
        TVariant v;
        v.FType = TVarType::Null;
        return v;
    }

    TVariant(const TVariant& other) : FType(other.FType) {
        if (FType < TVarType::String)
            FInt = other.FInt;
        else
            CopyHeavy(other);
    }
    TVariant(TVariant&& other) noexcept : FType(other.FType) {
        if (FType < TVarType::String)
            FInt = other.FInt;
        else
            MoveHeavy(std::move(other));
    }
    TVariant& operator=(const TVariant& other) {
        if (this != &other) {
            if (FType < TVarType::String && other.FType < TVarType::String) {
                FType = other.FType;
                FInt = other.FInt;
            } else {
                TVariant copy(other);
                *this = std::move(copy);
            }
        }
        return *this;
    }
    TVariant& operator=(TVariant&& other) noexcept {
        if (this != &other) {
            if (FType >= TVarType::String)
                DestroyHeavy();
            FType = other.FType;
            if (FType < TVarType::String)
                FInt = other.FInt;
            else
                MoveHeavy(std::move(other));
        }
        return *this;
    }
    ~TVariant() {
        if (FType >= TVarType::String)
            DestroyHeavy();
    }

    // Makes a value that holds no string or object an integer, with nothing to release.
    void SetInteger(qint64 value) noexcept {
        Q_ASSERT(FType < TVarType::String);
        FType = TVarType::Integer;
        FInt = value;
    }

    TVarType Type() const { return FType; }
    bool IsEmpty() const { return FType == TVarType::Empty; }
    bool IsNull() const { return FType == TVarType::Null; }
    bool IsInteger() const { return FType == TVarType::Integer; }
    bool IsFloat() const { return FType == TVarType::Float; }
    bool IsNumber() const { return FType == TVarType::Integer || FType == TVarType::Float; }
    bool IsBoolean() const { return FType == TVarType::Boolean; }
    bool IsString() const { return FType == TVarType::String; }
    bool IsObject() const { return FType == TVarType::Object; }

    // Raw access; the type must be the one named.
    qint64 Int() const { return FInt; }
    double Float() const { return FFloat; }
    bool Bool() const { return FBool; }
    const QString& Str() const { return FStr; }
    QString& Str() { return FStr; }
    const TScriptObjectRef& Obj() const { return FObj; }

    // The usual text form: empty gives '', a number its decimal text, a Boolean 'True' or 'False'.
    // A null value or an object has none: EVariantTypeCastError.
    QString ToText() const;
    // Conversions as variants convert: a text that holds a number converts to it, empty gives 0.
    qint64 ToInteger() const;
    double ToFloat() const;
    bool ToBoolean() const;

    // 'Integer', 'String', ... as error messages name the types.
    static QString TypeName(TVarType type);
    QString TypeName() const { return TypeName(FType); }

private:
    void CopyHeavy(const TVariant& other);
    void MoveHeavy(TVariant&& other) noexcept;
    void DestroyHeavy() noexcept;
    [[noreturn]] void CannotConvert(const char* target) const;

    TVarType FType;
    union {
        qint64 FInt;
        double FFloat;
        bool FBool;
        QString FStr;
        TScriptObjectRef FObj;
    };
};

// The one-character text of c; those of the first 256 characters are shared, not allocated each time.
QString CharText(QChar c);

// A float as the class library's FloatToStr writes it: up to 15 significant digits, '.' as decimal
// separator, an exponent such as 1E20 or 1.5E-7 outside the fixed range.
QString FloatToText(double value);
