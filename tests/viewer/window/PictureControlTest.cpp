#include "Controls.h"
#include "ViewerFixture.h"

#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

const QColor Below(40, 160, 60); // what lies under the picture control

QImage Filled(int width, int height, QColor color, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    image.fill(color);
    return image;
}

// A shown form with a picture control over its background, painted as the window system gets it:
// what Qt leaves unpainted keeps what was there before.
class PictureOverForm {
public:
    PictureOverForm() {
        Form.setAutoFillBackground(true);
        QPalette palette = Form.palette();
        palette.setColor(QPalette::Window, Below);
        Form.setPalette(palette);
        Form.setGeometry(40, 40, 120, 100);
        Image.setGeometry(10, 10, 100, 80);
        Image.SetProportional(false);
        Image.SetPicture(Filled(50, 20, Qt::red));
        Form.show();
    }
    QImage Shown() const { return Form.screen()->grabWindow(Form.winId()).toImage(); }
    // Waits until the first picture covers the control on the screen.
    bool Painted() const {
        return viewertest::WaitFor([&] { return Shown().pixelColor(15, 15) == QColor(Qt::red); }, 5000);
    }
    // Waits until every pixel of the control that the picture does not draw shows what lies below.
    bool BelowShowsAroundThePicture() const {
        const QRect picture =
            Image.Picture().isNull() ? QRect() : Image.PictureRect().translated(Image.pos());
        return viewertest::WaitFor(
            [&] {
                const QImage shown = Shown();
                for (int y = Image.y(); y <= Image.geometry().bottom(); ++y)
                    for (int x = Image.x(); x <= Image.geometry().right(); ++x)
                        if (!picture.contains(x, y) && shown.pixelColor(x, y) != Below)
                            return false;
                return true;
            },
            2000);
    }
    QWidget Form;
    TImage Image{&Form, "Image1"};
};

struct UncoverCase {
    const char* name;
    std::function<void(TImage&)> change;
};
void PrintTo(const UncoverCase& c, std::ostream* os) {
    *os << c.name;
}

class UncoveredPicture : public ::testing::TestWithParam<UncoverCase> {};

// A picture that covered its whole control hid what lay below it, which was then left unpainted.
// Once the picture leaves part of the control uncovered, that part shows what lies below again.
TEST_P(UncoveredPicture, ShowsWhatLiesBelowWhereItDoesNotDraw) {
    PictureOverForm f;
    ASSERT_TRUE(f.Painted()) << "the picture covers first";
    GetParam().change(f.Image);
    ASSERT_TRUE(f.Image.Picture().isNull() || f.Image.PictureRect() != f.Image.rect())
        << "the case uncovers nothing";
    EXPECT_TRUE(f.BelowShowsAroundThePicture());
}

const UncoverCase uncoverCases[] = {
    {"KeepsItsProportions",
     [](TImage& i) {
         i.SetProportional(true);
     }},
    {"DrawnAtItsOwnSize",
     [](TImage& i) {
         i.SetStretch(false);
     }},
    {"SmallerPictureNotStretched",
     [](TImage& i) {
         i.SetStretch(false);
         i.SetPicture(Filled(30, 30, Qt::red));
     }},
    {"NoPicture",
     [](TImage& i) {
         i.SetPicture(QImage());
     }},
    {"ControlGrownPastAnUnstretchedPicture",
     [](TImage& i) {
         i.SetStretch(false);
         i.SetPicture(Filled(100, 80, Qt::red));
         i.resize(105, 85);
     }},
};
INSTANTIATE_TEST_SUITE_P(Table, UncoveredPicture, ::testing::ValuesIn(uncoverCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture with transparent parts lets what lies below show through them.
TEST(TransparentPicture, ShowsWhatLiesBelowThroughIt) {
    PictureOverForm f;
    ASSERT_TRUE(f.Painted());
    f.Image.SetPicture(Filled(50, 20, Qt::transparent, QImage::Format_ARGB32));
    EXPECT_TRUE(viewertest::WaitFor([&] { return f.Shown().pixelColor(50, 50) == Below; }, 2000));
}

} // namespace
