// The autoplayer's own bookkeeping, on small scenes of its own: what it takes for a new scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/Autoplayer.h"
#include "engine/engine.h"

namespace {

// A scene change is told once per new scene name, whatever became of the objects of the scene
// (the autoplayer keeps one of them to know the scene without comparing its name every frame).
TEST(Autoplayer, TellsEachNewSceneOnceAndOnlyANewOne) {
    engine::Engine e;
    auto twoObjects = [](engine::Scene& s) {
        s.CreateObject("First");
        s.CreateObject("Second");
    };
    e.RegisterScene("Field", 0, twoObjects);
    e.RegisterScene("Shop", 1, twoObjects);
    std::vector<std::string> said;
    content::AutoplayerOptions o;
    o.progress = [&](const std::string& line) { said.push_back(line); };
    content::Autoplayer bot(e, o);
    auto frame = [&] { e.Tick(1.0f / 60.0f, bot.NextInput()); };

    ASSERT_NE(e.LoadSceneNow("Field"), nullptr);
    frame();
    frame();
    EXPECT_EQ(said, std::vector<std::string>{"scene Field"});

    // The object it keeps goes: the scene is still the same one.
    e.activeScene()->Destroy(e.activeScene()->FindByName("First"));
    frame();
    frame();
    EXPECT_EQ(said, std::vector<std::string>{"scene Field"});

    // Another scene, made now between frames once the old one has gone (so likely where it
    // stood), then one switched to at a frame's start, and back.
    ASSERT_NE(e.LoadSceneNow("Shop"), nullptr);
    frame();
    frame();
    e.LoadScene("Field");
    frame();
    frame();
    EXPECT_EQ(said, (std::vector<std::string>{"scene Field", "scene Shop", "scene Field"}));

    // The same scene loaded afresh keeps its name, and what was seen in it goes on.
    e.LoadScene("Field");
    frame();
    frame();
    EXPECT_EQ(said.size(), 3u);
}

}  // namespace
