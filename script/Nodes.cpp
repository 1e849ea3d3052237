/*
 * Evaluates the script's expression tree and executes its statements. Expressions yield TVariant
 * values through Eval and conditions a bool through Test. Statements return a TFlow that blocks
 * and loops pass up, so Break and Exit reach the loop or routine they end. Every node reaches the
 * run's shared TRuntime through its frame for errors at a source position, call depth, work and
 * memory charges, and loop ticks. MakeBinary, MakeUnary and MakeAssignment pick at parse time one
 * node type per operator, plus fast forms for appending, Copy and integer locals; these fall back
 * to the general path when the run-time values do not fit.
 */
#include "Nodes.h"

#include "Builtins.h"
#include "StringListObject.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

namespace script {

namespace {

// How many values TArgBuffer, TFrameStorage and TPartValues hold inside themselves before they
// allocate.
constexpr int InlineArgs = 6;

// Argument values of a call, without a heap allocation for the usual few.
class TArgBuffer {
public:
    // Arguments are evaluated left to right; more than InlineArgs of them go to FHeap.
    TArgBuffer(const TExprList& exprs, TFrame& f) : FCount(exprs.size()) {
        if (FCount > InlineArgs) {
            FHeap.resize(FCount);
            FData = FHeap.data();
        }
        for (size_t i = 0; i < FCount; ++i)
            FData[i] = exprs[i]->Eval(f);
    }
    // The span refers into this buffer and is valid only while the buffer lives.
    TVariantSpan Span() const { return TVariantSpan(FData, FCount); }

private:
    size_t FCount;
    TVariant FInline[InlineArgs];
    std::vector<TVariant> FHeap;
    // Points at this object's own FInline unless FHeap was used.
    TVariant* FData = FInline;
};

// Slots of a routine's frame.
class TFrameStorage {
public:
    // Slots holds parameters, locals and the result. Refs holds, for each by-reference parameter,
    // the address of the caller's variable. Both arrays have count entries: inside the object for
    // up to InlineArgs, on the heap beyond that.
    explicit TFrameStorage(size_t count) {
        if (count > InlineArgs) {
            FHeapSlots = std::make_unique<TVariant[]>(count);
            FHeapRefs = std::make_unique<TVariant*[]>(count);
            Slots = FHeapSlots.get();
            Refs = FHeapRefs.get();
        }
    }
    TVariant FInline[InlineArgs];
    TVariant* FInlineRefs[InlineArgs] = {};
    std::unique_ptr<TVariant[]> FHeapSlots;
    std::unique_ptr<TVariant*[]> FHeapRefs;
    TVariant* Slots = FInline;
    TVariant** Refs = FInlineRefs;
};

// The frame of the routine hops levels out from f's.
TFrame* FrameUp(TFrame& f, int hops) {
    // hops 0 gives f itself. The chain of Parent links must be at least hops long.
    TFrame* frame = &f;
    for (int i = 0; i < hops; ++i)
        frame = frame->Parent;
    return frame;
}

// A script call, counted against the depth and stack bounds while it lasts.
struct TCallGuard {
    TRuntime& Rt;
    // EnterCall runs when the call starts. LeaveCall runs when the guard goes, on a return or an
    // exception alike, so the call count stays balanced.
    TCallGuard(TRuntime& rt, int pos) : Rt(rt) { Rt.EnterCall(pos); }
    ~TCallGuard() { Rt.LeaveCall(); }
};

struct THandlingGuard {
    TRuntime& Rt;
    // Makes the exception being handled the innermost entry of Handling for as long as the handler
    // runs, which is where a bare raise finds it. It is popped on any exit.
    THandlingGuard(TRuntime& rt, std::shared_ptr<TScriptException> object) : Rt(rt) {
        Rt.Handling.push_back(std::move(object));
    }
    ~THandlingGuard() { Rt.Handling.pop_back(); }
};

// Inside a catch: the own failure of an object's member or a library routine (EScriptError, or a value
// without the form asked for) becomes a script error at pos; any other exception goes on unchanged.
[[noreturn]] void RethrowAsScriptError(TRuntime& rt, int pos) {
    try {
        // Rethrows the active exception so it can be sorted by type; any type not listed leaves
        // this function unchanged. Valid only inside a catch block, since a bare throw with no
        // active exception terminates the program.
        throw;
    } catch (const EScriptError& e) {
        rt.Error(pos, e.Message(), e.ScriptClass());
    } catch (const EVariantTypeCastError& e) {
        rt.Error(pos, e.Message(), QStringLiteral("EVariantTypeCastError"));
    }
}

qint64 TextSize(const TVariant& value) {
    // UTF-16 units of a string, 0 for any other value; work and held memory are charged in this
    // unit.
    return value.IsString() ? value.Str().size() : 0;
}

[[noreturn]] void NotApplicable(TFrame& f, int pos) {
    f.Rt->Error(pos, QStringLiteral("Operator not applicable to this operand type"));
}

[[noreturn]] void Incompatible(TFrame& f, int pos, const TVariant& a, const TVariant& b) {
    f.Rt->Error(pos, QStringLiteral("Incompatible types: '%1' and '%2'").arg(a.TypeName(), b.TypeName()));
}

[[noreturn]] void DivisionByZero(TFrame& f, int pos, bool integer) {
    // The script exception class depends on the operation: div and mod raise EDivByZero, '/'
    // raises EZeroDivide.
    f.Rt->Error(pos, QStringLiteral("Division by zero"),
                integer ? QStringLiteral("EDivByZero") : QStringLiteral("EZeroDivide"));
}

// An empty value (Unassigned) acts as the zero of the other operand's type.
void Unempty(TVariant& a, const TVariant& other) {
    // Unassigned + 5 becomes 0 + 5 and Unassigned + 'x' becomes '' + 'x'. Against another empty
    // value or an object the value stays empty.
    if (!a.IsEmpty())
        return;
    switch (other.Type()) {
    case TVarType::Integer:
        a = qint64(0);
        break;
    case TVarType::Float:
        a = 0.0;
        break;
    case TVarType::String:
        a = QString();
        break;
    case TVarType::Boolean:
        a = false;
        break;
    default:
        break;
    }
}

qint64 WrapAdd(qint64 a, qint64 b) {
    // Adding as unsigned wraps around without undefined behaviour: WrapAdd(INT64_MAX, 1) gives
    // INT64_MIN.
    return static_cast<qint64>(static_cast<quint64>(a) + static_cast<quint64>(b));
}
qint64 WrapSub(qint64 a, qint64 b) {
    return static_cast<qint64>(static_cast<quint64>(a) - static_cast<quint64>(b));
}
qint64 WrapMul(qint64 a, qint64 b) {
    return static_cast<qint64>(static_cast<quint64>(a) * static_cast<quint64>(b));
}

// -1, 0 or 1; equalityOnly allows objects, Booleans and null to meet.
int CompareValues(TFrame& f, int pos, TVariant a, TVariant b, bool equalityOnly) {
    // a and b are copies, so filling in empty values here leaves the caller's operands untouched.
    Unempty(a, b);
    Unempty(b, a);
    if (a.IsInteger() && b.IsInteger())
        return a.Int() < b.Int() ? -1 : a.Int() > b.Int() ? 1 : 0;
    if (a.IsNumber() && b.IsNumber()) {
        // A mixed Integer and Float pair is compared as doubles.
        const double x = a.ToFloat(), y = b.ToFloat();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.IsString() && b.IsString()) {
        // Case-sensitive, by UTF-16 code unit.
        const int c = a.Str().compare(b.Str(), Qt::CaseSensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // false sorts before true.
    if (a.IsBoolean() && b.IsBoolean())
        return int(a.Bool()) - int(b.Bool());
    if (a.IsEmpty() && b.IsEmpty())
        return 0;
    // Objects are equal only when they are the same object, and null equals only null. Ordering
    // comparisons of these values fall through to the error.
    if (equalityOnly) {
        if (a.IsObject() && b.IsObject())
            return a.Obj() == b.Obj() ? 0 : 1;
        if (a.IsNull() || b.IsNull())
            return a.IsNull() && b.IsNull() ? 0 : 1;
    }
    Incompatible(f, pos, a, b);
}

bool ValuesEqual(TFrame& f, int pos, const TVariant& a, const TVariant& b) {
    // Fast paths for the usual pairs, which avoid the copies CompareValues takes.
    if (a.IsInteger() && b.IsInteger())
        return a.Int() == b.Int();
    if (a.IsString() && b.IsString())
        return a.Str() == b.Str();
    return CompareValues(f, pos, a, b, true) == 0;
}

// General evaluation of any binary operator. An empty operand first takes the zero of the other
// operand's type.
TVariant BinarySlow(TBinOp op, TFrame& f, int pos, TVariant a, TVariant b) {
    Unempty(a, b);
    Unempty(b, a);
    switch (op) {
    case TBinOp::Add:
        if (a.IsString() && b.IsString()) {
            // The length is checked before concatenating, so an oversized result is refused before
            // it is allocated.
            f.Rt->CheckLength(pos, qint64(a.Str().size()) + b.Str().size());
            return a.Str() + b.Str();
        }
        [[fallthrough]];
    case TBinOp::Sub:
    case TBinOp::Mul:
        if (a.IsInteger() && b.IsInteger()) {
            const qint64 x = a.Int(), y = b.Int();
            return op == TBinOp::Add ? WrapAdd(x, y) : op == TBinOp::Sub ? WrapSub(x, y) : WrapMul(x, y);
        }
        // A mixed Integer and Float pair gives a Float.
        if (a.IsNumber() && b.IsNumber()) {
            const double x = a.ToFloat(), y = b.ToFloat();
            return op == TBinOp::Add ? x + y : op == TBinOp::Sub ? x - y : x * y;
        }
        break;
    case TBinOp::Divide:
        // '/' always gives a Float: 7 / 2 is 3.5.
        if (a.IsNumber() && b.IsNumber()) {
            const double y = b.ToFloat();
            if (y == 0)
                DivisionByZero(f, pos, false);
            return a.ToFloat() / y;
        }
        break;
    case TBinOp::IntDiv:
    case TBinOp::Mod:
        if (a.IsInteger() && b.IsInteger()) {
            const qint64 x = a.Int(), y = b.Int();
            if (y == 0)
                DivisionByZero(f, pos, true);
            // With y = -1, x div -1 is 0 - x with wrap-around, so INT64_MIN stays INT64_MIN, and x
            // mod -1 is 0.
            if (y == -1) // min div -1 overflows in hardware
                return op == TBinOp::IntDiv ? WrapSub(0, x) : qint64(0);
            // C++ truncates toward zero: -7 div 2 is -3 and -7 mod 2 is -1.
            return op == TBinOp::IntDiv ? x / y : x % y;
        }
        break;
    case TBinOp::And:
    case TBinOp::Or:
    case TBinOp::Xor:
        if (a.IsBoolean() && b.IsBoolean()) {
            // Here and and or on Booleans evaluate both sides; TLogical short-circuits before this
            // is reached.
            const bool x = a.Bool(), y = b.Bool();
            return op == TBinOp::And ? (x && y) : op == TBinOp::Or ? (x || y) : (x != y);
        }
        if (a.IsInteger() && b.IsInteger()) {
            const qint64 x = a.Int(), y = b.Int();
            return op == TBinOp::And ? (x & y) : op == TBinOp::Or ? (x | y) : (x ^ y);
        }
        break;
    case TBinOp::Shl:
    case TBinOp::Shr:
        if (a.IsInteger() && b.IsInteger()) {
            const quint64 x = static_cast<quint64>(a.Int());
            // Only the low six bits of the count are used, so shl 64 shifts by 0 and shl 65 by 1.
            // shr is logical: -1 shr 60 gives 15.
            const int n = static_cast<int>(b.Int() & 63);
            return static_cast<qint64>(op == TBinOp::Shl ? x << n : x >> n);
        }
        break;
    case TBinOp::Eq:
        return CompareValues(f, pos, a, b, true) == 0;
    case TBinOp::Ne:
        return CompareValues(f, pos, a, b, true) != 0;
    case TBinOp::Lt:
        return CompareValues(f, pos, a, b, false) < 0;
    case TBinOp::Gt:
        return CompareValues(f, pos, a, b, false) > 0;
    case TBinOp::Le:
        return CompareValues(f, pos, a, b, false) <= 0;
    case TBinOp::Ge:
        return CompareValues(f, pos, a, b, false) >= 0;
    }
    // Operands of different kinds (other than two numbers) report incompatible types, and matching
    // kinds with no case above report the operator. So 1 - 'b' is incompatible and 'a' - 'b' is
    // not applicable.
    if (a.Type() != b.Type() && !(a.IsNumber() && b.IsNumber()))
        Incompatible(f, pos, a, b);
    NotApplicable(f, pos);
}

// A simple operand read without a virtual call when it is a local variable or a constant.
struct TOperand {
    // Set fills Slot for a local variable and Const for a constant; for any other expression it
    // fills neither.
    TExpr* Expr = nullptr;
    int Slot = -1;
    const TVariant* Const = nullptr;

    void Set(TExpr* expr) {
        // The operand is classified once, when the node is built, so Peek needs no dynamic_cast.
        Expr = expr;
        if (auto* local = dynamic_cast<TLocalVar*>(expr))
            Slot = local->Slot;
        else if (auto* constant = dynamic_cast<TConstExpr*>(expr))
            Const = &constant->Value;
    }
    const TVariant* Peek(TFrame& f) const {
        // Any other expression is read through its own Peek.
        return Slot >= 0 ? &f.Locals[Slot] : Const ? Const : Expr->Peek(f);
    }
};

// One node type per operator. Make sets A and B, which are used only when both sides are Simple.
template <TBinOp Op> struct TBinary : TExpr {
    TExprPtr L, R;
    TOperand A, B; // L and R, when both are simple

    // Counts every operator at or after Eq in TBinOp as a comparison.
    static constexpr bool IsCompare = Op >= TBinOp::Eq;
    // Operators whose integer case the loops need fast; the rest go straight to BinarySlow.
    static constexpr bool FastOnIntegers =
        IsCompare || Op == TBinOp::Add || Op == TBinOp::Sub || Op == TBinOp::Mul;

    static bool IntCompare(qint64 x, qint64 y) {
        switch (Op) {
        case TBinOp::Eq:
            return x == y;
        case TBinOp::Ne:
            return x != y;
        case TBinOp::Lt:
            return x < y;
        case TBinOp::Gt:
            return x > y;
        case TBinOp::Le:
            return x <= y;
        default:
            return x >= y;
        }
    }

    static TVariant OnIntegers(qint64 x, qint64 y) {
        if constexpr (IsCompare)
            return IntCompare(x, y);
        else if constexpr (Op == TBinOp::Add)
            return WrapAdd(x, y);
        else if constexpr (Op == TBinOp::Sub)
            return WrapSub(x, y);
        else
            return WrapMul(x, y);
    }

    bool Compare(TFrame& f, const TVariant& a, const TVariant& b) {
        // For an ordering, the -1, 0 or 1 from CompareValues is tested against 0: for Lt, a result
        // of -1 gives -1 < 0, true.
        if (a.IsInteger() && b.IsInteger())
            return IntCompare(a.Int(), b.Int());
        if constexpr (Op == TBinOp::Eq || Op == TBinOp::Ne)
            return ValuesEqual(f, Pos, a, b) == (Op == TBinOp::Eq);
        else
            return IntCompare(CompareValues(f, Pos, a, b, false), 0);
    }

    // a and b are either the operands in place (const references) or values of their own, which the
    // general case may then take over.
    template <typename V> TVariant Combine(TFrame& f, V&& a, V&& b) {
        if constexpr (FastOnIntegers)
            if (a.IsInteger() && b.IsInteger())
                return OnIntegers(a.Int(), b.Int());
        return BinarySlow(Op, f, Pos, std::forward<V>(a), std::forward<V>(b));
    }

    TVariant Eval(TFrame& f) override {
        // Reading two variables or constants changes nothing: look at them where they are.
        if (L->Simple && R->Simple)
            return Combine(f, *A.Peek(f), *B.Peek(f));
        // When an operand is not Simple, L is evaluated before R and both values are moved into
        // the general case.
        TVariant a = L->Eval(f);
        TVariant b = R->Eval(f);
        return Combine(f, std::move(a), std::move(b));
    }

    // True only when neither side can change a variable.
    bool KeepsVariables() const override { return L->KeepsVariables() && R->KeepsVariables(); }

    // A condition gets its bool straight from the comparison, without making a Boolean TVariant.
    // Other operators go through TExpr::Test, which requires a Boolean result.
    bool Test(TFrame& f) override {
        if constexpr (IsCompare) {
            if (L->Simple && R->Simple)
                return Compare(f, *A.Peek(f), *B.Peek(f));
            const TVariant a = L->Eval(f);
            const TVariant b = R->Eval(f);
            return Compare(f, a, b);
        } else {
            return TExpr::Test(f);
        }
    }
};

// and/or: Booleans short-circuit, integers combine bit by bit.
template <bool IsAnd> struct TLogical : TExpr {
    TExprPtr L, R;
    bool KeepsVariables() const override { return L->KeepsVariables() && R->KeepsVariables(); }
    TVariant Eval(TFrame& f) override {
        TVariant a = L->Eval(f);
        // When a is a Boolean that decides the result (false for and, true for or), R is not
        // evaluated; otherwise R must also give a Boolean. If a is not a Boolean, R is evaluated
        // and both go to BinarySlow, so 5 and 3 gives 1.
        if (a.IsBoolean()) {
            if (a.Bool() != IsAnd)
                return a;
            TVariant b = R->Eval(f);
            if (!b.IsBoolean())
                Incompatible(f, Pos, a, b);
            return b;
        }
        return BinarySlow(IsAnd ? TBinOp::And : TBinOp::Or, f, Pos, std::move(a), R->Eval(f));
    }
    bool Test(TFrame& f) override {
        // In a condition each side goes through Test and must be Boolean, so the bitwise integer
        // form is not available there.
        if (L->Test(f) != IsAnd)
            return !IsAnd;
        return R->Test(f);
    }
};

struct TUnary : TExpr {
    TUnOp Op;
    TExprPtr Operand;
    bool KeepsVariables() const override { return Operand->KeepsVariables(); }
    TVariant Eval(TFrame& f) override {
        TVariant v = Operand->Eval(f);
        switch (Op) {
        case TUnOp::Neg:
            // Negation wraps, so -INT64_MIN stays INT64_MIN.
            if (v.IsInteger())
                return WrapSub(0, v.Int());
            if (v.IsFloat())
                return -v.Float();
            break;
        case TUnOp::Plus:
            if (v.IsNumber())
                return v;
            break;
        case TUnOp::Not:
            if (v.IsBoolean())
                return !v.Bool();
            // On an Integer, not is the bitwise complement: not 0 gives -1.
            if (v.IsInteger())
                return ~v.Int();
            break;
        }
        NotApplicable(f, Pos);
    }
    bool Test(TFrame& f) override {
        // not in a condition passes straight through its operand's Test.
        if (Op == TUnOp::Not)
            return !Operand->Test(f);
        return TExpr::Test(f);
    }
};

template <typename Node> TExprPtr Make(TExprPtr l, TExprPtr r) {
    auto node = std::make_unique<Node>();
    node->L = std::move(l);
    node->R = std::move(r);
    // Only TBinary has A and B; TLogical nodes skip this step.
    if constexpr (requires { node->A; }) {
        node->A.Set(node->L.get());
        node->B.Set(node->R.get());
    }
    return node;
}

TScriptObject* RequireObject(TFrame& f, int pos, const TVariant& value) {
    // A non-object raises EInvalidCast and a nil reference raises EAccessViolation. The pointer
    // returned stays valid only while value holds its reference.
    if (!value.IsObject())
        f.Rt->Error(pos, QStringLiteral("Object required, found %1").arg(value.TypeName()),
                    QStringLiteral("EInvalidCast"));
    if (!value.Obj())
        f.Rt->Error(pos, QStringLiteral("Object reference is nil"), QStringLiteral("EAccessViolation"));
    return value.Obj().get();
}

[[noreturn]] void UnknownMember(TFrame& f, int pos, const QString& name) {
    f.Rt->Error(pos, QStringLiteral("Undeclared identifier: '%1'").arg(name));
}

// The one index of s[i].
qint64 CharIndex(TFrame& f, int pos, const TExprList& index) {
    // An index that is not an Integer is reported at the index expression, not at the brackets.
    if (index.size() != 1)
        f.Rt->Error(pos, QStringLiteral("Too many indices"));
    const TVariant v = index[0]->Eval(f);
    if (!v.IsInteger())
        f.Rt->Error(index[0]->Pos,
                    QStringLiteral("Incompatible types: 'Integer' and '%1'").arg(v.TypeName()));
    return v.Int();
}

void CheckCharIndex(TFrame& f, const TExprList& index, qint64 i, qint64 length) {
    // Indexes are 1-based: for a 3-character string, 1 to 3 pass, while 0 or 4 raise ERangeError.
    if (i < 1 || i > length)
        f.Rt->Error(index[0]->Pos, QStringLiteral("Index out of range (%1)").arg(i),
                    QStringLiteral("ERangeError"));
}

// obj[i] of an object: its default property.
TScriptObject* IndexedObject(TFrame& f, int pos, const TVariant& base) {
    // A base that is not an object cannot be indexed; a nil object is then caught by
    // RequireObject.
    if (!base.IsObject())
        f.Rt->Error(pos, QStringLiteral("Array type required"));
    return RequireObject(f, pos, base);
}

[[noreturn]] void NoDefaultProperty(TFrame& f, int pos, const TScriptObject& object) {
    f.Rt->Error(pos, QStringLiteral("Class '%1' has no default property").arg(object.ClassName()));
}

bool InRange(TFrame& f, int pos, const TVariant& value, const TSetElement& element) {
    // A single element matches by equality. A range low..high matches inclusively through
    // ordering, so mismatched types raise an error; 5 in [1..5] is true. The bounds are evaluated
    // on every test.
    const TVariant low = element.Low->Eval(f);
    if (!element.High)
        return ValuesEqual(f, pos, value, low);
    const TVariant high = element.High->Eval(f);
    return CompareValues(f, pos, low, value, false) <= 0 && CompareValues(f, pos, value, high, false) <= 0;
}

} // namespace

// The starting value of a variable of each kind: Any starts empty (Unassigned) and Object starts
// as a nil reference.
TVariant DefaultOf(TKind kind) {
    switch (kind) {
    case TKind::Integer:
        return qint64(0);
    case TKind::Float:
        return 0.0;
    case TKind::String:
        return QString();
    case TKind::Boolean:
        return false;
    case TKind::Object:
        return TScriptObjectRef();
    case TKind::Any:
        break;
    }
    return TVariant();
}

// The type name used in messages; Float is named Double.
QString KindName(TKind kind) {
    switch (kind) {
    case TKind::Integer:
        return QStringLiteral("Integer");
    case TKind::Float:
        return QStringLiteral("Double");
    case TKind::String:
        return QStringLiteral("String");
    case TKind::Boolean:
        return QStringLiteral("Boolean");
    case TKind::Object:
        return QStringLiteral("Object");
    case TKind::Any:
        break;
    }
    return QStringLiteral("Variant");
}

void CoerceSlow(TFrame& f, int pos, TVariant& value, TKind kind) {
    // An empty value becomes the kind's default, and an Integer stored into a Float is widened (3
    // gives 3.0). Any other value raises Incompatible types, for example a String stored into an
    // Integer.
    if (value.IsEmpty()) {
        value = DefaultOf(kind);
        return;
    }
    if (kind == TKind::Float && value.IsInteger()) {
        value = static_cast<double>(value.Int());
        return;
    }
    f.Rt->Error(pos,
                QStringLiteral("Incompatible types: '%1' and '%2'").arg(KindName(kind), value.TypeName()));
}

bool TExpr::Test(TFrame& f) {
    // The default for any expression: it evaluates the expression and requires a Boolean.
    const TVariant v = Eval(f);
    if (!v.IsBoolean())
        f.Rt->Error(Pos, QStringLiteral("Type of expression must be BOOLEAN"));
    return v.Bool();
}

bool TLocalVar::Test(TFrame& f) {
    // Reads the slot where it is, without copying the value.
    const TVariant& v = f.Locals[Slot];
    if (!v.IsBoolean())
        f.Rt->Error(Pos, QStringLiteral("Type of expression must be BOOLEAN"));
    return v.Bool();
}

TVariant* TOuterVar::Address(TFrame& f) {
    // A by-reference parameter finds the address of the caller's variable in Refs; any other
    // variable lives in the frame's own slots.
    TFrame* frame = FrameUp(f, Hops);
    return ByRef ? frame->Refs[Slot] : &frame->Locals[Slot];
}

TExprPtr MakeBinary(TBinOp op, TExprPtr l, TExprPtr r, int pos) {
    // A node type for each operator, so evaluating never asks which operator it is.
    using TMaker = TExprPtr (*)(TExprPtr, TExprPtr);
    static const struct {
        TBinOp Op;
        TMaker Make;
    } makers[] = {{TBinOp::Add, Make<TBinary<TBinOp::Add>>},
                  {TBinOp::Sub, Make<TBinary<TBinOp::Sub>>},
                  {TBinOp::Mul, Make<TBinary<TBinOp::Mul>>},
                  {TBinOp::Divide, Make<TBinary<TBinOp::Divide>>},
                  {TBinOp::IntDiv, Make<TBinary<TBinOp::IntDiv>>},
                  {TBinOp::Mod, Make<TBinary<TBinOp::Mod>>},
                  {TBinOp::And, Make<TLogical<true>>},
                  {TBinOp::Or, Make<TLogical<false>>},
                  {TBinOp::Xor, Make<TBinary<TBinOp::Xor>>},
                  {TBinOp::Shl, Make<TBinary<TBinOp::Shl>>},
                  {TBinOp::Shr, Make<TBinary<TBinOp::Shr>>},
                  {TBinOp::Eq, Make<TBinary<TBinOp::Eq>>},
                  {TBinOp::Ne, Make<TBinary<TBinOp::Ne>>},
                  {TBinOp::Lt, Make<TBinary<TBinOp::Lt>>},
                  {TBinOp::Gt, Make<TBinary<TBinOp::Gt>>},
                  {TBinOp::Le, Make<TBinary<TBinOp::Le>>},
                  {TBinOp::Ge, Make<TBinary<TBinOp::Ge>>}};
    // The depth is computed before l and r are moved into the node.
    const int depth = std::max(l->Depth, r->Depth) + 1;
    // A linear search of the table by operator.
    const auto maker =
        std::find_if(std::begin(makers), std::end(makers), [op](const auto& m) { return m.Op == op; });
    TExprPtr node = maker->Make(std::move(l), std::move(r));
    node->Pos = pos;
    node->Depth = depth;
    return node;
}

TExprPtr MakeUnary(TUnOp op, TExprPtr operand, int pos) {
    auto node = std::make_unique<TUnary>();
    node->Op = op;
    // The depth is read before the operand is moved away.
    node->Depth = operand->Depth + 1;
    node->Operand = std::move(operand);
    node->Pos = pos;
    return node;
}

// ---- calls ----

// Runs the routine in storage whose parameter slots are filled; the other slots start at their defaults.
TVariant RunBody(TRuntime& rt, const TRoutine& r, TFrameStorage& storage, TFrame* parent) {
    // Slots below Params.size() hold the arguments and stay as filled; every local and the result
    // slot start at the default of their kind.
    for (size_t i = r.Params.size(); i < r.SlotKinds.size(); ++i)
        storage.Slots[i] = DefaultOf(r.SlotKinds[i]);
    TFrame frame{&rt, storage.Slots, storage.Refs, parent, r.SlotKinds.size()};
    // The flow the body ends with, such as Exit, is not passed on: it ends only this routine.
    r.Body->Exec(frame);
    if (r.ResultSlot >= 0)
        return std::move(storage.Slots[r.ResultSlot]);
    // A procedure has no result slot and returns an empty value.
    return TVariant();
}

namespace {

// While a call runs, the text its caller's frame holds counts against the run's memory bound, so deep
// recursion over large strings is bounded as lists are.
class THeldFrame {
public:
    THeldFrame(TFrame& f, int pos) : FRt(*f.Rt) {
        // Only the caller's own slots are counted, not the variables its by-reference parameters
        // point at.
        for (size_t i = 0; i < f.Count; ++i)
            FUnits += TextSize(f.Locals[i]);
        // The destructor releases the same number of units, so the hold lasts exactly as long as
        // the call.
        if (FUnits > 0)
            FRt.Hold(pos, FUnits);
    }
    ~THeldFrame() {
        if (FUnits > 0)
            FRt.Release(FUnits);
    }
    THeldFrame(const THeldFrame&) = delete;
    THeldFrame& operator=(const THeldFrame&) = delete;

private:
    TRuntime& FRt;
    qint64 FUnits = 0;
};

} // namespace

TVariant TCallExpr::Eval(TFrame& f) {
    TRuntime& rt = *f.Rt;
    // The guard is set up before the arguments are evaluated, so evaluating them counts as part of
    // the call.
    TCallGuard guard(rt, Pos);
    THeldFrame held(f, Pos);
    const TRoutine& r = *Target;
    TFrameStorage storage(r.SlotKinds.size());
    for (size_t i = 0; i < Args.size(); ++i) {
        const auto& param = r.Params[i];
        if (param.ByRef) {
            // A var parameter takes the address of its argument. A value parameter is evaluated
            // and coerced to the parameter's kind, with any error reported at the argument.
            storage.Refs[i] = Args[i]->Address(f);
        } else {
            storage.Slots[i] = Args[i]->Eval(f);
            Coerce(f, Args[i]->Pos, storage.Slots[i], param.Kind);
        }
    }
    // A nested routine (level above 1) gets as its parent the frame of its enclosing routine, Hops
    // levels out; a top-level routine gets no parent.
    return RunBody(rt, r, storage, r.Level > 1 ? FrameUp(f, Hops) : nullptr);
}

void RunRoutine(TRuntime& rt, const TRoutine& routine) {
    // Used for initialization, main and finalization, which take no arguments; any result is
    // dropped.
    TCallGuard guard(rt, routine.Pos);
    TFrameStorage storage(routine.SlotKinds.size());
    RunBody(rt, routine, storage, nullptr);
}

namespace {

// The size of the fixed pointer arrays in TBuiltinExpr::Eval.
constexpr int MaxBuiltinArgs = 6;

// Calls fn on the arguments where they stand; long strings in and out count against the budget.
TVariant CallBuiltin(TRuntime& rt, int pos, const TBuiltin& fn, const TVariant* const* args, TVariant** refs,
                     int argc) {
    TBuiltinCall call{rt, pos, args, refs, argc};
    try {
        // The input size is taken before the call, because a var argument may change during it.
        // Afterwards input plus result is charged: a 1000-unit argument and a 10-unit result
        // charge 1010.
        qint64 work = 0;
        for (int i = 0; i < argc; ++i)
            work += TextSize(*args[i]);
        TVariant result = fn.Fn(call);
        rt.Charge(pos, work + TextSize(result));
        return result;
    } catch (...) {
        RethrowAsScriptError(rt, pos);
    }
}

} // namespace

TVariant TBuiltinExpr::Eval(TFrame& f) {
    TRuntime& rt = *f.Rt;
    const int argc = static_cast<int>(Args.size());
    // Decided on the first evaluation and kept: -1 means not yet known, 1 means every argument is
    // Simple, 0 means some argument is not.
    if (FInPlace < 0)
        FInPlace = std::all_of(Args.begin(), Args.end(), [](const TExprPtr& e) { return e->Simple; }) ? 1 : 0;
    const TVariant* args[MaxBuiltinArgs] = {};
    TVariant* refs[MaxBuiltinArgs] = {};
    // When no argument can change a variable, variables are read where they stand, without a copy.
    if (FInPlace) {
        for (int i = 0; i < argc; ++i) {
            // A set bit in RefMask marks a var parameter; its address serves for both reading and
            // writing.
            if (Fn->RefMask & (1u << i))
                args[i] = refs[i] = Args[i]->Address(f);
            else
                args[i] = Args[i]->Peek(f);
        }
        return CallBuiltin(rt, Pos, *Fn, args, refs, argc);
    }
    // Some argument may have side effects, so each one is evaluated into a value of its own, left
    // to right.
    TVariant values[MaxBuiltinArgs];
    for (int i = 0; i < argc; ++i) {
        if (Fn->RefMask & (1u << i)) {
            args[i] = refs[i] = Args[i]->Address(f);
        } else {
            values[i] = Args[i]->Eval(f);
            args[i] = &values[i];
        }
    }
    return CallBuiltin(rt, Pos, *Fn, args, refs, argc);
}

namespace {

bool KeepAll(const TExprList& list) {
    return std::all_of(list.begin(), list.end(), [](const TExprPtr& e) { return e->KeepsVariables(); });
}

} // namespace

bool TBuiltinExpr::KeepsVariables() const {
    // A builtin with a var parameter may change a variable.
    return Fn->RefMask == 0 && KeepAll(Args);
}

bool TExternalExpr::KeepsVariables() const {
    // A resolved Call may run script code that changes variables, so only the handler form counts
    // as keeping them.
    return !Call && KeepAll(Args);
}

bool TIndexedMemberExpr::KeepsVariables() const {
    return Base->KeepsVariables() && KeepAll(Index);
}

bool TIndexExpr::KeepsVariables() const {
    return Base->KeepsVariables() && KeepAll(Index);
}

TVariant TExternalExpr::Eval(TFrame& f) {
    // When Call is set the name was resolved to a script routine; only names left unresolved go to
    // the host's handler.
    if (Call)
        return Call->Eval(f);
    TRuntime& rt = *f.Rt;
    TArgBuffer args(Args, f);
    TVariant value;
    bool done = false;
    rt.HandlerPos = Pos;
    try {
        // Without a handler, or when the handler leaves done false, the name is reported as
        // undeclared at this node.
        if (rt.Program.OnGetValue)
            rt.Program.OnGetValue(Name, value, TJvInterpreterArgs(args.Span()), done);
    } catch (const EScriptError& e) {
        rt.Error(Pos, e.Message(), e.ScriptClass());
    }
    if (!done)
        rt.Error(Pos, QStringLiteral("Undeclared identifier: '%1'").arg(Name));
    return value;
}

TVariant TMemberExpr::Eval(TFrame& f) {
    return Run(f, false);
}

void TMemberExpr::ExecAsStatement(TFrame& f) {
    Run(f, true);
}

TVariant TMemberExpr::Run(TFrame& f, bool preferMethod) {
    TRuntime& rt = *f.Rt;
    const TVariant base = Base->Eval(f);
    TScriptObject* object = RequireObject(f, Pos, base);
    TArgBuffer args(Args, f);
    TVariant result;
    try {
        // As an expression with no arguments, a property is tried first. As a statement
        // (preferMethod) the method comes first, and the property is read only as a last resort.
        if ((!preferMethod && !HasArgs && object->GetProperty(Name, result))) {
            rt.Charge(Pos, TextSize(result));
            return result;
        }
        // Bit i set means argument i is a var parameter: it must be a variable, and its value
        // after the call is written back to it from the argument buffer.
        const quint32 varParams = object->VarParams(Name);
        for (size_t i = 0; i < Args.size(); ++i)
            if ((varParams & (1u << i)) && !Args[i]->IsVariable())
                rt.Error(Args[i]->Pos, QStringLiteral("Variable required"));
        if (object->CallMethod(Name, args.Span(), result)) {
            for (size_t i = 0; i < Args.size(); ++i)
                if (varParams & (1u << i))
                    *Args[i]->Address(f) = args.Span()[i];
            // The result's text is charged as work.
            rt.Charge(Pos, TextSize(result));
            return result;
        }
        // A statement such as x.Count; with no matching method still reads the property.
        if (preferMethod && !HasArgs && object->GetProperty(Name, result))
            return result;
    } catch (...) {
        RethrowAsScriptError(rt, Pos);
    }
    // Objects live as long as their references, so Free has nothing left to do.
    if ((TScriptObject::IsName(Name, "Free") || TScriptObject::IsName(Name, "Destroy")) && Args.empty())
        return TVariant();
    // ClassName with no arguments answers for any object that has no member of that name.
    if (TScriptObject::IsName(Name, "ClassName") && Args.empty())
        return object->ClassName();
    UnknownMember(f, Pos, Name);
}

TVariant TIndexedMemberExpr::Eval(TFrame& f) {
    TRuntime& rt = *f.Rt;
    const TVariant base = Base->Eval(f);
    TScriptObject* object = RequireObject(f, Pos, base);
    TArgBuffer index(Index, f);
    TVariant result;
    try {
        // obj.Name[i] reads the named indexed property; every index is evaluated before the object
        // is asked.
        if (object->GetIndexed(Name, index.Span(), result))
            return result;
    } catch (...) {
        RethrowAsScriptError(rt, Pos);
    }
    UnknownMember(f, Pos, Name);
}

TVariant TIndexExpr::Eval(TFrame& f) {
    TRuntime& rt = *f.Rt;
    // A variable's text is read where it stands: S[I] costs the same on any length.
    if (Base->Simple) {
        const TVariant* text = Base->Peek(f);
        if (text->IsString()) {
            const qint64 i = CharIndex(f, Pos, Index);
            text = Base->Peek(f); // the index may have been a call that changed the variable
            if (text->IsString()) {
                CheckCharIndex(f, Index, i, text->Str().size());
                // Characters are 1-based: for S = 'abc', S[2] gives 'b'.
                return CharText(text->Str()[i - 1]);
            }
        }
    }
    // Base is evaluated once here. A string base is indexed as above; anything else must be an
    // object with a default property, asked for under the empty name.
    const TVariant base = Base->Eval(f);
    if (base.IsString()) {
        const qint64 i = CharIndex(f, Pos, Index);
        CheckCharIndex(f, Index, i, base.Str().size());
        return CharText(base.Str()[i - 1]);
    }
    TScriptObject* object = IndexedObject(f, Pos, base);
    TArgBuffer index(Index, f);
    TVariant result;
    try {
        if (object->GetIndexed(QString(), index.Span(), result))
            return result;
    } catch (...) {
        RethrowAsScriptError(rt, Pos);
    }
    NoDefaultProperty(f, Pos, *object);
}

bool TInSetExpr::Test(TFrame& f) {
    const TVariant value = Value->Eval(f);
    // The elements are evaluated on each test, and the first match ends the search.
    for (const auto& element : Elements)
        if (InRange(f, Pos, value, element))
            return true;
    return false;
}

bool TInValueExpr::Test(TFrame& f) {
    const TVariant value = Value->Eval(f);
    const TVariant set = Set->Eval(f);
    // The set on the right must evaluate to a script array, which is searched in order with
    // ValuesEqual.
    const auto* array = set.IsObject() ? dynamic_cast<const TScriptArray*>(set.Obj().get()) : nullptr;
    if (!array)
        f.Rt->Error(Pos, QStringLiteral("Set type required"));
    for (const auto& item : array->Items)
        if (ValuesEqual(f, Pos, value, item))
            return true;
    return false;
}

TVariant TArrayExpr::Eval(TFrame& f) {
    auto array = std::make_shared<TScriptArray>();
    for (const auto& element : Elements) {
        TVariant low = element.Low->Eval(f);
        if (!element.High) {
            array->Items.push_back(std::move(low));
            continue;
        }
        const TVariant high = element.High->Eval(f);
        if (!low.IsInteger() || !high.IsInteger())
            f.Rt->Error(element.Low->Pos, QStringLiteral("Ordinal type required"));
        // Ranges are expanded into single items: [1..3, 7] gives 1, 2, 3, 7. A range whose high is
        // one below its low, such as [5..4], gives nothing, [5..3] is an error, and more than
        // 65537 items in a range is too large.
        if (high.Int() - low.Int() > 65536 || high.Int() - low.Int() < -1)
            f.Rt->Error(element.Low->Pos, QStringLiteral("Set too large"));
        for (qint64 i = low.Int(); i <= high.Int(); ++i)
            array->Items.emplace_back(i);
    }
    return TScriptObjectRef(std::move(array));
}

TVariant TCreateExpr::Eval(TFrame& f) {
    TRuntime& rt = *f.Rt;
    // A creatable class makes a string list bound to the run's memory limit, and its arguments are
    // not evaluated. Anything else makes an exception object.
    if (IsCreatableClass(ClassName)) {
        auto list = std::make_shared<TScriptStringList>();
        list->SetMemoryBound(rt.Memory);
        return TScriptObjectRef(std::move(list));
    }
    TArgBuffer args(Args, f);
    const TVariantSpan values = args.Span();
    QString message;
    if (Fmt) {
        // With Fmt, the message is formatted from the first argument and the items of the second
        // when that is an array. Otherwise the first argument, which must be a String, is the
        // message, and no arguments give an empty one.
        TBuiltinCall call{rt, Pos, nullptr, nullptr, 0}; // for its errors and bounds
        TVariantSpan items;
        if (values.size() > 1 && values[1].IsObject())
            if (const auto* array = dynamic_cast<const TScriptArray*>(values[1].Obj().get()))
                items = TVariantSpan(array->Items);
        message = FormatText(call, values.empty() ? QString() : values[0].ToText(), items);
    } else if (!values.empty()) {
        if (!values[0].IsString())
            rt.Error(Args[0]->Pos,
                     QStringLiteral("Incompatible types: 'String' and '%1'").arg(values[0].TypeName()));
        message = values[0].Str();
    }
    return TScriptObjectRef(std::make_shared<TScriptException>(ClassName, message));
}

// ---- statements ----

TFlow TBlockStmt::Exec(TFrame& f) {
    for (const auto& statement : Body) {
        // The first statement that breaks or exits ends the block, and its flow goes up.
        const TFlow flow = statement->Exec(f);
        if (flow != TFlow::Normal)
            return flow;
    }
    return TFlow::Normal;
}

TFlow TAssignStmt::Exec(TFrame& f) {
    // The value is evaluated and coerced before the target's address is taken.
    TVariant value = Value->Eval(f);
    Coerce(f, Pos, value, Kind);
    *(LocalSlot >= 0 ? &f.Locals[LocalSlot] : Target->Address(f)) = std::move(value);
    return TFlow::Normal;
}

namespace {

bool SameVariable(const TExpr& a, const TExpr& b) {
    const auto* x = dynamic_cast<const TVarExpr*>(&a);
    const auto* y = dynamic_cast<const TVarExpr*>(&b);
    // Both must be variable nodes of the same type and slot, and outer variables must also agree
    // on Hops and ByRef. Equal typeids mean both are TOuterVar whenever one is.
    if (!x || !y || typeid(*x) != typeid(*y) || x->Slot != y->Slot)
        return false;
    const auto* ox = dynamic_cast<const TOuterVar*>(x);
    const auto* oy = dynamic_cast<const TOuterVar*>(y);
    return !ox || (ox->Hops == oy->Hops && ox->ByRef == oy->ByRef);
}

// Values of a few expressions, without a heap allocation for the usual one or two.
class TPartValues {
public:
    TPartValues(const std::vector<TExpr*>& exprs, TFrame& f) : FCount(exprs.size()) {
        if (FCount > InlineArgs) {
            FHeap.resize(FCount);
            FData = FHeap.data();
        }
        for (size_t i = 0; i < FCount; ++i)
            FData[i] = exprs[i]->Eval(f);
    }
    TVariant& operator[](size_t i) { return FData[i]; }
    size_t Size() const { return FCount; }

private:
    size_t FCount;
    TVariant FInline[InlineArgs];
    std::vector<TVariant> FHeap;
    TVariant* FData = FInline;
};

// Local := A + B or A - B, A and B variables or constants: integers are added where the local lives.
template <TBinOp Op> struct TLocalArithStmt : TStmt {
    TFlow Exec(TFrame& f) override {
        const TVariant* a = Sum->A.Peek(f);
        const TVariant* b = Sum->B.Peek(f);
        TVariant& target = f.Locals[Slot];
        // The integer is written in place only when the local's current type sorts before
        // TVarType::String. In any other case the sum is evaluated, coerced to Kind and assigned.
        if (a->IsInteger() && b->IsInteger() && target.Type() < TVarType::String) {
            target.SetInteger(Op == TBinOp::Add ? WrapAdd(a->Int(), b->Int()) : WrapSub(a->Int(), b->Int()));
            return TFlow::Normal;
        }
        TVariant value = Sum->Eval(f);
        Coerce(f, Pos, value, Kind);
        target = std::move(value);
        return TFlow::Normal;
    }
    std::unique_ptr<TBinary<Op>> Sum;
    int Slot = 0;
    TKind Kind = TKind::Any;
};

template <TBinOp Op> TStmtPtr MakeLocalArith(TExprPtr& value, int slot, TKind kind, int pos) {
    // Applies only to a TBinary of this operator with both operands Simple. Otherwise value is
    // left untouched, and nullptr tells the caller to try another form.
    auto* sum = dynamic_cast<TBinary<Op>*>(value.get());
    if (!sum || !sum->L->Simple || !sum->R->Simple)
        return nullptr;
    auto node = std::make_unique<TLocalArithStmt<Op>>();
    node->Pos = pos;
    node->Slot = slot;
    node->Kind = kind;
    // Ownership passes from value to Sum: value is released and left null, and the statement now
    // holds the same node.
    value.release();
    node->Sum.reset(sum);
    return node;
}

} // namespace

TStmtPtr MakeAssignment(TExprPtr target, TExprPtr value, int pos) {
    // S + X + Y parses as (S + X) + Y: the parts hang off the right of a chain of additions.
    std::vector<TExpr*> parts;
    std::vector<int> partPos;
    TExpr* left = value.get();
    // For S := S + A + B the walk collects [B, A] and ends with left = S; reversed, the parts are
    // appended as A, then B.
    while (auto* sum = dynamic_cast<TBinary<TBinOp::Add>*>(left)) {
        parts.push_back(sum->R.get());
        partPos.push_back(sum->Pos);
        left = sum->L.get();
    }
    // S := S + X reads S after X, as compiled code appends to it; with more parts compiled code reads S
    // first, which comes to the same only when no part can change S.
    const bool text = target->Kind() == TKind::String || target->Kind() == TKind::Any;
    const bool sameOrder =
        parts.size() == 1 ||
        std::all_of(parts.begin(), parts.end(), [](const TExpr* part) { return part->KeepsVariables(); });
    // The append form needs a String or Variant target, a leftmost operand that is that same
    // variable, and at least one part.
    if (text && sameOrder && !parts.empty() && SameVariable(*left, *target)) {
        auto node = std::make_unique<TAppendStmt>();
        node->Pos = pos;
        node->Kind = target->Kind();
        node->Parts.assign(parts.rbegin(), parts.rend());
        node->PartPos.assign(partPos.rbegin(), partPos.rend());
        node->Target = std::move(target);
        node->Value = std::move(value);
        return node;
    }
    static const TBuiltin* const copy = FindBuiltin(QStringLiteral("Copy"));
    // S := Copy(S, ...) becomes an in-place cut when no argument can change a variable.
    if (auto* call = dynamic_cast<TBuiltinExpr*>(value.get());
        call && call->Fn == copy && !call->Args.empty() && SameVariable(*call->Args[0], *target) &&
        call->KeepsVariables()) {
        auto node = std::make_unique<TCutStmt>();
        node->Pos = pos;
        node->Kind = target->Kind();
        node->Target = std::move(target);
        node->Value = std::move(value);
        return node;
    }
    auto* local = dynamic_cast<TLocalVar*>(target.get());
    // An Integer or Variant local assigned A + B or A - B of simple operands gets the in-place
    // arithmetic form.
    if (local && (local->Kind() == TKind::Integer || local->Kind() == TKind::Any)) {
        if (TStmtPtr node = MakeLocalArith<TBinOp::Add>(value, local->Slot, local->Kind(), pos))
            return node;
        if (TStmtPtr node = MakeLocalArith<TBinOp::Sub>(value, local->Slot, local->Kind(), pos))
            return node;
    }
    auto node = std::make_unique<TAssignStmt>();
    node->Pos = pos;
    node->Kind = target->Kind();
    // A local is written straight to its slot.
    if (local)
        node->LocalSlot = local->Slot;
    node->Target = std::move(target);
    node->Value = std::move(value);
    return node;
}

TFlow TAppendStmt::Exec(TFrame& f) {
    TRuntime& rt = *f.Rt;
    // The parts are evaluated before the target is read, the order MakeAssignment requires.
    TPartValues parts(Parts, f);
    TVariant* target = Target->Address(f);
    bool texts = target->IsString();
    for (size_t i = 0; texts && i < parts.Size(); ++i)
        texts = parts[i].IsString();
    if (texts) {
        qint64 length = target->Str().size();
        for (size_t i = 0; i < parts.Size(); ++i) {
            length += parts[i].Str().size();
            // CheckLength is called only once the running total passes MaxStringLength, so the
            // error points at the part that crossed it.
            if (length > MaxStringLength)
                rt.CheckLength(PartPos[i], length);
            rt.Charge(PartPos[i], parts[i].Str().size());
        }
        QString& text = target->Str();
        // Appending to the string inside the variable avoids copying it, so each part costs only
        // its own length.
        for (size_t i = 0; i < parts.Size(); ++i)
            text.append(parts[i].Str());
        return TFlow::Normal;
    }
    // Anything but text: the sum as the operator makes it, step by step.
    TVariant value = *target;
    // For example, an Integer target with Integer parts is summed through BinarySlow, then coerced
    // and stored through a fresh address.
    for (size_t i = 0; i < parts.Size(); ++i)
        value = BinarySlow(TBinOp::Add, f, PartPos[i], std::move(value), std::move(parts[i]));
    Coerce(f, Pos, value, Kind);
    *Target->Address(f) = std::move(value);
    return TFlow::Normal;
}

TFlow TCutStmt::Exec(TFrame& f) {
    TRuntime& rt = *f.Rt;
    auto& call = static_cast<TBuiltinExpr&>(*Value);
    TVariant values[3];
    // values[0] is left for the target; values[1] is the index and values[2] the count when given.
    const int argc = static_cast<int>(call.Args.size());
    for (int i = 1; i < argc; ++i)
        values[i] = call.Args[i]->Eval(f);
    TVariant* target = Target->Address(f);
    auto integral = [](const TVariant& v) {
        return v.IsInteger() || v.IsEmpty();
    };
    // An empty index or count is treated as 0.
    if (target->IsString() && integral(values[1]) && integral(values[2])) {
        QString& text = target->Str();
        const qint64 length = text.size();
        qint64 index = values[1].IsInteger() ? values[1].Int() : 0;
        qint64 count = argc > 2 ? (values[2].IsInteger() ? values[2].Int() : 0) : length;
        // For S = 'abcdef', Copy(S, 2, 3): index becomes 1 and count min(3, 5) = 3, so the text is
        // cut to 'abcd' and its first character removed, leaving 'bcd'. An index below 1 starts at
        // the beginning, an index past the end gives '', and a missing count takes the rest.
        index = index < 1 ? 0 : std::min(index - 1, length);
        count = count < 0 ? 0 : std::min(count, length - index);
        text.truncate(index + count);
        text.remove(0, index);
        return TFlow::Normal;
    }
    // Any other case calls the builtin, with the target's value as its first argument.
    values[0] = *target;
    const TVariant* in[3] = {&values[0], &values[1], &values[2]};
    TBuiltinCall args{rt, call.Pos, in, nullptr, argc};
    TVariant value;
    try {
        value = call.Fn->Fn(args);
    } catch (...) {
        RethrowAsScriptError(rt, call.Pos);
    }
    Coerce(f, Pos, value, Kind);
    *Target->Address(f) = std::move(value);
    return TFlow::Normal;
}

TFlow TAssignIndexStmt::Exec(TFrame& f) {
    TRuntime& rt = *f.Rt;
    // S[i] := c changes the string in place when the base is a variable holding a String.
    if (Base->IsVariable() && Base->Address(f)->IsString()) {
        const qint64 i = CharIndex(f, Pos, Index);
        const TVariant value = Value->Eval(f);
        // The value must be a one-character String.
        if (!value.IsString() || value.Str().size() != 1)
            rt.Error(Pos, QStringLiteral("Incompatible types: 'Char' and '%1'")
                              .arg(value.IsString() ? QStringLiteral("String") : value.TypeName()));
        // The address is fetched again because the index or value may have changed the variable,
        // and it must still hold a String.
        TVariant* target = Base->Address(f);
        if (!target->IsString())
            rt.Error(Pos, QStringLiteral("Array type required"));
        CheckCharIndex(f, Index, i, target->Str().size());
        target->Str()[i - 1] = value.Str()[0];
        return TFlow::Normal;
    }
    const TVariant base = Base->Eval(f);
    // Otherwise the base must be an object, and its default indexed property (the empty name) is
    // set.
    TScriptObject* object = IndexedObject(f, Pos, base);
    TArgBuffer index(Index, f);
    const TVariant value = Value->Eval(f);
    try {
        if (object->SetIndexed(QString(), index.Span(), value))
            return TFlow::Normal;
    } catch (...) {
        RethrowAsScriptError(rt, Pos);
    }
    NoDefaultProperty(f, Pos, *object);
}

TFlow TAssignMemberStmt::Exec(TFrame& f) {
    TRuntime& rt = *f.Rt;
    const TVariant base = Base->Eval(f);
    TScriptObject* object = RequireObject(f, Pos, base);
    TArgBuffer index(Index, f);
    const TVariant value = Value->Eval(f);
    try {
        // Base, index and value are all evaluated before the object is asked. With no index the
        // property is set; with one, the named indexed property is set.
        if (Index.empty() ? object->SetProperty(Name, value) : object->SetIndexed(Name, index.Span(), value))
            return TFlow::Normal;
    } catch (...) {
        RethrowAsScriptError(rt, Pos);
    }
    UnknownMember(f, Pos, Name);
}

TFlow TIfStmt::Exec(TFrame& f) {
    if (Cond->Test(f))
        return Then ? Then->Exec(f) : TFlow::Normal;
    // A missing branch does nothing.
    return Else ? Else->Exec(f) : TFlow::Normal;
}

TFlow TWhileStmt::Exec(TFrame& f) {
    TRuntime& rt = *f.Rt;
    while (Cond->Test(f)) {
        const TFlow flow = Body->Exec(f);
        // Break ends the loop normally and Exit goes up to the routine. Tick follows each
        // completed turn, giving the runtime its check between turns.
        if (flow == TFlow::Break)
            break;
        if (flow == TFlow::Exit)
            return flow;
        rt.Tick(Pos);
    }
    return TFlow::Normal;
}

TFlow TRepeatStmt::Exec(TFrame& f) {
    TRuntime& rt = *f.Rt;
    do {
        // The body runs at least once, and the loop ends when Cond becomes true.
        const TFlow flow = Body->Exec(f);
        if (flow == TFlow::Break)
            break;
        if (flow == TFlow::Exit)
            return flow;
        rt.Tick(Pos);
    } while (!Cond->Test(f));
    return TFlow::Normal;
}

TFlow TForStmt::Exec(TFrame& f) {
    TRuntime& rt = *f.Rt;
    // Both bounds are evaluated once, before the first turn.
    const TVariant from = From->Eval(f);
    const TVariant to = To->Eval(f);
    // Two one-character strings make a character loop over their UTF-16 codes.
    const bool chars = from.IsString() && to.IsString() && from.Str().size() == 1 && to.Str().size() == 1;
    // The error names the bound at fault: when From is an Integer, To is the one reported.
    if (!chars && (!from.IsInteger() || !to.IsInteger()))
        rt.Error(from.IsInteger() ? To->Pos : From->Pos, QStringLiteral("Ordinal type required"));
    const qint64 low = chars ? from.Str()[0].unicode() : from.Int();
    const qint64 high = chars ? to.Str()[0].unicode() : to.Int();
    // An empty range runs nothing and leaves the loop variable unchanged.
    if (Down ? low < high : low > high)
        return TFlow::Normal;
    if (chars && Var->Kind() != TKind::String && Var->Kind() != TKind::Any)
        rt.Error(Var->Pos,
                 QStringLiteral("Incompatible types: '%1' and 'String'").arg(KindName(Var->Kind())));
    // The address is taken once for the whole loop.
    TVariant* var = Var->Address(f);
    for (qint64 i = low;; Down ? --i : ++i) {
        if (chars)
            *var = CharText(QChar(static_cast<ushort>(i)));
        else if (var->Type() < TVarType::String)
            var->SetInteger(i);
        else
            *var = i;
        const TFlow flow = Body->Exec(f);
        if (flow == TFlow::Break)
            break;
        if (flow == TFlow::Exit)
            return flow;
        // Stopping on i == high before stepping keeps i from going past high, so a loop up to
        // INT64_MAX does not overflow.
        if (i == high)
            break;
        rt.Tick(Pos);
    }
    return TFlow::Normal;
}

TFlow TCaseStmt::Exec(TFrame& f) {
    // Branches and labels are tried in order, and the first matching label runs its branch. The
    // labels are evaluated each time.
    const TVariant value = Selector->Eval(f);
    for (const auto& branch : Branches)
        for (const auto& label : branch.Labels)
            if (InRange(f, label.Low->Pos, value, label))
                return branch.Body ? branch.Body->Exec(f) : TFlow::Normal;
    return Else ? Else->Exec(f) : TFlow::Normal;
}

TFlow TExitStmt::Exec(TFrame& f) {
    if (Value) {
        TVariant value = Value->Eval(f);
        Coerce(f, Value->Pos, value, ResultKind);
        // The result is stored before Exit goes up to RunBody, which stops it there.
        f.Locals[ResultSlot] = std::move(value);
    }
    return TFlow::Exit;
}

TFlow TTryExceptStmt::Exec(TFrame& f) {
    TRuntime& rt = *f.Rt;
    std::exception_ptr error;
    try {
        return Body->Exec(f);
    } catch (const EScriptRuntimeError& e) {
        // A runtime error that is not catchable passes through every script handler.
        if (!e.Catchable())
            throw;
        error = std::current_exception();
    } catch (...) {
        error = std::current_exception();
    }
    // Any other exception, the host's included, is turned into a script exception object for
    // matching.
    auto object = ScriptExceptionOf(error);
    for (const auto& handler : Handlers) {
        // Handlers are tried in order, and the first whose class the object inherits from runs.
        // The object is bound to the handler's variable when it names one.
        if (!object->InheritsFrom(handler.ClassName))
            continue;
        if (handler.Slot >= 0)
            f.Locals[handler.Slot] = TScriptObjectRef(object);
        THandlingGuard guard(rt, object);
        return handler.Body ? handler.Body->Exec(f) : TFlow::Normal;
    }
    // An else or catch-all part handles what no handler matched.
    if (Else || CatchAll) {
        THandlingGuard guard(rt, object);
        return Else ? Else->Exec(f) : CatchAll->Exec(f);
    }
    if (Handlers.empty()) // 'except end' swallows everything
        return TFlow::Normal;
    // With no match, the original exception goes on, not the converted object.
    std::rethrow_exception(error);
}

TFlow TTryFinallyStmt::Exec(TFrame& f) {
    TFlow flow;
    try {
        flow = Body->Exec(f);
    } catch (...) {
        // Finally also runs on an exception, and then the same exception goes on; if Finally
        // itself throws, its exception replaces the first.
        Finally->Exec(f);
        throw;
    }
    const TFlow after = Finally->Exec(f);
    // A Break or Exit from the finally part overrides the flow the body ended with.
    return after != TFlow::Normal ? after : flow;
}

TFlow TRaiseStmt::Exec(TFrame& f) {
    TRuntime& rt = *f.Rt;
    std::shared_ptr<TScriptException> object;
    if (!Value) {
        if (rt.Handling.empty())
            rt.Error(Pos, QStringLiteral("Re-raising an exception only allowed in exception handler"));
        // A bare raise re-raises the innermost exception being handled.
        object = rt.Handling.back();
    } else {
        const TVariant value = Value->Eval(f);
        // The value must be a script exception object.
        if (value.IsObject())
            object = std::dynamic_pointer_cast<TScriptException>(value.Obj());
        if (!object)
            rt.Error(Value->Pos, QStringLiteral("Exception object expected"));
    }
    // An object that carries an Original exception rethrows that exception itself. Any other
    // object is thrown as TScriptRaise at this raise's position, which Run reports as a script
    // error if nothing catches it.
    if (object->Original)
        std::rethrow_exception(object->Original);
    throw TScriptRaise{object, Pos};
}

} // namespace script
