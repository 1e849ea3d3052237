// ReplaceSubString beside its peers in one process: QString::replace on pages whose replacements form
// no new occurrence (the common case, where both give the same text), at 1 MB and 16 MB; and the
// definition's plain search from the start on a chain of swaps, at two sizes. Medians of RUNS samples a side,
// taken in turns.
#include "ScriptUtils.h"

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point start) {
    return std::chrono::duration<double>(TClock::now() - start).count();
}

// One side of a comparison. A sample times enough calls to last about 20 ms: a single call of a
// fraction of a millisecond measures mostly the clock and the machine's noise.
struct TSide {
    std::function<QString()> work;
    QString result;
    int calls = 1;
    std::vector<double> times; // seconds per call, one a sample

    void Calibrate() {
        const auto start = TClock::now();
        result = work();
        calls = int(std::clamp(0.02 / std::max(SecondsSince(start), 1e-7), 1.0, 100000.0));
    }
    void Sample() {
        const auto start = TClock::now();
        for (int i = 0; i < calls; ++i)
            result = work();
        times.push_back(SecondsSince(start) / calls);
    }
    double Median() {
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }
};

// Median seconds per call of each side, the two taking turns so that a change in the machine's load
// meets both.
std::pair<double, double> Compare(int runs, TSide& ours, TSide& peer) {
    ours.Calibrate();
    peer.Calibrate();
    for (int i = 0; i < runs; ++i) {
        ours.Sample();
        peer.Sample();
    }
    return {ours.Median(), peer.Median()};
}

// Markup of about size characters with an entity every few dozen.
QString Page(qsizetype size) {
    QString page;
    page.reserve(size + 64);
    unsigned seed = 12345;
    while (page.size() < size) {
        seed = seed * 1103515245u + 12345u;
        page += QStringLiteral("<a href=\"http://pictures.example.com/photo");
        page += QString::number(seed % 100000);
        page += QStringLiteral(".jpg\">Sun &amp; sea</a>\n");
    }
    return page;
}

QString FromStart(QString text, const QString& oldText, const QString& newText) {
    for (qsizetype at; (at = text.indexOf(oldText)) >= 0;)
        text.replace(at, oldText.size(), newText);
    return text;
}

} // namespace

int main() {
    const int runs = std::max(1, std::atoi(std::getenv("RUNS") ? std::getenv("RUNS") : "7"));
    for (const qsizetype size : {qsizetype(1) << 20, qsizetype(16) << 20}) {
        const QString page = Page(size);
        TSide ours{[&] {
            return ReplaceSubString(page, "&amp;", "&");
        }};
        TSide peer{[&] {
            return QString(page).replace("&amp;", "&");
        }};
        const auto [t, p] = Compare(runs, ours, peer);
        if (ours.result != peer.result) {
            std::fprintf(stderr, "bench replace-page: results differ\n");
            return 1;
        }
        std::printf("bench replace-page-%lldmb-vs-qstring: %.2fx (goal <= 2.0x)\n", (long long)(size >> 20),
                    t / p);
        std::printf("  ReplaceSubString %.4f s, QString::replace %.4f s (median of %d)\n", t, p, runs);
    }
    for (const int n : {150, 300}) {
        const QString chain = QString(n, u'a') + QString(n, u'b');
        TSide ours{[&] {
            return ReplaceSubString(chain, "ab", "ba");
        }};
        TSide peer{[&] {
            return FromStart(chain, "ab", "ba");
        }};
        const auto [t, p] = Compare(runs, ours, peer);
        if (ours.result != peer.result) {
            std::fprintf(stderr, "bench replace-chain: results differ\n");
            return 1;
        }
        std::printf("bench replace-chain-%d-vs-search-from-start: %.3fx (goal <= 0.1x)\n", n, t / p);
        std::printf("  %d swaps: ReplaceSubString %.5f s, search from the start %.5f s (median of %d)\n",
                    n * n, t, p, runs);
    }
    return 0;
}
