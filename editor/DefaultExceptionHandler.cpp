/*
 * Reports a failure in an error box: an Exception shows Message(), another std::exception shows
 * what() as local 8-bit text, and anything else a fixed line.
 */
#include "DefaultExceptionHandler.h"

#include "Exceptions.h"
#include "MessageSeam.h"

namespace oseditor {

void ShowException(const std::exception& error) {
    const auto* known = dynamic_cast<const Exception*>(&error);
    const QString text = known ? known->Message() : QString::fromLocal8Bit(error.what());
    ShowMessageBox(text, QString(), mtError, mbOK);
}

void HandleCurrentException() {
    try {
        // Must run inside a catch handler, because a bare rethrow with nothing in flight ends the
        // program.
        throw;
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowMessageBox(QStringLiteral("Unknown error"), QString(), mtError, mbOK);
    }
}

} // namespace oseditor
