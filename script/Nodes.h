#pragma once

#include "Lexer.h"
#include "Runtime.h"
#include "Variant.h"

#include <memory>
#include <vector>

namespace script {

// Declared type of a variable, parameter or result; assignments convert to it.
enum class TKind : quint8 { Any, Integer, Float, String, Boolean, Object };

// How a statement ends.
enum class TFlow : quint8 { Normal, Break, Continue, Exit };

TVariant DefaultOf(TKind kind);
QString KindName(TKind kind);
// Converts a value for a variable of the kind, or raises the script error at pos.
void CoerceSlow(TFrame& f, int pos, TVariant& value, TKind kind);
inline void Coerce(TFrame& f, int pos, TVariant& value, TKind kind) {
    static constexpr TVarType match[] = {TVarType::Empty,  TVarType::Integer, TVarType::Float,
                                         TVarType::String, TVarType::Boolean, TVarType::Object};
    if (kind != TKind::Any && value.Type() != match[static_cast<int>(kind)])
        CoerceSlow(f, pos, value, kind);
}

struct TExpr {
    int Pos = 0;
    int Depth = 1;       // height of the tree below, bounded so evaluation cannot exhaust the stack
    bool Simple = false; // a variable or a constant: Peek gives its value, and evaluating it changes nothing
    virtual ~TExpr() = default;
    virtual TVariant Eval(TFrame& f) = 0;
    // Simple nodes only: where the value lives, to read it without a copy.
    virtual const TVariant* Peek(TFrame&) { return nullptr; }
    // As the condition of if, while, until: a Boolean.
    virtual bool Test(TFrame& f);
    // Variables only: the slot the value lives in.
    virtual TVariant* Address(TFrame&) { return nullptr; }
    virtual bool IsVariable() const { return false; }
    virtual TKind Kind() const { return TKind::Any; }
    // True when evaluating it cannot change a variable of the script (no call of a script routine, no
    // var parameter); false when that is not known.
    virtual bool KeepsVariables() const { return false; }
    // A call used as a statement; members then prefer a method to a property.
    virtual void ExecAsStatement(TFrame& f) { Eval(f); }
};
using TExprPtr = std::unique_ptr<TExpr>;
using TExprList = std::vector<TExprPtr>;

struct TStmt {
    int Pos = 0;
    virtual ~TStmt() = default;
    virtual TFlow Exec(TFrame& f) = 0;
};
using TStmtPtr = std::unique_ptr<TStmt>;

struct TRoutine {
    QString Name;
    int Pos = 0;
    int Level = 1; // 1 for the unit's routines, one more for each nesting
    bool IsFunction = false;
    bool Defined = false;
    TKind ResultKind = TKind::Any;
    struct TParam {
        QString Name;
        TKind Kind;
        bool ByRef;
    };
    std::vector<TParam> Params;
    int ResultSlot = -1;
    std::vector<TKind> SlotKinds; // parameters, result, locals
    TStmtPtr Body;
};

struct TGlobalInit {
    int Slot;
    TKind Kind;
    int Pos;
    TExprPtr Value;
};

// A parsed unit, ready to run any number of times.
class TUnit {
public:
    explicit TUnit(const QString& source) : Source(source), Lines(source) {}
    QString Source;
    TLineMap Lines;
    std::vector<TKind> GlobalKinds; // one for each global slot
    std::vector<TGlobalInit> Inits; // constants and initialised variables, in declaration order
    std::vector<std::unique_ptr<TRoutine>> Routines;
    TRoutine* Main = nullptr;
    TRoutine* Initialization = nullptr; // the unit's begin or initialization part
    TRoutine* Finalization = nullptr;
    int EndPos = 0;
};

// ---- expressions ----

struct TConstExpr : TExpr {
    explicit TConstExpr(TVariant value) : Value(std::move(value)) { Simple = true; }
    TVariant Eval(TFrame&) override { return Value; }
    const TVariant* Peek(TFrame&) override { return &Value; }
    bool KeepsVariables() const override { return true; }
    TVariant Value;
};

// A variable of the declared kind; Slot is its place in the frame, the references or the globals.
struct TVarExpr : TExpr {
    TVarExpr(int slot, TKind kind) : Slot(slot), VarKind(kind) {}
    bool IsVariable() const override { return true; }
    TKind Kind() const override { return VarKind; }
    bool KeepsVariables() const override { return true; }
    int Slot;
    TKind VarKind;
};

struct TLocalVar : TVarExpr {
    TLocalVar(int slot, TKind kind) : TVarExpr(slot, kind) { Simple = true; }
    TVariant Eval(TFrame& f) override { return f.Locals[Slot]; }
    const TVariant* Peek(TFrame& f) override { return &f.Locals[Slot]; }
    bool Test(TFrame& f) override;
    TVariant* Address(TFrame& f) override { return &f.Locals[Slot]; }
};

// A var parameter of this routine.
struct TRefVar : TVarExpr {
    TRefVar(int slot, TKind kind) : TVarExpr(slot, kind) { Simple = true; }
    TVariant Eval(TFrame& f) override { return *f.Refs[Slot]; }
    const TVariant* Peek(TFrame& f) override { return f.Refs[Slot]; }
    TVariant* Address(TFrame& f) override { return f.Refs[Slot]; }
};

struct TGlobalVar : TVarExpr {
    TGlobalVar(int slot, TKind kind) : TVarExpr(slot, kind) { Simple = true; }
    TVariant Eval(TFrame& f) override { return f.Rt->Globals[Slot]; }
    const TVariant* Peek(TFrame& f) override { return &f.Rt->Globals[Slot]; }
    TVariant* Address(TFrame& f) override { return &f.Rt->Globals[Slot]; }
};

// A variable of an enclosing routine, Hops frames up.
struct TOuterVar : TVarExpr {
    TOuterVar(int hops, int slot, bool byRef, TKind kind) : TVarExpr(slot, kind), Hops(hops), ByRef(byRef) {}
    TVariant Eval(TFrame& f) override { return *Address(f); }
    TVariant* Address(TFrame& f) override;
    int Hops;
    bool ByRef;
};

// A constant whose value is known only when the run starts.
struct TGlobalConst : TExpr {
    explicit TGlobalConst(int slot) : Slot(slot) {}
    TVariant Eval(TFrame& f) override { return f.Rt->Globals[Slot]; }
    bool KeepsVariables() const override { return true; }
    int Slot;
};

enum class TBinOp : quint8 {
    Add,
    Sub,
    Mul,
    Divide,
    IntDiv,
    Mod,
    And,
    Or,
    Xor,
    Shl,
    Shr,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge
};
TExprPtr MakeBinary(TBinOp op, TExprPtr left, TExprPtr right, int pos);

enum class TUnOp : quint8 { Neg, Plus, Not };
TExprPtr MakeUnary(TUnOp op, TExprPtr operand, int pos);

// A call of one of the script's own routines.
struct TCallExpr : TExpr {
    TVariant Eval(TFrame& f) override;
    TRoutine* Target = nullptr;
    int Hops = 0; // frames from the caller up to the callee's enclosing routine
    TExprList Args;
};

struct TBuiltin;
struct TBuiltinExpr : TExpr {
    TVariant Eval(TFrame& f) override;
    bool KeepsVariables() const override;
    const TBuiltin* Fn = nullptr;
    TExprList Args;
    qint8 FInPlace = -1; // every argument simple: 1, else 0; -1 until the first call
};

// A name the script does not declare, asked of the get-value handler. When a routine of that name is
// declared later in the unit, the call goes to it instead (Call).
struct TExternalExpr : TExpr {
    TVariant Eval(TFrame& f) override;
    bool KeepsVariables() const override;
    QString Name;
    TExprList Args;
    std::unique_ptr<TCallExpr> Call;
};

// obj.Name, obj.Name(args)
struct TMemberExpr : TExpr {
    TVariant Eval(TFrame& f) override;
    void ExecAsStatement(TFrame& f) override;
    bool KeepsVariables() const override { return !HasArgs && Base->KeepsVariables(); }
    TVariant Run(TFrame& f, bool preferMethod);
    TExprPtr Base;
    QString Name;
    bool HasArgs = false;
    TExprList Args;
};

// obj.Name[index]
struct TIndexedMemberExpr : TExpr {
    TVariant Eval(TFrame& f) override;
    bool KeepsVariables() const override;
    TExprPtr Base;
    QString Name;
    TExprList Index;
};

// s[i] of a string, obj[i] of an object's default property
struct TIndexExpr : TExpr {
    TVariant Eval(TFrame& f) override;
    bool KeepsVariables() const override;
    TExprPtr Base;
    TExprList Index;
};

struct TSetElement {
    TExprPtr Low;
    TExprPtr High; // null for a single value
};

// x in [a, b..c]
struct TInSetExpr : TExpr {
    TVariant Eval(TFrame& f) override { return Test(f); }
    bool Test(TFrame& f) override;
    TExprPtr Value;
    std::vector<TSetElement> Elements;
};

// x in value, where value is an array made elsewhere
struct TInValueExpr : TExpr {
    TVariant Eval(TFrame& f) override { return Test(f); }
    bool Test(TFrame& f) override;
    TExprPtr Value;
    TExprPtr Set;
};

// [a, b, c] as a value
struct TArrayExpr : TExpr {
    TVariant Eval(TFrame& f) override;
    std::vector<TSetElement> Elements;
};

// ClassName.Create(args)
struct TCreateExpr : TExpr {
    TVariant Eval(TFrame& f) override;
    QString ClassName;
    bool Fmt = false; // CreateFmt
    TExprList Args;
};

// ---- statements ----

struct TBlockStmt : TStmt {
    TFlow Exec(TFrame& f) override;
    std::vector<TStmtPtr> Body;
};

struct TAssignStmt : TStmt {
    TFlow Exec(TFrame& f) override;
    TExprPtr Target;
    TExprPtr Value;
    TKind Kind = TKind::Any; // the target's
    int LocalSlot = -1;      // the target's slot when it is a local variable of this routine
};

// S := S + X (+ Y ...): the right-hand parts are read first, then appended to S where it lives, so a
// string with one owner grows in place instead of being copied at every step.
struct TAppendStmt : TStmt {
    TFlow Exec(TFrame& f) override;
    TExprPtr Target;
    TExprPtr Value;            // the whole sum; owns the parts
    std::vector<TExpr*> Parts; // X, Y, ... in order
    std::vector<int> PartPos;  // the '+' before each part
    TKind Kind = TKind::Any;
};

// S := Copy(S, I[, N]): the kept part is cut out of S where it lives.
struct TCutStmt : TStmt {
    TFlow Exec(TFrame& f) override;
    TExprPtr Target;
    TExprPtr Value; // the Copy call; owns its arguments
    TKind Kind = TKind::Any;
};

// s[i] := c, obj[i] := v
struct TAssignIndexStmt : TStmt {
    TFlow Exec(TFrame& f) override;
    TExprPtr Base;
    TExprList Index;
    TExprPtr Value;
};

// obj.Name := v, obj.Name[i] := v
struct TAssignMemberStmt : TStmt {
    TFlow Exec(TFrame& f) override;
    TExprPtr Base;
    QString Name;
    TExprList Index; // empty for a property
    TExprPtr Value;
};

struct TCallStmt : TStmt {
    TFlow Exec(TFrame& f) override {
        Call->ExecAsStatement(f);
        return TFlow::Normal;
    }
    TExprPtr Call;
};

struct TIfStmt : TStmt {
    TFlow Exec(TFrame& f) override;
    TExprPtr Cond;
    TStmtPtr Then;
    TStmtPtr Else;
};

struct TWhileStmt : TStmt {
    TFlow Exec(TFrame& f) override;
    TExprPtr Cond;
    TStmtPtr Body;
};

struct TRepeatStmt : TStmt {
    TFlow Exec(TFrame& f) override;
    TStmtPtr Body;
    TExprPtr Cond;
};

struct TForStmt : TStmt {
    TFlow Exec(TFrame& f) override;
    TExprPtr Var;
    TExprPtr From;
    TExprPtr To;
    bool Down = false;
    TStmtPtr Body;
};

struct TCaseStmt : TStmt {
    TFlow Exec(TFrame& f) override;
    TExprPtr Selector;
    struct TBranch {
        std::vector<TSetElement> Labels;
        TStmtPtr Body;
    };
    std::vector<TBranch> Branches;
    TStmtPtr Else;
};

struct TFlowStmt : TStmt {
    explicit TFlowStmt(TFlow flow) : Flow(flow) {}
    TFlow Exec(TFrame&) override { return Flow; }
    TFlow Flow;
};

// exit, Exit(value)
struct TExitStmt : TStmt {
    TFlow Exec(TFrame& f) override;
    TExprPtr Value;
    int ResultSlot = -1;
    TKind ResultKind = TKind::Any;
};

struct TTryExceptStmt : TStmt {
    TFlow Exec(TFrame& f) override;
    TStmtPtr Body;
    struct THandler {
        QString ClassName;
        int Slot = -1; // local slot of 'on E: ...', or -1
        TStmtPtr Body;
    };
    std::vector<THandler> Handlers;
    TStmtPtr Else;     // 'else' after the handlers
    TStmtPtr CatchAll; // statements of an except part without handlers
};

struct TTryFinallyStmt : TStmt {
    TFlow Exec(TFrame& f) override;
    TStmtPtr Body;
    TStmtPtr Finally;
};

struct TRaiseStmt : TStmt {
    TFlow Exec(TFrame& f) override;
    TExprPtr Value; // null: raise the handled exception again
};

struct TEmptyStmt : TStmt {
    TFlow Exec(TFrame&) override { return TFlow::Normal; }
};

// target := value, with the in-place forms above where the value starts from the target itself.
TStmtPtr MakeAssignment(TExprPtr target, TExprPtr value, int pos);

// Runs one of the unit's routines that take no parameters: main, the initialization or finalization part.
void RunRoutine(TRuntime& rt, const TRoutine& routine);

} // namespace script
