/*
 * Keeps the time of every frame and works the figures out afresh on each request: the median, the
 * slowest second and the summary all start from the counts PerSecond makes.
 */
#include "app/FrameRate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

void FrameRateMeter::Frame(double seconds) {
    times_.push_back(seconds);
}

std::vector<int> FrameRateMeter::PerSecond() const {
    std::vector<int> counts;
    if (times_.size() < 2) return counts;
    const double start = times_.front();
    // Times 10.0, 10.5, 11.2 and 12.3 span 2.3 s, so two seconds count, with 2 and 1 frames; the
    // frame at 12.3 falls in second 2 and is left out.
    const auto whole = static_cast<size_t>(std::floor(times_.back() - start));
    counts.assign(whole, 0);
    for (size_t i = 0; i < times_.size(); ++i) {
        const auto second = static_cast<size_t>(std::floor(times_[i] - start));
        if (second < whole) ++counts[second];
    }
    return counts;
}

double FrameRateMeter::Median() const {
    std::vector<int> c = PerSecond();
    if (c.empty()) return 0;
    std::sort(c.begin(), c.end());
    const size_t n = c.size();
    return n % 2 ? c[n / 2] : (c[n / 2 - 1] + c[n / 2]) / 2.0;
}

int FrameRateMeter::Slowest() const {
    std::vector<int> c = PerSecond();
    return c.empty() ? 0 : *std::min_element(c.begin(), c.end());
}

std::string FrameRateMeter::Summary() const {
    char line[160];
    std::snprintf(line, sizeof line,
                  "%d frames in %zu whole seconds: median %.1f frames a second, %d in the slowest", frames(),
                  PerSecond().size(), Median(), Slowest());
    return line;
}

}  // namespace app
