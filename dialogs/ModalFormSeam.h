#pragma once

#include <functional>

class QDialog;

// The program's own modal forms (properties, options, about) are shown through this seam: the
// program shows them modally, tests fill them in and close them at once. Without a handler the form
// is not shown and counts as cancelled.

struct TModalFormRequest {
    QDialog* Form = nullptr; // owned by the caller, with its owner window as parent
};
// The form's result: QDialog::Accepted or QDialog::Rejected.
using TModalFormHandler = std::function<int(const TModalFormRequest&)>;
TModalFormHandler SetModalFormHandler(TModalFormHandler handler);

int ExecuteModalForm(QDialog& form);
