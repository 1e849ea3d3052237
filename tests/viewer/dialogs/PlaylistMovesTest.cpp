/*
 * Checks MoveSelectedUp and MoveSelectedDown on lists written as short text, where each word is
 * one line and a leading "*" marks it selected. Lines builds a list from that text and Text writes
 * a list back, so each case compares in the same notation. Every row gives a starting list and the
 * expected result of one step up and one step down from it. The rows cover selections at either
 * end, neighbouring selections, all or none selected, an empty list and repeated texts.
 */
#include "PlaylistMoves.h"

#include <gtest/gtest.h>

namespace {

// Lines written as text with "*" marking the selected ones: "A *B C".
QList<TListLine> Lines(const QString& text) {
    QList<TListLine> lines;
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts))
        lines.append(word.startsWith('*') ? TListLine{word.mid(1), true} : TListLine{word, false});
    return lines;
}

QString Text(const QList<TListLine>& lines) {
    QStringList words;
    for (const TListLine& line : lines)
        words << (line.Selected ? "*" : "") + line.Text;
    return words.join(' ');
}

struct MoveCase {
    const char* before;
    const char* up;
    const char* down;
};

// Prints only the starting list, so a failing row is named by it in the test output.
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.before;
}

class UpAndDown : public ::testing::TestWithParam<MoveCase> {};

TEST_P(UpAndDown, SelectedLinesChangePlacesWithTheirNeighbours) {
    QList<TListLine> up = Lines(GetParam().before);
    MoveSelectedUp(up);
    EXPECT_EQ(Text(up), GetParam().up);
    QList<TListLine> down = Lines(GetParam().before);
    MoveSelectedDown(down);
    EXPECT_EQ(Text(down), GetParam().down);
}

// For example, "A *B C *D" up: B swaps with A and D swaps with C, giving "*B A *D C"; down, B
// swaps with C and D is last, giving "A C *B *D".
const MoveCase moveCases[] = {
    {"A *B C *D", "*B A *D C", "A C *B *D"},
    {"*A B *C D", "*A *C B D", "B *A D *C"},
    {"*A B C", "*A B C", "B *A C"},
    {"A B *C", "A *C B", "A B *C"},
    {"*A *B *C", "*B *C *A", "*C *A *B"},
    {"A *B *C", "*B *C A", "A *C *B"},
    {"*A *B C", "*B *A C", "C *A *B"},
    {"A B C", "A B C", "A B C"},
    {"*A", "*A", "*A"},
    {"", "", ""},
    // Equal texts are told apart by place alone.
    {"X *X Y", "*X X Y", "X Y *X"},
};
INSTANTIATE_TEST_SUITE_P(Lists, UpAndDown, ::testing::ValuesIn(moveCases));

} // namespace
