/*
 * Checks the about box. Its version label is built from the four version constants, and its texts
 * and size are fixed. Its link label underlines on enter, stops underlining on leave, and on a
 * click hands the project address to the desktop's URL opening. A helper object registers itself
 * for http and https while it lives, so opened addresses are recorded instead of reaching a
 * browser.
 */
#include "AboutForm.h"

#include "DialogTestSupport.h"
#include "LinkLabel.h"
#include "Version.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>

using namespace viewertest;

namespace {

// Catches what the desktop would open in the browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // QDesktopServices calls the slot by the name given here, which is why Open is Q_INVOKABLE.
    UrlCatcher() {
        for (const char* scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
    }
    // Unregistering both schemes returns later tests to the default handling.
    ~UrlCatcher() override {
        for (const char* scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    Q_INVOKABLE void Open(const QUrl& url) { opened << url; }
    QList<QUrl> opened;
};

TEST(AboutBox, ShowsTheProgramsFourPartVersion) {
    TAboutForm about;
    const QString expected = QString("Version %1.%2.%3.%4")
                                 .arg(version::Major)
                                 .arg(version::Minor)
                                 .arg(version::Release)
                                 .arg(version::Build);
    EXPECT_EQ(about.lVersion->text(), expected);
    // Beyond the exact match, this checks that each of the four parts is a plain decimal number.
    EXPECT_TRUE(about.lVersion->text().contains(QRegularExpression(R"(^Version \d+\.\d+\.\d+\.\d+$)")));
    EXPECT_EQ(about.windowTitle(), "About...");
    EXPECT_EQ(about.Label1->text(), "Glimmora");
    EXPECT_EQ(about.Label1->font().family(), "Segoe Script") << "asked for by name; Qt finds the nearest";
    EXPECT_EQ(about.Button1->text(), "Close");
    EXPECT_EQ(about.size(), QSize(303, 323));
}

TEST(AboutBox, TheLinkOpensTheProjectsPageAndUnderlinesWhileHovered) {
    TAboutForm about;
    UrlCatcher browser;
    // The answer runs while the dialog is modal: it sends the enter and leave events, then clicks
    // the link and Close, and Close accepts the dialog.
    ModalFormAnswer answer([&](QDialog&) {
        QLabel& link = *about.Label4;
        EXPECT_EQ(link.text(), ProjectAddress);
        EXPECT_FALSE(link.font().underline());
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), link.mapToGlobal(QPointF(1, 1)));
        QApplication::sendEvent(&link, &enter);
        EXPECT_TRUE(link.font().underline());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&link, &leave);
        EXPECT_FALSE(link.font().underline());
        Click(link);
        Click(*about.Button1);
    });
    EXPECT_EQ(ExecuteModalForm(about), QDialog::Accepted);
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.front(), QUrl(ProjectAddress));
    // The one opened address is the project's, and the accepted dialog is hidden.
    EXPECT_FALSE(about.isVisible());
}

} // namespace

#include "AboutFormTest.moc"
