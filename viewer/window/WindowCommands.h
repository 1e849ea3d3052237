#pragma once

#include "CommandState.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QObject>
#include <functional>

class TForm1;

// The picture window's commands: its actions with their captions, the context menu and the drop
// menu. Each action runs its handler on the window through the window's error-box guard. The object
// is the form's action list, "ActionManager1"; the window owns it.
class TWindowCommands : public QObject {
public:
    using TGuard = std::function<void(const std::function<void()>&)>;
    TWindowCommands(TForm1& window, TGuard guard);

    QAction* aNewPic;
    QAction* aSetImage;
    QAction* aCloseAll;
    QAction* aRemove;
    QAction* aOpenLst;
    QAction* aEditLabel;
    QAction* aShowOne;
    QAction* aRealSize;
    QAction* aStayonTop;
    QAction* aRandomOrder;
    QAction* aAddToList;
    QAction* aNewFolder;
    QAction* aSetDirectory;
    QAction* aAddDirToList;
    QAction* aAbout;
    QAction* aSetScript;
    QAction* aAddScript;
    QAction* aNewScript;
    QAction* aProperties;
    QAction* aEditScript;
    QAction* aPause;
    QAction* aPlay;
    QAction* aNext;
    QAction* aPrevious;
    QAction* aCopyImageURL;
    QAction* aCopyPageURL;
    QAction* aCopyImage;
    QAction* aCopyImageWithFrame;
    QAction* aOptions;

    // The context menu on the picture, and the menu a drop of files asks with; both the window's.
    QMenu* PopupMenu1;
    QMenu* pmDrop;

    QAction* Action(TWindowCommand command) const;
    // Every action, in the order of the form's action list.
    QList<QAction*> Actions() const;
    // Gives every action the state CommandState computes from facts.
    void Refresh(const TWindowFacts& facts);

private:
    void CreateActions(TForm1& window, const TGuard& guard);
    void CreateMenus(QWidget* owner);
};
