/*
 * Table-driven checks of the four pathparts functions against one expected split per item. The
 * cases show the split falling at the last '/', '\\' or ':'. The folder keeps that separator, the
 * extension is lowercased, starts at the last dot of the file name and keeps any query, and the
 * name is the file name without the extension.
 */
#include "PathParts.h"

#include <gtest/gtest.h>

namespace {

// An input item together with its expected file name, folder, extension and name.
struct PathCase {
    const char* item;
    const char* fileName;
    const char* folder;
    const char* extension;
    const char* name;
};

// Quotes the item so that an empty one shows as "" in test output.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << '"' << c.item << '"';
}

const PathCase pathCases[] = {
    {"C:\\Pictures\\Summer\\Beach.JPG", "Beach.JPG", "C:\\Pictures\\Summer\\", ".jpg", "Beach"},
    {"/home/ann/Pictures/sea.view.bmp", "sea.view.bmp", "/home/ann/Pictures/", ".bmp", "sea.view"},
    {"http://example.com/img/cat.jpg?s=1", "cat.jpg?s=1", "http://example.com/img/", ".jpg?s=1", "cat"},
    {"http://example.com:8080", "8080", "http://example.com:", "", "8080"},
    {"C:Daily.Script", "Daily.Script", "C:", ".script", "Daily"},
    {"/home/ann/folder.d/noext", "noext", "/home/ann/folder.d/", "", "noext"},
    {"plain", "plain", "", "", "plain"},
    {"", "", "", "", ""},
    {"/", "", "/", "", ""},
};

class PathPartsTable : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathPartsTable, SplitsAtLastSlashBackslashOrColon) {
    const PathCase& c = GetParam();
    const QString item = QString::fromUtf8(c.item);
    EXPECT_EQ(pathparts::FileNamePart(item), QString::fromUtf8(c.fileName));
    EXPECT_EQ(pathparts::FolderPart(item), QString::fromUtf8(c.folder));
    EXPECT_EQ(pathparts::Extension(item), QString::fromUtf8(c.extension));
    EXPECT_EQ(pathparts::Name(item), QString::fromUtf8(c.name));
}

INSTANTIATE_TEST_SUITE_P(Items, PathPartsTable, ::testing::ValuesIn(pathCases));

} // namespace
