/*
 * Reads and writes a window's list.ini section key by key and fits the values read to the desktop.
 * Read starts from the defaults, so a missing key keeps its default. ClampToDesktop then works
 * only in memory, on what Read returned.
 */
#include "WindowSettings.h"

#include "Fitting.h"
#include "FontIni.h"
#include "IniFile.h"

#include <algorithm>
#include <climits>

namespace {

// X11 addresses windows in signed 16-bit coordinates.
const QRect LargestDesktop(0, 0, 32767, 32767);

} // namespace

TFont TWindowSettings::DefaultCaptionFont() {
    TFont font;
    font.Name = QStringLiteral("Tahoma");
    font.CharSet = 1;
    font.Color = clWhite;
    font.Size = 8;
    font.Style = fsBold;
    return font;
}

TWindowSettings TWindowSettings::Read(const TIniFile& ini, const QString& section) {
    TWindowSettings s;
    s.RealSize = ini.ReadBool(section, KeyRealSize, s.RealSize);
    s.RandomOrder = ini.ReadBool(section, KeyRandomOrder, s.RandomOrder);
    s.CaptionVisible = ini.ReadBool(section, KeyCaptionVisible, s.CaptionVisible);
    s.LoadingVisible = ini.ReadBool(section, KeyLoadingVisible, s.LoadingVisible);
    LoadFontFromIni(ini, section, KeyCaptionFont, s.CaptionFont);
    s.ImageWidth = ini.ReadInteger(section, KeyImageWidth, s.ImageWidth);
    s.ImageHeight = ini.ReadInteger(section, KeyImageHeight, s.ImageHeight);
    s.FrameWidth = ini.ReadInteger(section, KeyFrameWidth, s.FrameWidth);
    s.ImageFrame = ini.ReadString(section, KeyImageFrame, s.ImageFrame);
    s.MaxBlendValue = ini.ReadInteger(section, KeyMaxBlendValue, s.MaxBlendValue);
    s.FrameColor = ini.ReadInteger(section, KeyFrameColor, s.FrameColor);
    s.Interval = ini.ReadInteger(section, KeyInterval, s.Interval);
    s.StayOnTop = ini.ReadBool(section, KeyStayOnTop, s.StayOnTop);
    s.Top = ini.ReadInteger(section, KeyTop, s.Top);
    s.Left = ini.ReadInteger(section, KeyLeft, s.Left);
    return s;
}

void TWindowSettings::ClampToDesktop(QRect desktop) {
    if (desktop.isEmpty())
        desktop = LargestDesktop;
    const int width = desktop.width();
    const int height = desktop.height();
    const QSize box = FitBoxInside(QSize(ImageWidth, ImageHeight), desktop.size());
    ImageWidth = box.width();
    ImageHeight = box.height();
    // Half the shorter side, so the frame's two sides fit: 1920 x 1080 allows up to 540.
    FrameWidth = std::clamp(FrameWidth, 0, std::min(width, height) / 2);
    // For a desktop at 0, 0 of 1920 x 1080, Left stays within -1920 .. 1919 and Top within -1080
    // .. 1079.
    Left = std::clamp(Left, desktop.left() - width, desktop.right());
    Top = std::clamp(Top, desktop.top() - height, desktop.bottom());
    // E.g. a desktop 1080 px high allows at most 270 pt.
    CaptionFont.Size = std::min(CaptionFont.Size, height / 4); // points: a line a third of the height
}

void TWindowSettings::Write(TIniFile& ini, const QString& section) const {
    // Starting from the properties dialog's keys, each key is written in turn; a failed write
    // raises before the keys after it are written.
    ini.WriteInteger(section, KeyInterval, Interval);
    ini.WriteInteger(section, KeyMaxBlendValue, MaxBlendValue);
    ini.WriteBool(section, KeyRealSize, RealSize);
    SaveFontToIni(ini, section, KeyCaptionFont, CaptionFont);
    ini.WriteInteger(section, KeyFrameColor, FrameColor);
    ini.WriteInteger(section, KeyFrameWidth, FrameWidth);
    ini.WriteBool(section, KeyRandomOrder, RandomOrder);
    ini.WriteBool(section, KeyCaptionVisible, CaptionVisible);
    ini.WriteBool(section, KeyLoadingVisible, LoadingVisible);
    ini.WriteString(section, KeyImageFrame, ImageFrame);
    ini.WriteInteger(section, KeyImageWidth, ImageWidth);
    ini.WriteInteger(section, KeyImageHeight, ImageHeight);
    ini.WriteBool(section, KeyStayOnTop, StayOnTop);
    ini.WriteInteger(section, KeyTop, Top);
    ini.WriteInteger(section, KeyLeft, Left);
}

QSize FitBoxInside(QSize box, QSize limit) {
    // In 64 bits, so the cross products below cannot overflow for any int sides.
    const qint64 w = std::max(box.width(), 0);
    const qint64 h = std::max(box.height(), 0);
    const qint64 lw = std::max(limit.width(), 0);
    const qint64 lh = std::max(limit.height(), 0);
    if (w <= lw && h <= lh)
        return QSize(int(w), int(h));
    const auto scaled = [](qint64 side, qint64 to, qint64 from) {
        // A side that would round to 0 becomes 1; a side of 0 stays 0.
        return side == 0 ? 0 : std::max<qint64>(1, DivideRoundHalfEven(side * to, from));
    };
    // The side that overflows most: w / lw > h / lh, compared without division.
    if (w * lh >= h * lw)
        return QSize(int(lw), int(std::min(lh, scaled(h, lw, w))));
    return QSize(int(std::min(lw, scaled(w, lh, h))), int(lh));
}

int IntervalMilliseconds(int seconds) {
    if (seconds <= 0)
        return 0;
    const qint64 ms = qint64(seconds) * 1000;
    // E.g. 3,000,000 s is 3,000,000,000 ms, above INT_MAX, so INT_MAX; any interval above
    // 2,147,483 s is held there.
    return ms > INT_MAX ? INT_MAX : int(ms);
}
