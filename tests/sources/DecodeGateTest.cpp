#include "DecodeGate.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Many decodes asking at once, each holding its place a moment: the places and the budget are
// never exceeded, a decode larger than the whole budget runs alone, and every one gets its turn.
TEST(DecodeGate, KeepsThePlacesAndTheBudgetAndLetsEveryDecodeRun) {
    constexpr int places = 3;
    constexpr qint64 budget = 100;
    TDecodeGate gate(places, budget);
    std::atomic<int> running{0}, mostRunning{0}, ran{0};
    std::atomic<qint64> used{0};
    std::atomic<bool> overBudget{false}, hugeNotAlone{false};
    std::vector<std::thread> decodes;
    for (int i = 0; i < 24; ++i) {
        const qint64 bytes = i % 8 == 3 ? 500 : 10 + i % 4 * 15; // now and then more than the budget
        decodes.emplace_back([&, bytes] {
            const TDecodeGate::Turn turn(gate, bytes);
            const int now = ++running;
            const qint64 total = used += bytes;
            int most = mostRunning;
            while (now > most && !mostRunning.compare_exchange_weak(most, now)) {
            }
            if (bytes > budget && now > 1)
                hugeNotAlone = true;
            if (bytes <= budget && total > budget)
                overBudget = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            used -= bytes;
            --running;
            ++ran;
        });
    }
    for (std::thread& t : decodes)
        t.join();
    EXPECT_EQ(ran, 24);
    EXPECT_LE(mostRunning, places);
    EXPECT_GT(mostRunning, 1) << "decodes that fit together run together";
    EXPECT_FALSE(overBudget);
    EXPECT_FALSE(hugeNotAlone);
}

} // namespace
