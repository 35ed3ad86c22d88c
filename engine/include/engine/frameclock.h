// Turns real time into whole frames of a fixed length, so a game played in a window steps exactly
// as the same game played without one: what the game sees is a frame count and the input of each
// frame, never the wall clock.
#pragma once

#include <cmath>

namespace engine {

class FrameClock {
  public:
    // `mostAtOnce`: the frames one call may ask for; time beyond that (a hitch, a stall in the
    // debugger) is dropped instead of being caught up in a burst.
    explicit FrameClock(double frameSeconds = 1.0 / 60.0, int mostAtOnce = 4)
        : frameSeconds_(frameSeconds), mostAtOnce_(mostAtOnce) {}

    // Real seconds since the last call; answers how many frames are due now. The time is counted
    // `speed` times over (4 plays four frames in the time of one; 0 stands still).
    int Advance(double realSeconds) {
        if (realSeconds > 0 && speed_ > 0) owed_ += realSeconds * speed_;
        int due = 0;
        while (owed_ >= frameSeconds_ && due < mostAtOnce_ * speedFrames()) {
            owed_ -= frameSeconds_;
            ++due;
        }
        if (owed_ >= frameSeconds_) owed_ = 0;  // more than a call may run: not caught up
        return due;
    }
    // Forgets the time owed (the app comes back from the background: the time away is no frame).
    void Reset() { owed_ = 0; }
    // Seconds until the next frame is due at the current speed (0 when one is due now).
    double UntilNext() const {
        if (speed_ <= 0) return frameSeconds_;
        return owed_ >= frameSeconds_ ? 0 : (frameSeconds_ - owed_) / speed_;
    }

    void SetSpeed(double speed) { speed_ = speed < 0 ? 0 : speed; }
    double speed() const { return speed_; }
    double frameSeconds() const { return frameSeconds_; }

  private:
    int speedFrames() const { return speed_ > 1 ? static_cast<int>(std::lround(speed_)) : 1; }

    double frameSeconds_;
    int mostAtOnce_;
    double speed_ = 1;
    double owed_ = 0;
};

}  // namespace engine
