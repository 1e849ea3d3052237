/*
 * Serves every script draw from one 64-bit Mersenne Twister held in a function-local static,
 * seeded from Qt's system generator when any of the three functions is first called. One mutex
 * orders draws and Reseed across threads, so a reseed takes effect for whichever draw locks next.
 */
#include "ProcessRandom.h"

#include <QRandomGenerator>
#include <mutex>
#include <random>

namespace script {

namespace {

// Qt's global generator cannot be reseeded, and Randomize must reseed: scripts have their own.
struct TProcessRandom {
    std::mutex Lock;
    std::mt19937_64 Engine{QRandomGenerator::system()->generate64()};
};

TProcessRandom& Generator() {
    static TProcessRandom generator;
    return generator;
}

} // namespace

double RandomFraction() {
    TProcessRandom& g = Generator();
    const std::lock_guard lock(g.Lock);
    return std::uniform_real_distribution<double>(0.0, 1.0)(g.Engine);
}

qint64 RandomBelow(qint64 range) {
    TProcessRandom& g = Generator();
    const std::lock_guard lock(g.Lock);
    // uniform_int_distribution includes its upper bound, hence range - 1: RandomBelow(6) yields 0
    // through 5.
    return std::uniform_int_distribution<qint64>(0, range - 1)(g.Engine);
}

void Reseed() {
    TProcessRandom& g = Generator();
    const std::lock_guard lock(g.Lock);
    g.Engine.seed(QRandomGenerator::system()->generate64());
}

} // namespace script
