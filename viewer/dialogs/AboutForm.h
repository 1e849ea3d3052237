#pragma once

#include "SharedDialog.h"

class QFrame;
class QLabel;
class QPushButton;
class TLinkLabel;

// The project's web page, shown and opened by the about box's link.
inline const QString ProjectAddress = QStringLiteral("https://glimmora.example.org/");

// "About...": the product name, the program's version, the link to the project's page and "Close".
class TAboutForm : public TSharedDialog {
    Q_OBJECT
public:
    TAboutForm();

    QFrame* Panel1;
    QLabel* Label1;
    QLabel* lVersion;
    TLinkLabel* Label4;
    QPushButton* Button1;

    void FormCreate();
    void Label4Click(const QLabel& sender);
    void Label4MouseEnter(QLabel& sender);
    void Label4MouseLeave(QLabel& sender);
};
