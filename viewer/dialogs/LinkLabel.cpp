/*
 * Implements the link label: plain text under a hand cursor. A left-button release inside the
 * label becomes Click, and the pointer coming in or going out becomes MouseEnter or MouseLeave.
 * Each signal is sent before the base class handles the event.
 */
#include "LinkLabel.h"

#include <QMouseEvent>

TLinkLabel::TLinkLabel(const QString& name, const QString& text, QWidget* parent) : QLabel(text, parent) {
    setObjectName(name);
    // As plain text, the caption is shown just as given and never read as markup.
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Disabled, a label gets no mouse events at all, so the link stays unreachable.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
    QLabel::mouseReleaseEvent(event);
}

void TLinkLabel::enterEvent(QEnterEvent* event) {
    emit MouseEnter();
    QLabel::enterEvent(event);
}

void TLinkLabel::leaveEvent(QEvent* event) {
    emit MouseLeave();
    QLabel::leaveEvent(event);
}

void SetUnderlined(QLabel& label, bool underlined) {
    QFont font = label.font();
    font.setBold(false);
    font.setItalic(false);
    font.setStrikeOut(false);
    font.setUnderline(underlined);
    label.setFont(font);
}
