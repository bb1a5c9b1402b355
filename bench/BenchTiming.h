#pragma once
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

// The median wall time of several runs of work, in seconds. The median keeps
// one disturbed run on a shared machine from moving the figure.
inline double MedianSeconds(const std::function<void()>& work, int runs = 5)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}
