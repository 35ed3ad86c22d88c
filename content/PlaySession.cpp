/*
 * Plays one engine frame by frame and, when a recorder is set, notes what a replay needs to repeat
 * and check the game. Each frame passes its input to the recorder, ticks the engine by a fixed
 * step, then looks for a new death and, at intervals, adds a hashed sample of the state. Screen
 * and away events carry the same frame counter as the inputs. After quitting, further frames, away
 * calls and quits do nothing.
 */
#include "content/PlaySession.h"

#include <cstring>

#include "content/HeadlessRunner.h"
#include "content/ReplayRecorder.h"
#include "game/enemies/BaseEnemy.h"
#include "game/profile/PlayerData.h"
#include "game/profile/PlayerStatsJson.h"
#include "game/runscreen/UIManager.h"

namespace content {

namespace {

// FNV-1a over 32-bit words, folded to 32 bits.
struct Hash {
    uint64_t h = 0xcbf29ce484222325ull;
    void Add(uint32_t word) {
        // Takes the low byte first by shifting, so the result does not depend on the machine's
        // byte order.
        for (int i = 0; i < 4; ++i) {
            h ^= (word >> (8 * i)) & 0xffu;
            h *= 0x100000001b3ull;
        }
    }
    void Add(float f) {
        // Hashes the exact bits: the smallest drift changes the value, and 0.0 and -0.0 differ.
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        Add(bits);
    }
    void Add(std::string_view s) {
        for (unsigned char c : s) Add(uint32_t{c});
    }
    uint32_t Value() const { return static_cast<uint32_t>(h ^ (h >> 32)); }
};

}  // namespace

StateSample SampleState(engine::Engine& e, int64_t frame) {
    StateSample s;
    s.frame = frame;
    const std::string name = e.ActiveSceneName();
    s.scene.assign(name.empty() ? std::string_view("_") : std::string_view(name));
    // Keeps the name a single printable word: "Level 1" becomes "Level_1".
    for (char& c : s.scene)
        if (c <= ' ' || c > '~') c = '_';
    engine::Scene* scene = e.activeScene();
    // With no scene, the other fields keep their defaults.
    if (!scene) return s;
    // The places of what plays (the enemies, in scene order) and the clock; the scenery and the
    // panels around them are free to change without a recorded game drifting.
    Hash world;
    world.Add(static_cast<float>(e.time().time));
    world.Add(e.time().timeScale);
    uint32_t enemies = 0;
    scene->ForEach<BaseEnemy>([&](BaseEnemy* enemy) {
        const engine::Vec3 p = enemy->transform().position();
        world.Add(p.x);
        world.Add(p.y);
        world.Add(p.z);
        ++enemies;
    });
    world.Add(enemies);
    s.world = world.Value();
    if (PlayerData* pd = scene->FindFirst<PlayerData>(true)) {
        const PlayerStats& st = pd->playerStats;
        s.wave = engine::RoundHalfEven(st.InfiniteWaveCount);
        s.xp = st.PlayerXP;
        s.health = st.PlayerHealth;
        // Widening the first term makes the whole sum run in 64 bits.
        s.kills = int64_t{st.zombieKills} + st.tankKills + st.goblinKills + st.wolfKills + st.dKnightKills +
                  st.snakeKills + st.demonKills + st.statueKills;
        Hash record;
        record.Add(PlayerStatsJson::Write(st));
        s.record = record.Value();
    }
    return s;
}

PlaySession::PlaySession(engine::Engine& engine, uint64_t seed) : engine_(engine), seed_(seed) {}

void PlaySession::SetRecorder(ReplayRecorder* recorder) {
    recorder_ = recorder;
}

void PlaySession::Resize(engine::Vec2 pixels) {
    // An unchanged size adds no event.
    if (pixels == engine_.screenSize) return;
    engine_.screenSize = pixels;
    if (recorder_) {
        ReplayEvent e;
        e.frame = frame_;
        e.kind = ReplayEventKind::Screen;
        e.screen = pixels;
        recorder_->Add(e);
    }
}

void PlaySession::Away(content::Away how) {
    if (quit_) return;
    engine_.MakeCurrent();
    if (recorder_) {
        ReplayEvent e;
        e.frame = frame_;
        e.kind = how == Away::FocusLost ? ReplayEventKind::FocusLost : ReplayEventKind::Background;
        recorder_->Add(e);
    }
    OnPlayerAway(engine_, how, ProgressLoaded());
    // The system may end a game in the background without a word: what was played is kept.
    if (recorder_ && how == Away::Background) recorder_->Write(frame_);
}

void PlaySession::Tick(float seconds, const engine::FrameInput& input) {
    engine_.MakeCurrent();
    // Read before the tick, which may carry out the switch; the frame count then restarts at 1.
    const bool switching = engine_.SceneSwitchPending();
    engine_.Tick(seconds, input);
    sceneFrames_ = switching ? 1 : sceneFrames_ + 1;
}

void PlaySession::Frame(const engine::FrameInput& input) {
    if (quit_) return;
    // Input is filed under the count before the tick, samples under the count after it: the first
    // input is frame 0, and a sample at frame N shows the state after N frames.
    if (recorder_) recorder_->Input(frame_, input);
    Tick(kPlayFrameSeconds, input);
    ++frame_;
    // A death is the death screen coming up.
    if (engine::Scene* s = engine_.activeScene()) {
        UIManager* ui = s->FindFirst<UIManager>();
        const bool dead = ui && ui->InfiniteDeathUI && ui->InfiniteDeathUI->activeInHierarchy();
        // Counts only the change from hidden to shown, so a death screen up for 100 frames adds
        // one death.
        if (dead && !deathShown_) ++deaths_;
        deathShown_ = dead;
    }
    if (recorder_) {
        if (frame_ % kSampleEveryFrames == 0) recorder_->Add(SampleState(engine_, frame_));
        recorder_->FrameDone(frame_);
    }
}

void PlaySession::Quit() {
    if (quit_) return;
    quit_ = true;
    engine_.MakeCurrent();
    // Gives unloaded progress up to three zero-length ticks to load before the engine quits. They
    // bypass Frame, so they are neither recorded nor counted in `frame_`.
    if (engine_.activeScene() && !ProgressLoaded()) {
        engine_.SetRenderer(nullptr);
        for (int i = 0; i < 3 && !ProgressLoaded(); ++i) Tick(0.0f, {});
    }
    engine_.Quit();
}

std::string PlaySession::Results() {
    return RunSummaryJson(engine_, seed_, deaths_);
}

}  // namespace content
