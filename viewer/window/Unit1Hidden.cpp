#include "ExceptionBox.h"
#include "GlimmoraProgram.h"
#include "IniFile.h"
#include "ProcessValues.h"
#include "Unit1.h"

#include <QCoreApplication>
#include <QThread>
#include <utility>

// ---- show-one mode ----

TTimer* TForm1::ShowOneTimer() {
    // The program's, not the first window's: that window may be removed while the mode is on.
    std::unique_ptr<TTimer>& timer = Program().ShowOneTimer;
    if (!timer) {
        timer = std::make_unique<TTimer>(nullptr, QStringLiteral("EnumTimer"), 5000, false);
        QObject::connect(timer.get(), &TTimer::Timer, timer.get(),
                         [] { Guarded(nullptr, [] { EnumTimerTimer(); }); });
    }
    return timer.get();
}

void TForm1::aShowOneExecute() {
    TTimer* timer = ShowOneTimer();
    timer->SetEnabled(!timer->Enabled());
    if (timer->Enabled()) {
        for (int i = 1; i < Program().WindowList.size(); ++i)
            Program().WindowList.at(i)->hide();
    } else {
        for (TForm1* window : Program().WindowList) {
            window->SetAlphaBlendValue(255);
            window->show();
        }
    }
}

namespace {

// One step of opacity at a time, each followed by the step delay and the pending events; stops
// when the window goes meanwhile.
void FadeStepwise(const QPointer<TForm1>& window, int from, int to) {
    const int by = from <= to ? 1 : -1;
    for (int value = from; window; value += by) {
        window->SetAlphaBlendValue(value);
        if (const auto delay = Program().ShowOneStepDelay; delay.count() > 0)
            QThread::msleep(delay.count());
        QCoreApplication::processEvents();
        if (value == to)
            break;
    }
}

} // namespace

std::chrono::milliseconds TForm1::SetShowOneStepDelay(std::chrono::milliseconds delay) {
    return std::exchange(Program().ShowOneStepDelay, delay);
}

void TForm1::EnumTimerTimer() {
    TTimer* timer = ShowOneTimer();
    timer->SetEnabled(false);
    QList<QPointer<TForm1>> windows;
    for (TForm1* window : Program().WindowList)
        windows << window;
    // With none visible the first one comes next.
    qsizetype next = 0;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const QPointer<TForm1>& window = windows.at(i);
        if (!window || !window->isVisible())
            continue;
        FadeStepwise(window, window->AlphaBlendValue(), 0);
        if (window)
            window->hide();
        next = i + 1 < windows.size() ? i + 1 : 0;
    }
    if (next < windows.size()) {
        const QPointer<TForm1> window = windows.at(next);
        if (window) {
            window->SetAlphaBlendValue(0);
            window->show();
            FadeStepwise(window, 0, 255);
        }
    }
    timer->SetEnabled(true);
}

// ---- caption editor ----

void TForm1::aEditLabelExecute() {
    Label1->hide();
    Edit1->move(Edit1->x(), Label1->y());
    Edit1->setText(Label1->text());
    Edit1->show();
    Edit1->setFocus();
    RefreshShape();
}

void TForm1::Edit1KeyDown(int Key) {
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        const QString text = Edit1->text();
        // Stored, never read back: the typed caption lasts until the next picture's replaces it.
        if (Program().ListIni)
            Program().ListIni->WriteString(ID, TWindowSettings::KeyCaption, text);
        Label1->SetCaption(text);
        Edit1Exit();
    } else if (Key == Qt::Key_Escape) {
        Edit1Exit();
    }
}

void TForm1::Edit1Exit() {
    if (Edit1->isHidden())
        return;
    Edit1->hide();
    Label1->show();
    RefreshShape();
}
