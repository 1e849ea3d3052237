#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> xdgRoot;

// Every test process gets its own data, cache, config and runtime folders, set before anything
// asks QStandardPaths, so tests never touch the user's files.
void UsePrivateXdgFolders() {
    xdgRoot = std::make_unique<QTemporaryDir>();
    const QString root = xdgRoot->path();
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
        const QString dir = root + "/" + QString::fromLatin1(name).toLower();
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setenv(name, dir.toLocal8Bit().constData(), 1);
    }
}

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "tests";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app.reset(); }

private:
    std::unique_ptr<QApplication> app;
};

// Fails the test that leaves a window, a modal or a popup behind, so the fault shows where it is
// made and not in whichever test runs next in the same process.
class LeftBehindCheck : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (!QApplication::instance())
            return;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList left;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (reported.contains(widget))
                continue;
            reported << widget;
            left << QStringLiteral("%1 \"%2\"%3")
                        .arg(widget->metaObject()->className(), widget->objectName(),
                             widget->isVisible() ? QStringLiteral(", shown") : QString());
        }
        if (QApplication::activeModalWidget())
            left << QStringLiteral("an active modal");
        if (QApplication::activePopupWidget())
            left << QStringLiteral("an active popup");
        if (!left.isEmpty())
            ADD_FAILURE() << "left behind for the next test: "
                          << left.join(QStringLiteral("; ")).toStdString();
    }
    // Told once: the tests after the one that left them do not fail for them again.
    QList<QPointer<QWidget>> reported;
};

} // namespace

QString testsupport::XdgRoot() {
    return xdgRoot->path();
}

int main(int argc, char** argv) {
    setlocale(LC_ALL, "");
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    UsePrivateXdgFolders();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);
    ::testing::UnitTest::GetInstance()->listeners().Append(new LeftBehindCheck);
    const int rc = RUN_ALL_TESTS();
    xdgRoot.reset();
    return rc;
}
