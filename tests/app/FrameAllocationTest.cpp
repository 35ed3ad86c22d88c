// A frame in which nothing comes or goes makes no heap allocation. Headless: the autoplayer's game
// is played frame by frame, and every frame of a settled scene without a tap in which no object was
// created or destroyed must allocate nothing. Drawn: a crowded field drawn again and again by the
// software path into memory, as a window would draw it, without one.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/SceneRenderer.h"
#include "bench/AllocationCount.h"
#include "bench/CrowdScene.h"
#include "content/Autoplayer.h"
#include "content/HeadlessRunner.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "game/SceneNames.h"

namespace {

// Frames a scene plays before it counts as settled: its lists and texts have reached their size.
constexpr int kSettleFrames = 120;

struct Tally {
    int quietFrames = 0;       // settled frames in which no object came or went
    int allocatingFrames = 0;  // of those, the ones that allocated
    std::string examples;      // the first few of them
};

class FrameAllocation : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("wavetap-frame-alloc-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        previousSink_ = engine::Log::SetSink({});
        engine_.screenSize = {1080, 1920};
        content::SetUpGameEngine(engine_, dir_.string(), 7);
    }
    void TearDown() override {
        engine::Log::SetSink(std::move(previousSink_));
        std::filesystem::remove_all(dir_);
    }

    // Plays `frames` frames of the autoplayer's game from the start screen.
    Tally Play(int frames) {
        Tally t;
        if (!engine_.LoadSceneNow(scenes::kStartScreen)) {
            ADD_FAILURE() << "no start screen";
            return t;
        }
        content::AutoplayerOptions o;
        content::Autoplayer bot(engine_, o);
        const engine::Scene* scene = nullptr;
        int settled = 0;
        for (int i = 0; i < frames; ++i) {
            const engine::FrameInput in = bot.NextInput();
            engine::Scene* before = engine_.activeScene();
            const size_t count = before->objects().size();
            const uint64_t last = count ? before->objects().back()->id() : 0;
            const uint64_t a0 = alloc_count::ThisThread();
            engine_.Tick(1.0f / 60.0f, in);
            const uint64_t made = alloc_count::ThisThread() - a0;
            engine::Scene* after = engine_.activeScene();
            settled = (after == scene) ? settled + 1 : 0;
            scene = after;
            if (after != before || settled < kSettleFrames || in.pointerDown || in.pointerUp) continue;
            if (after->objects().size() != count || (count && after->objects().back()->id() != last))
                continue;
            ++t.quietFrames;
            if (made == 0) continue;
            if (++t.allocatingFrames <= 5)
                t.examples += "\n  frame " + std::to_string(i) + " in " + after->name() + ": " +
                              std::to_string(made) + " allocations";
        }
        return t;
    }

    engine::Engine engine_;
    std::filesystem::path dir_;
    engine::Log::Sink previousSink_;
};

TEST_F(FrameAllocation, AHeadlessFrameInWhichNothingComesOrGoesAllocatesNothing) {
    const Tally t = Play(60 * 90);
    ASSERT_GT(t.quietFrames, 60 * 30) << "the game must have settled stretches to look at";
    EXPECT_EQ(t.allocatingFrames, 0) << "of " << t.quietFrames << " quiet frames:" << t.examples;
}

// Once the first frame has filled the renderer's caches, a frame allocates nothing, with the
// camera standing still (the backdrop kept) and with it swaying (the backdrop painted afresh).
TEST(FrameAllocationDrawn, ACrowdedFieldDrawnAgainAllocatesNothing) {
    for (bool swaying : {false, true}) {
        crowd::SoftwareTarget target(360, 640);
        crowd::CrowdScene crowd(50);
        ASSERT_NE(target.renderer, nullptr);
        ASSERT_NE(crowd.scene(), nullptr);
        app::SceneRenderer renderer(target.renderer);
        engine::Camera* camera = crowd.scene()->mainCamera();
        ASSERT_NE(camera, nullptr);
        const engine::Vec3 rest = camera->transform().localPosition;
        auto frame = [&](int i) {
            if (swaying)
                camera->transform().localPosition =
                    rest + engine::Vec3{0.001f * static_cast<float>(i % 2), 0, 0};
            renderer.Render(*crowd.scene());
        };
        for (int i = 0; i < 3; ++i) frame(i);
        ASSERT_GT(renderer.stats().models, 40u) << "the crowd must be on screen";
        const uint64_t a0 = alloc_count::ThisThread();
        for (int i = 3; i < 33; ++i) frame(i);
        EXPECT_EQ(alloc_count::ThisThread() - a0, 0u) << (swaying ? "swaying camera" : "still camera");
    }
}

// A click's event runs its listeners where they stand: no copy of them per click.
TEST(FrameAllocationClick, AnEventInvokedAllocatesNothing) {
    engine::UIEvent<int> e;
    int sum = 0;
    e.AddAuthoredListener([&sum](int v) { sum += v; });
    e.AddListener([&sum](int v) { sum += 2 * v; });
    e.AddListener([&sum](int v) { sum += 3 * v; });
    const uint64_t a0 = alloc_count::ThisThread();
    for (int i = 1; i <= 10; ++i) e.Invoke(i);
    EXPECT_EQ(alloc_count::ThisThread() - a0, 0u);
    EXPECT_EQ(sum, 6 * 55);
}

}  // namespace
