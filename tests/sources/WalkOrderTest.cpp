/*
 * Walks temporary folders with TEnumFiles::GetFiles and checks the order and numbers it reports,
 * then checks that a TImageCache count leaves out a file deleted in mid-walk. WalkDirect records
 * each reported path, relative to the root, with its number. It can run a hook inside the
 * callback, so a test can change the folder between two reports. Paths drops the numbers, for
 * tests that only check order. MessageRecorder answers every message box and keeps its text, so a
 * test can check that none was raised.
 */
#include "EnumFiles.h"
#include "ImageCache.h"
#include "TestSupport.h"
#include "WalkTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using walktest::MessageRecorder;
using walktest::SpinUntil;

namespace {

struct Seen {
    QString path;
    int num;
};

// Paths are made relative to the root so the expectations do not depend on where the temporary
// folder lives. The hook runs after the entry is recorded, while the walk is still going on.
std::vector<Seen> WalkDirect(const QString& root, const std::function<void(const QString&)>& hook = {}) {
    std::vector<Seen> seen;
    TEnumFiles::GetFiles(root, [&](const QString& path, int num, const TSearchRec&, bool&) {
        seen.push_back({QDir(root).relativeFilePath(path), num});
        if (hook)
            hook(path);
    });
    return seen;
}

QStringList Paths(const std::vector<Seen>& seen) {
    QStringList paths;
    for (const Seen& s : seen)
        paths.append(s.path);
    return paths;
}

struct OrderCase {
    const char* name;
    std::vector<const char*> created; // in this order; a trailing "/" makes a folder
    std::vector<const char*> walked;  // files in the order reported
    // The number reported with each walked file, in the same order as walked.
    std::vector<int> numbers;
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

// By these rows, names are ordered with case ignored, and ties are broken uppercase first ("A.jpg"
// before "a.JPG"). Digits compare as characters ("10.jpg" before "9.jpg"). In the folder row, the
// files inside m are numbered from 1, and z.jpg after the folder gets 4.
const OrderCase orderCases[] = {
    {"byNameNotByCreation",
     {"m.jpg", "b.jpg", "z.jpg", "a.jpg", "k.jpg"},
     {"a.jpg", "b.jpg", "k.jpg", "m.jpg", "z.jpg"},
     {1, 2, 3, 4, 5}},
    {"caseIgnoredThenRegarded",
     {"b.jpg", "B.jpg", "a.JPG", "C.jpg", "A.jpg"},
     {"A.jpg", "a.JPG", "B.jpg", "b.jpg", "C.jpg"},
     {1, 2, 3, 4, 5}},
    {"digitsAsText",
     {"10.jpg", "9.jpg", "1.jpg", "100.jpg"},
     {"1.jpg", "10.jpg", "100.jpg", "9.jpg"},
     {1, 2, 3, 4}},
    {"foldersInNameOrderAmongFilesAndCountedOn",
     {"z.jpg", "m/", "m/y.jpg", "m/c.jpg", "b.jpg"},
     {"b.jpg", "m/c.jpg", "m/y.jpg", "z.jpg"},
     {1, 1, 2, 4}},
};

class WalkOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(WalkOrder, EachFolderComesInNameOrderWhateverTheOrderOfCreation) {
    const OrderCase& c = GetParam();
    QTemporaryDir temp;
    const QString root = temp.path();
    for (const char* item : c.created) {
        const QString path = root + "/" + QString::fromUtf8(item);
        // A created item with a trailing slash keeps it in the joined path, so it is made as a
        // folder.
        if (path.endsWith('/'))
            ASSERT_TRUE(QDir().mkpath(path));
        else
            testsupport::WriteBytes(path, "x");
    }
    const std::vector<Seen> seen = WalkDirect(root);
    QStringList expected;
    for (const char* p : c.walked)
        expected.append(QString::fromUtf8(p));
    EXPECT_EQ(Paths(seen), expected);
    std::vector<int> numbers;
    for (const Seen& s : seen)
        numbers.push_back(s.num);
    EXPECT_EQ(numbers, c.numbers);
}

// Names each instance after its case, which is why the case names are plain identifiers.
INSTANTIATE_TEST_SUITE_P(Folders, WalkOrder, ::testing::ValuesIn(orderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WalkOrder, AFileAddedLaterTakesItsPlaceByNameAndTheOthersKeepTheirOrder) {
    QTemporaryDir temp;
    for (const char* name : {"d.jpg", "f.jpg", "b.jpg"})
        testsupport::WriteBytes(temp.path() + "/" + name, "x");
    EXPECT_EQ(Paths(WalkDirect(temp.path())), QStringList({"b.jpg", "d.jpg", "f.jpg"}));
    // The file is added after a first walk, and the second walk must still report it in name
    // order.
    testsupport::WriteBytes(temp.path() + "/c.jpg", "x");
    EXPECT_EQ(Paths(WalkDirect(temp.path())), QStringList({"b.jpg", "c.jpg", "d.jpg", "f.jpg"}));
}

TEST(WalkOrder, AFileGoneBeforeItIsReportedIsSkippedQuietly) {
    QTemporaryDir temp;
    MessageRecorder messages;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        testsupport::WriteBytes(temp.path() + "/" + name, "x");
    // The hook deletes b.jpg once a.jpg is reported, so b.jpg disappears before the walk reaches
    // it.
    const std::vector<Seen> seen = WalkDirect(temp.path(), [&](const QString& path) {
        if (path.endsWith("/a.jpg"))
            QFile::remove(temp.path() + "/b.jpg");
    });
    EXPECT_EQ(Paths(seen), QStringList({"a.jpg", "c.jpg"}));
    // No recorded text means no message box was raised for the vanished file.
    EXPECT_TRUE(messages.Texts().isEmpty());
}

// A save during a count, which deletes a file the count has listed but not yet sized, is no
// error: the file is left out and nobody is asked anything.
TEST(CacheCount, AFileGoneBetweenListingAndSizingIsSkippedWithoutAMessage) {
    QTemporaryDir temp;
    const QString dir = temp.path() + "/RaceCache";
    MessageRecorder messages;
    // "a" is walked first and holds a broken link, whose message box holds the walk while the
    // root's other entries are listed already.
    QDir().mkpath(dir + "/a");
    // A relative link to a target that does not exist, so the link is dangling.
    ASSERT_EQ(symlink("gone", QFile::encodeName(dir + "/a/link").constData()), 0);
    // 10 bytes, so a size of 4 + 3 shows this file was not counted.
    testsupport::WriteBytes(dir + "/zfile", QByteArray(10, 'z'));
    testsupport::WriteBytes(dir + "/zkept", QByteArray(4, 'k'));

    auto cache = std::make_unique<TImageCache>(dir);
    cache->SetEnabled(true);
    // A first count runs to its end before any box is answered specially. Disabling and then
    // enabling starts the second count, in which the race happens.
    ASSERT_TRUE(SpinUntil([&] { return cache->Ready() && !cache->Counting(); }));
    cache->SetEnabled(false);

    // Returning false makes the recorder answer OK instead of throwing.
    messages.RaiseFor = [&](const QString&) {
        // Meanwhile a save writes its file and the first listed file disappears.
        QFile::remove(dir + "/zfile");
        cache->SaveFromStream("new", "http://h/n.jpg");
        return false;
    };
    cache->SetEnabled(true);
    ASSERT_TRUE(SpinUntil([&] { return !cache->Counting(); }));
    const QString linkMessage = "Error in getfiles with " + dir + "/a/link";
    // The recorder exists from the start, so the dangling link's box is recorded once for each of
    // the two counts.
    EXPECT_EQ(messages.Texts(), QStringList({linkMessage, linkMessage}));
    EXPECT_TRUE(cache->Enabled());
    // 4 is zkept's size and 3 is the length of the text the save wrote.
    EXPECT_EQ(cache->CacheSize(), 4 + 3);
    // zkept and the saved file.
    EXPECT_EQ(cache->FileCount(), 2);
    cache.reset();
}

} // namespace
