// Counts a window's frames second by second, for the --frame-rate line: the median of the
// seconds' counts and the slowest second, over the whole seconds since the first frame.
#pragma once

#include <string>
#include <vector>

namespace app {

class FrameRateMeter {
  public:
    // A frame shown at `seconds` (any clock that only goes forward).
    void Frame(double seconds);
    // Frames in each whole second since the first frame (the last, unfinished second left out).
    std::vector<int> PerSecond() const;
    // The median of PerSecond() (the mean of the middle two for an even count); 0 without any.
    double Median() const;
    int Slowest() const;
    int frames() const { return static_cast<int>(times_.size()); }
    std::string Summary() const;

  private:
    std::vector<double> times_;
};

}  // namespace app
