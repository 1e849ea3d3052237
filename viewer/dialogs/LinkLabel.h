#pragma once

#include <QLabel>

// A label used as a link: a hand cursor, and a click, the pointer coming and the pointer going as
// signals, so the dialog decides what each does.
class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    TLinkLabel(const QString& name, const QString& text, QWidget* parent = nullptr);

signals:
    void Click();
    void MouseEnter();
    void MouseLeave();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

// The label's font with the underline alone as its style, or with no style.
void SetUnderlined(QLabel& label, bool underlined);
