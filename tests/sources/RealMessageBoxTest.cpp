/*
 * Tests that ShowRealMessageBox turns a request's text, caption, type and button flags into a Qt
 * message box with the matching title, icon and standard buttons, and returns the code of the
 * button clicked. Since the call blocks in the box's loop, WhenTheBoxOpens is armed first and acts
 * from inside that loop: it reads the box and clicks a button, or destroys its parent. Each test
 * sets a known display name and restores the previous one afterwards.
 */
#include "RealMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs act on the box once it is open; the box's own event loop delivers the timer.
void WhenTheBoxOpens(std::function<void(QMessageBox&)> act) {
    // Polls every 5 ms until a QMessageBox is the active modal widget; it then stops and deletes
    // itself before acting, so act runs only once, however long the box stays open.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act = std::move(act)] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(*box);
        }
    });
    poll->start(5);
}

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

// Each case pairs request flags with the Qt icon and buttons expected; a request with no buttons
// (0) shows Ok alone, and an empty caption takes the display name set in SetUp.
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
    // A fixed display name gives the empty-caption case a known title.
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
        // The click closes the box, which lets ShowRealMessageBox return the mapped result.
        box.button(c.clicked)->click();
    });
    EXPECT_EQ(ShowRealMessageBox(c.request), c.result);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(text, c.request.Text);
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(shown, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Requests, RealMessageBox, ::testing::ValuesIn(boxCases));

TEST(RealMessageBoxParent, AParentThatGoesAwayWhileTheBoxIsOpenEndsItAsCancel) {
    auto parent = std::make_unique<QWidget>();
    QWidget* parentSeen = nullptr;
    WhenTheBoxOpens([&](QMessageBox& box) {
        parentSeen = box.parentWidget();
        // Deleting the parent while its box is modal ends the box, which must answer mrCancel;
        // parentSeen proves the box was made as the parent's child.
        parent.reset();
    });
    EXPECT_EQ(ShowRealMessageBox({"Busy", "P", mtInformation, mbOK}, parent.get()), mrCancel);
    EXPECT_NE(parentSeen, nullptr);
}

} // namespace
