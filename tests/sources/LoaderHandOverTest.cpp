/*
 * Checks that when the window throws EConvertError at FadeIn, SetPicture or NormalizeImage, the
 * load ends in one way. The window has faded in, faded out exactly once after that, and then only
 * shows the failure text, hides the loading display and clears its current loader, in that order.
 * No history entry is added.
 */
#include "Exceptions.h"
#include "ImageLoader.h"
#include "LoaderTestSupport.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using loadertest::ColourPattern;
using loadertest::EncodeJpeg;
using loadertest::TestWindow;

// A window that cannot take the picture at one step of the hand-over.
class RefusingWindow : public TestWindow {
public:
    // An empty RefuseAt matches no step name, so by default nothing is refused.
    const char* RefuseAt = "";
    // The base call logs FadeIn and runs done before the refusal, so the throw comes after the
    // fade's callback.
    void FadeIn(std::function<void()> done) override {
        TestWindow::FadeIn(done);
        Refuse("FadeIn");
    }

protected:
    // Both steps throw before the base step runs.
    void SetPicture(const QImage& picture) override {
        Refuse("SetPicture");
        TestWindow::SetPicture(picture);
    }
    void NormalizeImage() override {
        Refuse("NormalizeImage");
        TestWindow::NormalizeImage();
    }

private:
    void Refuse(const char* step) {
        if (qstrcmp(step, RefuseAt) == 0)
            throw EConvertError(QStringLiteral("cannot take it"));
    }
};

class HandOverFailure : public ::testing::TestWithParam<const char*> {};

TEST_P(HandOverFailure, FadesTheWindowInAgainAndReportsTheFailure) {
    QTemporaryDir dir;
    const QString picture = dir.filePath("p.jpg");
    testsupport::WriteBytes(picture, EncodeJpeg(ColourPattern(120, 80), 90));
    RefusingWindow window;
    window.RefuseAt = GetParam();
    window.Load(picture);

    const QStringList& calls = window.Log->Calls;
    ASSERT_TRUE(calls.contains("FadeIn"));
    const qsizetype fadeOut = calls.indexOf("FadeOut");
    ASSERT_GE(fadeOut, 0) << "the window stays invisible";
    EXPECT_GT(fadeOut, calls.indexOf("FadeIn"));
    EXPECT_EQ(calls.count("FadeOut"), 1);
    // Nothing but these three calls, in this order, may follow the single FadeOut.
    EXPECT_EQ(calls.mid(fadeOut + 1), QStringList({"SetLoadingText", "HideLoading", "ClearCurLoader"}));
    EXPECT_EQ(window.LoadingText, "Loading failed.");
    EXPECT_TRUE(window.History.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Steps, HandOverFailure, ::testing::Values("FadeIn", "SetPicture", "NormalizeImage"));

} // namespace
