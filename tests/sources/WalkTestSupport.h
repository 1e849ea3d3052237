#pragma once

#include "MessageSeam.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QThread>
#include <functional>
#include <mutex>
#include <ostream>
#include <stdexcept>

// Readable texts in failure messages; internal to each test file.
[[maybe_unused]] static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace walktest {

// Answers every message box at once with OK and keeps its text; raises instead for the texts that
// RaiseFor selects. Restores the previous handler when it goes.
class MessageRecorder {
public:
    MessageRecorder() {
        FPrevious = SetMessageBoxHandler([this](const TMessageBoxRequest& request) {
            std::function<bool(const QString&)> raiseFor;
            {
                std::lock_guard guard(FLock);
                FTexts.append(request.Text);
                FOnUiThread = FOnUiThread && QThread::currentThread() == qApp->thread();
                raiseFor = RaiseFor;
            }
            if (raiseFor && raiseFor(request.Text))
                throw std::runtime_error("the user could not be asked");
            return int(mrOk);
        });
    }
    ~MessageRecorder() { SetMessageBoxHandler(FPrevious); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    QStringList Texts() const {
        std::lock_guard guard(FLock);
        return FTexts;
    }
    // Every box was answered on the user-interface thread.
    bool AllOnUiThread() const {
        std::lock_guard guard(FLock);
        return FOnUiThread;
    }

    std::function<bool(const QString&)> RaiseFor; // set before the boxes come

private:
    mutable std::mutex FLock;
    QStringList FTexts;
    bool FOnUiThread = true;
    TMessageBoxHandler FPrevious;
};

using testsupport::SpinUntil;

// Sets a file's last-modification time.
inline void SetModified(const QString& path, const QDateTime& when) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) ||
        !file.setFileTime(when, QFileDevice::FileModificationTime))
        throw std::runtime_error("cannot set the time of " + path.toStdString());
}

} // namespace walktest
