/*
 * Tests ShowMessageBox and ShowMessage through the message box seam. A call from a worker thread
 * has its handler run on the UI thread, and the worker gets the answer back. An exception from the
 * handler is thrown in the thread that asked. With no handler, the box answers for its first
 * affirmative button.
 */
#include "MessageSeam.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

// Installs a handler for one test and puts the previous one back.
class HandlerScope {
public:
    // The previous handler is saved here so the destructor restores it even when an assertion ends
    // the test early.
    explicit HandlerScope(TMessageBoxHandler handler) : previous(SetMessageBoxHandler(std::move(handler))) {}
    ~HandlerScope() { SetMessageBoxHandler(previous); }

private:
    TMessageBoxHandler previous;
};

TEST(MessageSeam, AWorkerThreadWaitsForTheAnswerGivenOnTheUiThread) {
    TMessageBoxRequest seen;
    bool onUiThread = false;
    HandlerScope scope([&](const TMessageBoxRequest& request) {
        seen = request;
        onUiThread = QThread::currentThread() == qApp->thread();
        return int(mrNo);
    });
    std::atomic<int> answer{-1};
    std::thread worker([&] { answer = ShowMessageBox("Delete it?", "Cache", mtConfirmation, mbYes | mbNo); });
    // join comes only after the answer is in, since the worker's call waits for a handler the test
    // expects to run on the UI thread.
    EXPECT_TRUE(testsupport::SpinUntil([&] { return answer != -1; }));
    worker.join();
    EXPECT_EQ(answer, mrNo);
    EXPECT_TRUE(onUiThread);
    EXPECT_EQ(seen.Text, "Delete it?");
    EXPECT_EQ(seen.Caption, "Cache");
    EXPECT_EQ(seen.Type, mtConfirmation);
    EXPECT_EQ(seen.Buttons, unsigned(mbYes | mbNo));
}

TEST(MessageSeam, AHandlerFailureReachesTheAskingThread) {
    HandlerScope scope([](const TMessageBoxRequest&) -> int { throw std::runtime_error("no screen"); });
    std::atomic<int> outcome{0}; // 1 raised on the worker, 2 returned
    std::thread worker([&] {
        try {
            ShowMessage("text");
            outcome = 2;
        } catch (const std::runtime_error&) {
            outcome = 1;
        }
    });
    EXPECT_TRUE(testsupport::SpinUntil([&] { return outcome != 0; }));
    worker.join();
    EXPECT_EQ(outcome, 1);
    // On the UI thread, the handler's exception passes straight out of ShowMessage.
    EXPECT_THROW(ShowMessage("on the ui thread"), std::runtime_error);
}

struct DefaultCase {
    const char* name;
    TMsgDlgButtons buttons;
    int answer;
};

void PrintTo(const DefaultCase& c, std::ostream* os) {
    *os << c.name;
}

// mrYes wins over mrNo and mrOk over mrCancel; of abort, retry and ignore, mrRetry is taken; with
// no buttons the answer is mrNone.
const DefaultCase defaultCases[] = {
    {"ok", mbOK, mrOk},
    {"yesNo", mbYes | mbNo, mrYes},
    {"okCancel", mbOK | mbCancel, mrOk},
    {"abortRetryIgnore", mbAbort | mbRetry | mbIgnore, mrRetry},
    {"none", 0, mrNone},
};

class MessageSeamDefault : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(MessageSeamDefault, WithoutHandlerTheFirstAffirmativeButtonIsTaken) {
    // A null handler, so the default answer is what comes back.
    HandlerScope scope(nullptr);
    EXPECT_EQ(ShowMessageBox("nobody is asked", {}, mtInformation, GetParam().buttons), GetParam().answer);
}

// The fourth argument names each instance after its case, such as ok or yesNo.
INSTANTIATE_TEST_SUITE_P(Buttons, MessageSeamDefault, ::testing::ValuesIn(defaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
