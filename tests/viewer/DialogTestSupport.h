#pragma once

#include "ModalFormSeam.h"

#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QMap>
#include <QMouseEvent>
#include <QWidget>
#include <functional>

namespace viewertest {

// A left click as the user makes it: press and release inside the widget. A disabled widget takes
// neither, as on the screen.
inline void Click(QWidget& widget) {
    const QPointF at(2, 2);
    const QPointF global = widget.mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

// Every file under a folder with its bytes, to tell that nothing was written.
inline QMap<QString, QByteArray> FilesUnder(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files[path] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    return files;
}

// Answers the program's modal forms: each is shown (as the user sees it), the test acts on it and
// closes it, and the form's own result is the answer.
class ModalFormAnswer {
public:
    explicit ModalFormAnswer(std::function<void(QDialog&)> act) {
        previous = SetModalFormHandler([this, act](const TModalFormRequest& request) {
            shown << request.Form;
            parents << request.Form->parentWidget();
            modal << request.Form->isModal();
            request.Form->setResult(QDialog::Rejected);
            request.Form->show();
            act(*request.Form);
            request.Form->hide();
            return request.Form->result();
        });
    }
    ~ModalFormAnswer() { SetModalFormHandler(previous); }
    ModalFormAnswer(const ModalFormAnswer&) = delete;
    ModalFormAnswer& operator=(const ModalFormAnswer&) = delete;

    QList<QDialog*> shown;
    QList<QWidget*> parents;
    QList<bool> modal;

private:
    TModalFormHandler previous;
};

} // namespace viewertest
