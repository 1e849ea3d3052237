#pragma once

#include "VclColor.h"

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QWidget>

// A rectangle filled with its brush colour and outlined by a 1-pixel pen.
class TShape : public QWidget {
    Q_OBJECT
public:
    TShape(QWidget* parent, const QString& name);

    TColor BrushColor() const { return FBrushColor; }
    void SetBrushColor(TColor color);
    TColor PenColor() const { return FPenColor; }
    void SetPenColor(TColor color);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TColor FBrushColor = clWhite;
    TColor FPenColor = clBlack;
};

// A picture shown over the control's area: stretched (keeping its proportions when Proportional
// is on) and centred.
class TImage : public QWidget {
    Q_OBJECT
public:
    TImage(QWidget* parent, const QString& name);

    const QImage& Picture() const { return FPicture; }
    void SetPicture(const QImage& picture);
    // Where the picture is drawn in the control.
    QRect PictureRect() const;
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);
    bool Proportional() const { return FProportional; }
    void SetProportional(bool value);
    bool Center() const { return FCenter; }
    void SetCenter(bool value);

signals:
    void DoubleClick();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    void Changed();
    void MarkOpaque();

    QImage FPicture;
    bool FStretch = true;
    bool FProportional = true;
    bool FCenter = true;
};

// A caption line: transparent, sized to its text, drawn without smoothing when asked.
class TLabel : public QLabel {
    Q_OBJECT
public:
    TLabel(QWidget* parent, const QString& name, const QString& text);

    // Sets the text and takes the size of it, cut to the screen's width.
    void SetCaption(const QString& text);
    void SetFontColor(TColor color);
    TColor FontColor() const { return FFontColor; }
    void AdjustBounds();
    // Off: the label's background colour (clBlue) is painted behind its text.
    bool Transparent() const { return !autoFillBackground(); }
    void SetTransparent(bool value);
    // The text as the label draws it, on a transparent picture of the label's size. Kept until the
    // text, font, colours, size or state change: a caption is drawn once a picture, not at each paint.
    const QImage& TextImage() const;

signals:
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString FCaption; // the whole text; the label shows as much as the screen holds
    TColor FFontColor = clBlack;
    // What the label was last sized for: a window sets its captions several times a picture,
    // mostly to the text they hold.
    struct TSizedFor {
        QString Caption;
        QFont Font;
        int ScreenWidth = -1;
        bool operator==(const TSizedFor&) const = default;
    } FSizedFor;
    struct TDrawnFor {
        QString Text;
        QFont Font;
        qint64 Palette = 0;
        QSize Size;
        bool Enabled = true;
        int Alignment = 0;
        int Dpi = 0;
        bool operator==(const TDrawnFor&) const = default;
    };
    mutable TDrawnFor FDrawnFor;
    mutable QImage FTextImage;
};
