/*
 * Opens the real Qt dialogs behind the seams and answers them from inside their own event loops.
 * WhenOpen starts a 5 ms timer before the blocking call. The timer fires in the dialog's modal
 * loop, finds the active popup or modal widget of the wanted class and acts on it. The tests check
 * the message box's title, icon, buttons, parent and the answer mapped from the click. They also
 * check the file dialog's filters, mode and its Qt settings file, the font, colour and menu
 * pickers, and a modal form.
 */
#include "RealDialogs.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs act on the dialog or menu once it is open; its own event loop delivers the timer. This
// stands in for the person who would answer the real dialog.
template <class Dialog> void WhenOpen(std::function<void(Dialog&)> act) {
    // Made on the heap because it must outlive WhenOpen and keep firing while the dialog blocks;
    // it frees itself with deleteLater once it finds a match.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act = std::move(act)] {
        QWidget* open = QApplication::activePopupWidget();
        // A menu is found as the active popup, a dialog as the active modal widget.
        if (!open)
            open = QApplication::activeModalWidget();
        // Widgets of another type are passed over and polling goes on. stop comes before act, so
        // the timer cannot fire again while act runs.
        if (auto* dialog = qobject_cast<Dialog*>(open)) {
            poll->stop();
            poll->deleteLater();
            act(*dialog);
        }
    });
    poll->start(5);
}

void WhenTheBoxOpens(std::function<void(QMessageBox&)> act) {
    WhenOpen<QMessageBox>(std::move(act));
}

// A request, what the real box must show for it (title, icon, standard buttons), the button the
// test clicks, and the result that click maps to.
struct BoxCase {
    const char* name;
    TMessageBoxRequest request;
    QString title;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons shown;
    QMessageBox::StandardButton clicked;
    int result;
};

void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.name;
}

// Confirmation maps to Question, error to Critical and custom to NoIcon. A request with no buttons
// still shows Ok. An empty caption falls back to the application display name, which the fixture
// sets to "Box Test".
const BoxCase boxCases[] = {
    {"confirmation",
     {"Delete it?", "Cache", mtConfirmation, mbYes | mbNo | mbCancel},
     "Cache",
     QMessageBox::Question,
     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
     QMessageBox::No,
     mrNo},
    {"errorRetry",
     {"Failed", "Disk", mtError, mbAbort | mbRetry | mbIgnore},
     "Disk",
     QMessageBox::Critical,
     QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore,
     QMessageBox::Ignore,
     mrIgnore},
    {"warningOkCancel",
     {"Careful", "W", mtWarning, mbOK | mbCancel},
     "W",
     QMessageBox::Warning,
     QMessageBox::Ok | QMessageBox::Cancel,
     QMessageBox::Ok,
     mrOk},
    {"informationYes",
     {"Note", "I", mtInformation, mbYes},
     "I",
     QMessageBox::Information,
     QMessageBox::Yes,
     QMessageBox::Yes,
     mrYes},
    {"noButtonsGetsOk",
     {"Plain", "Custom", mtCustom, 0},
     "Custom",
     QMessageBox::NoIcon,
     QMessageBox::Ok,
     QMessageBox::Ok,
     mrOk},
    {"emptyCaptionIsTheDisplayName",
     {"Hello", QString(), mtCustom, mbOK},
     "Box Test",
     QMessageBox::NoIcon,
     QMessageBox::Ok,
     QMessageBox::Ok,
     mrOk},
};

class RealMessageBox : public ::testing::TestWithParam<BoxCase> {
protected:
    // The display name is saved and restored because the last case's title depends on it.
    void SetUp() override {
        previousName = QApplication::applicationDisplayName();
        QApplication::setApplicationDisplayName(QStringLiteral("Box Test"));
    }
    void TearDown() override { QApplication::setApplicationDisplayName(previousName); }

private:
    QString previousName;
};

TEST_P(RealMessageBox, ShowsTheRequestAndAnswersTheButtonClicked) {
    const BoxCase& c = GetParam();
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons shown;
    WhenTheBoxOpens([&](QMessageBox& box) {
        title = box.windowTitle();
        text = box.text();
        icon = box.icon();
        shown = box.standardButtons();
        // The fields are read while the box is open; the click then ends its loop.
        box.button(c.clicked)->click();
    });
    EXPECT_EQ(ShowRealMessageBox(c.request), c.result);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(text, c.request.Text);
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(shown, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Requests, RealMessageBox, ::testing::ValuesIn(boxCases));

// The box has a parent while it is open. The parent is destroyed from inside the box's own loop,
// and the call still returns, answering mrCancel.
TEST(RealMessageBoxOwner, AParentThatGoesAwayWhileTheBoxIsOpenEndsItAsCancel) {
    auto parent = std::make_unique<QWidget>();
    QWidget* parentSeen = nullptr;
    WhenTheBoxOpens([&](QMessageBox& box) {
        parentSeen = box.parentWidget();
        parent.reset();
    });
    TMessageBoxRequest request{"Busy", "P", mtInformation, mbOK};
    request.Owner = parent.get();
    EXPECT_EQ(ShowRealMessageBox(request), mrCancel);
    EXPECT_NE(parentSeen, nullptr);
}

// The owner is a child control; the box's parent is the control's top-level window.
TEST(RealMessageBoxOwner, TheBoxOpensOverTheWindowOfTheControlThatAsked) {
    QWidget window;
    auto* control = new QWidget(&window);
    QWidget* parentSeen = nullptr;
    WhenTheBoxOpens([&](QMessageBox& box) {
        parentSeen = box.parentWidget();
        box.accept();
    });
    TMessageBoxRequest request;
    request.Text = "Over the window";
    request.Owner = control;
    ShowRealMessageBox(request);
    EXPECT_EQ(parentSeen, &window);
}

// With no active window the box has no parent, and it carries the stay-on-top flag.
TEST(RealMessageBoxOwner, ABoxWithoutOwnerStaysAboveStayOnTopWindows) {
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    bool onTop = false;
    WhenTheBoxOpens([&](QMessageBox& box) {
        onTop = !box.parentWidget() && box.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        box.accept();
    });
    TMessageBoxRequest request;
    request.Text = "From a worker";
    ShowRealMessageBox(request);
    EXPECT_TRUE(onTop);
}

// Qt's file dialog writes its history to QtProject.conf; the programs store nothing of the kind.
class RealFileDialog : public ::testing::Test {
protected:
    // The settings file is removed first, so any file found later was written during the test.
    // a.jpg and b.script give the dialog real files to choose.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        QFile::remove(qtSettings);
        testsupport::WriteBytes(folder.filePath("a.jpg"), "a");
        testsupport::WriteBytes(folder.filePath("b.script"), "b");
    }
    // Removed again so nothing written during a test is left for the next.
    void TearDown() override { QFile::remove(qtSettings); }

    // Opens the real dialog, chooses the name in it and accepts.
    QStringList ChooseIn(const TFileDialogRequest& request, const QString& name) {
        // The filters, selected filter and mode are read before choosing; an empty name accepts
        // the name the request offered.
        WhenOpen<QFileDialog>([&, name](QFileDialog& dialog) {
            nameFilters = dialog.nameFilters();
            selectedFilter = dialog.selectedNameFilter();
            fileMode = dialog.fileMode();
            if (!name.isEmpty())
                dialog.selectFile(name);
            static_cast<QDialog&>(dialog).accept();
        });
        return ShowRealFileDialog(request);
    }

    // The path of the user-scope settings file for QtProject.
    const QString qtSettings = QSettings(QSettings::UserScope, "QtProject").fileName();
    QTemporaryDir folder;
    QStringList nameFilters;
    QString selectedFilter;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
};

// FilterIndex 2 selects the second converted filter, and MultiSelect opens the dialog in
// ExistingFiles mode.
TEST_F(RealFileDialog, OpensWithTheRequestsFiltersAndAnswersTheChosenFile) {
    TFileDialogRequest request;
    request.Filter = "Supported images|*.jpg;*.bmp|Ondrila scipt|*.script";
    request.FilterIndex = 2;
    request.InitialDir = folder.path();
    request.MultiSelect = true;
    EXPECT_EQ(ChooseIn(request, "b.script"), QStringList{folder.filePath("b.script")});
    EXPECT_EQ(nameFilters, QStringList({"Supported images (*.jpg *.bmp)", "Ondrila scipt (*.script)"}));
    EXPECT_EQ(selectedFilter, "Ondrila scipt (*.script)");
    EXPECT_EQ(fileMode, QFileDialog::ExistingFiles);
}

TEST_F(RealFileDialog, AFolderDialogAnswersTheFolder) {
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Folder;
    request.InitialDir = folder.path();
    EXPECT_EQ(ChooseIn(request, folder.path()), QStringList{folder.path()});
    EXPECT_EQ(fileMode, QFileDialog::Directory);
}

TEST_F(RealFileDialog, LeavesNoQtSettingsBehind) {
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Save;
    request.InitialDir = folder.path();
    request.FileName = "new.script";
    // No name is selected, so the offered "new.script" is joined to InitialDir.
    EXPECT_EQ(ChooseIn(request, QString()), QStringList{folder.filePath("new.script")});
    EXPECT_FALSE(QFile::exists(qtSettings));
}

// A settings file written beforehand must come back byte for byte after the dialog.
TEST_F(RealFileDialog, PutsBackTheQtSettingsAnotherProgramWrote) {
    const QByteArray theirs = "[FileDialog]\nlastVisited=file:///elsewhere\n";
    testsupport::WriteBytes(qtSettings, theirs);
    TFileDialogRequest request;
    request.InitialDir = folder.path();
    EXPECT_EQ(ChooseIn(request, "a.jpg"), QStringList{folder.filePath("a.jpg")});
    EXPECT_EQ(testsupport::ReadBytes(qtSettings), theirs);
}

// Accepting after setting the current font or colour answers that value; rejecting answers
// nullopt.
TEST(RealPickers, TheFontAndColourChosenComeBackAndCancelAnswersNone) {
    WhenOpen<QFontDialog>([](QFontDialog& dialog) {
        dialog.setCurrentFont(QFont("Serif", 21));
        dialog.accept();
    });
    const std::optional<QFont> font = ShowRealFontDialog({QFont("Sans", 12)});
    ASSERT_TRUE(font);
    EXPECT_EQ(font->pointSize(), 21);

    WhenOpen<QColorDialog>([](QColorDialog& dialog) {
        dialog.setCurrentColor(QColor(10, 20, 30));
        dialog.accept();
    });
    EXPECT_EQ(ShowRealColorDialog({Qt::white}), QColor(10, 20, 30));

    WhenOpen<QColorDialog>([](QColorDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(ShowRealColorDialog({Qt::white}), std::nullopt);
}

TEST(RealPickers, APopupMenuAnswersTheIndexOfTheChosenCommand) {
    QWidget window;
    QStringList shown;
    WhenOpen<QMenu>([&](QMenu& menu) {
        for (QAction* action : menu.actions())
            shown << (action->isSeparator() ? "-" : action->text());
        // The empty item became a separator at index 1, so "Move" is action 2; Return triggers it,
        // and the answer counts the separator.
        menu.setActiveAction(menu.actions().at(2));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&menu, &enter);
    });
    EXPECT_EQ(ShowRealPopupMenu({{"Copy", "", "Move"}, QPoint(10, 10), &window}), 2);
    EXPECT_EQ(shown, QStringList({"Copy", "-", "Move"}));

    // Closing the menu without a choice answers -1.
    WhenOpen<QMenu>([](QMenu& menu) { menu.close(); });
    EXPECT_EQ(ShowRealPopupMenu({{"Copy"}, QPoint(10, 10), &window}), -1);
}

// The form is parented to window, which deletes it. The check confirms that the dialog that opened
// is this form and that it ran modal.
TEST(RealModalForm, ShowsTheFormModallyAndAnswersItsResult) {
    QWidget window;
    auto* form = new QDialog(&window);
    bool modal = false;
    WhenOpen<QDialog>([&](QDialog& open) {
        modal = &open == form && open.isModal();
        open.accept();
    });
    EXPECT_EQ(ShowRealModalForm({form}), QDialog::Accepted);
    EXPECT_TRUE(modal);
}

} // namespace
