#pragma once

#include <QPointer>
#include <QWidget>

namespace oseditor {

// A thin bar that resizes the control above it while the mouse drags it; the control keeps the
// height it is given, the layout follows at every move, and the controls below keep their least height.
class TSplitterBar : public QWidget {
public:
    TSplitterBar(QWidget* resized, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The height the controls below the bar need at least.
    int BelowMinimum() const;

    QPointer<QWidget> FResized;
    int FStartY = 0;
    int FStartHeight = 0;
    int FSpareBelow = 0;
    bool FDragging = false;
};

} // namespace oseditor
