/*
 * Passes the caller's form to the one modal-form seam. With no handler, Ask answers 0,
 * QDialog::Rejected.
 */
#include "ModalFormSeam.h"

#include "DialogSeam.h"

namespace {
TDialogSeam<TModalFormRequest, int> modalFormSeam;
}

TModalFormHandler SetModalFormHandler(TModalFormHandler handler) {
    return modalFormSeam.Set(std::move(handler));
}

int ExecuteModalForm(QDialog& form) {
    return modalFormSeam.Ask({&form});
}
