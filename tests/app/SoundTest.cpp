// The game's sound: the mixer's voices and limiter, the clips the program makes, every cue the
// game plays being one of them, and the sound card getting each source at its own volume and
// nothing from a muted one.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AppTestSupport.h"
#include "app/ClipBank.h"
#include "app/Mixer.h"
#include "app/SdlAudio.h"
#include "content/Autoplayer.h"
#include "content/HeadlessRunner.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "game/profile/PlayerData.h"

namespace {

using app::Clip;
using app::ClipBank;
using app::Mixer;

Clip Constant(float value, size_t n, const char* name = "c") {
    Clip c;
    c.name = name;
    c.sampleRate = 48000;
    c.samples.assign(n, value);
    return c;
}

std::vector<float> MixFrames(Mixer& m, size_t n) {
    std::vector<float> out(n, 123.0f);  // stale data in the card's buffer
    m.Mix(out.data(), n);
    return out;
}

}  // namespace

// Each play is mixed at its own volume (clamped to 0..1) under the master gain; a play at no
// volume is no voice at all.
TEST(AppMixer, EachPlayAtItsOwnVolume) {
    struct Case {
        float volume;
        float expected;  // of a 0.5 clip under gain 0.5
        bool voice;
    };
    for (Case c : {Case{1, 0.25f, true}, Case{0.25f, 0.0625f, true}, Case{3, 0.25f, true}, Case{0, 0, false},
                   Case{-1, 0, false}, Case{std::nanf(""), 0, false}}) {
        SCOPED_TRACE(c.volume);
        Mixer m;
        m.gain = 0.5f;
        Clip clip = Constant(0.5f, 64);
        m.Play(clip, c.volume);
        EXPECT_EQ(m.ActiveVoices(), c.voice ? 1u : 0u);
        auto out = MixFrames(m, 16);
        for (float s : out) EXPECT_FLOAT_EQ(s, c.expected);
    }
}

// Voices add up, each runs through its clip across several buffers, and ends with it.
TEST(AppMixer, VoicesAddUpAndEndWithTheirClips) {
    Mixer m;
    m.gain = 1;
    Clip ramp;
    ramp.sampleRate = 48000;
    for (int i = 0; i < 10; ++i) ramp.samples.push_back(0.01f * i);
    Clip bed = Constant(0.1f, 4);
    m.Play(ramp, 1);
    m.Play(bed, 0.5f);

    auto first = MixFrames(m, 3);
    EXPECT_FLOAT_EQ(first[0], 0.00f + 0.05f);
    EXPECT_FLOAT_EQ(first[2], 0.02f + 0.05f);
    auto second = MixFrames(m, 3);
    EXPECT_FLOAT_EQ(second[0], 0.03f + 0.05f) << "the short voice ends after its fourth sample";
    EXPECT_FLOAT_EQ(second[1], 0.04f);
    EXPECT_EQ(m.ActiveVoices(), 1u);
    auto third = MixFrames(m, 8);
    EXPECT_FLOAT_EQ(third[3], 0.09f);
    EXPECT_FLOAT_EQ(third[4], 0.0f) << "silence after the clip";
    EXPECT_EQ(m.ActiveVoices(), 0u);
}

// More plays than voices: the oldest gives way to the newest.
TEST(AppMixer, OldestVoiceGivesWay) {
    Mixer m(2);
    m.gain = 1;
    Clip a = Constant(0.1f, 100), b = Constant(0.2f, 100), c = Constant(0.4f, 100);
    m.Play(a, 1);
    m.Play(b, 1);
    m.Play(c, 1);
    EXPECT_EQ(m.ActiveVoices(), 2u);
    EXPECT_FLOAT_EQ(MixFrames(m, 1)[0], 0.6f);
    Mixer none(0);
    none.Play(a, 1);
    EXPECT_EQ(none.ActiveVoices(), 0u);
}

// Many loud sounds at once are turned down together, not clipped: every sample stays under the
// ceiling, a crowd of tones keeps the shape of one tone (a clipped sine would square off), a mix
// that fits passes untouched, and once the crowd has gone a lone sound is heard at its full level.
TEST(AppMixer, LoudMixesAreLimitedNotClipped) {
    const int rate = 48000;
    Clip tone;
    tone.sampleRate = rate;
    for (int i = 0; i < rate / 4; ++i)
        tone.samples.push_back(0.7f * std::sin(6.2831853f * 440.0f * static_cast<float>(i) / rate));
    for (int voices : {1, 2, 8, 24}) {
        SCOPED_TRACE(voices);
        Mixer m;
        m.sampleRate = rate;
        for (int v = 0; v < voices; ++v) m.Play(tone, 1);
        auto out = MixFrames(m, tone.samples.size());
        float peak = 0;
        double dot = 0, outSq = 0, inSq = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            peak = std::max(peak, std::fabs(out[i]));
            if (i < static_cast<size_t>(rate / 50)) continue;  // the limiter's first swing
            dot += out[i] * tone.samples[i];
            outSq += out[i] * out[i];
            inSq += tone.samples[i] * tone.samples[i];
        }
        EXPECT_LE(peak, Mixer::kCeiling);
        const float sum = 0.7f * m.gain * static_cast<float>(voices);
        if (sum <= Mixer::kCeiling) {
            EXPECT_NEAR(peak, sum, 1e-3f) << "a mix that fits is not touched";
            EXPECT_FLOAT_EQ(m.LimiterGain(), 1.0f);
        } else {
            EXPECT_GT(peak, 0.8f * Mixer::kCeiling) << "limited, not silenced";
            EXPECT_GT(dot / std::sqrt(outSq * inSq), 0.999) << "the crowd keeps the tone's shape";
        }
    }

    // A burst of 24 loud voices, then a lone quiet one half a second later.
    Mixer m;
    m.sampleRate = rate;
    Clip burst = Constant(0.9f, rate / 20);
    for (int v = 0; v < 24; ++v) m.Play(burst, 1);
    auto loud = MixFrames(m, rate / 20);
    for (float s : loud) ASSERT_LE(std::fabs(s), Mixer::kCeiling);
    MixFrames(m, rate / 2);
    Clip lone = Constant(0.5f, 8);
    m.Play(lone, 1);
    EXPECT_NEAR(MixFrames(m, 1)[0], 0.5f * m.gain, 0.01f) << "the limiter has let go";

    // Silence in a broken clip does not poison the mix.
    Mixer bad;
    Clip nan = Constant(std::nanf(""), 4);
    bad.Play(nan, 1);
    EXPECT_EQ(MixFrames(bad, 4)[0], 0.0f);
    bad.Play(lone, 1);
    EXPECT_NEAR(MixFrames(bad, 1)[0], 0.5f * bad.gain, 1e-6f);
}

// The program's own clips: each is audible, within full scale, fades in and out (no click), and
// lasts as long at any sample rate.
TEST(AppClipBank, ClipsAreAudibleCleanAndRateIndependent) {
    ClipBank bank(48000), low(22050);
    ASSERT_FALSE(bank.Names().empty());
    EXPECT_EQ(bank.Names(), low.Names());
    std::vector<const Clip*> clips;
    for (auto& name : bank.Names()) clips.push_back(bank.Find(name));
    clips.push_back(&bank.Fallback());
    for (const Clip* c : clips) {
        ASSERT_NE(c, nullptr);
        SCOPED_TRACE(c->name);
        ASSERT_GT(c->samples.size(), 100u);
        EXPECT_EQ(c->sampleRate, 48000);
        float peak = 0;
        for (float s : c->samples) {
            ASSERT_TRUE(std::isfinite(s));
            peak = std::max(peak, std::fabs(s));
        }
        EXPECT_LE(peak, 1.0f);
        EXPECT_GT(peak, 0.1f);
        EXPECT_LT(std::fabs(c->samples.front()), 0.01f);
        EXPECT_LT(std::fabs(c->samples.back()), 0.01f);
        const Clip* other = c == &bank.Fallback() ? &low.Fallback() : low.Find(c->name);
        ASSERT_NE(other, nullptr);
        EXPECT_NEAR(other->Seconds(), c->Seconds(), 0.001f);
    }
    EXPECT_EQ(bank.Find("no such sound"), nullptr);
    EXPECT_EQ(ClipBank(0).sampleRate(), 44100) << "a card reporting no rate still gets clips";
}

namespace {

// Records what the game asks the sound card to play.
class RecordingAudio : public engine::AudioBackend {
  public:
    void Play(std::string_view clip, float volume) override {
        names.insert(std::string(clip));
        if (volume > 0) ++plays;
    }
    std::set<std::string> names;
    int plays = 0;
};

}  // namespace

// Every sound the game plays in a minute of the autoplayer's game, with sound switched on, is
// one the program makes: none falls back to the stand-in blip.
TEST(AppClipBank, EveryCueTheGamePlaysIsInTheBank) {
    apptest::ScratchDir dir("cues");
    engine::CapturingLog quiet;
    engine::Engine eng;
    content::SetUpGameEngine(eng, dir.path(), 2);
    PlayerStats record;
    record.isSoundOn = true;
    ASSERT_TRUE(PlayerData::WriteRecord(eng.storage(), record).ok);
    RecordingAudio audio;
    eng.SetAudio(&audio);
    ASSERT_NE(eng.LoadSceneNow("StartScreen"), nullptr);
    content::Autoplayer bot(eng);
    for (int i = 0; i < 60 * 60; ++i) eng.Tick(1.0f / 60.0f, bot.NextInput());
    eng.SetAudio(nullptr);

    EXPECT_TRUE(audio.names.count("horn")) << "the wave horn";
    EXPECT_TRUE(audio.names.count("hit")) << "the hits";
    EXPECT_GT(audio.plays, 10);
    ClipBank bank(48000);
    for (auto& name : audio.names) EXPECT_NE(bank.Find(name), nullptr) << "no clip named \"" << name << "\"";
}

namespace {

// The samples SDL's disk driver has written so far (the game opens the card for 32-bit float,
// one channel).
std::vector<float> CardSamples(const std::string& path) {
    std::string bytes = apptest::ReadFile(path);
    std::vector<float> s(bytes.size() / sizeof(float));
    if (!s.empty()) std::memcpy(s.data(), bytes.data(), s.size() * sizeof(float));
    return s;
}

struct Burst {
    size_t start;
    float peak;
};

// Stretches of sound separated by at least `gap` samples of silence.
std::vector<Burst> Bursts(const std::vector<float>& s, size_t gap) {
    std::vector<Burst> out;
    size_t quiet = gap;
    for (size_t i = 0; i < s.size(); ++i) {
        float a = std::fabs(s[i]);
        if (a > 1e-4f) {
            if (quiet >= gap) out.push_back({i, 0});
            out.back().peak = std::max(out.back().peak, a);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return out;
}

}  // namespace

// Through SDL's disk driver in this process: sources at full and at a quarter volume reach the
// card in that proportion, a muted source reaches it not at all, and a cue the bank does not
// know is still heard, as the stand-in blip.
TEST(AppSdlAudio, SourcesReachTheCardAtTheirVolumeAndMutedOnesNot) {
    apptest::ScratchDir dir("card");
    const std::string card = dir / "card.raw";
    apptest::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    apptest::ScopedEnv file("SDL_DISKAUDIOFILE", card);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    std::string why;
    auto audio = app::SdlAudio::Open(&why);
    ASSERT_NE(audio, nullptr) << why;
    const size_t rate = static_cast<size_t>(audio->sampleRate());

    engine::CapturingLog log;
    engine::Engine eng;
    eng.SetAudio(audio.get());
    engine::AudioSource *full = nullptr, *quarter = nullptr, *muted = nullptr, *unknown = nullptr;
    eng.LoadSceneNow("Sounds", 0, [&](engine::Scene& s) {
        auto add = [&](const char* clip, float volume, bool mute) {
            auto& src = s.CreateObject(clip).AddComponent<engine::AudioSource>();
            src.clip = clip;
            src.volume = volume;
            src.mute = mute;
            return &src;
        };
        full = add("hit", 1, false);
        quarter = add("hit", 0.25f, false);
        muted = add("hit", 1, true);
        unknown = add("a-cue-nobody-made", 1, false);
    });

    // Each sound gets a third of a second of the card's own time to itself, however the machine
    // schedules this thread and the card's.
    auto waitForCard = [&](double seconds) {
        size_t target = CardSamples(card).size() + static_cast<size_t>(seconds * rate);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (CardSamples(card).size() < target && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    waitForCard(0.1);
    for (engine::AudioSource* src : {full, quarter, muted, unknown}) {
        src->Play();
        waitForCard(0.35);
    }
    audio.reset();
    eng.SetAudio(nullptr);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);

    auto bursts = Bursts(CardSamples(card), rate / 10);
    ASSERT_EQ(bursts.size(), 3u) << "full, quarter and the blip; nothing from the muted source";
    EXPECT_GT(bursts[0].peak, 0.2f);
    EXPECT_NEAR(bursts[1].peak / bursts[0].peak, 0.25f, 0.01f);
    EXPECT_GT(bursts[2].peak, 0.05f) << "an unknown cue is heard as the blip";
    EXPECT_EQ(
        log.Count(engine::LogLevel::Warning, "No sound named \"a-cue-nobody-made\"; playing a blip instead"),
        1);
}
