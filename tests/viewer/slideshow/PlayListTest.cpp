/*
 * Tests of the playlist file functions. SavePlayList writes each item followed by CR LF, with no
 * byte order mark. LoadPlayList reads lines split by CR LF, LF or a lone CR, and decodes UTF-8 or
 * UTF-16 by their mark. Both raise on failed I/O and on a file over MaxPlayListFileSize. ItemKind
 * and ReloadsWhenShown classify a playlist line. The fixture owns a temporary folder, and
 * testsupport reads and writes raw bytes, so each check sees exactly what is on disk.
 */
#include "PlayList.h"

#include "Exceptions.h"
#include "FileBytes.h"
#include "FileSizeLimit.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class PlayListFile : public ::testing::Test {
protected:
    QString Path(const QString& name = "1234.lst") const { return dir.path() + "/" + name; }
    QTemporaryDir dir;
};

// The last item gets its CR LF too, so the reader must not turn that final break into an extra
// empty item.
TEST_F(PlayListFile, EveryLineEndsWithCrLfTheLastIncluded) {
    SavePlayList(Path(), {"C:\\Pics\\a.jpg", "/home/u/b.bmp", "http://host/c.jpg"});
    EXPECT_EQ(testsupport::ReadBytes(Path()),
              QByteArray("C:\\Pics\\a.jpg\r\n/home/u/b.bmp\r\nhttp://host/c.jpg\r\n"));
}

TEST_F(PlayListFile, AnEmptyPlaylistIsAnEmptyFile) {
    SavePlayList(Path(), {});
    EXPECT_EQ(testsupport::ReadBytes(Path()), QByteArray());
    EXPECT_TRUE(LoadPlayList(Path()).isEmpty());
}

// Empty items and items with leading or trailing blanks come back unchanged: the reader keeps
// empty lines and trims nothing.
TEST_F(PlayListFile, WrittenWithoutByteOrderMarkAndReadBack) {
    const QStringList items = {"/pics/Grüße.jpg", "", "  blanks kept  ", "/pics/über"};
    SavePlayList(Path(), items);
    EXPECT_FALSE(testsupport::ReadBytes(Path()).startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(LoadPlayList(Path()), items);
}

struct ReadCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

// A break ends a line, so a trailing break adds no line, while two breaks in a row leave an empty
// line between them. The UTF-16 rows pass an explicit length because their zero bytes would
// otherwise end the literal early.
const ReadCase readCases[] = {
    {"crlf", "a\r\nb\r\n", {"a", "b"}},
    {"lf without final break", "a\nb", {"a", "b"}},
    {"lone cr", "a\rb\r", {"a", "b"}},
    {"mixed breaks", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
    {"empty lines kept", "a\r\n\r\nb\r\n", {"a", "", "b"}},
    {"utf-8 mark", "\xEF\xBB\xBF/p/\xC3\xA4.jpg\r\n", {QString::fromUtf8("/p/\xC3\xA4.jpg")}},
    {"utf-16 le mark",
     QByteArray("\xFF\xFE"
                "a\0\r\0\n\0b\0",
                10),
     {"a", "b"}},
    {"utf-16 be mark", QByteArray("\xFE\xFF\0a\0\n\0b", 8), {"a", "b"}},
};

class PlayListRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PlayListRead, LinesAsTheWindowSeesThem) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/x.lst";
    testsupport::WriteBytes(path, GetParam().bytes);
    EXPECT_EQ(LoadPlayList(path), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Files, PlayListRead, ::testing::ValuesIn(readCases));

// A missing file raises EInOutError rather than giving an empty list.
TEST_F(PlayListFile, AFileThatCannotBeReadRaises) {
    EXPECT_THROW(LoadPlayList(Path("missing.lst")), EInOutError);
}

TEST_F(PlayListFile, AFailedWriteRaisesAndKeepsTheOldFile) {
    SavePlayList(Path(), {"old"});
    {
        // The new list needs 11 bytes ("new" CR LF is 5, "list" CR LF is 6), more than the 4
        // allowed. The later check shows that the old content still reads back after the failed
        // save.
        FileSizeLimit limit(4); // less than the new list
        EXPECT_THROW(SavePlayList(Path(), {"new", "list"}), EInOutError);
    }
    EXPECT_EQ(LoadPlayList(Path()), QStringList{"old"});
}

TEST_F(PlayListFile, ItemsThatBeginLikeAByteOrderMarkSurviveASave) {
    // The file of the fault: an item that begins with U+FEFF behind the file's own mark.
    testsupport::WriteBytes(Path(), "\xEF\xBB\xBF\xEF\xBB\xBF/p/a.jpg\r\n/p/b.jpg\r\n");
    const QStringList items = LoadPlayList(Path());
    // Only the file's own mark is stripped. The second mark stays as a U+FEFF at the head of the
    // first item.
    ASSERT_EQ(items, (QStringList{QString(QChar(0xFEFF)) + "/p/a.jpg", "/p/b.jpg"}));
    // A save without a mark puts the item's U+FEFF at the very start of the file, where a loader
    // could take it for a mark. Repeating the save and load three times shows that it is kept
    // every time.
    for (int save = 0; save < 3; ++save) {
        SavePlayList(Path(), items);
        EXPECT_EQ(LoadPlayList(Path()), items) << "save " << save;
    }
    // An item with a lone surrogate, as a UTF-16 file can hold, comes back too.
    const QStringList odd{QString(QChar(0xD83D)) + "x.jpg", QString(QChar(0xFEFF))};
    SavePlayList(Path(), odd);
    EXPECT_EQ(LoadPlayList(Path()), odd);
}

TEST_F(PlayListFile, AFileLargerThanAnyPlaylistIsRefusedAndNeverWrittenOver) {
    testsupport::WriteBytes(Path(), "/p/first.jpg\r\n");
    {
        QFile file(Path());
        ASSERT_TRUE(file.resize(MaxPlayListFileSize + 1)); // sparse: the size alone must refuse it
    }
    // The size alone makes the load raise EFileTooLarge, and the message names the path.
    try {
        LoadPlayList(Path());
        ADD_FAILURE() << "read";
    } catch (const EFileTooLarge& e) {
        EXPECT_TRUE(e.Message().contains(Path())) << e.what();
    }
    // The refused save leaves the file at its old size and leaves no other file in the folder.
    try {
        SavePlayList(Path(), {"/p/new.jpg"});
        ADD_FAILURE() << "written over";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(Path())) << e.what();
    }
    EXPECT_EQ(QFileInfo(Path()).size(), MaxPlayListFileSize + 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"1234.lst"});

    // At the bound it is a playlist like any other.
    {
        QFile file(Path());
        ASSERT_TRUE(file.resize(MaxPlayListFileSize));
    }
    // Exactly MaxPlayListFileSize bytes is accepted, and the save replaces the content.
    SavePlayList(Path(), {"/p/new.jpg"});
    EXPECT_EQ(LoadPlayList(Path()), QStringList{"/p/new.jpg"});
}

struct KindCase {
    const char* name;
    QString item; // "<dir>" stands for the test's folder
    TItemKind kind;
    bool reloads;
};

void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

const KindCase kindCases[] = {
    {"web address", "http://host/a.jpg", TItemKind::Web, false},
    {"https address", "https://host/a.jpg", TItemKind::Web, false},
    {"capital scheme is no address", "HTTP://host/a.jpg", TItemKind::None, false},
    {"web address ending in script", "http://host/x.script", TItemKind::Web, true},
    {"script, existing or not", "<dir>/missing.script", TItemKind::Script, true},
    {"script in capitals", "<dir>/Run.SCRIPT", TItemKind::Script, true},
    {"existing picture", "<dir>/a.jpg", TItemKind::File, false},
    {"existing file of another kind", "<dir>/notes.txt", TItemKind::File, false},
    {"existing folder", "<dir>/sub", TItemKind::Folder, true},
    {"missing file", "<dir>/gone.jpg", TItemKind::None, false},
    {"empty line", "", TItemKind::None, false},
};

class ItemKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(ItemKinds, ToldInTheirOrder) {
    QTemporaryDir dir;
    // A picture, a file of another kind and a subfolder exist for the File and Folder rows.
    // missing.script and gone.jpg are never created.
    testsupport::WriteBytes(dir.path() + "/a.jpg", "x");
    testsupport::WriteBytes(dir.path() + "/notes.txt", "x");
    QDir(dir.path()).mkdir("sub");
    QString item = GetParam().item;
    item.replace("<dir>", dir.path());
    EXPECT_EQ(ItemKind(item), GetParam().kind);
    EXPECT_EQ(ReloadsWhenShown(item), GetParam().reloads);
}

INSTANTIATE_TEST_SUITE_P(Items, ItemKinds, ::testing::ValuesIn(kindCases));

} // namespace
