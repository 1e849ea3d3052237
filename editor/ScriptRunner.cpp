/*
 * Wraps the script interpreter. The constructor caps each run's time and routes the engine's
 * unknown-name lookups and message calls to this runner. Run executes the engine's source, one run
 * at a time, and turns interpreter errors into a returned value. InterpreterGetValue answers
 * lookups from the owner's callbacks before trying the shared script functions.
 */
#include "ScriptRunner.h"

#include "MessageSeam.h"
#include "ScriptUtils.h"

namespace oseditor {

namespace {

// A script that never ends would hold the window for good and its unsaved text with it; the
// picture program grants its scripts the same time.
constexpr qint64 RunTimeBudgetMs = 120000;

bool IsName(const QString& identifier, const char* name) {
    return identifier.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

QString TScriptRunError::Text() const {
    return QStringLiteral("Error at line %1: %2").arg(ErrLine).arg(ErrMessage);
}

QStringList ScriptResultLines(const QString& imageURL, const QString& pageURL, const QString& caption) {
    return {QStringLiteral("ImageURL: ") + imageURL, QStringLiteral("PageURL: ") + pageURL,
            QStringLiteral("ImageCaption: ") + caption};
}

TScriptRunner::TScriptRunner() {
    FInterpreter.SetTimeBudget(RunTimeBudgetMs);
    FInterpreter.OnGetValue = [this](const QString& identifier, TVariant& value,
                                     const TJvInterpreterArgs& args, bool& done) {
        InterpreterGetValue(identifier, value, args, done);
    };
    FInterpreter.OnShowMessage = [](const QString& message) {
        ShowMessage(message);
    };
}

std::optional<TScriptRunError> TScriptRunner::Run() {
    // Checked before the flag is set, so a nested call leaves the outer run's flag untouched.
    if (FRunning)
        throw EScriptError(QStringLiteral("A script is running already"));
    FRunning = true;
    // Clears FRunning on every way out of Run, including exceptions other than interpreter errors.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{FRunning};
    try {
        FInterpreter.Run();
    } catch (const EJvInterpreterError& error) {
        return TScriptRunError{error.ErrPos(), error.ErrLine(), error.ErrMessage()};
    }
    return std::nullopt;
}

void TScriptRunner::InterpreterGetValue(const QString& identifier, TVariant& value,
                                        const TJvInterpreterArgs& args, bool& done) {
    // Self is matched without regard to case, and only when OnSelf is set; otherwise the name
    // falls through to the components.
    if (IsName(identifier, "Self") && OnSelf) {
        value = OnSelf();
        done = true;
        return;
    }
    if (OnFindComponent) {
        if (TScriptObjectRef component = OnFindComponent(identifier)) {
            value = std::move(component);
            done = true;
            return;
        }
    }
    if (ScriptGetValue(identifier, value, args)) {
        done = true;
        return;
    }
    // done is set even when OnSetImageURL is empty, so the call is consumed silently; any other
    // unknown name leaves done untouched for the engine.
    if (IsName(identifier, "SetImageURL")) {
        const QString imageURL = args.Values(0).ToText();
        const QString pageURL = args.Values(1).ToText();
        const QString caption = args.Values(2).ToText();
        if (OnSetImageURL)
            OnSetImageURL(imageURL, pageURL, caption);
        done = true;
    }
}

} // namespace oseditor
