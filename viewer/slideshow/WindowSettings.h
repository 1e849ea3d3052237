#pragma once

#include "Font.h"
#include "VclColor.h"

#include <QFlags>
#include <QRect>
#include <QSize>
#include <QString>

class TIniFile;

// The settings of one picture window as its list.ini section holds them, with the defaults a
// window restored from a section without keys gets. The one place that names the section's keys.
struct TWindowSettings {
    static inline const QString KeyRealSize = QStringLiteral("RealSize");
    static inline const QString KeyRandomOrder = QStringLiteral("RandomOrder");
    static inline const QString KeyCaptionVisible = QStringLiteral("CaptionVisible");
    static inline const QString KeyLoadingVisible = QStringLiteral("LoadingVisible");
    // The prefix of the caption font's keys ("CaptionFontName", ...).
    static inline const QString KeyCaptionFont = QStringLiteral("CaptionFont");
    static inline const QString KeyImageWidth = QStringLiteral("ImageWidth");
    static inline const QString KeyImageHeight = QStringLiteral("ImageHeight");
    static inline const QString KeyFrameWidth = QStringLiteral("FrameWidth");
    static inline const QString KeyImageFrame = QStringLiteral("ImageFrame");
    static inline const QString KeyMaxBlendValue = QStringLiteral("MaxBlendValue");
    static inline const QString KeyFrameColor = QStringLiteral("FrameColor");
    static inline const QString KeyInterval = QStringLiteral("Interval");
    static inline const QString KeyStayOnTop = QStringLiteral("StayOnTop");
    static inline const QString KeyTop = QStringLiteral("Top");
    static inline const QString KeyLeft = QStringLiteral("Left");
    // The caption editor's text. Written only: the next caption shown is the picture's own again
    // (or its file name), so no setting holds it.
    static inline const QString KeyCaption = QStringLiteral("Caption");

    bool RealSize = false;
    bool RandomOrder = false;
    bool CaptionVisible = true;
    bool LoadingVisible = true;
    TFont CaptionFont = DefaultCaptionFont();
    int ImageWidth = 320;
    int ImageHeight = 240;
    int FrameWidth = 8;
    QString ImageFrame; // '' = the plain frame
    int MaxBlendValue = 255;
    TColor FrameColor = clSilver;
    int Interval = 30; // seconds
    bool StayOnTop = false;
    int Top = 0;
    int Left = 0;

    // White bold "Tahoma" 8 pt.
    static TFont DefaultCaptionFont();
    // Every key read with the default above, as the section holds it; the caption font keys start
    // with "CaptionFont".
    static TWindowSettings Read(const TIniFile& ini, const QString& section);
    // Brings every size and position within what the desktop (the union of the screens) can show,
    // so that no later sum or product can overflow and no control grows past the screen: the
    // picture area fitted inside the desktop with the proportions it has, a frame whose two sides
    // fit in it, the top-left corner at most one desktop's size outside it, the caption font's line
    // a third of the desktop's height at most. An empty desktop stands for the largest one the
    // window system can address. For the display only: what is stored stays as it is.
    void ClampToDesktop(QRect desktop);
    // Every key: first those the properties dialog saves, in its order, then the picture size, the
    // stay-on-top switch and the place. Raises EIniFileException when the file cannot be written.
    void Write(TIniFile& ini, const QString& section) const;
    bool operator==(const TWindowSettings&) const = default;
};

// The settings a window shows at once while the properties dialog previews them, before they are
// saved. Applied in this order (TForm1::ApplyLookSettings): the frame folder before the width, as a
// picture frame sets the width from its corner tile.
enum class TLookSetting {
    CaptionFont = 0x01,
    FrameColor = 0x02,
    ImageFrame = 0x04,
    FrameWidth = 0x08,
    CaptionVisible = 0x10,
    LoadingVisible = 0x20,
    Opacity = 0x40, // the opacity shown, MaxBlendValue; the window rests at its own until saved
};
Q_DECLARE_FLAGS(TLookSettings, TLookSetting)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLookSettings)
constexpr TLookSettings AllLookSettings = TLookSettings::fromInt(0x7F);

// The box inside the limit, keeping its proportions: the box itself when it fits; else the side that
// overflows most takes the limit's and the other follows, rounded (halves to the even neighbour),
// never 0 unless it was. A side that is not positive counts as 0.
QSize FitBoxInside(QSize box, QSize limit);

// The slideshow interval in milliseconds; 0 (the timer never ticks) for an interval that is not
// positive, and at most what a timer can count.
int IntervalMilliseconds(int seconds);
