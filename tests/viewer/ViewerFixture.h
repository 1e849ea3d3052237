#pragma once

#include "FileDialogSeam.h"
#include "GlimmoraProgram.h"
#include "IniFile.h"
#include "LoaderOwner.h"
#include "MainForm.h"
#include "MessageSeam.h"
#include "ProcessValues.h"
#include "Program.h"
#include "Pult.h"
#include "TestSupport.h"
#include "Unit1.h"

#include <QColor>
#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace viewertest {

// A picture file made by the test: a colour with a stripe, so sizes and contents can be told apart.
inline void WritePicture(const QString& path, int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.fillRect(0, 0, width, qMax(1, height / 4), Qt::white);
    painter.end();
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    ASSERT_TRUE(image.save(path, path.endsWith(".jpg") ? "JPG" : "BMP")) << path.toStdString();
}

// Runs the event loop until the condition holds or the time is up.
template <typename Condition> bool WaitFor(Condition condition, int milliseconds = 15000) {
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The picture program's start-up inside the test process: each test is a run of its own, with a
// program context made before and destroyed after it. Stored files are written first, then the first
// window is created, which sets the program up and restores its windows. Message boxes and file
// dialogs are answered by the test.
class ViewerProcess : public ::testing::Test {
protected:
    void SetUp() override {
        // Windows shown under the pointer would count as hovered and turn opaque at once.
        QCursor::setPos(5000, 5000);
        for (const char* var : {"XDG_DATA_HOME", "XDG_CACHE_HOME"})
            QDir(qEnvironmentVariable(var) + "/Korvest").removeRecursively();
        dataDir = qEnvironmentVariable("XDG_DATA_HOME") + "/Korvest/Glimmora/";
        previousBoxes = SetMessageBoxHandler([this](const TMessageBoxRequest& request) {
            messages << request.Text;
            return request.Buttons & mbOK ? int(mrOk) : int(mrYes);
        });
        previousFiles = SetFileDialogHandler([this](const TFileDialogRequest& request) {
            fileRequests.push_back(request);
            if (request.Kind == TFileDialogKind::Folder)
                return chosenFolder.isEmpty() ? QStringList() : QStringList{chosenFolder};
            return chosenFiles;
        });
        MakeProgram();
    }

    void TearDown() override {
        EndProgram();
        SetMessageBoxHandler(previousBoxes);
        SetFileDialogHandler(previousFiles);
    }

    // The program's context with the forms the entry makes before the windows.
    void MakeProgram() {
        program = std::make_unique<TGlimmoraProgram>();
        program->MainForm = std::make_unique<TMainForm>();
        program->PultForm = std::make_unique<TPultForm>();
    }
    void EndProgram() {
        if (!program)
            return;
        // Loads end before their windows and the cache go.
        EXPECT_TRUE(WaitFor([] {
            for (TForm1* window : Program().WindowList)
                if (window->CurLoader())
                    return false;
            return true;
        }));
        QList<TForm1*> windows = Program().WindowList;
        if (Program().Form1 && !windows.contains(Program().Form1))
            windows << Program().Form1;
        for (TForm1* window : windows)
            delete window;
        // Loads a newer one replaced may still run; they end before the cache they use goes.
        EXPECT_TRUE(!Program().Loaders || Program().Loaders->WaitAll());
        program.reset();
    }
    // The program ends and a new run begins, with the files the last one left.
    void Restart() {
        EndProgram();
        MakeProgram();
    }

    void WriteData(const QString& name, const QByteArray& bytes) {
        testsupport::WriteBytes(dataDir + name, bytes);
    }
    void WriteListIni(const QByteArray& text) { WriteData("list.ini", text); }
    // A playlist file as another program writes it.
    void WritePlayListFile(const QString& id, const QStringList& items) {
        QByteArray bytes;
        for (const QString& item : items)
            bytes += item.toUtf8() + "\r\n";
        WriteData("Lists/" + id + ".lst", bytes);
    }
    // Starts the program's first window; fast fades unless conf.ini says otherwise.
    void Start() {
        if (!QFileInfo::exists(dataDir + "conf.ini"))
            WriteData("conf.ini", "[Basic]\r\nFadeValue=200\r\n");
        Program().Form1 = StartPictureWindows();
    }
    static void WaitForLoad(TForm1* window) {
        ASSERT_TRUE(WaitFor([window] { return window->CurLoader() == nullptr; })) << "the load did not end";
    }
    QString Pictures() const { return pictures.path(); }

    QString dataDir;
    QStringList messages;
    std::vector<TFileDialogRequest> fileRequests;
    QStringList chosenFiles;
    QString chosenFolder;
    QTemporaryDir pictures;
    std::unique_ptr<TGlimmoraProgram> program;

private:
    TMessageBoxHandler previousBoxes;
    TFileDialogHandler previousFiles;
};

} // namespace viewertest
