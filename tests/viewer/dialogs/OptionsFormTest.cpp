/*
 * Exercises the options dialog inside a started program. Each test writes cache settings to
 * common.ini, starts the windows, makes the shared TOptionsForm, and opens it through the first
 * window's options command. A modal answer then acts on the controls and clicks Button1, which
 * saves, or Button2, which cancels. The checks read conf.ini, common.ini, the cache's state, the
 * panel's show mode and the autostart entry. Saving applies settings in order, and a failed write
 * is reported in a message box and stops the steps after it.
 */
#include "OptionsForm.h"

#include "DataFolders.h"
#include "DialogTestSupport.h"
#include "ImageCache.h"
#include "LinkLabel.h"
#include "RealDialogs.h"
#include "Shell.h"
#include "ViewerFixture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

using namespace viewertest;

namespace {

// The program with its windows restored and its options dialog made, as after start-up.
class OptionsDialog : public ViewerProcess {
protected:
    void SetUp() override {
        ViewerProcess::SetUp();
        // The cache settings file lives here, next to the folders that SetUp clears.
        cacheDir = qEnvironmentVariable("XDG_CACHE_HOME") + "/Korvest/Glimmora/";
    }
    void TearDown() override {
        // The autostart entry is removed first so it does not carry into the next test.
        shell::RemoveAutostartEntry();
        ViewerProcess::TearDown();
    }
    // Starts the program with these cache settings and makes the dialog.
    void StartWith(const QByteArray& commonIni) {
        // This is written before Start so the cache reads these settings when the program starts.
        testsupport::WriteBytes(cacheDir + "common.ini", commonIni);
        Start();
        // The dialog is made after the windows, so each window's commands are refreshed to enable
        // the options action.
        Program().OptionsForm = std::make_unique<TOptionsForm>();
        form = Program().OptionsForm.get();
        for (TForm1* window : Program().WindowList)
            window->RefreshCommands();
    }
    TImageCache& Cache() { return *Program().Loaders->Cache(); }
    void WaitForCount() {
        ASSERT_TRUE(WaitFor([this] { return Cache().Ready() && !Cache().Counting(); }));
    }
    // A cached picture of that many bytes, dated so many days ago.
    void WriteCached(const QString& name, qint64 bytes, int daysAgo) {
        // Cached files sit in a host-named folder under the program's cache folder.
        const QString path = Program().CacheDir + "/example.com/" + name;
        testsupport::WriteBytes(path, QByteArray(bytes, 'x'));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The modification time sets the age that trimming goes by: the older days go first.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-daysAgo),
                                     QFileDevice::FileModificationTime));
    }
    // Opens the dialog from the first window's menu and lets the test act on it.
    void Open(const std::function<void(TOptionsForm&)>& act) {
        ModalFormAnswer answer([&](QDialog& dialog) { act(static_cast<TOptionsForm&>(dialog)); });
        Program().Form1->Commands().aOptions->trigger();
        ASSERT_EQ(answer.shown.size(), 1) << "the options dialog was not shown";
        EXPECT_EQ(answer.shown.front(), Program().OptionsForm.get());
        // The dialog is shared by all windows, so it has no parent and is shown modal.
        EXPECT_EQ(answer.parents.front(), nullptr) << "no picture window owns the shared dialog";
        EXPECT_TRUE(answer.modal.front());
    }
    QString ConfIniText() const { return QString::fromUtf8(testsupport::ReadBytes(dataDir + "conf.ini")); }
    QString CommonIniText() const {
        return QString::fromUtf8(testsupport::ReadBytes(cacheDir + "common.ini"));
    }

    QString cacheDir;
    TOptionsForm* form = nullptr; // the program's
};

TEST_F(OptionsDialog, AnUncountedCacheShowsCountingAndNoClearLink) {
    // With the cache disabled no count finishes, so the label keeps its counting text and the
    // clear link stays disabled.
    StartWith("[Cache]\nEnabled=0\n");
    QString sizeText;
    bool clearEnabled = true;
    Open([&](TOptionsForm& f) {
        sizeText = f.lCacheSize->text();
        clearEnabled = f.lClearCache->isEnabled();
        EXPECT_FALSE(f.cbUseCache->isChecked());
        // Unreachable while disabled.
        Click(*f.lClearCache);
        Click(*f.Button2);
    });
    EXPECT_EQ(sizeText, "Counting...");
    EXPECT_FALSE(clearEnabled);
    EXPECT_TRUE(QFileInfo::exists(Program().CacheDir));
}

TEST_F(OptionsDialog, ShowsTheLiveSettingsEveryTime) {
    // 1 MB and 1.5 MB: two and a half megabytes show as 2, the half going to the even neighbour.
    WriteData("conf.ini", "[Basic]\r\nFadeValue=37\r\nWinLoad=1\r\n");
    StartWith("[Cache]\nEnabled=1\nMaxSize=104857600\nUnlimitedSize=0\n");
    WriteCached("a.jpg", 1048576, 3);
    WriteCached("b.jpg", 1572864, 2);
    Cache().CountCacheSize();
    WaitForCount();
    Open([&](TOptionsForm& f) {
        EXPECT_EQ(f.lCacheSize->text(), "2 MB in 2 files");
        EXPECT_TRUE(f.lClearCache->isEnabled());
        // MaxSize 104857600 bytes is 100 * 1048576, shown as 100 MB.
        EXPECT_EQ(f.eCacheSize->value(), 100);
        EXPECT_EQ(f.eCacheSize->text(), "100");
        EXPECT_TRUE(f.rbCacheMax->isChecked());
        EXPECT_FALSE(f.rbUnlimited->isChecked());
        EXPECT_TRUE(f.cbUseCache->isChecked());
        EXPECT_TRUE(f.cbStartup->isChecked()) << "the box shows conf.ini, not the autostart entry";
        EXPECT_EQ(f.tbFade->value(), 37);
        EXPECT_EQ(f.PageControl1->currentIndex(), 0);
        // Whatever is left in the controls is forgotten at the next showing.
        f.PageControl1->setCurrentIndex(1);
        f.tbFade->setValue(150);
        f.cbStartup->setChecked(false);
        Click(*f.Button2);
    });
    // The value is changed behind the dialog. The next showing reads 80 from the program, not the
    // 150 left in the slider.
    Program().FadeValue = 80;
    Open([&](TOptionsForm& f) {
        EXPECT_EQ(f.PageControl1->currentIndex(), 0);
        EXPECT_EQ(f.tbFade->value(), 80);
        EXPECT_TRUE(f.cbStartup->isChecked());
        Click(*f.Button2);
    });
}

TEST_F(OptionsDialog, ShowModeAndRadioItemBothWays) {
    StartWith("[Cache]\nEnabled=0\n");
    const struct {
        int showMode;
        int item;
        const char* caption;
    } cases[] = {
        {smShow, 0, "Show"}, {smSizeAllows, 1, "Show if window size enough"}, {smHide, 2, "Do not show"}};
    for (const auto& c : cases) {
        Program().PultForm->ShowMode = 99 - c.showMode; // anything else: the save must set it
        Open([&](TOptionsForm& f) {
            EXPECT_EQ(f.ShowModeItem(), -1) << "a stored mode outside the enumeration selects no item";
            f.SetShowModeItem(c.item);
            EXPECT_EQ(f.rgPultShowModeItems->checkedButton()->text(), c.caption);
            Click(*f.Button1);
        });
        // A save puts the chosen mode both into the panel and into conf.ini's PlayControl section.
        EXPECT_EQ(Program().PultForm->ShowMode, c.showMode) << c.caption;
        EXPECT_TRUE(ConfIniText().contains(QString("[PlayControl]\r\nShowMode=%1\r\n").arg(c.showMode)))
            << ConfIniText().toStdString();
        Open([&](TOptionsForm& f) {
            EXPECT_EQ(f.ShowModeItem(), c.item) << c.caption;
            Click(*f.Button2);
        });
    }
    EXPECT_EQ(form->rgPultShowMode->title(), " Play panel mode ");
}

TEST_F(OptionsDialog, SaveWritesEverySettingInPlace) {
    StartWith("[Cache]\nEnabled=1\nMaxSize=104857600\nUnlimitedSize=1\n");
    WaitForCount();
    // The panel is shown before saving so the check below can see that each save hides it.
    Program().PultForm->show();
    for (const int fade : {0, 200}) {
        Open([&](TOptionsForm& f) {
            f.tbFade->setValue(fade);
            f.cbStartup->setChecked(true);
            f.rbCacheMax->setChecked(true);
            f.eCacheSize->setValue(1000000); // far past 32 bits of bytes: kept exactly
            f.cbUseCache->setChecked(true);
            Click(*f.Button1);
        });
        EXPECT_FALSE(Program().PultForm->isVisible());
        EXPECT_EQ(Program().FadeValue, fade);
        EXPECT_TRUE(ConfIniText().contains(QString("FadeValue=%1\r\n").arg(fade)))
            << ConfIniText().toStdString();
    }
    EXPECT_TRUE(ConfIniText().contains("WinLoad=1\r\n"));
    // 1000000 MB is 1000000 * 1048576 = 1048576000000 bytes, which has to come back exactly both
    // in the file and in the cache.
    EXPECT_TRUE(CommonIniText().contains("MaxSize=1048576000000")) << CommonIniText().toStdString();
    EXPECT_TRUE(CommonIniText().contains("Enabled=1"));
    EXPECT_TRUE(CommonIniText().contains("UnlimitedSize=0"));
    EXPECT_EQ(Cache().MaxSize(), 1048576000000LL);
    EXPECT_FALSE(Cache().UnlimitedSize());

    // The autostart entry starts this very program.
    const QString entry = QString::fromUtf8(testsupport::ReadBytes(shell::AutostartEntryPath()));
    // The entry's Exec line has to start the running test binary, quoted as AutostartExecValue
    // gives it.
    EXPECT_TRUE(
        entry.contains("\nExec=" + shell::AutostartExecValue(QCoreApplication::applicationFilePath()) + "\n"))
        << entry.toStdString();

    // Unticked, the entry goes; unticked again with no entry is no error.
    for (int i = 0; i < 2; ++i) {
        Open([&](TOptionsForm& f) {
            f.cbStartup->setChecked(false);
            f.cbUseCache->setChecked(false);
            f.rbUnlimited->setChecked(true);
            Click(*f.Button1);
        });
        EXPECT_FALSE(QFileInfo::exists(shell::AutostartEntryPath()));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // WinLoad follows the startup box, now unticked.
    EXPECT_TRUE(ConfIniText().contains("WinLoad=0\r\n"));
    EXPECT_TRUE(CommonIniText().contains("Enabled=0"));
    EXPECT_TRUE(CommonIniText().contains("UnlimitedSize=1"));
    EXPECT_FALSE(Cache().Enabled());
}

TEST_F(OptionsDialog, ASmallerLimitTrimsTheOldestFiles) {
    StartWith("[Cache]\nEnabled=1\nUnlimitedSize=1\n");
    // Three 30 MiB files make 90 MB against a 50 MB limit. Removing the oldest leaves 60 MB, still
    // over, so the older file goes too, leaving 30 MB.
    WriteCached("oldest.jpg", 30 << 20, 30);
    WriteCached("older.jpg", 30 << 20, 20);
    WriteCached("newest.jpg", 30 << 20, 10);
    Cache().CountCacheSize();
    WaitForCount();
    Open([&](TOptionsForm& f) {
        EXPECT_EQ(f.lCacheSize->text(), "90 MB in 3 files");
        f.rbCacheMax->setChecked(true);
        f.eCacheSize->setValue(50);
        Click(*f.Button1);
    });
    EXPECT_FALSE(QFileInfo::exists(Program().CacheDir + "/example.com/oldest.jpg"));
    EXPECT_FALSE(QFileInfo::exists(Program().CacheDir + "/example.com/older.jpg"));
    EXPECT_TRUE(QFileInfo::exists(Program().CacheDir + "/example.com/newest.jpg"));
    EXPECT_EQ(Cache().FileCount(), 1);
}

TEST_F(OptionsDialog, CancelLeavesEveryFileAsItWas) {
    StartWith("[Cache]\nEnabled=1\nMaxSize=104857600\nUnlimitedSize=1\n");
    WriteCached("a.jpg", 3 << 20, 5);
    WriteCached("b.jpg", 3 << 20, 4);
    Cache().CountCacheSize();
    WaitForCount();
    Program().PultForm->ShowMode = smShow;
    // A snapshot of every file under the data root, compared after the cancel.
    const auto before = FilesUnder(testsupport::XdgRoot());
    Open([&](TOptionsForm& f) {
        f.tbFade->setValue(3);
        f.cbStartup->setChecked(true);
        f.cbUseCache->setChecked(false);
        f.rbCacheMax->setChecked(true);
        f.eCacheSize->setValue(50);
        f.SetShowModeItem(2);
        Click(*f.Button2);
    });
    EXPECT_EQ(FilesUnder(testsupport::XdgRoot()), before);
    // 200 is the FadeValue from the default conf.ini that Start writes when the file is missing.
    EXPECT_EQ(Program().FadeValue, 200);
    EXPECT_EQ(Program().PultForm->ShowMode, smShow);
    EXPECT_TRUE(Cache().Enabled());
    EXPECT_TRUE(Cache().UnlimitedSize());
    EXPECT_FALSE(QFileInfo::exists(shell::AutostartEntryPath()));
}

TEST_F(OptionsDialog, ClearCacheTrashesTheFolderAtOnce) {
    StartWith("[Cache]\nEnabled=1\nUnlimitedSize=1\n");
    WriteCached("a.jpg", 5 << 20, 5);
    Cache().CountCacheSize();
    WaitForCount();
    // The trash is emptied first so exactly one trashed folder can be found afterwards.
    const QString trash = datafolders::UserDataHome() + "/Trash/files";
    QDir(trash).removeRecursively();
    QString afterClear;
    Open([&](TOptionsForm& f) {
        EXPECT_EQ(f.lCacheSize->text(), "5 MB in 1 files");
        Click(*f.lClearCache);
        afterClear = f.lCacheSize->text();
        Click(*f.Button2); // does not bring anything back
    });
    // Right after clearing, the label shows no file count. The next showing counts again and reads
    // 0 MB in 0 files.
    EXPECT_EQ(afterClear, "0 MB");
    EXPECT_FALSE(QFileInfo::exists(Program().CacheDir + "/example.com/a.jpg"));
    const QStringList trashed = QDir(trash).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(trashed.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(trash + "/" + trashed.front() + "/example.com/a.jpg"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    Open([&](TOptionsForm& f) {
        EXPECT_EQ(f.lCacheSize->text(), "0 MB in 0 files");
        Click(*f.Button2);
    });
}

TEST_F(OptionsDialog, AFailedWriteIsShownSkipsTheRestAndStillCloses) {
    StartWith("[Cache]\nEnabled=1\nUnlimitedSize=1\n");
    WaitForCount();
    Program().PultForm->ShowMode = smShow;
    const QByteArray commonBefore = testsupport::ReadBytes(cacheDir + "common.ini");
    // conf.ini can no longer be replaced: a folder stands in its place.
    ASSERT_TRUE(QFile::remove(dataDir + "conf.ini"));
    // A folder named conf.ini makes the save's write fail.
    ASSERT_TRUE(QDir().mkpath(dataDir + "conf.ini"));
    bool visibleAfterSave = true;
    Open([&](TOptionsForm& f) {
        f.tbFade->setValue(20);
        f.rbCacheMax->setChecked(true);
        f.SetShowModeItem(2);
        Click(*f.Button1);
        visibleAfterSave = f.isVisible();
        EXPECT_EQ(f.result(), QDialog::Accepted);
    });
    EXPECT_FALSE(visibleAfterSave);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains("conf.ini")) << messages.front().toStdString();
    // The fade is applied before conf.ini is written; the cache limit, common.ini and the show
    // mode come after it and stay unchanged.
    EXPECT_EQ(Program().FadeValue, 20) << "what came before the failed write stays done";
    EXPECT_TRUE(Cache().UnlimitedSize()) << "what comes after it is not done";
    EXPECT_EQ(testsupport::ReadBytes(cacheDir + "common.ini"), commonBefore);
    EXPECT_EQ(Program().PultForm->ShowMode, smShow);
}

// "Load with Windows" that cannot take effect is said as a failed INI write is: the error box, the
// steps after it not done, the dialog closed.
TEST_F(OptionsDialog, AnAutostartEntryThatCannotBeWrittenOrRemovedIsShown) {
    StartWith("[Cache]\nEnabled=1\nUnlimitedSize=1\n");
    WaitForCount();
    const QString entry = shell::AutostartEntryPath();
    // Writing is tried on the first pass and removing on the second; each must give exactly one
    // message naming the path.
    ASSERT_TRUE(QDir().mkpath(entry)); // a folder where the entry goes: it can be neither written nor removed
    for (const bool on : {true, false}) {
        messages.clear();
        Open([&](TOptionsForm& f) {
            f.cbStartup->setChecked(on);
            f.rbCacheMax->setChecked(true);
            Click(*f.Button1);
            EXPECT_FALSE(f.isVisible());
        });
        ASSERT_EQ(messages.size(), 1) << (on ? "writing" : "removing");
        EXPECT_TRUE(messages.front().contains(entry)) << messages.front().toStdString();
        EXPECT_TRUE(Cache().UnlimitedSize()) << "what comes after it is not done";
    }
    QDir(entry).removeRecursively();
}

TEST_F(OptionsDialog, CommandsWaitForTheirDialogs) {
    Start();
    // Both commands start disabled because no dialog exists yet, and triggering the options
    // command shows nothing.
    EXPECT_FALSE(Program().Form1->Commands().aOptions->isEnabled());
    EXPECT_FALSE(Program().Form1->Commands().aAbout->isEnabled());
    ModalFormAnswer answer([](QDialog&) {});
    Program().Form1->Commands().aOptions->trigger();
    EXPECT_TRUE(answer.shown.isEmpty());
    Program().OptionsForm = std::make_unique<TOptionsForm>();
    // Making the options dialog and refreshing enables only the options command; the about command
    // still has no dialog.
    Program().Form1->RefreshCommands();
    EXPECT_TRUE(Program().Form1->Commands().aOptions->isEnabled());
    EXPECT_FALSE(Program().Form1->Commands().aAbout->isEnabled());
    // A window made later finds the dialog there.
    TForm1 later(Program().ListsDir);
    EXPECT_TRUE(later.Commands().aOptions->isEnabled());
}

TEST_F(OptionsDialog, ClosingTheDialogLeavesTheProgramRunning) {
    StartWith("[Cache]\nEnabled=0\n");
    // The strictest case: no other window with a say in quitting is shown.
    for (TForm1* window : Program().WindowList)
        window->hide();
    bool lastClosed = false;
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, form, [&] { lastClosed = true; });
    const bool quitOnLast = QGuiApplication::quitOnLastWindowClosed();
    // Quitting on the last closed window is forced on, so closing the dialog would count if it
    // could; the old setting is restored afterwards.
    QGuiApplication::setQuitOnLastWindowClosed(true);
    // The close is queued so it runs inside the modal loop.
    QTimer::singleShot(0, form, [this] { form->close(); });
    EXPECT_EQ(ShowRealModalForm({form}), QDialog::Rejected);
    QCoreApplication::processEvents();
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLast);
    EXPECT_FALSE(lastClosed);
    // With WA_QuitOnClose off, closing the dialog does not count as closing the last window.
    EXPECT_FALSE(form->testAttribute(Qt::WA_QuitOnClose));
}

TEST(OptionsFormTexts, StandAsTheFormHasThem) {
    TOptionsForm f;
    EXPECT_EQ(f.windowTitle(), "Glimmora Options");
    EXPECT_EQ(f.PageControl1->tabText(0), "Basic");
    EXPECT_EQ(f.PageControl1->tabText(1), "Cache");
    EXPECT_EQ(f.cbStartup->text(), "Load with Windows");
    EXPECT_EQ(f.StaticText1->text(), "These settings concern for images from the Web only");
    EXPECT_EQ(f.lClearCache->text(), "Clear cache");
    EXPECT_TRUE(f.lClearCache->font().underline());
    EXPECT_EQ(f.tbFade->minimum(), 0);
    EXPECT_EQ(f.tbFade->maximum(), 200);
    EXPECT_EQ(f.tbFade->tickInterval(), 25);
    EXPECT_EQ(f.eCacheSize->minimum(), 50);
    EXPECT_EQ(f.eCacheSize->maximum(), 1000000);
    EXPECT_EQ(f.eCacheSize->singleStep(), 50);
    // The spin box's line edit is read-only, so the value changes only in steps of 50.
    EXPECT_TRUE(f.eCacheSize->findChild<QLineEdit*>()->isReadOnly()) << "the size is stepped, not typed";
    EXPECT_EQ(f.size(), QSize(333, 328));
    // A form made on its own has no parent, just like the program's shared one.
    EXPECT_EQ(f.parentWidget(), nullptr);
}

} // namespace
