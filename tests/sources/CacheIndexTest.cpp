#include "CacheIndex.h"

#include "CompareText.h"
#include "EnumFiles.h"

#include <QFile>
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

// A count's lines come as folder and name bytes with times in seconds, and are hashed, stamped and
// sorted only when next needed: a path counted twice (two counts under way), a save of a path the
// count has just listed, removals and trimming in between, and counts large enough to be dealt
// into ranges of time all leave what an ordered set of lines holds.
TEST(CacheIndex, ACountAddedInBulkHoldsWhatAnOrderedSetOfLinesHolds) {
    // Folders that differ only in case or by a character after a shared beginning, names outside
    // ASCII, and a path without a folder.
    const std::string folders[] = {"/c/h1/", "/c/H1/", "/c/h1x/", "/c/ü/", ""};
    const auto name = [](unsigned n) {
        switch (n % 7) {
        case 0:
            return "Pic" + std::to_string(n % 300) + ".jpg";
        case 1:
            return "bild" + std::to_string(n % 50) + "\xc3\xb6.jpg";
        default:
            return "pic" + std::to_string(n % 3000) + ".jpg";
        }
    };
    // Few distinct seconds, so that many lines tie in time; some before 1980, some after 2107, and
    // some beyond 32 bits of seconds that still lie within 2107.
    const auto seconds = [](unsigned n) -> qint64 {
        switch (n % 53) {
        case 0:
            return 100000000; // 1973
        case 1:
            return 4354819200 + 86400; // 2108
        case 2:
            return 4294967296 + qint64(n % 5) * 2; // 2106
        default:
            return 1600000000 + qint64(n % 400);
        }
    };
    std::mt19937 random(23);
    TCacheIndex index;
    Model model;
    for (int round = 0; round < 40; ++round) {
        // A count, sometimes two at once, with a save, a removal or a trim in between.
        const unsigned lines = round % 4 == 0 ? 5000 + random() % 3000 : random() % 300;
        for (unsigned i = 0; i < lines; ++i) {
            const unsigned n = random() % 20000;
            const std::string& folder = folders[n % 5];
            const std::string file = name(n);
            const qint64 when = seconds(random());
            const qint64 size = random() % 4000;
            index.AddCounted(index.Folder(folder), file, when, size);
            model.Add(quint32(DosDateTimeOfSeconds(when)), QFile::decodeName((folder + file).c_str()), size);
            const unsigned op = random() % 400;
            const QString other = QFile::decodeName((folders[random() % 5] + name(random() % 20000)).c_str());
            if (op == 0) {
                const quint32 time = 0x50000000u + random() % 300;
                index.Add(time, other, 7);
                model.Add(time, other, 7);
            } else if (op == 1) {
                ASSERT_EQ(index.Remove(other), model.Remove(other)) << other.toStdString();
            } else if (op == 2 && !model.Lines.empty()) {
                ASSERT_EQ(index.OldestPath(), model.Lines.begin()->Path);
                model.Remove(model.Lines.begin()->Path);
                index.RemoveOldest();
            } else if (op == 3) {
                ASSERT_EQ(index.Count(), qsizetype(model.Lines.size()));
            }
        }
        ASSERT_EQ(index.Count(), qsizetype(model.Lines.size())) << "round " << round;
        ASSERT_EQ(index.TotalSize(), model.Total()) << "round " << round;
        if (round % 3 == 0) {
            ASSERT_EQ(index.Lines(), model.Text()) << "round " << round;
        }
    }
    EXPECT_EQ(index.Lines(), model.Text());
    EXPECT_EQ(QFile::decodeName(index.OldestFileName().c_str()), model.Lines.begin()->Path);
}

} // namespace
