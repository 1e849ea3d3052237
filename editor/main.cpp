/*
 * Starts Qt, installs real dialogs and opens the editor on the arguments after the program name.
 */
#include "EditorForm.h"
#include "RealDialogs.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    InstallRealDialogs();
    oseditor::TForm1 form(QCoreApplication::arguments().mid(1));
    form.show();
    return app.exec();
}
