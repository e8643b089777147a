#pragma once

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace veltor {

// Runs work(i) for i in [0, count) on a few threads: picture files are read and decoded
// independently of each other. Small counts run on the calling thread.
template<typename Work>
void parallelFor(qsizetype count, Work work)
{
    std::atomic<qsizetype> next{0};
    auto run = [&] {
        for (qsizetype i = next++; i < count; i = next++)
            work(i);
    };
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    if (count < 2 || threads == 1) {
        run();
        return;
    }
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < std::min<qsizetype>(threads, count); ++t)
        pool.emplace_back(run);
    for (auto &t : pool)
        t.join();
}

// How many pictures to hold decoded at once.
inline qsizetype parallelBatch()
{
    return std::clamp<qsizetype>(std::thread::hardware_concurrency(), 1, 8) * 2;
}

} // namespace veltor
