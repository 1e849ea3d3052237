/*
 * Turns script source into a TUnit tree. The constructor tokenizes the whole text up front, and
 * Parse then walks the tokens by recursive descent, building declaration, statement and expression
 * nodes. A stack of TScope maps lower-cased names to symbols: the unit scope sits at level 0, with
 * one more scope for each routine being parsed. Each variable becomes a global, local,
 * var-parameter or outer-frame node, depending on its level relative to the current scope. Names
 * that resolve to nothing are kept as TExternalExpr and recorded as pending, so a routine declared
 * later in the unit can take the call once everything is read. Errors are thrown as
 * EJvInterpreterError at a token position, and both nesting and expression depth are capped.
 */
#include "Parser.h"

#include "Builtins.h"

#include <QHash>
#include <optional>
#include <span>

namespace script {

namespace {

// Bounds on how deep the text may nest, so neither parsing nor running can exhaust the real stack.
constexpr int MaxNesting = 400;
// Checked rejects any node whose Depth exceeds this; the nodes built in this file get one more
// than their deepest child.
constexpr int MaxExprDepth = 400;

// What a name stands for in a scope. Var covers variables, parameters and Result. FuncResult is a
// function's own name inside its body: it is a variable only as a ':=' target and a call anywhere
// else. Slot indexes the globals at level 0, otherwise the routine's locals, or its Refs when
// ByRef is set.
struct TSymbol {
    enum TType { Var, Const, Routine, FuncResult } Type = Var;
    int Slot = 0;
    TKind Kind = TKind::Any;
    bool ByRef = false;
    int Level = 0; // scope level the symbol belongs to: 0 the unit, 1 its routines, ...
    TRoutine* Target = nullptr;
    // When set, each use of the name becomes a TConstExpr copy of Value and no slot is allocated;
    // otherwise Slot is a global filled by an entry of TUnit::Inits.
    bool Inline = false; // a constant whose value is known now
    TVariant Value;
};

// FScopes holds one of these for each routine being parsed, above the unit's own at the bottom.
// ExceptDepth counts enclosing except parts and LoopDepth counts enclosing loop bodies, both per
// routine, so a nested routine's body starts again at zero.
struct TScope {
    int Level = 0;
    TRoutine* Routine = nullptr;
    QHash<QString, TSymbol> Names;
    int ExceptDepth = 0;
    int LoopDepth = 0;
};

// An unresolved name and the scope level it was written at; at the end, Parse passes that level to
// MakeCall as the caller level.
struct TPending {
    TExternalExpr* Node;
    int Level;
};

// Deepest node of a list, or 0 when the list is empty, so a call with no arguments gets Depth 1.
int DepthOf(const TExprList& list) {
    int depth = 0;
    for (const auto& e : list)
        depth = std::max(depth, e->Depth);
    return depth;
}

// The same over set elements, also counting the upper bound of a range when one is given.
int DepthOf(const std::vector<TSetElement>& elements) {
    int depth = 0;
    for (const auto& e : elements)
        depth = std::max({depth, e.Low->Depth, e.High ? e.High->Depth : 0});
    return depth;
}

// Maps a token to the binary operator it stands for within one precedence level.
struct TOperator {
    TTok Token;
    TBinOp Op;
};

// Comparisons take two simple expressions and do not chain.
const TOperator Comparisons[] = {{TTok::Eq, TBinOp::Eq}, {TTok::Ne, TBinOp::Ne}, {TTok::Lt, TBinOp::Lt},
                                 {TTok::Gt, TBinOp::Gt}, {TTok::Le, TBinOp::Le}, {TTok::Ge, TBinOp::Ge}};
// or and xor bind like + and -, so 'a = 1 or b = 2' is read as a = (1 or b) with a stray '=' left
// over; comparisons joined by or need brackets.
const TOperator Additive[] = {{TTok::Plus, TBinOp::Add},
                              {TTok::Minus, TBinOp::Sub},
                              {TTok::KOr, TBinOp::Or},
                              {TTok::KXor, TBinOp::Xor}};
const TOperator Multiplicative[] = {{TTok::Star, TBinOp::Mul},    {TTok::Slash, TBinOp::Divide},
                                    {TTok::KDiv, TBinOp::IntDiv}, {TTok::KMod, TBinOp::Mod},
                                    {TTok::KAnd, TBinOp::And},    {TTok::KShl, TBinOp::Shl},
                                    {TTok::KShr, TBinOp::Shr}};
// The levels of a simple expression, loosest first: each level's operands are expressions of the next,
// the last level's are factors. Operators of one level group from the left.
const std::span<const TOperator> Levels[] = {Additive, Multiplicative};

// Linear search of one level's table. A nullopt result ends the operator loop in
// ParseSimpleExpression and means "no comparison" in ParseExpression.
std::optional<TBinOp> OperatorOf(std::span<const TOperator> operators, TTok token) {
    for (const auto& o : operators)
        if (o.Token == token)
            return o.Op;
    return std::nullopt;
}

// Recursive-descent parser that ParseUnit builds and calls Parse on once. It moves through FTokens
// with FIndex and throws at the first error, so no partial tree is ever returned.
class TParser {
public:
    // The lexer reads FUnit->Source, the unit's own copy of the text, and all tokens exist before
    // parsing starts.
    explicit TParser(const QString& source) : FUnit(std::make_shared<TUnit>(source)) {
        FTokens = TLexer(FUnit->Source).Tokenize();
    }

    std::shared_ptr<TUnit> Parse();

private:
    // ---- tokens ----
    const TToken& Peek(int ahead = 0) const {
        // Clamped to the last token, so any lookahead past the end sees that token again rather
        // than reading outside the vector.
        const size_t i = std::min(FIndex + ahead, FTokens.size() - 1);
        return FTokens[i];
    }
    // Never advances past the last token, so repeated Next calls at the end keep returning it and
    // FIndex stays valid.
    const TToken& Next() {
        const TToken& token = FTokens[FIndex];
        if (FIndex + 1 < FTokens.size())
            ++FIndex;
        return token;
    }
    bool Is(TTok kind) const { return Peek().Kind == kind; }
    bool Accept(TTok kind) {
        if (!Is(kind))
            return false;
        Next();
        return true;
    }
    // Words such as out, forward, on, at, break and exit are plain identifiers to the lexer; this
    // matches them case-insensitively without reserving them as keywords.
    bool IsWord(const char* word, int ahead = 0) const {
        const TToken& t = Peek(ahead);
        return t.Kind == TTok::Ident && t.Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    const TToken& Expect(TTok kind) {
        if (!Is(kind))
            Unexpected(TokenDisplay(kind));
        return Next();
    }
    // Describes the current token for messages: an identifier shows its text, and any other token
    // shows its display form.
    QString Found() const {
        const TToken& t = Peek();
        if (t.Kind == TTok::Ident)
            return QStringLiteral("identifier '%1'").arg(t.Text);
        return TokenDisplay(t.Kind);
    }
    // Reports the error at the current token. Every parse error ends in Fail, which throws, so
    // callers need no return path after it.
    [[noreturn]] void Unexpected(const QString& expected) const {
        Fail(Peek().Pos, QStringLiteral("%1 expected but %2 found").arg(expected, Found()));
    }
    // Errors carry both the character position and the line number taken from the unit's line map.
    [[noreturn]] void Fail(int pos, const QString& message) const {
        throw EJvInterpreterError(pos, FUnit->Lines.LineOf(pos), message);
    }

    // Taken by ParseStatement, ParseExpression and ParseFactor, so every nested statement or
    // bracketed subexpression counts. It fails past MaxNesting levels, or when the current stack
    // address is below FStackFloor (a lower address is read as a deeper stack). The destructor
    // undoes the count on a normal return.
    struct TNestGuard {
        TParser& P;
        TNestGuard(TParser& p, int pos) : P(p) {
            if (++P.FNesting > MaxNesting || (P.FStackFloor && CurrentStackAddress() < P.FStackFloor))
                P.Fail(pos, QStringLiteral("Nesting too deep"));
        }
        ~TNestGuard() { --P.FNesting; }
    };

    // Returns the node unchanged when its Depth is within MaxExprDepth, which bounds how deep
    // evaluation of the tree can later recurse.
    TExprPtr Checked(TExprPtr node) {
        if (node->Depth > MaxExprDepth)
            Fail(node->Pos, QStringLiteral("Expression too complex"));
        return node;
    }

    // ---- scopes ----
    TScope& Scope() { return FScopes.back(); }
    // Keys are lower-cased, so names are case-insensitive, and scopes are searched from the
    // innermost outward, so a local hides a global of the same name. The returned pointer points
    // into a QHash and lasts only until that scope's table is changed.
    const TSymbol* Lookup(const QString& name) const {
        const QString key = name.toLower();
        for (auto it = FScopes.rbegin(); it != FScopes.rend(); ++it) {
            const auto found = it->Names.constFind(key);
            if (found != it->Names.cend())
                return &found.value();
        }
        return nullptr;
    }
    // Only the current scope is checked for a clash, so an inner declaration may shadow an outer
    // one. The symbol's Level is always overwritten here with the current scope's level.
    void Declare(int pos, const QString& name, TSymbol symbol) {
        const QString key = name.toLower();
        if (Scope().Names.contains(key))
            Fail(pos, QStringLiteral("Identifier redeclared: '%1'").arg(name));
        symbol.Level = Scope().Level;
        Scope().Names.insert(key, std::move(symbol));
    }
    // Global slots are numbered in declaration order. Constants that need a runtime value take a
    // slot as well, and GlobalKinds keeps one kind per slot.
    int NewGlobal(TKind kind) {
        FUnit->GlobalKinds.push_back(kind);
        return static_cast<int>(FUnit->GlobalKinds.size()) - 1;
    }
    // Needs a routine scope: at level 0 Scope().Routine is null, so callers use NewGlobal there
    // instead.
    int NewLocal(TKind kind) {
        auto& kinds = Scope().Routine->SlotKinds;
        kinds.push_back(kind);
        return static_cast<int>(kinds.size()) - 1;
    }
    // Chooses the node by where the symbol lives relative to the scope being parsed. Example: a
    // routine nested one deep (level 2) reading a local of its parent (level 1) gets a TOuterVar
    // with Hops 2 - 1 = 1. The parent's var parameter would also become a TOuterVar, with ByRef
    // passed on.
    TExprPtr VarNode(const TSymbol& symbol, int pos) {
        TExprPtr node;
        const int level = Scope().Level;
        if (symbol.Level == 0)
            node = std::make_unique<TGlobalVar>(symbol.Slot, symbol.Kind);
        else if (symbol.Level == level && symbol.ByRef)
            node = std::make_unique<TRefVar>(symbol.Slot, symbol.Kind);
        else if (symbol.Level == level)
            node = std::make_unique<TLocalVar>(symbol.Slot, symbol.Kind);
        else
            node = std::make_unique<TOuterVar>(level - symbol.Level, symbol.Slot, symbol.ByRef, symbol.Kind);
        node->Pos = pos;
        return node;
    }

    // The new scope takes the routine's level, so Declare gives every name declared inside it that
    // level.
    void PushScope(TRoutine* routine) {
        TScope scope;
        scope.Level = routine->Level;
        scope.Routine = routine;
        FScopes.push_back(std::move(scope));
    }

    // ---- declarations ----
    void ParseUses();
    void ParseConstSection();
    void ParseVarSection();
    TKind ParseType();
    void ParseRoutine(bool headerOnly);
    // A const or var section or a routine; false at anything else.
    bool ParseDeclaration();
    std::vector<const TToken*> ParseNames(); // a, b, c
    std::vector<TRoutine::TParam> ParseParams();
    // The statements of the unit's initialization or finalization part.
    TRoutine* ParseHiddenRoutine(const QString& name, int pos);
    TRoutine* NewRoutine(const QString& name, int pos);

    // ---- statements ----
    TStmtPtr ParseStatement();
    std::unique_ptr<TBlockStmt> ParseStatementList(int pos);
    TStmtPtr ParseCompound();
    TStmtPtr ParseIf();
    TStmtPtr ParseWhile();
    TStmtPtr ParseRepeat();
    TStmtPtr ParseFor();
    TStmtPtr ParseCase();
    TStmtPtr ParseTry();
    TStmtPtr ParseRaise();
    TStmtPtr ParseSimpleStatement();
    bool IsStatementEnd() const {
        switch (Peek().Kind) {
        case TTok::Semi:
        case TTok::KEnd:
        case TTok::KElse:
        case TTok::KUntil:
        case TTok::KExcept:
        case TTok::KFinally:
        case TTok::KFinalization:
        case TTok::Eof:
            return true;
        default:
            return false;
        }
    }

    // ---- expressions ----
    TExprPtr ParseExpression();
    TExprPtr ParseSimpleExpression(size_t level = 0);
    TExprPtr ParseFactor();
    TExprPtr ParseDesignator(bool assignTarget);
    TExprPtr ParsePostfix(TExprPtr base);
    TExprList ParseArgs();
    TExprList ParseIndex(); // after '['
    TSetElement ParseSetElement();
    std::vector<TSetElement> ParseSetElements(); // after '['
    // FConstExpr is set while ParseConstExpression runs. It refuses variables, routine calls,
    // Create, member access and indexing, which leaves literals, constants, builtins, operators
    // and set constructors.
    void NotInConstant(int pos) const {
        if (FConstExpr)
            Fail(pos, QStringLiteral("Constant expression expected"));
    }
    TExprPtr MakeCall(TRoutine* routine, TExprList args, int pos, int callerLevel);
    void CheckArgs(int pos, const TExprList& args, int min, int max, quint32 refMask);
    TExprPtr ParseConstExpression();

    // Built up as parsing proceeds and returned by Parse; it is shared, so the caller keeps it
    // after the parser is gone.
    std::shared_ptr<TUnit> FUnit;
    std::vector<TToken> FTokens;
    size_t FIndex = 0;
    std::vector<TScope> FScopes;
    // External names waiting to be resolved against the unit's routines at the end of Parse; each
    // pointer points into a node owned by the tree or by FDiscarded.
    std::vector<TPending> FPending;
    std::vector<TExprPtr> FDiscarded;
    // Current depth, counted up and down by TNestGuard.
    int FNesting = 0;
    // Computed once by StackFloor from 128 KiB; TNestGuard fails when the stack address falls
    // below it.
    const char* FStackFloor = StackFloor(128 * 1024);
    bool FConstExpr = false;
    // True between 'interface' and 'implementation'. Routines declared there are headers only and
    // get their bodies later in the unit.
    bool FInInterface = false;
};

// Top level of the unit: an optional 'unit Name;' header, then any mix of declarations, interface
// and implementation markers, and uses clauses. It ends at 'end.', or at the end of input for a
// script without a header.
std::shared_ptr<TUnit> TParser::Parse() {
    // The unit scope, at level 0 with no routine; it stays at the front of FScopes for the whole
    // parse.
    FScopes.emplace_back();
    bool hasHeader = false;
    if (Accept(TTok::KUnit)) {
        hasHeader = true;
        Expect(TTok::Ident);
        while (Accept(TTok::Dot))
            Expect(TTok::Ident);
        Expect(TTok::Semi);
    }
    for (;;) {
        if (ParseDeclaration())
            continue;
        switch (Peek().Kind) {
        case TTok::KInterface:
            Next();
            FInInterface = true;
            continue;
        case TTok::KImplementation:
            Next();
            FInInterface = false;
            continue;
        case TTok::KUses:
            ParseUses();
            continue;
        // A main 'begin' block and a unit's 'initialization' part are both stored as
        // Initialization, so a source may have only one of them; 'finalization' may follow either.
        case TTok::KBegin:
        case TTok::KInitialization: {
            const int pos = Next().Pos;
            if (FUnit->Initialization)
                Fail(pos, QStringLiteral("Identifier redeclared: 'initialization'"));
            FUnit->Initialization = ParseHiddenRoutine(QStringLiteral("initialization"), pos);
            if (Is(TTok::KFinalization)) {
                const int finalizationPos = Next().Pos;
                FUnit->Finalization = ParseHiddenRoutine(QStringLiteral("finalization"), finalizationPos);
            }
            // The initialization statements must be closed by 'end', which the next pass of the
            // loop then takes as the end of the unit.
            if (!Is(TTok::KEnd))
                Unexpected(TokenDisplay(TTok::KEnd));
            continue;
        }
        case TTok::KEnd:
            FUnit->EndPos = Next().Pos;
            Expect(TTok::Dot);
            break;
        case TTok::Eof:
            // With a unit header the closing 'end.' is required; a bare script may simply stop.
            if (hasHeader)
                Unexpected(QStringLiteral("'end.'"));
            FUnit->EndPos = Peek().Pos;
            break;
        default:
            Unexpected(QStringLiteral("Declaration"));
        }
        break;
    }
    // Pending names are resolved only against the unit scope, once all of it is known. Example:
    // main calls Helper before 'procedure Helper' appears. Helper was parsed as a TExternalExpr,
    // and here it gets a TCallExpr built with the caller level recorded at the time. Names that
    // are not unit routines stay external.
    const auto& unitNames = FScopes.front().Names;
    for (const auto& pending : FPending) {
        const auto symbol = unitNames.constFind(pending.Node->Name.toLower());
        if (symbol == unitNames.cend() || symbol->Type != TSymbol::Routine)
            continue;
        auto call = MakeCall(symbol->Target, std::move(pending.Node->Args), pending.Node->Pos, pending.Level);
        // The arguments were moved into the call; clearing leaves the external node with an empty
        // list, so the arguments live only under Call.
        pending.Node->Args.clear();
        pending.Node->Call.reset(static_cast<TCallExpr*>(call.release()));
    }
    // Every routine, including forward and interface ones, must have received a body by now.
    for (const auto& routine : FUnit->Routines) {
        if (!routine->Defined)
            Fail(routine->Pos,
                 QStringLiteral("Unsatisfied forward or external declaration: '%1'").arg(routine->Name));
        // Main is the first level-1 routine named main, in any letter case; a nested routine of
        // that name is never taken.
        if (routine->Level == 1 && !FUnit->Main &&
            routine->Name.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0)
            FUnit->Main = routine.get();
    }
    return FUnit;
}

// Reads and discards a uses clause: dotted names separated by commas, each optionally followed by
// 'in' and a string.
void TParser::ParseUses() {
    Next();
    do {
        Expect(TTok::Ident);
        while (Accept(TTok::Dot))
            Expect(TTok::Ident);
        if (Accept(TTok::KIn))
            Expect(TTok::Str);
    } while (Accept(TTok::Comma));
    Expect(TTok::Semi);
}

// Saves and restores the flag rather than clearing it, so it returns to its previous value
// afterwards.
TExprPtr TParser::ParseConstExpression() {
    const bool saved = FConstExpr;
    FConstExpr = true;
    TExprPtr e = ParseExpression();
    FConstExpr = saved;
    return e;
}

// Each entry has the form 'Name [: Type] = expression;', and entries repeat while an identifier
// follows. Only an untyped constant whose expression is a single literal is inlined; a negative
// number counts, since ParseFactor folds the sign. A typed one such as 'N: Integer = 5', or one
// whose expression is not a TConstExpr, gets a global slot and an Inits entry instead.
void TParser::ParseConstSection() {
    Next();
    do {
        const TToken& name = Expect(TTok::Ident);
        TKind kind = TKind::Any;
        if (Accept(TTok::Colon))
            kind = ParseType();
        Expect(TTok::Eq);
        TExprPtr value = ParseConstExpression();
        Expect(TTok::Semi);
        TSymbol symbol;
        symbol.Type = TSymbol::Const;
        symbol.Kind = kind;
        if (auto* literal = dynamic_cast<TConstExpr*>(value.get()); literal && kind == TKind::Any) {
            symbol.Inline = true;
            symbol.Value = literal->Value;
        } else {
            symbol.Slot = NewGlobal(kind);
            FUnit->Inits.push_back({symbol.Slot, kind, value->Pos, std::move(value)});
        }
        // Declared only after its value is parsed, so the expression cannot refer to the
        // constant's own name.
        Declare(name.Pos, name.Text, std::move(symbol));
    } while (Is(TTok::Ident));
}

// Each entry has the form 'a, b: Type [= value];'. All the names share one kind, and each gets its
// own slot: a global at level 0, otherwise a local of the routine.
void TParser::ParseVarSection() {
    Next();
    do {
        const auto names = ParseNames();
        Expect(TTok::Colon);
        const TKind kind = ParseType();
        TExprPtr init;
        if (Is(TTok::Eq)) {
            // Initialisers are accepted only for a single global name, so one expression is never
            // moved into two Inits entries.
            if (Scope().Level != 0 || names.size() != 1)
                Fail(Peek().Pos, QStringLiteral("Cannot initialize local variables"));
            Next();
            init = ParseConstExpression();
        }
        Expect(TTok::Semi);
        for (const TToken* name : names) {
            TSymbol symbol;
            symbol.Kind = kind;
            symbol.Slot = Scope().Level == 0 ? NewGlobal(kind) : NewLocal(kind);
            if (init)
                FUnit->Inits.push_back({symbol.Slot, kind, init->Pos, std::move(init)});
            Declare(name->Pos, name->Text, std::move(symbol));
        }
    } while (Is(TTok::Ident));
}

// Maps a type to one of the kinds, dropping size and signedness: byte and int64 both become
// Integer, and char becomes String.
TKind TParser::ParseType() {
    const TToken& t = Peek();
    if (t.Kind == TTok::KString) {
        Next();
        // A length such as string[20] is parsed as a constant expression and discarded.
        if (Accept(TTok::LBracket)) {
            ParseConstExpression();
            Expect(TTok::RBracket);
        }
        return TKind::String;
    }
    if (t.Kind != TTok::Ident) {
        // Structured and pointer types get a message of their own; any other token that is not an
        // identifier is a plain syntax error.
        if (t.Kind == TTok::KArray || t.Kind == TTok::KSet || t.Kind == TTok::KRecord ||
            t.Kind == TTok::KFile || t.Kind == TTok::KClass || t.Kind == TTok::Caret ||
            t.Kind == TTok::KPacked || t.Kind == TTok::KProcedure || t.Kind == TTok::KFunction)
            Fail(t.Pos, QStringLiteral("Type not supported: %1").arg(TokenDisplay(t.Kind)));
        Unexpected(QStringLiteral("Type identifier"));
    }
    const QString name = Next().Text.toLower();
    static const QHash<QString, TKind> types = {
        {QStringLiteral("integer"), TKind::Integer},    {QStringLiteral("int64"), TKind::Integer},
        {QStringLiteral("cardinal"), TKind::Integer},   {QStringLiteral("longint"), TKind::Integer},
        {QStringLiteral("longword"), TKind::Integer},   {QStringLiteral("word"), TKind::Integer},
        {QStringLiteral("byte"), TKind::Integer},       {QStringLiteral("shortint"), TKind::Integer},
        {QStringLiteral("smallint"), TKind::Integer},   {QStringLiteral("uint64"), TKind::Integer},
        {QStringLiteral("nativeint"), TKind::Integer},  {QStringLiteral("real"), TKind::Float},
        {QStringLiteral("double"), TKind::Float},       {QStringLiteral("extended"), TKind::Float},
        {QStringLiteral("single"), TKind::Float},       {QStringLiteral("currency"), TKind::Float},
        {QStringLiteral("tdatetime"), TKind::Float},    {QStringLiteral("tdate"), TKind::Float},
        {QStringLiteral("ttime"), TKind::Float},        {QStringLiteral("ansistring"), TKind::String},
        {QStringLiteral("widestring"), TKind::String},  {QStringLiteral("unicodestring"), TKind::String},
        {QStringLiteral("shortstring"), TKind::String}, {QStringLiteral("char"), TKind::String},
        {QStringLiteral("widechar"), TKind::String},    {QStringLiteral("ansichar"), TKind::String},
        {QStringLiteral("boolean"), TKind::Boolean},    {QStringLiteral("bytebool"), TKind::Boolean},
        {QStringLiteral("wordbool"), TKind::Boolean},   {QStringLiteral("longbool"), TKind::Boolean},
        {QStringLiteral("variant"), TKind::Any},        {QStringLiteral("olevariant"), TKind::Any},
    };
    const auto it = types.constFind(name);
    // Any other type name is a class: the editor's components, TStringList, exceptions.
    return it == types.cend() ? TKind::Object : it.value();
}

// The unit owns every routine in Routines, nested ones included. Level is one more than the level
// of the scope the routine is declared in.
TRoutine* TParser::NewRoutine(const QString& name, int pos) {
    FUnit->Routines.push_back(std::make_unique<TRoutine>());
    TRoutine* routine = FUnit->Routines.back().get();
    routine->Name = name;
    routine->Pos = pos;
    routine->Level = Scope().Level + 1;
    return routine;
}

// The returned pointers point into FTokens, which is only assigned in the constructor, so they
// stay valid for the rest of the parse.
std::vector<const TToken*> TParser::ParseNames() {
    std::vector<const TToken*> names;
    do
        names.push_back(&Expect(TTok::Ident));
    while (Accept(TTok::Comma));
    return names;
}

// Parameter groups are separated by ';'. var and out pass by reference and may omit the type,
// which then defaults to Any; const and plain groups must give one. '()' and no brackets both give
// no parameters.
std::vector<TRoutine::TParam> TParser::ParseParams() {
    std::vector<TRoutine::TParam> params;
    if (!Accept(TTok::LParen) || Accept(TTok::RParen))
        return params;
    do {
        bool byRef = Accept(TTok::KVar);
        if (IsWord("out")) {
            Next();
            byRef = true;
        } else if (!byRef) {
            Accept(TTok::KConst);
        }
        const auto names = ParseNames();
        TKind kind = TKind::Any;
        if (Accept(TTok::Colon))
            kind = ParseType();
        else if (!byRef)
            Unexpected(QStringLiteral("':'"));
        if (Is(TTok::Eq))
            Fail(Peek().Pos, QStringLiteral("Default parameters are not supported"));
        for (const TToken* name : names)
            params.push_back({name->Text, kind, byRef});
    } while (Accept(TTok::Semi));
    Expect(TTok::RParen);
    return params;
}

// Reads a routine's header and, unless the routine is only announced, its local declarations and
// body in a new scope. headerOnly is true in an interface part, and a 'forward' directive also
// stops after the header.
void TParser::ParseRoutine(bool headerOnly) {
    const bool isFunction = Next().Kind == TTok::KFunction;
    const TToken& nameToken = Expect(TTok::Ident);
    const QString name = nameToken.Text;
    const int pos = nameToken.Pos;
    if (Is(TTok::Dot))
        Fail(Peek().Pos, QStringLiteral("Methods of classes are not supported"));

    // A routine announced before (interface part or forward) gets its body now.
    TRoutine* routine = nullptr;
    // Only the current scope is searched, so a routine of the same name in an enclosing scope is
    // hidden, not completed.
    const auto existing = Scope().Names.constFind(name.toLower());
    if (existing != Scope().Names.cend()) {
        // A second header, a second body, or a name already used for something other than a
        // routine is a redeclaration.
        if (existing->Type != TSymbol::Routine || existing->Target->Defined || headerOnly)
            Fail(pos, QStringLiteral("Identifier redeclared: '%1'").arg(name));
        routine = existing->Target;
    }
    std::vector<TRoutine::TParam> params = ParseParams();
    TKind resultKind = TKind::Any;
    // The result type may be left out only when completing a function announced earlier.
    if (isFunction) {
        if (Accept(TTok::Colon))
            resultKind = ParseType();
        else if (!routine)
            Unexpected(QStringLiteral("':'"));
    }
    Expect(TTok::Semi);
    bool forward = false;
    // Calling-convention and overload directives are accepted and ignored, each followed by ';';
    // 'forward' only marks the routine as announced.
    for (;;) {
        if (IsWord("forward")) {
            forward = true;
        } else if (!(IsWord("overload") || IsWord("stdcall") || IsWord("register") || IsWord("cdecl") ||
                     IsWord("inline") || IsWord("pascal") || IsWord("safecall"))) {
            break;
        }
        Next();
        Expect(TTok::Semi);
    }
    if (routine) {
        // Parameters may be left out where the routine was announced; if given they must agree.
        if (!params.empty()) {
            // When parameters are given, their count must match the announced ones, and they then
            // replace them: names, kinds and modes alike.
            if (params.size() != routine->Params.size())
                Fail(pos, QStringLiteral("Declaration of '%1' differs from previous declaration").arg(name));
            routine->Params = std::move(params);
        }
        if (isFunction && resultKind != TKind::Any)
            routine->ResultKind = resultKind;
    } else {
        routine = NewRoutine(name, pos);
        routine->Params = std::move(params);
        routine->IsFunction = isFunction;
        routine->ResultKind = resultKind;
        TSymbol symbol;
        symbol.Type = TSymbol::Routine;
        symbol.Target = routine;
        Declare(pos, name, std::move(symbol));
    }
    if (headerOnly || forward)
        return;

    routine->Defined = true;
    PushScope(routine);
    // Slots are handed out in this order: parameters from 0 in declaration order, then the result,
    // then the locals declared below. A var parameter's slot number is also what VarNode uses to
    // index the frame's Refs. A duplicate parameter name is reported at the routine's name.
    for (const auto& param : routine->Params) {
        TSymbol symbol;
        symbol.Kind = param.Kind;
        symbol.ByRef = param.ByRef;
        symbol.Slot = NewLocal(param.Kind);
        Declare(pos, param.Name, std::move(symbol));
    }
    if (routine->IsFunction) {
        routine->ResultSlot = NewLocal(routine->ResultKind);
        TSymbol result;
        result.Slot = routine->ResultSlot;
        result.Kind = routine->ResultKind;
        // Inside a function, both Result and the function's own name refer to the result slot. The
        // own name, a FuncResult symbol, becomes a recursive call wherever it is not a ':='
        // target.
        Declare(pos, QStringLiteral("Result"), result);
        TSymbol self;
        self.Type = TSymbol::FuncResult;
        self.Slot = routine->ResultSlot;
        self.Kind = routine->ResultKind;
        self.Target = routine;
        Declare(pos, name, std::move(self));
    }
    // Local const, var and nested routine sections may come in any order and number before
    // 'begin'.
    while (ParseDeclaration())
        continue;
    if (Is(TTok::KLabel))
        Fail(Peek().Pos, QStringLiteral("Labels are not supported"));
    const int bodyPos = Expect(TTok::KBegin).Pos;
    routine->Body = ParseStatementList(bodyPos);
    Expect(TTok::KEnd);
    Expect(TTok::Semi);
    // Popping the scope drops the names of the locals; their kinds stay in the routine's
    // SlotKinds.
    FScopes.pop_back();
}

// Used both at unit level and inside a routine before its body; a 'type' section stops parsing
// with an error.
bool TParser::ParseDeclaration() {
    switch (Peek().Kind) {
    case TTok::KConst:
        ParseConstSection();
        return true;
    case TTok::KVar:
        ParseVarSection();
        return true;
    case TTok::KProcedure:
    case TTok::KFunction:
        ParseRoutine(FInInterface);
        return true;
    case TTok::KType:
        Fail(Peek().Pos, QStringLiteral("Type declarations are not supported"));
    default:
        return false;
    }
}

// The statements get a routine of their own at level 1, but no symbol is declared for it, so the
// script cannot call it. The statement list stops at the token that ends it, which the caller
// checks.
TRoutine* TParser::ParseHiddenRoutine(const QString& name, int pos) {
    TRoutine* routine = NewRoutine(name, pos);
    routine->Defined = true;
    PushScope(routine);
    routine->Body = ParseStatementList(pos);
    FScopes.pop_back();
    return routine;
}

// ---- statements ----

std::unique_ptr<TBlockStmt> TParser::ParseStatementList(int pos) {
    // Statements separated by ';', up to a token that cannot continue the list. Empty statements,
    // as in 'a;;b' or after a trailing ';', are dropped from Body.
    auto block = std::make_unique<TBlockStmt>();
    block->Pos = pos;
    for (;;) {
        TStmtPtr statement = ParseStatement();
        if (!dynamic_cast<TEmptyStmt*>(statement.get()))
            block->Body.push_back(std::move(statement));
        if (!Accept(TTok::Semi))
            break;
    }
    // Reaching this point means no ';' followed the last statement; the caller then expects its
    // own closing word.
    switch (Peek().Kind) {
    case TTok::Ident:
    case TTok::KBegin:
    case TTok::KIf:
    case TTok::KWhile:
    case TTok::KRepeat:
    case TTok::KFor:
    case TTok::KCase:
    case TTok::KTry:
    case TTok::KRaise:
        // Another statement follows: the separator is what is missing.
        Unexpected(QStringLiteral("';'"));
    default:
        return block;
    }
}

// Dispatches on the first token. Every statement passes through the nesting guard, so deeply
// nested begin or if blocks hit MaxNesting.
TStmtPtr TParser::ParseStatement() {
    TNestGuard guard(*this, Peek().Pos);
    switch (Peek().Kind) {
    case TTok::KBegin:
        return ParseCompound();
    case TTok::KIf:
        return ParseIf();
    case TTok::KWhile:
        return ParseWhile();
    case TTok::KRepeat:
        return ParseRepeat();
    case TTok::KFor:
        return ParseFor();
    case TTok::KCase:
        return ParseCase();
    case TTok::KTry:
        return ParseTry();
    case TTok::KRaise:
        return ParseRaise();
    case TTok::KWith:
        Fail(Peek().Pos, QStringLiteral("'with' is not supported"));
    case TTok::KGoto:
        Fail(Peek().Pos, QStringLiteral("'goto' is not supported"));
    default:
        break;
    }
    // At a closing word or ';' the statement is empty, as in 'begin end' or between the separators
    // of 'a;;b'.
    if (IsStatementEnd()) {
        auto empty = std::make_unique<TEmptyStmt>();
        empty->Pos = Peek().Pos;
        return empty;
    }
    return ParseSimpleStatement();
}

TStmtPtr TParser::ParseCompound() {
    const int pos = Next().Pos;
    auto block = ParseStatementList(pos);
    Expect(TTok::KEnd);
    return block;
}

// Then stays null when 'else' follows 'then' directly, and Else stays null when there is no else
// part.
TStmtPtr TParser::ParseIf() {
    auto node = std::make_unique<TIfStmt>();
    node->Pos = Next().Pos;
    node->Cond = ParseExpression();
    Expect(TTok::KThen);
    if (!Is(TTok::KElse))
        node->Then = ParseStatement();
    if (Accept(TTok::KElse))
        node->Else = ParseStatement();
    return node;
}

TStmtPtr TParser::ParseWhile() {
    auto node = std::make_unique<TWhileStmt>();
    node->Pos = Next().Pos;
    node->Cond = ParseExpression();
    Expect(TTok::KDo);
    // break and continue are accepted only while LoopDepth is above zero; the counter brackets the
    // loop body only.
    ++Scope().LoopDepth;
    node->Body = ParseStatement();
    --Scope().LoopDepth;
    return node;
}

TStmtPtr TParser::ParseRepeat() {
    auto node = std::make_unique<TRepeatStmt>();
    node->Pos = Next().Pos;
    ++Scope().LoopDepth;
    // repeat takes a statement list rather than a single statement, closed by 'until'.
    node->Body = ParseStatementList(node->Pos);
    --Scope().LoopDepth;
    Expect(TTok::KUntil);
    node->Cond = ParseExpression();
    return node;
}

TStmtPtr TParser::ParseFor() {
    auto node = std::make_unique<TForStmt>();
    node->Pos = Next().Pos;
    const TToken& var = Expect(TTok::Ident);
    // The control variable must be a declared variable of kind Integer, String or Any. Parameters
    // and Result qualify; constants and routine names do not.
    const TSymbol* symbol = Lookup(var.Text);
    if (!symbol || symbol->Type != TSymbol::Var)
        Fail(var.Pos, symbol ? QStringLiteral("For loop control variable must be a variable")
                             : QStringLiteral("Undeclared identifier: '%1'").arg(var.Text));
    if (symbol->Kind != TKind::Integer && symbol->Kind != TKind::Any && symbol->Kind != TKind::String)
        Fail(var.Pos, QStringLiteral("For loop control variable must have ordinal type"));
    node->Var = VarNode(*symbol, var.Pos);
    Expect(TTok::Assign);
    node->From = ParseExpression();
    if (Accept(TTok::KDownto))
        node->Down = true;
    else
        Expect(TTok::KTo);
    node->To = ParseExpression();
    Expect(TTok::KDo);
    ++Scope().LoopDepth;
    node->Body = ParseStatement();
    --Scope().LoopDepth;
    return node;
}

TStmtPtr TParser::ParseCase() {
    auto node = std::make_unique<TCaseStmt>();
    // Branches of the form 'labels: statement' are separated by ';', and each label is a value or
    // a low..high range. A ';' before else or end is allowed, and the else part is a full
    // statement list.
    node->Pos = Next().Pos;
    node->Selector = ParseExpression();
    Expect(TTok::KOf);
    while (!Is(TTok::KElse) && !Is(TTok::KEnd)) {
        TCaseStmt::TBranch branch;
        do
            branch.Labels.push_back(ParseSetElement());
        while (Accept(TTok::Comma));
        Expect(TTok::Colon);
        branch.Body = ParseStatement();
        node->Branches.push_back(std::move(branch));
        if (!Accept(TTok::Semi))
            break;
    }
    if (Accept(TTok::KElse))
        node->Else = ParseStatementList(node->Pos);
    Expect(TTok::KEnd);
    return node;
}

// The body is parsed before the kind of try is known: 'finally' gives a TTryFinallyStmt, and
// 'except' gives a TTryExceptStmt.
TStmtPtr TParser::ParseTry() {
    const int pos = Next().Pos;
    TStmtPtr body = ParseStatementList(pos);
    if (Accept(TTok::KFinally)) {
        auto node = std::make_unique<TTryFinallyStmt>();
        node->Pos = pos;
        node->Body = std::move(body);
        node->Finally = ParseStatementList(pos);
        Expect(TTok::KEnd);
        return node;
    }
    if (!Is(TTok::KExcept))
        Unexpected(QStringLiteral("'except' or 'finally'"));
    Next();
    auto node = std::make_unique<TTryExceptStmt>();
    node->Pos = pos;
    node->Body = std::move(body);
    // Everything after 'except' counts as inside a handler, so a bare 'raise' is accepted there;
    // the try body itself does not count.
    ++Scope().ExceptDepth;
    // Handlers are parsed only when 'on' is followed by an identifier. Otherwise 'on' is an
    // ordinary name and the whole except part is a catch-all statement list.
    if (IsWord("on") && Peek(1).Kind == TTok::Ident) {
        while (IsWord("on")) {
            Next();
            TTryExceptStmt::THandler handler;
            const TToken& first = Expect(TTok::Ident);
            const bool named = Accept(TTok::Colon); // on E: EClass do
            // 'on E: EClass do' gives the variable first, while 'on EClass do' gives only the
            // class.
            handler.ClassName = named ? Expect(TTok::Ident).Text : first.Text;
            Expect(TTok::KDo);
            if (named) {
                // E belongs to its handler alone: bind it for the handler's statement, then restore.
                const QString key = first.Text.toLower();
                // E is inserted directly rather than through Declare, so it may reuse a name
                // already declared in this routine without a redeclaration error. Each named
                // handler gets a fresh Object slot.
                const std::optional<TSymbol> saved =
                    Scope().Names.contains(key) ? std::optional(Scope().Names.value(key)) : std::nullopt;
                handler.Slot = NewLocal(TKind::Object);
                TSymbol symbol;
                symbol.Slot = handler.Slot;
                symbol.Kind = TKind::Object;
                symbol.Level = Scope().Level;
                Scope().Names.insert(key, symbol);
                handler.Body = ParseStatement();
                if (saved)
                    Scope().Names.insert(key, *saved);
                else
                    Scope().Names.remove(key);
            } else {
                handler.Body = ParseStatement();
            }
            node->Handlers.push_back(std::move(handler));
            if (!Accept(TTok::Semi))
                break;
        }
        if (Accept(TTok::KElse))
            node->Else = ParseStatementList(pos);
    } else {
        node->CatchAll = ParseStatementList(pos);
    }
    --Scope().ExceptDepth;
    Expect(TTok::KEnd);
    return node;
}

// A raise with no expression re-raises the current exception and is allowed only inside an except
// part of the same routine.
TStmtPtr TParser::ParseRaise() {
    auto node = std::make_unique<TRaiseStmt>();
    node->Pos = Next().Pos;
    if (IsStatementEnd()) {
        if (Scope().ExceptDepth == 0)
            Fail(node->Pos, QStringLiteral("Re-raising an exception only allowed in exception handler"));
        return node;
    }
    node->Value = ParseExpression();
    if (IsWord("at")) {
        Next();
        // The expression after 'at' is parsed but never placed in the tree that runs.
        FDiscarded.push_back(ParseExpression()); // kept: pending names inside point into it
    }
    return node;
}

// obj.Name := value, or with an index obj.Name[index] := value
TStmtPtr AssignMember(int pos, TExprPtr base, const QString& name, TExprList index, TExprPtr value) {
    auto node = std::make_unique<TAssignMemberStmt>();
    node->Pos = pos;
    node->Base = std::move(base);
    node->Name = name;
    node->Index = std::move(index);
    node->Value = std::move(value);
    return node;
}

// Handles assignments and calls. break, continue and exit are recognised only when no symbol of
// that name is in scope, so a declared name such as 'exit' hides the statement.
TStmtPtr TParser::ParseSimpleStatement() {
    const TToken& first = Peek();
    const int pos = first.Pos;
    if (first.Kind == TTok::Ident && !Lookup(first.Text)) {
        auto flowStatement = [&](TFlow flow) -> TStmtPtr {
            Next();
            if (Scope().LoopDepth == 0)
                Fail(pos, QStringLiteral("BREAK or CONTINUE outside of loop"));
            auto node = std::make_unique<TFlowStmt>(flow);
            node->Pos = pos;
            return node;
        };
        if (IsWord("break"))
            return flowStatement(TFlow::Break);
        if (IsWord("continue"))
            return flowStatement(TFlow::Continue);
        if (IsWord("exit")) {
            Next();
            auto node = std::make_unique<TExitStmt>();
            node->Pos = pos;
            // Exit and Exit() end the routine with no value. Exit(v) needs a function, and the
            // node records the function's result slot and kind for v.
            if (Accept(TTok::LParen) && !Accept(TTok::RParen)) {
                const TRoutine* routine = Scope().Routine;
                if (!routine || !routine->IsFunction)
                    Fail(pos, QStringLiteral("Procedure cannot have a result"));
                node->Value = ParseExpression();
                node->ResultSlot = routine->ResultSlot;
                node->ResultKind = routine->ResultKind;
                Expect(TTok::RParen);
            }
            return node;
        }
    }
    if (first.Kind != TTok::Ident && first.Kind != TTok::LParen)
        Unexpected(QStringLiteral("Statement"));
    // Parsed as an assignment target, so a function's own name followed by ':=' becomes its result
    // variable.
    TExprPtr target = ParseDesignator(true);
    if (Is(TTok::Assign)) {
        const int assignPos = Next().Pos;
        TExprPtr value = ParseExpression();
        // A plain variable goes through MakeAssignment. Index and member targets are taken apart
        // into assignment nodes that take over their base, index and name.
        if (target->IsVariable())
            return MakeAssignment(std::move(target), std::move(value), assignPos);
        if (auto* index = dynamic_cast<TIndexExpr*>(target.get())) {
            auto node = std::make_unique<TAssignIndexStmt>();
            node->Pos = assignPos;
            node->Base = std::move(index->Base);
            node->Index = std::move(index->Index);
            node->Value = std::move(value);
            return node;
        }
        if (auto* member = dynamic_cast<TMemberExpr*>(target.get()); member && !member->HasArgs)
            return AssignMember(member->Pos, std::move(member->Base), member->Name, {}, std::move(value));
        if (auto* member = dynamic_cast<TIndexedMemberExpr*>(target.get()))
            return AssignMember(member->Pos, std::move(member->Base), member->Name, std::move(member->Index),
                                std::move(value));
        // An unknown bare name on the left is reported as undeclared rather than as an expression
        // that cannot be assigned.
        if (auto* external = dynamic_cast<TExternalExpr*>(target.get()); external && external->Args.empty())
            Fail(external->Pos, QStringLiteral("Undeclared identifier: '%1'").arg(external->Name));
        Fail(assignPos, QStringLiteral("Left side cannot be assigned to"));
    }
    // Without ':=' the designator must be something callable: a script routine, a builtin, an
    // external name, a member access or a Create. A bare variable is refused.
    TExpr* call = target.get();
    if (!dynamic_cast<TCallExpr*>(call) && !dynamic_cast<TBuiltinExpr*>(call) &&
        !dynamic_cast<TExternalExpr*>(call) && !dynamic_cast<TMemberExpr*>(call) &&
        !dynamic_cast<TCreateExpr*>(call)) {
        // A designator standing alone gets its own message; any other token after it is reported
        // as a missing ':='.
        if (IsStatementEnd())
            Fail(pos, QStringLiteral("Statement expected, but expression found"));
        Unexpected(QStringLiteral("':='"));
    }
    auto node = std::make_unique<TCallStmt>();
    node->Pos = pos;
    node->Call = std::move(target);
    return node;
}

// ---- expressions ----

TExprPtr TParser::ParseExpression() {
    // One simple expression, optionally followed by a single 'in' test or a single comparison. 'a
    // < b < c' does not chain: the second '<' is left for the caller.
    TNestGuard guard(*this, Peek().Pos);
    TExprPtr left = ParseSimpleExpression();
    if (Is(TTok::KIs) || Is(TTok::KAs))
        Fail(Peek().Pos, QStringLiteral("'is' and 'as' are not supported"));
    if (Is(TTok::KIn)) {
        const int pos = Next().Pos;
        // '[' after 'in' keeps the set as elements to test directly; any other right side is
        // parsed as a simple expression.
        if (Accept(TTok::LBracket)) {
            auto node = std::make_unique<TInSetExpr>();
            node->Pos = pos;
            node->Elements = ParseSetElements();
            // Depth is one more than the deeper of the value and the deepest element.
            node->Depth = std::max(left->Depth, DepthOf(node->Elements)) + 1;
            node->Value = std::move(left);
            return Checked(std::move(node));
        }
        auto node = std::make_unique<TInValueExpr>();
        node->Pos = pos;
        node->Set = ParseSimpleExpression();
        node->Depth = std::max(left->Depth, node->Set->Depth) + 1;
        node->Value = std::move(left);
        return Checked(std::move(node));
    }
    const auto op = OperatorOf(Comparisons, Peek().Kind);
    if (!op)
        return left;
    const int pos = Next().Pos;
    TExprPtr right = ParseSimpleExpression();
    return Checked(MakeBinary(*op, std::move(left), std::move(right), pos));
}

// Recursion over Levels: level 0 handles + - or xor with level-1 operands, and level 1 handles * /
// div mod and shl shr with factors. Example: 1 + 2 * 3 - 4 gives Sub(Add(1, Mul(2, 3)), 4), since
// each pass of the loop folds into left.
TExprPtr TParser::ParseSimpleExpression(size_t level) {
    auto operand = [&] {
        return level + 1 < std::size(Levels) ? ParseSimpleExpression(level + 1) : ParseFactor();
    };
    TExprPtr left = operand();
    while (const auto op = OperatorOf(Levels[level], Peek().Kind)) {
        const int pos = Next().Pos;
        TExprPtr right = operand();
        left = Checked(MakeBinary(*op, std::move(left), std::move(right), pos));
    }
    return left;
}

// A factor is a literal, nil, a bracketed expression, not or a sign applied to a factor, a set
// constructor, or a designator. String literals and brackets may take members or indexes, as in
// 'abc'[2] or (x).Name.
TExprPtr TParser::ParseFactor() {
    TNestGuard guard(*this, Peek().Pos);
    const TToken& t = Peek();
    const int pos = t.Pos;
    auto constant = [&](TVariant value) {
        Next();
        auto node = std::make_unique<TConstExpr>(std::move(value));
        node->Pos = pos;
        return node;
    };
    switch (t.Kind) {
    case TTok::Int:
        return constant(t.IntValue);
    case TTok::Float:
        return constant(t.FloatValue);
    case TTok::Str: {
        TExprPtr node = constant(t.Text);
        return ParsePostfix(std::move(node));
    }
    case TTok::KNil:
        return constant(TScriptObjectRef());
    case TTok::LParen: {
        Next();
        TExprPtr inner = ParseExpression();
        Expect(TTok::RParen);
        return ParsePostfix(std::move(inner));
    }
    case TTok::KNot: {
        Next();
        // not applies to a single factor, so 'not a and b' is (not a) and b.
        return Checked(MakeUnary(TUnOp::Not, ParseFactor(), pos));
    }
    case TTok::Minus:
    case TTok::Plus: {
        const bool negative = t.Kind == TTok::Minus;
        Next();
        TExprPtr operand = ParseFactor();
        // A sign on a numeric literal is folded into it, so -5 stays a TConstExpr that
        // ParseConstSection can inline. The integer is negated in unsigned arithmetic, so the most
        // negative value wraps to itself. The literal takes the position of the sign.
        if (auto* literal = dynamic_cast<TConstExpr*>(operand.get()); literal && literal->Value.IsNumber()) {
            TVariant& value = literal->Value;
            if (negative && value.IsInteger())
                value = static_cast<qint64>(0 - static_cast<quint64>(value.Int()));
            else if (negative)
                value = -value.Float();
            literal->Pos = pos;
            return operand;
        }
        return Checked(MakeUnary(negative ? TUnOp::Neg : TUnOp::Plus, std::move(operand), pos));
    }
    // '[...]' inside an expression is an array value; '[]' gives no elements and Depth 1.
    case TTok::LBracket: {
        Next();
        auto node = std::make_unique<TArrayExpr>();
        node->Pos = pos;
        node->Elements = ParseSetElements();
        node->Depth = DepthOf(node->Elements) + 1;
        return Checked(std::move(node));
    }
    case TTok::Ident:
        return ParseDesignator(false);
    default:
        Unexpected(QStringLiteral("Expression"));
    }
}

// A case label or set element: one value, or low..high with both ends full expressions.
TSetElement TParser::ParseSetElement() {
    TSetElement element;
    element.Low = ParseExpression();
    if (Accept(TTok::DotDot))
        element.High = ParseExpression();
    return element;
}

std::vector<TSetElement> TParser::ParseSetElements() {
    std::vector<TSetElement> elements;
    if (Accept(TTok::RBracket))
        return elements;
    do
        elements.push_back(ParseSetElement());
    while (Accept(TTok::Comma));
    Expect(TTok::RBracket);
    return elements;
}

// At least one index is required, since '[]' fails in ParseExpression at the ']'.
TExprList TParser::ParseIndex() {
    TExprList index;
    do
        index.push_back(ParseExpression());
    while (Accept(TTok::Comma));
    Expect(TTok::RBracket);
    return index;
}

// No '(' and '()' both give an empty list; a caller that must tell them apart checks for '('
// before calling.
TExprList TParser::ParseArgs() {
    TExprList args;
    if (!Accept(TTok::LParen))
        return args;
    if (Accept(TTok::RParen))
        return args;
    do
        args.push_back(ParseExpression());
    while (Accept(TTok::Comma));
    Expect(TTok::RParen);
    return args;
}

// Bit i of refMask marks argument i as a var parameter, which must be a variable node. Example:
// with min 1 and max 2, three arguments fail at the third argument's position; with max 0, one
// argument fails at that argument.
void TParser::CheckArgs(int pos, const TExprList& args, int min, int max, quint32 refMask) {
    const int count = static_cast<int>(args.size());
    if (count < min)
        Fail(pos, QStringLiteral("Not enough actual parameters"));
    if (count > max)
        Fail(count > 0 ? args[max]->Pos : pos, QStringLiteral("Too many actual parameters"));
    for (int i = 0; i < count; ++i)
        if ((refMask & (1u << i)) && !args[i]->IsVariable())
            Fail(args[i]->Pos, QStringLiteral("Variable required"));
}

// At most 32 parameters, because the by-reference flags are packed into a 32-bit mask, and the
// argument count must match exactly. Hops: a unit routine (Level 1) called from a level-1 body
// gets 1 - 0 = 1. A routine nested in P (Level 2) gets 0 when called from P's body and 1 when
// called from its own.
TExprPtr TParser::MakeCall(TRoutine* routine, TExprList args, int pos, int callerLevel) {
    const int count = static_cast<int>(routine->Params.size());
    if (count > 32)
        Fail(pos, QStringLiteral("Too many parameters"));
    quint32 refMask = 0;
    for (int i = 0; i < count; ++i)
        if (routine->Params[i].ByRef)
            refMask |= 1u << i;
    CheckArgs(pos, args, count, count, refMask);
    auto node = std::make_unique<TCallExpr>();
    node->Pos = pos;
    node->Target = routine;
    node->Hops = callerLevel - (routine->Level - 1);
    node->Depth = DepthOf(args) + 1;
    node->Args = std::move(args);
    return Checked(std::move(node));
}

// Resolves a name in this order: symbols in scope, predefined constants, builtins,
// ClassName.Create, and finally an external name. A script declaration therefore hides a builtin
// or constant of the same name. Members and indexes after any of these are parsed by ParsePostfix.
TExprPtr TParser::ParseDesignator(bool assignTarget) {
    if (Is(TTok::LParen)) // (expr).Member as a statement
        return ParseFactor();
    const TToken& token = Expect(TTok::Ident);
    const QString name = token.Text;
    const int pos = token.Pos;
    TExprPtr node;
    if (const TSymbol* symbol = Lookup(name)) {
        switch (symbol->Type) {
        case TSymbol::Var:
            NotInConstant(pos);
            node = VarNode(*symbol, pos);
            break;
        case TSymbol::Const:
            if (symbol->Inline) {
                node = std::make_unique<TConstExpr>(symbol->Value);
            } else {
                node = std::make_unique<TGlobalConst>(symbol->Slot);
            }
            node->Pos = pos;
            break;
        case TSymbol::FuncResult:
            if (assignTarget && Is(TTok::Assign)) {
                node = VarNode(*symbol, pos);
                break;
            }
            [[fallthrough]];
        case TSymbol::Routine:
            NotInConstant(pos);
            // A routine name always makes a call, with arguments in brackets or none at all; the
            // current scope level is the caller level used for Hops.
            node = MakeCall(symbol->Target, ParseArgs(), pos, Scope().Level);
            break;
        }
    } else if (TVariant value; FindConstant(name, value)) {
        // Builtins are allowed in constant expressions. Their argument counts and var arguments
        // are checked against the builtin's own limits and mask.
        node = std::make_unique<TConstExpr>(std::move(value));
        node->Pos = pos;
    } else if (const TBuiltin* builtin = FindBuiltin(name)) {
        TExprList args = ParseArgs();
        CheckArgs(pos, args, builtin->MinArgs, builtin->MaxArgs, builtin->RefMask);
        auto call = std::make_unique<TBuiltinExpr>();
        call->Pos = pos;
        call->Fn = builtin;
        call->Depth = DepthOf(args) + 1;
        call->Args = std::move(args);
        node = Checked(std::move(call));
    } else if ((IsCreatableClass(name) || IsExceptionClass(name)) && Is(TTok::Dot)) {
        // Only a creatable or exception class followed by '.' is a constructor, and the member
        // must be Create, or CreateFmt for an exception. Argument counts are fixed: two for
        // CreateFmt, one for an exception's Create, and none for other classes.
        Next();
        const TToken& member = Expect(TTok::Ident);
        auto create = std::make_unique<TCreateExpr>();
        create->Pos = member.Pos;
        create->ClassName = name;
        const bool exception = IsExceptionClass(name, &create->ClassName);
        create->Fmt = exception && member.Text.compare(QLatin1String("CreateFmt"), Qt::CaseInsensitive) == 0;
        if (!create->Fmt && member.Text.compare(QLatin1String("Create"), Qt::CaseInsensitive) != 0)
            Fail(member.Pos, QStringLiteral("Undeclared identifier: '%1'").arg(member.Text));
        NotInConstant(pos);
        create->Args = ParseArgs();
        const int count = create->Fmt ? 2 : exception ? 1 : 0;
        CheckArgs(member.Pos, create->Args, count, count, 0);
        create->Depth = DepthOf(create->Args) + 1;
        node = Checked(std::move(create));
    } else {
        // Inside a constant expression an unknown name fails at once, because its resolution would
        // come only after the whole unit.
        if (FConstExpr)
            Fail(pos, QStringLiteral("Undeclared identifier: '%1'").arg(name));
        auto external = std::make_unique<TExternalExpr>();
        external->Pos = pos;
        external->Name = name;
        external->Args = ParseArgs();
        external->Depth = DepthOf(external->Args) + 1;
        // Recorded with the current level. If a unit routine of this name is declared anywhere in
        // the unit, Parse attaches the call; otherwise the node stays external.
        FPending.push_back({external.get(), Scope().Level});
        node = Checked(std::move(external));
    }
    return ParsePostfix(std::move(node));
}

// Applies '.Name', '.Name[...]', '.Name(...)' and '[...]' from left to right, each new node taking
// the previous one as Base. All of them are refused in constant expressions, and '^' is refused
// everywhere.
TExprPtr TParser::ParsePostfix(TExprPtr base) {
    for (;;) {
        if (Is(TTok::Dot)) {
            NotInConstant(Peek().Pos);
            Next();
            // Besides identifiers, token kinds from KAnd onward are accepted as member names; this
            // rests on the order of the TTok enumeration.
            const TToken& member = Peek();
            // Member names may be reserved words (.End, .Object): only the object knows them.
            if (member.Kind != TTok::Ident && member.Kind < TTok::KAnd)
                Unexpected(QStringLiteral("identifier"));
            Next();
            const QString name = member.Text;
            if (Is(TTok::LBracket)) {
                Next();
                auto node = std::make_unique<TIndexedMemberExpr>();
                node->Pos = member.Pos;
                node->Name = name;
                node->Index = ParseIndex();
                node->Depth = std::max(base->Depth, DepthOf(node->Index)) + 1;
                node->Base = std::move(base);
                base = Checked(std::move(node));
                continue;
            }
            auto node = std::make_unique<TMemberExpr>();
            node->Pos = member.Pos;
            node->Name = name;
            // HasArgs records whether brackets were written, since ParseArgs returns the same
            // empty list for 'x.M' and 'x.M()'. A member written with brackets cannot be an
            // assignment target.
            node->HasArgs = Is(TTok::LParen);
            node->Args = ParseArgs();
            node->Depth = std::max(base->Depth, DepthOf(node->Args)) + 1;
            node->Base = std::move(base);
            base = Checked(std::move(node));
        } else if (Is(TTok::LBracket)) {
            NotInConstant(Peek().Pos);
            const int pos = Next().Pos;
            auto node = std::make_unique<TIndexExpr>();
            node->Pos = pos;
            node->Index = ParseIndex();
            node->Depth = std::max(base->Depth, DepthOf(node->Index)) + 1;
            node->Base = std::move(base);
            base = Checked(std::move(node));
        } else if (Is(TTok::Caret)) {
            Fail(Peek().Pos, QStringLiteral("Pointers are not supported"));
        } else {
            return base;
        }
    }
}

} // namespace

// Parses the whole source into a unit, or throws EJvInterpreterError at the first error.
std::shared_ptr<TUnit> ParseUnit(const QString& source) {
    return TParser(source).Parse();
}

} // namespace script
