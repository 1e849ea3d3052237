#include "IniFile.h"
#include "TestSupport.h"
#include "WindowSettings.h"

#include <QTemporaryDir>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>

namespace {

// One key of a window's section: a value as the single-key writers store it, and the setting it
// stands for (none for a key that is written only).
struct KeyCase {
    const QString& key;
    QVariant value;
    std::function<void(TWindowSettings&)> set;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.key.toStdString();
}

void WriteValue(TIniFile& ini, const QString& section, const QString& key, const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        ini.WriteBool(section, key, value.toBool());
        break;
    case QMetaType::Int:
        ini.WriteInteger(section, key, value.toInt());
        break;
    default:
        ini.WriteString(section, key, value.toString());
    }
}

QString StoredText(const QVariant& value) {
    return value.typeId() == QMetaType::Bool ? QString(value.toBool() ? "1" : "0") : value.toString();
}

const QString captionFontSize = TWindowSettings::KeyCaptionFont + "Size";

// Every value differs from the default, so a key read into another setting shows.
const KeyCase keyCases[] = {
    {TWindowSettings::KeyRealSize, true,
     [](TWindowSettings& s) {
         s.RealSize = true;
     }},
    {TWindowSettings::KeyRandomOrder, true,
     [](TWindowSettings& s) {
         s.RandomOrder = true;
     }},
    {TWindowSettings::KeyCaptionVisible, false,
     [](TWindowSettings& s) {
         s.CaptionVisible = false;
     }},
    {TWindowSettings::KeyLoadingVisible, false,
     [](TWindowSettings& s) {
         s.LoadingVisible = false;
     }},
    {captionFontSize, 13,
     [](TWindowSettings& s) {
         s.CaptionFont.Size = 13;
     }},
    {TWindowSettings::KeyImageWidth, 401,
     [](TWindowSettings& s) {
         s.ImageWidth = 401;
     }},
    {TWindowSettings::KeyImageHeight, 301,
     [](TWindowSettings& s) {
         s.ImageHeight = 301;
     }},
    {TWindowSettings::KeyFrameWidth, 3,
     [](TWindowSettings& s) {
         s.FrameWidth = 3;
     }},
    {TWindowSettings::KeyImageFrame, QString("/f/Glass"),
     [](TWindowSettings& s) {
         s.ImageFrame = "/f/Glass";
     }},
    {TWindowSettings::KeyMaxBlendValue, 128,
     [](TWindowSettings& s) {
         s.MaxBlendValue = 128;
     }},
    {TWindowSettings::KeyFrameColor, 65280,
     [](TWindowSettings& s) {
         s.FrameColor = 65280;
     }},
    {TWindowSettings::KeyInterval, 45,
     [](TWindowSettings& s) {
         s.Interval = 45;
     }},
    {TWindowSettings::KeyStayOnTop, true,
     [](TWindowSettings& s) {
         s.StayOnTop = true;
     }},
    {TWindowSettings::KeyTop, -10,
     [](TWindowSettings& s) {
         s.Top = -10;
     }},
    {TWindowSettings::KeyLeft, 700,
     [](TWindowSettings& s) {
         s.Left = 700;
     }},
    {TWindowSettings::KeyCaption, QString("typed"), nullptr},
};

class WindowSettingsKey : public ::testing::TestWithParam<KeyCase> {
protected:
    QString List() const { return dir.path() + "/list.ini"; }
    QTemporaryDir dir;
};

// A key written on its own (as a gesture or a command stores it) is read back into its setting
// and no other.
TEST_P(WindowSettingsKey, WrittenAloneIsReadIntoItsOwnSetting) {
    const KeyCase& c = GetParam();
    {
        TIniFile ini(List());
        WriteValue(ini, "7", c.key, c.value);
    }
    TWindowSettings expected;
    if (c.set)
        c.set(expected);
    EXPECT_EQ(TWindowSettings::Read(TIniFile(List()), "7"), expected);
}

// The whole section written holds each setting under the same key, as the single-key writers
// store it, and leaves the key that is written only as it was.
TEST_P(WindowSettingsKey, WrittenWholeHoldsTheSettingUnderItsKey) {
    const KeyCase& c = GetParam();
    TWindowSettings s;
    {
        TIniFile ini(List());
        if (c.set)
            c.set(s);
        else
            WriteValue(ini, "7", c.key, c.value);
        s.Write(ini, "7");
    }
    const TIniFile read(List());
    EXPECT_EQ(read.ReadString("7", c.key, "<none>"), StoredText(c.value));
    EXPECT_EQ(TWindowSettings::Read(read, "7"), s);
}

INSTANTIATE_TEST_SUITE_P(Table, WindowSettingsKey, ::testing::ValuesIn(keyCases));

} // namespace
