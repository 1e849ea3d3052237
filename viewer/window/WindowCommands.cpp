/*
 * Builds the window's actions from one table, whose entries each name a command, the member that
 * holds its action, an object name, a caption and the form's handler. The constructor creates the
 * actions first and then the context and drop menus, which refer to those members. Action finds an
 * entry by using the command's value as an index, and a compile-time check keeps that valid.
 * Refresh copies the states computed from the window's facts into every action. Menu entries with
 * their own captions follow their action's enabled and visible state.
 */
#include "WindowCommands.h"

#include "Unit1.h"

#include <iterator>

namespace {

// Member is a pointer to a TWindowCommands field, so one loop can fill and read every named
// action.
struct TCommandEntry {
    TWindowCommand Command;
    QAction* TWindowCommands::*Member;
    const char* Name;
    const char* Caption;
    void (TForm1::*Handler)();
};

// The form's action list; no command has a shortcut.
constexpr TCommandEntry Entries[] = {
    {TWindowCommand::aNewPic, &TWindowCommands::aNewPic, "aNewPic", "New from image(s)",
     &TForm1::aNewPicExecute},
    {TWindowCommand::aSetImage, &TWindowCommands::aSetImage, "aSetImage", "Set to image(s)",
     &TForm1::aSetImageExecute},
    {TWindowCommand::aCloseAll, &TWindowCommands::aCloseAll, "aCloseAll", "Close all",
     &TForm1::aCloseAllExecute},
    {TWindowCommand::aRemove, &TWindowCommands::aRemove, "aRemove", "Remove", &TForm1::aRemoveExecute},
    {TWindowCommand::aOpenLst, &TWindowCommands::aOpenLst, "aOpenLst", "Open list-file",
     &TForm1::aOpenLstExecute},
    {TWindowCommand::aEditLabel, &TWindowCommands::aEditLabel, "aEditLabel", "Edit label",
     &TForm1::aEditLabelExecute},
    {TWindowCommand::aShowOne, &TWindowCommands::aShowOne, "aShowOne", "Show one on/off",
     &TForm1::aShowOneExecute},
    {TWindowCommand::aRealSize, &TWindowCommands::aRealSize, "aRealSize", "Set real size on/off",
     &TForm1::aRealSizeExecute},
    {TWindowCommand::aStayonTop, &TWindowCommands::aStayonTop, "aStayonTop", "Stay on top on/off",
     &TForm1::aStayonTopExecute},
    {TWindowCommand::aRandomOrder, &TWindowCommands::aRandomOrder, "aRandomOrder", "Random order on/off",
     &TForm1::aRandomOrderExecute},
    {TWindowCommand::aAddToList, &TWindowCommands::aAddToList, "aAddToList", "Add image(s)",
     &TForm1::aAddToListExecute},
    {TWindowCommand::aNewFolder, &TWindowCommands::aNewFolder, "aNewFolder", "New window from folder",
     &TForm1::aNewFolderExecute},
    {TWindowCommand::aSetDirectory, &TWindowCommands::aSetDirectory, "aSetDirectory", "Set folder",
     &TForm1::aSetDirectoryExecute},
    {TWindowCommand::aAddDirToList, &TWindowCommands::aAddDirToList, "aAddDirToList", "Add folder to list",
     &TForm1::aAddDirToListExecute},
    {TWindowCommand::aAbout, &TWindowCommands::aAbout, "aAbout", "About...", &TForm1::aAboutExecute},
    {TWindowCommand::aSetScript, &TWindowCommands::aSetScript, "aSetScript", "Set script",
     &TForm1::aSetScriptExecute},
    {TWindowCommand::aAddScript, &TWindowCommands::aAddScript, "aAddScript", "Add script",
     &TForm1::aAddScriptExecute},
    {TWindowCommand::aNewScript, &TWindowCommands::aNewScript, "aNewScript", "New script",
     &TForm1::aNewScriptExecute},
    {TWindowCommand::aProperties, &TWindowCommands::aProperties, "aProperties", "Window properties...",
     &TForm1::aPropertiesExecute},
    {TWindowCommand::aEditScript, &TWindowCommands::aEditScript, "aEditScript", "Edit script...",
     &TForm1::aEditScriptExecute},
    {TWindowCommand::aPause, &TWindowCommands::aPause, "aPause", "Pause slideshow", &TForm1::aPauseExecute},
    {TWindowCommand::aPlay, &TWindowCommands::aPlay, "aPlay", "Start slideshow", &TForm1::aPlayExecute},
    {TWindowCommand::aNext, &TWindowCommands::aNext, "aNext", "Next item", &TForm1::aNextExecute},
    {TWindowCommand::aPrevious, &TWindowCommands::aPrevious, "aPrevious", "Previous image",
     &TForm1::aPreviousExecute},
    {TWindowCommand::aCopyImageURL, &TWindowCommands::aCopyImageURL, "aCopyImageURL", "Copy image URL",
     &TForm1::aCopyImageURLExecute},
    {TWindowCommand::aCopyPageURL, &TWindowCommands::aCopyPageURL, "aCopyPageURL", "Copy page URL",
     &TForm1::aCopyPageURLExecute},
    {TWindowCommand::aCopyImage, &TWindowCommands::aCopyImage, "aCopyImage", "Copy image",
     &TForm1::aCopyImageExecute},
    {TWindowCommand::aCopyImageWithFrame, &TWindowCommands::aCopyImageWithFrame, "aCopyImageWithFrame",
     "Copy image with frame", &TForm1::aCopyImageWithFrameExecute},
    {TWindowCommand::aOptions, &TWindowCommands::aOptions, "aOptions", "Options...",
     &TForm1::aOptionsExecute},
};

// Action() looks an entry up by its command.
constexpr bool InCommandOrder() {
    // Entry i must hold command i; for example, Entries[3] must be aRemove. An entry out of order
    // stops compilation.
    for (int i = 0; i < int(std::size(Entries)); ++i)
        if (int(Entries[i].Command) != i)
            return false;
    // The last entry must be aOptions, so the table runs without gaps from the first command to
    // aOptions.
    return int(Entries[std::size(Entries) - 1].Command) == int(TWindowCommand::aOptions);
}
static_assert(InCommandOrder());

// A menu entry with a caption of its own that runs the action and follows its state.
void AddMenuEntry(QMenu* menu, const QString& caption, QAction* action) {
    // The menu's own entry carries the shorter caption, for example "To image(s)" instead of "Set
    // to image(s)". It copies the action's enabled and visible state when the action changes, but
    // not its checked state.
    QAction* entry = menu->addAction(caption);
    const auto follow = [entry, action] {
        entry->setEnabled(action->isEnabled());
        entry->setVisible(action->isVisible());
    };
    follow();
    QObject::connect(action, &QAction::changed, entry, follow);
    // Triggering the entry triggers the action, so the handler runs once, through the action's
    // guarded connection.
    QObject::connect(entry, &QAction::triggered, action, [action] { action->trigger(); });
}

} // namespace

// With the window as parent, Qt deletes this object along with the window.
TWindowCommands::TWindowCommands(TForm1& window, TGuard guard) : QObject(&window) {
    setObjectName(QStringLiteral("ActionManager1"));
    CreateActions(window, guard);
    CreateMenus(&window);
}

void TWindowCommands::CreateActions(TForm1& window, const TGuard& guard) {
    for (const TCommandEntry& entry : Entries) {
        // Each action is owned by this object.
        auto* action = new QAction(QString::fromLatin1(entry.Caption), this);
        action->setObjectName(QString::fromLatin1(entry.Name));
        const auto handler = entry.Handler;
        // Using the window as the connection's context drops the connection when the window goes.
        // The guard and the handler are copied into the lambda; the window is captured by
        // reference.
        connect(action, &QAction::triggered, &window,
                [&window, guard, handler] { guard([&window, handler] { (window.*handler)(); }); });
        this->*entry.Member = action;
    }
}

QAction* TWindowCommands::Action(TWindowCommand command) const {
    // There is no range check, so the command must be a valid value no greater than aOptions.
    return this->*Entries[int(command)].Member;
}

QList<QAction*> TWindowCommands::Actions() const {
    QList<QAction*> actions;
    for (const TCommandEntry& entry : Entries)
        actions << this->*entry.Member;
    return actions;
}

void TWindowCommands::Refresh(const TWindowFacts& facts) {
    for (const TCommandEntry& entry : Entries) {
        const TCommandState state = CommandState(entry.Command, facts);
        QAction* action = this->*entry.Member;
        // Checkable is set before Checked, because QAction ignores setChecked on an action that is
        // not checkable.
        action->setCheckable(state.Checkable);
        action->setChecked(state.Checked);
        action->setVisible(state.Visible);
        action->setEnabled(state.Enabled);
    }
}

void TWindowCommands::CreateMenus(QWidget* owner) {
    PopupMenu1 = new QMenu(owner);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Actions added directly show their full captions; the submenu items use AddMenuEntry for
    // shorter ones.
    PopupMenu1->addAction(aProperties);
    PopupMenu1->addSeparator();
    QMenu* setMenu = PopupMenu1->addMenu(QStringLiteral("Set current window"));
    AddMenuEntry(setMenu, QStringLiteral("To image(s)"), aSetImage);
    AddMenuEntry(setMenu, QStringLiteral("To folder"), aSetDirectory);
    AddMenuEntry(setMenu, QStringLiteral("To script"), aSetScript);
    QMenu* addMenu = PopupMenu1->addMenu(QStringLiteral("Add to list"));
    AddMenuEntry(addMenu, QStringLiteral("Image(s)"), aAddToList);
    AddMenuEntry(addMenu, QStringLiteral("Folder"), aAddDirToList);
    AddMenuEntry(addMenu, QStringLiteral("Script(s)"), aAddScript);
    QMenu* newMenu = PopupMenu1->addMenu(QStringLiteral("New window"));
    AddMenuEntry(newMenu, QStringLiteral("From image(s)"), aNewPic);
    AddMenuEntry(newMenu, QStringLiteral("From folder"), aNewFolder);
    AddMenuEntry(newMenu, QStringLiteral("From script(s)"), aNewScript);
    PopupMenu1->addSeparator();
    QMenu* playMenu = PopupMenu1->addMenu(QStringLiteral("Play control..."));
    playMenu->addActions({aPlay, aPause, aNext, aPrevious});
    QMenu* copyMenu = PopupMenu1->addMenu(QStringLiteral("Copy..."));
    copyMenu->addActions({aCopyImageURL, aCopyPageURL, aCopyImage, aCopyImageWithFrame});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions(
        {aRemove, aOpenLst, aEditLabel, aShowOne, aRealSize, aStayonTop, aRandomOrder, aEditScript});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({aOptions, aAbout, aCloseAll});

    pmDrop = new QMenu(owner);
    pmDrop->setObjectName(QStringLiteral("pmDrop"));
    const struct {
        const char* caption;
        int tag;
    } dropItems[] = {{"Replace", 1}, {"Add to list", 2}, {"New", 3}};
    // Each drop choice stores its tag in the action's data. Cancel stores 0, which sets it apart
    // from the three choices.
    for (const auto& item : dropItems)
        pmDrop->addAction(QString::fromLatin1(item.caption))->setData(item.tag);
    pmDrop->addSeparator();
    pmDrop->addAction(QStringLiteral("Cancel"))->setData(0);
}
