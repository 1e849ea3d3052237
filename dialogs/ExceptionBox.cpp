/*
 * Guarded catches anything a handler throws; HandleCurrentException rethrows it to sort it by
 * type; ShowException puts its text in an error box.
 */
#include "ExceptionBox.h"

#include "Exceptions.h"
#include "MessageSeam.h"

void ShowException(const std::exception& error, QWidget* owner) {
    const auto* known = dynamic_cast<const Exception*>(&error);
    const QString text = known ? known->Message() : QString::fromLocal8Bit(error.what());
    ShowMessageBox({text, QString(), mtError, mbOK, owner});
}

void HandleCurrentException(QWidget* owner) {
    try {
        // Rethrows the exception in flight so the catches below can tell a std::exception from
        // anything else.
        throw;
    } catch (const std::exception& error) {
        ShowException(error, owner);
    } catch (...) {
        ShowMessageBox({QStringLiteral("Unknown error"), QString(), mtError, mbOK, owner});
    }
}

void Guarded(QWidget* owner, const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        HandleCurrentException(owner);
    }
}
