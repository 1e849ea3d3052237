#pragma once

#include "JvInterpreter.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace oseditor {

// A script error as the editor reports it.
struct TScriptRunError {
    int ErrPos = 0;
    int ErrLine = 0;
    QString ErrMessage;

    // "Error at line " + line + ": " + message.
    QString Text() const;
};

// The three lines a script's result shows in the result box.
QStringList ScriptResultLines(const QString& imageURL, const QString& pageURL, const QString& caption);

// Runs the editor's scripts on the calling thread and answers the names the engine does not know:
// Self, the window's components, the script functions, SetImageURL, in this order.
class TScriptRunner {
public:
    TScriptRunner();

    // Self; the window.
    std::function<TScriptObjectRef()> OnSelf;
    // A component of the window by its name (without regard to case); null when there is none.
    std::function<TScriptObjectRef(const QString& name)> OnFindComponent;
    // SetImageURL(picture address, page address, caption).
    std::function<void(const QString&, const QString&, const QString&)> OnSetImageURL;

    TJvInterpreterProgram& Interpreter() { return FInterpreter; }
    bool Running() const { return FRunning; }

    // Runs the engine's source. A script error comes back; any other failure is raised. A run
    // started while one runs (a script executing "Run") is a script error of the running one.
    std::optional<TScriptRunError> Run();

    // The engine's get-value event.
    void InterpreterGetValue(const QString& identifier, TVariant& value, const TJvInterpreterArgs& args,
                             bool& done);

private:
    TJvInterpreterProgram FInterpreter;
    bool FRunning = false;
};

} // namespace oseditor
