#include "PlayItem.h"

#include "ImageLoader.h"
#include "LoaderTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using loadertest::ColourPattern;
using loadertest::EncodeJpeg;
using loadertest::TestWindow;

// The loader takes an item for what the playlist says it is, even where two kinds would fit.
struct AgreeCase {
    const char* name;
    const char* folder; // made as a folder holding one picture
    TItemKind kind;
    bool shown; // the picture inside was handed over
};

void PrintTo(const AgreeCase& c, std::ostream* os) {
    *os << c.name;
}

const AgreeCase agreeCases[] = {
    {"plainFolder", "pics", TItemKind::Folder, true},
    {"folderNamedLikeAScript", "pics.script", TItemKind::Script, false},
    {"folderNamedLikeAPicture", "pics.jpg", TItemKind::Folder, true},
};

class LoaderAndPlaylist : public ::testing::TestWithParam<AgreeCase> {};

TEST_P(LoaderAndPlaylist, AgreeOnTheKindOfAnItem) {
    const AgreeCase& c = GetParam();
    QTemporaryDir dir;
    const QString folder = dir.filePath(QString::fromUtf8(c.folder));
    ASSERT_TRUE(QDir().mkpath(folder));
    testsupport::WriteBytes(folder + "/p.jpg", EncodeJpeg(ColourPattern(60, 40), 90));
    ASSERT_EQ(ItemKind(folder), c.kind);

    TestWindow window;
    window.Load(folder);
    EXPECT_EQ(window.ImageURL == folder + "/p.jpg", c.shown);
    EXPECT_EQ(window.LoadingText == "Loading failed.", !c.shown);
}

INSTANTIATE_TEST_SUITE_P(Items, LoaderAndPlaylist, ::testing::ValuesIn(agreeCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
