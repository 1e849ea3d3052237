#include "CacheIndex.h"

#include "CompareText.h"

#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <tuple>

namespace {

// The index as a plain ordered set of lines, for comparison.
struct ModelLine {
    quint32 Time;
    QString Path;
    qint64 Size;
    bool operator<(const ModelLine& o) const {
        if (Time != o.Time)
            return Time < o.Time;
        if (const int c = CompareIgnoringCase(Path, o.Path); c != 0)
            return c < 0;
        return Path < o.Path;
    }
};

class Model {
public:
    void Add(quint32 time, const QString& path, qint64 size) {
        Remove(path);
        Lines.insert({time, path, size});
        Times[path] = {time, size};
    }
    bool Remove(const QString& path) {
        const auto known = Times.find(path);
        if (known == Times.end())
            return false;
        Lines.erase({known->second.first, path, known->second.second});
        Times.erase(known);
        return true;
    }
    qint64 Total() const {
        qint64 sum = 0;
        for (const ModelLine& l : Lines)
            sum += l.Size;
        return sum;
    }
    QStringList Text() const {
        QStringList text;
        for (const ModelLine& l : Lines)
            text.append(QStringLiteral("%1 ").arg(l.Time, 8, 16, QLatin1Char('0')).toUpper() + l.Path);
        return text;
    }
    std::set<ModelLine> Lines;
    std::map<QString, std::pair<quint32, qint64>> Times;
};

// Paths in a few folders, with names that differ only in case, names outside ASCII, a name too
// long for one block of the name buffer and a path without any folder.
QString PathNumber(unsigned n) {
    if (n % 499 == 2)
        return QStringLiteral("/c/h%1/").arg(n % 3) + QString(30000 + int(n % 4), QChar(0x4E2D));
    switch (n % 23) {
    case 0:
        return QStringLiteral("bare%1").arg(n % 5);
    case 1:
        return QStringLiteral("/c/ü/Bild%1ö😀.jpg").arg(n % 50);
    case 3:
        return QStringLiteral("/c/h1/PIC%1.jpg").arg(n % 200);
    default:
        return QStringLiteral("/c/h%1/pic%2.jpg").arg(n % 7).arg(n % 20000);
    }
}

// Counting, saving again, trimming and forgetting in any mix: the index always holds what an
// ordered set of lines would, also across its sweeps and the growth of its blocks.
TEST(CacheIndex, HoldsWhatAnOrderedSetOfLinesHoldsUnderAnyMixOfChanges) {
    std::mt19937 random(11);
    TCacheIndex index;
    Model model;
    for (int round = 0; round < 60000; ++round) {
        const unsigned op = random() % 100;
        const QString path = PathNumber(random() % 40000);
        // Few distinct times, so that many lines tie and are ordered by path.
        const quint32 time = random() % 40 == 0 ? 0xFFFFFFFFu : 0x50000000u + random() % 300;
        if (op < 70) {
            const qint64 size = qint64(random() % 5000) << (random() % 3 == 0 ? 20 : 0);
            index.Add(time, path, size);
            model.Add(time, path, size);
        } else if (op < 85) {
            ASSERT_EQ(index.Remove(path), model.Remove(path)) << path.toStdString();
        } else if (!model.Lines.empty()) {
            ASSERT_EQ(index.OldestPath(), model.Lines.begin()->Path);
            index.RemoveOldest();
            model.Remove(model.Lines.begin()->Path);
        }
        ASSERT_EQ(index.Count(), qsizetype(model.Lines.size()));
        if (round % 4999 == 0) {
            ASSERT_EQ(index.Lines(), model.Text()) << "round " << round;
        }
    }
    EXPECT_EQ(index.TotalSize(), model.Total());
    EXPECT_EQ(index.Lines(), model.Text());

    index.Clear();
    EXPECT_EQ(index.Count(), 0);
    EXPECT_EQ(index.TotalSize(), 0);
    EXPECT_TRUE(index.Lines().isEmpty());
    EXPECT_FALSE(index.Remove(PathNumber(4)));
    index.Add(1, PathNumber(4), 7);
    EXPECT_EQ(index.Lines(), QStringList({"00000001 " + PathNumber(4)}));
}

} // namespace
