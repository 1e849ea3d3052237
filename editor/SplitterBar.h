#pragma once

#include <QPointer>
#include <QWidget>

namespace oseditor {

// A thin bar that resizes the control above it while the mouse drags it; the control keeps the
// height it is given, and the layout follows at every move.
class TSplitterBar : public QWidget {
public:
    TSplitterBar(QWidget* resized, QWidget* parent = nullptr);

    // The height left to the controls below the bar while dragging.
    int MinRemaining = 60;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> FResized;
    int FStartY = 0;
    int FStartHeight = 0;
    int FStartBelow = 0;
    bool FDragging = false;
};

} // namespace oseditor
