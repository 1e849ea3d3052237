// ReplaceSubString beside its peers in one process: QString::replace on pages whose replacements form
// no new occurrence (the common case, where both give the same text), at 1 MB and 16 MB; and the
// definition's plain search from the start on a chain of swaps, at two sizes. Medians of RUNS runs.
#include "ScriptUtils.h"

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

double Median(int runs, const std::function<QString()>& work, QString& result) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        result = work();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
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
        QString ours, peer;
        const double t = Median(
            runs, [&] { return ReplaceSubString(page, "&amp;", "&"); }, ours);
        const double p = Median(
            runs, [&] { return QString(page).replace("&amp;", "&"); }, peer);
        if (ours != peer) {
            std::fprintf(stderr, "bench replace-page: results differ\n");
            return 1;
        }
        std::printf("bench replace-page-%lldmb-vs-qstring: %.2fx (goal <= 2.0x)\n", (long long)(size >> 20),
                    t / p);
        std::printf("  ReplaceSubString %.4f s, QString::replace %.4f s (median of %d)\n", t, p, runs);
    }
    for (const int n : {150, 300}) {
        const QString chain = QString(n, u'a') + QString(n, u'b');
        QString ours, peer;
        const double t = Median(
            runs, [&] { return ReplaceSubString(chain, "ab", "ba"); }, ours);
        const double p = Median(
            runs, [&] { return FromStart(chain, "ab", "ba"); }, peer);
        if (ours != peer) {
            std::fprintf(stderr, "bench replace-chain: results differ\n");
            return 1;
        }
        std::printf("bench replace-chain-%d-vs-search-from-start: %.3fx (goal <= 0.1x)\n", n, t / p);
        std::printf("  %d swaps: ReplaceSubString %.5f s, search from the start %.5f s (median of %d)\n",
                    n * n, t, p, runs);
    }
    return 0;
}
