#include "EditorForm.h"
#include "SystemDialogs.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    oseditor::InstallSystemDialogs();
    oseditor::TForm1 form(QCoreApplication::arguments().mid(1));
    form.show();
    return app.exec();
}
