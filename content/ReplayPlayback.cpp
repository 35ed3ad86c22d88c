/*
 * Plays a recorded game again and compares it with the recording as it goes. Start lays out the
 * recorded files, builds the engine and session and loads the start screen; Step delivers a
 * frame's events, plays it and checks the sample that falls due; Finish quits and returns the
 * results line. They must run in that order, with Step repeated until Done. LoadReplay reads the
 * file, and RunReplay drives the whole run and turns its outcome into an exit code.
 */
#include "content/ReplayPlayback.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "content/HeadlessRunner.h"
#include "content/ReplayRecorder.h"
#include "content/Scenes.h"
#include "game/SceneNames.h"
#include "game/profile/PlayerSaveFile.h"

namespace content {

ReplayPlayback::ReplayPlayback(Replay replay) : replay_(std::move(replay)) {}

ReplayPlayback::~ReplayPlayback() = default;

bool ReplayPlayback::Start(const std::string& dataDir, std::string* error) {
    engine::FileStorage disk(dataDir);
    // A recorded file that did not exist writes nothing and leaves one already in the folder
    // alone, so such a replay needs a folder without it.
    auto put = [&](const std::string& name, const std::optional<std::string>& bytes) {
        if (!bytes) return true;
        std::string why;
        if (disk.WriteAllAtomic(dataDir + "/" + name, *bytes, &why)) return true;
        if (error) *error = "cannot set up the replay's data folder: " + why;
        return false;
    };
    // Written before the engine is set up and the first scene loads, so the game finds the
    // recorded progress when it reads its files.
    if (!put(std::string(PlayerSaveFile::kFileName), replay_.start.record) ||
        !put("preferences.json", replay_.start.settings))
        return false;
    engine_ = std::make_unique<engine::Engine>();
    SetUpGameEngine(*engine_, dataDir, replay_.start.seed);
    engine_->screenSize = replay_.start.screen;
    session_ = std::make_unique<PlaySession>(*engine_, replay_.start.seed);
    if (!engine_->LoadSceneNow(scenes::kStartScreen)) {
        if (error) *error = "the start screen cannot be loaded";
        return false;
    }
    return true;
}

// Also true before Start, which makes Step do nothing without a session.
bool ReplayPlayback::Done() const {
    return !session_ || session_->frame() >= replay_.frames;
}

void ReplayPlayback::Step() {
    if (Done()) return;
    const int64_t f = session_->frame();
    // A frame without an Input event gets an input derived from the last one played; a recorded
    // input replaces it whole.
    engine::FrameInput in = NextQuietInput(last_);
    // Events go in before the frame of their number. With 60 frames played, f is 60: events of
    // frame 60 are delivered, then the frame runs and the count becomes 61.
    for (; nextEvent_ < replay_.events.size() && replay_.events[nextEvent_].frame <= f; ++nextEvent_) {
        const ReplayEvent& e = replay_.events[nextEvent_];
        switch (e.kind) {
            case ReplayEventKind::Input:
                in = e.input;
                break;
            case ReplayEventKind::FocusLost:
                session_->Away(Away::FocusLost);
                break;
            case ReplayEventKind::Background:
                session_->Away(Away::Background);
                break;
            case ReplayEventKind::Screen:
                session_->Resize(e.screen);
                break;
        }
    }
    session_->Frame(in);
    last_ = in;
    const int64_t played = session_->frame();
    for (; nextSample_ < replay_.samples.size() && replay_.samples[nextSample_].frame <= played;
         ++nextSample_) {
        const StateSample& recorded = replay_.samples[nextSample_];
        // Only the first difference is kept, since later ones mostly follow from it. Samples are
        // still stepped over, but the state is no longer computed for them.
        if (recorded.frame != played || !drift_.empty()) continue;
        const StateSample now = SampleState(*engine_, played);
        if (!(now == recorded))
            drift_ = "second " + std::to_string(played / kSampleEveryFrames) + " (frame " +
                     std::to_string(played) + "): " + DescribeDifference(recorded, now);
    }
}

// The results are read after Quit, because quitting may still run a young scene's first frames.
// Without a session the line is empty.
std::string ReplayPlayback::Finish() {
    if (!session_) return {};
    session_->Quit();
    return session_->Results();
}

std::optional<Replay> LoadReplay(const std::string& path, std::string* error) {
    engine::FileStorage disk(".");
    std::string why;
    // The size limit goes to the read as well; ReadReplay can only apply it to bytes already in
    // memory.
    auto bytes = disk.ReadAll(path, &why, kMostReplayBytes);
    if (!bytes) {
        if (error) *error = path + ": cannot be read: " + why;
        return std::nullopt;
    }
    ReplayRead read = ReadReplay(*bytes);
    if (!read.replay) {
        if (error) {
            const char* what = read.problem == ReplayProblem::OtherBuild   ? "from another build"
                               : read.problem == ReplayProblem::NotAReplay ? "not a replay"
                                                                           : "damaged";
            *error = path + ": " + what + ": " + read.error;
        }
        return std::nullopt;
    }
    return read.replay;
}

// Returns 2 when the file cannot be used or the asked-for picture lies outside it, 1 when the game
// cannot start, the picture fails or the play differs from the recording, and 0 otherwise.
// Standard output gets the results line alone; messages go to the error stream.
int RunReplay(const std::string& path, const ReplayRunOptions& o) {
    std::string error;
    std::optional<Replay> replay = LoadReplay(path, &error);
    if (!replay) {
        std::fprintf(stderr, "wavetap: %s\n", error.c_str());
        return 2;
    }
    std::optional<int64_t> shotFrame;
    if (o.shotSeconds) {
        // Rounds to the nearest frame: 2.5 s is frame 150. The negated test also turns away NaN,
        // and the range is checked before the conversion to an integer.
        const double f = std::round(*o.shotSeconds * 60.0);
        if (!(f >= 0) || f > static_cast<double>(replay->frames)) {
            std::fprintf(stderr, "wavetap: %s holds %.2f s of play; there is no frame at %g s\n",
                         path.c_str(), static_cast<double>(replay->frames) / 60.0, *o.shotSeconds);
            return 2;
        }
        shotFrame = static_cast<int64_t>(f);
    }
    // Copied now, because the replay is moved into the player below.
    const bool ended = replay->ended;
    const std::string recordedResults = replay->results;
    ReplayPlayback play(std::move(*replay));
    if (!play.Start(o.dataDir, &error)) {
        std::fprintf(stderr, "wavetap: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    bool shotOk = true;
    auto shoot = [&] {
        if (shotFrame && play.frame() == *shotFrame && o.atShot) shotOk = o.atShot(play.engine());
    };
    // Called once before the first step, so that a picture at 0 s is possible.
    shoot();
    while (!play.Done()) {
        play.Step();
        shoot();
    }
    const std::string results = play.Finish();
    std::cout << results << std::endl;
    if (!ended)
        std::fprintf(
            stderr,
            "wavetap: %s ends after %lld frames without the game's end (the game was cut short); its "
            "results line is the one after the last recorded frame\n",
            path.c_str(), static_cast<long long>(play.replay().frames));
    int code = shotOk ? 0 : 1;
    // Drift is reported in place of a differing results line, as it names the earlier moment. The
    // results are compared only if the recording has its end.
    if (!play.drift().empty()) {
        std::fprintf(stderr, "wavetap: the replay drifts from the recording at %s\n", play.drift().c_str());
        code = 1;
    } else if (ended && results != recordedResults) {
        std::fprintf(stderr,
                     "wavetap: the replay ends differently from the recording, which ended with\n%s\n",
                     recordedResults.c_str());
        code = 1;
    }
    return code;
}

}  // namespace content
