/*
 * Builds the about dialog: a white boxed panel holding the product name in large bold type, the
 * version line and a link label, with a default Close button below. FormCreate fills in the
 * version text at the end of construction. The link's three signals go to handlers that open the
 * label's own text through the shell and underline the label while the pointer is over it.
 */
#include "AboutForm.h"

#include "LinkLabel.h"
#include "Shell.h"
#include "WindowsStandIns.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TAboutForm::TAboutForm()
    : TSharedDialog(QStringLiteral("AboutForm"), QStringLiteral("About..."), QSize(303, 323)) {
    Panel1 = new QFrame;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Box);
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(white);

    Label1 = new QLabel(QStringLiteral("Glimmora"));
    Label1->setObjectName(QStringLiteral("Label1"));
    // Not installed here as a rule: asked for all the same, the nearest font stands in.
    QFont title(QStringLiteral("Segoe Script"));
    title.setPixelSize(27);
    title.setBold(true);
    Label1->setFont(title);
    Label1->setAlignment(Qt::AlignCenter);

    lVersion = new QLabel(QStringLiteral("Version 0.0.0"));
    lVersion->setObjectName(QStringLiteral("lVersion"));
    lVersion->setAlignment(Qt::AlignCenter);

    Label4 = new TLinkLabel(QStringLiteral("Label4"), ProjectAddress);
    Label4->setFont(TahomaFont(11));
    QPalette blue = Label4->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label4->setPalette(blue);
    Label4->setAlignment(Qt::AlignCenter);
    // Each lambda hands the label itself to its handler as the sender.
    connect(Label4, &TLinkLabel::Click, this, [this] { Label4Click(*Label4); });
    connect(Label4, &TLinkLabel::MouseEnter, this, [this] { Label4MouseEnter(*Label4); });
    connect(Label4, &TLinkLabel::MouseLeave, this, [this] { Label4MouseLeave(*Label4); });

    auto* panel = new QVBoxLayout(Panel1);
    panel->addStretch();
    panel->addWidget(Label1);
    panel->addWidget(lVersion);
    panel->addStretch();
    panel->addWidget(Label4);
    panel->addSpacing(8);

    Button1 = new QPushButton(QStringLiteral("Close"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1, 1);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);
    // Runs last, once lVersion has been created.
    FormCreate();
}

void TAboutForm::FormCreate() {
    lVersion->setText(QStringLiteral("Version ") + GetFileVersionText(15));
}

void TAboutForm::Label4Click(const QLabel& sender) {
    // The shown text is what gets opened, so the label's caption also serves as the address.
    shell::Launch(sender.text());
}

void TAboutForm::Label4MouseEnter(QLabel& sender) {
    // SetUnderlined also clears bold, italic and strike-out on the label.
    SetUnderlined(sender, true);
}

void TAboutForm::Label4MouseLeave(QLabel& sender) {
    SetUnderlined(sender, false);
}
