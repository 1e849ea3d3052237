/*
 * Turns script values into tagged text and connects a recorder to an interpreter program so that
 * test scripts can report values back. The recorder's handler in OnGetValue answers the names Out,
 * Twice and Counter, and it asks Extra first. The Run helpers each build a fresh program and
 * recorder, attach the recorder before the source is set and run, and then return the collected
 * text. SourceOf wraps a table row into a complete unit.
 */
#include "ScriptTestSupport.h"

namespace scripttest {

QString Describe(const TVariant& value) {
    switch (value.Type()) {
    case TVarType::Empty:
        return QStringLiteral("<empty>");
    case TVarType::Null:
        return QStringLiteral("<null>");
    case TVarType::Integer:
        return QString::number(value.Int());
    case TVarType::Float:
        return FloatToText(value.Float()) + QLatin1Char('f');
    case TVarType::Boolean:
        return value.Bool() ? QStringLiteral("True") : QStringLiteral("False");
    case TVarType::String:
        return QLatin1Char('\'') + value.Str() + QLatin1Char('\'');
    case TVarType::Object:
        // A null object shows as "<nil>"; any other object shows its class name in angle brackets.
        return value.Obj() ? QStringLiteral("<%1>").arg(value.Obj()->ClassName()) : QStringLiteral("<nil>");
    }
    // Reached only for a type that none of the cases above handles, and it gives an empty string.
    return QString();
}

void TRecorder::Attach(TJvInterpreterProgram& program) {
    program.OnGetValue = [this](const QString& name, TVariant& value, const TJvInterpreterArgs& args,
                                bool& done) {
        if (Extra && Extra(name, value, args)) {
            done = true;
        } else if (name.compare(QLatin1String("Out"), Qt::CaseInsensitive) == 0) {
            // Each argument becomes its own entry, so Out(1, 'a') adds "1" and "'a'", which Joined
            // turns into "1|'a'".
            for (int i = 0; i < args.Count(); ++i)
                Output.append(Describe(args[i]));
            done = true;
        } else if (name.compare(QLatin1String("Twice"), Qt::CaseInsensitive) == 0) {
            value = args[0].ToText() + args[0].ToText();
            done = true;
        } else if (name.compare(QLatin1String("Counter"), Qt::CaseInsensitive) == 0) {
            // The increment comes first, so the first use of Counter answers 1.
            value = ++CounterUses;
            done = true;
        }
    };
}

QString RunAndCollect(const QString& source) {
    TJvInterpreterProgram program;
    TRecorder recorder;
    recorder.Attach(program);
    program.Pas = source;
    // No handler here, so a script error leaves RunAndCollect as an exception.
    program.Run();
    return recorder.Joined();
}

QString RunAndDescribe(const QString& source) {
    TJvInterpreterProgram program;
    TRecorder recorder;
    recorder.Attach(program);
    program.Pas = source;
    try {
        program.Run();
    } catch (const EJvInterpreterError& e) {
        // The message goes after any values already recorded, for example "1|2|!message".
        recorder.Output.append(QLatin1Char('!') + e.ErrMessage());
    }
    return recorder.Joined();
}

void PrintTo(const TProgramCase& c, std::ostream* os) {
    *os << c.Name;
}

QString SourceOf(const TProgramCase& c) {
    const QString decls = QString::fromUtf8(c.Decls);
    if (decls.startsWith(QLatin1String("unit")))
        return decls;
    // With Decls "const A = 1;" and Main "begin Out(A);", this gives a unit T holding the
    // declarations and a procedure Main; the template closes Main with "end;" and then the unit
    // with "end.".
    return QStringLiteral("unit T;\n%1\nprocedure Main;\n%2\nend;\n\nend.\n")
        .arg(decls, QString::fromUtf8(c.Main));
}

} // namespace scripttest
