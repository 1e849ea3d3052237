#include "FileBytes.h"

#include "Exceptions.h"
#include "FileSizeLimit.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class FileBytes : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir.path() + "/" + name; }
    QStringList Entries() const {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
};

TEST_F(FileBytes, WritesAndReadsBackEveryByte) {
    QByteArray bytes;
    for (int i = 0; i < 300000; ++i)
        bytes += char(i % 251);
    WriteFileAtomically(Path("data.bin"), bytes);
    EXPECT_EQ(ReadFileBytes(Path("data.bin")), bytes);
    WriteFileAtomically(Path("data.bin"), "short");
    EXPECT_EQ(ReadFileBytes(Path("data.bin")), QByteArray("short"));
    WriteFileAtomically(Path("data.bin"), {});
    EXPECT_EQ(ReadFileBytes(Path("data.bin")), QByteArray());
    EXPECT_EQ(Entries(), QStringList{"data.bin"}); // no temporary file left behind
}

TEST_F(FileBytes, ReplacingKeepsPermissionsAndSymbolicLinks) {
    testsupport::WriteBytes(Path("real.ini"), "old");
    ASSERT_EQ(chmod(QFile::encodeName(Path("real.ini")).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(Path("real.ini"), Path("link.ini")));

    WriteFileAtomically(Path("link.ini"), "new");

    EXPECT_TRUE(QFileInfo(Path("link.ini")).isSymLink());
    EXPECT_EQ(testsupport::ReadBytes(Path("real.ini")), QByteArray("new"));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(Path("real.ini")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(FileBytes, FailedWriteLeavesTheOldFileAndNoLeftovers) {
    testsupport::WriteBytes(Path("keep.txt"), "the old content");
    {
        FileSizeLimit limit(8);
        try {
            WriteFileAtomically(Path("keep.txt"), QByteArray(4096, 'x'));
            FAIL() << "the write should have failed";
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message().contains(Path("keep.txt"))) << e.what();
            EXPECT_TRUE(e.Message().contains("large")) << e.what(); // the system's reason: EFBIG
        }
    }
    EXPECT_EQ(testsupport::ReadBytes(Path("keep.txt")), QByteArray("the old content"));
    EXPECT_EQ(Entries(), QStringList{"keep.txt"});
}

struct BadPathCase {
    const char* name;
    const char* relativePath; // below the temporary folder, which holds a file "plain" and a folder "folder"
};

void PrintTo(const BadPathCase& c, std::ostream* os) {
    *os << c.name;
}

const BadPathCase badPaths[] = {
    {"folder replaced by a file", "plain/target.txt"},
    {"target is a folder", "folder"},
    {"missing folder", "nowhere/target.txt"},
};

class BadPaths : public ::testing::TestWithParam<BadPathCase> {};

TEST_P(BadPaths, RaiseWithPathAndReasonAndChangeNothing) {
    QTemporaryDir dir;
    testsupport::WriteBytes(dir.path() + "/plain", "plain file");
    QDir(dir.path()).mkdir("folder");
    const QString path = dir.path() + "/" + GetParam().relativePath;

    for (int pass = 0; pass < 2; ++pass) {
        try {
            if (pass == 0)
                WriteFileAtomically(path, "bytes");
            else
                ReadFileBytes(path);
            ADD_FAILURE() << "pass " << pass << " should have failed";
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message().contains(path)) << e.what();
            EXPECT_TRUE(e.Message().contains(": ")) << e.what();
        }
    }
    EXPECT_EQ(testsupport::ReadBytes(dir.path() + "/plain"), QByteArray("plain file"));
    EXPECT_TRUE(QFileInfo(dir.path() + "/folder").isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"folder", "plain"}));
}

INSTANTIATE_TEST_SUITE_P(Paths, BadPaths, ::testing::ValuesIn(badPaths));

} // namespace
