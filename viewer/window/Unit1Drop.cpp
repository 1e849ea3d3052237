#include "DroppedPaths.h"
#include "ExceptionBox.h"
#include "GlimmoraProgram.h"
#include "PickerSeams.h"
#include "Pult.h"
#include "Unit1.h"

#include <QCursor>
#include <QDropEvent>

// Local files and folders only, as a copy; the menu shows even when none of them is accepted.
void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    TakeDropAsCopy(*event, false);
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
    TakeDropAsCopy(*event, false);
}

void TForm1::dropEvent(QDropEvent* event) {
    const QStringList paths = TakeDropAsCopy(*event, false);
    if (paths.isEmpty())
        return;
    FGesture.DragSeen();
    if (Program().PultForm)
        Program().PultForm->SetSourceForm(nullptr);
    // The menu opens once the drop has returned to the source, not in a loop nested in it.
    QMetaObject::invokeMethod(
        this, [this, paths] { WMDropFiles(paths); }, Qt::QueuedConnection);
}

void TForm1::WMDropFiles(const QStringList& paths) {
    const QPointer<TForm1> self(this);
    FGesture.DragSeen();
    if (Program().PultForm)
        Program().PultForm->SetSourceForm(nullptr);

    FDropTag = dmNone;
    TPopupMenuRequest request;
    const QList<QAction*> items = FCommands->pmDrop->actions();
    for (const QAction* item : items)
        request.Items << (item->isSeparator() ? QString() : item->text());
    request.At = QCursor::pos();
    request.Owner = this;
    const int chosen = ExecutePopupMenu(request);
    if (!self)
        return;
    if (chosen >= 0 && chosen < items.size())
        Replace1Click(items.at(chosen)->data().toInt());

    TForm1* target = this;
    // A failure skips the remaining paths; the end of the drop still runs below.
    Guarded(this, [&] {
        // The paths added to the list go in with one write: a write per path would write a
        // selection of thousands of files thousands of times over.
        QStringList added;
        for (const TDropStep& step : DropSteps(static_cast<TDropMode>(FDropTag), paths)) {
            switch (step.Action) {
            case TDropAction::SetSource:
                target->SetSource(step.Path);
                FDropTag = dmAddToList;
                break;
            case TDropAction::NewWindow:
                target = NewWindowFromItem(step.Path);
                FDropTag = dmAddToList;
                break;
            case TDropAction::AddToList:
                added << step.Path;
                break;
            }
            if (!target)
                break; // no window was made: the rest has nowhere to go
        }
        if (target && !added.isEmpty())
            target->AddToPlayList(added);
    });
    if (!self)
        return;
    FGesture.DropEnded();
    if (Program().PultForm)
        Program().PultForm->SetSourceForm(this);
}
