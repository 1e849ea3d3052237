#include "AboutForm.h"
#include "EditorLaunch.h"
#include "GlimmoraProgram.h"
#include "IniFile.h"
#include "ModalFormSeam.h"
#include "OptionsForm.h"
#include "ProcessValues.h"
#include "Unit1.h"

// Starting the editors and showing the dialogs every window shares. Nothing here reports a
// failure: a program that does not start just does not appear.

void TForm1::aEditScriptExecute() {
    OpenScriptEditor(GetCurPlayItem(), Program().ScriptEditorFolder);
}

void TForm1::aOpenLstExecute() {
    const QString editor = Program().ConfIni->ReadString(
        QStringLiteral("Basic"), QStringLiteral("ListEditor"), QStringLiteral("xdg-open"));
    if (const auto launch = ListEditorLaunch(editor, PlayListFile()))
        StartDetached(*launch);
}

void TForm1::aOptionsExecute() {
    if (Program().OptionsForm)
        ExecuteModalForm(*Program().OptionsForm);
}

void TForm1::aAboutExecute() {
    if (Program().AboutForm)
        ExecuteModalForm(*Program().AboutForm);
}

void TForm1::RefreshCommands() {
    TWindowFacts facts;
    facts.RealSize = RealSize;
    facts.RandomOrder = RandomOrder;
    facts.OnTop = OnTop();
    facts.PropertiesDialog = Program().PropForm != nullptr;
    facts.OptionsDialog = Program().OptionsForm != nullptr;
    facts.AboutDialog = Program().AboutForm != nullptr;
    FCommands->Refresh(facts);
}
