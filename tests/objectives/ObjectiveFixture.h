// A small objective screen: a profile store, an objective list and a canvas holding the row
// container, with a row template of description, progress bar and text, reward and claim button.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/headless.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/objectives/Objective.h"
#include "game/objectives/ObjectiveListUI.h"
#include "game/objectives/ObjectiveManager.h"
#include "game/objectives/ObjectiveUI.h"
#include "game/profile/PlayerData.h"

namespace objectives_test {

// Builds objectives and a complete objective screen for tests, and gives them short ways to reach
// the widgets of each row. IntGoal and BoolGoal describe what to track; ObjectiveScreen puts them
// into a manager and connects that to a store and a list whose rows come from RowTemplate. The
// storage is handed to the engine before the scene is built, and an existing save is written in
// between, so the store can find it when it loads. Widgets are looked up by child name, so the
// names in the template and in the accessors must stay the same.
inline Objective IntGoal(std::string field, int target, int reward, std::string description = "goal") {
    Objective o;
    o.description = std::move(description);
    o.targetVariableName = std::move(field);
    o.targetVariableType = "int";
    o.targetValue = target;
    o.xpReward = reward;
    return o;
}

// The goal is reached when the named flag is true. targetValue keeps its default, since a bool
// goal is described by targetBoolValue.
inline Objective BoolGoal(std::string field, int reward, std::string description = "flag") {
    Objective o;
    o.description = std::move(description);
    o.targetVariableName = std::move(field);
    o.targetVariableType = "bool";
    o.targetBoolValue = true;
    o.xpReward = reward;
    return o;
}

// The row template: a root with ObjectiveUI and one child per widget; the claim button is a child
// named "Claim" so tests can find it.
inline engine::Template RowTemplate() {
    // The template keeps this builder and fills a new root from it for each row. It captures
    // nothing, so it stays valid after RowTemplate has returned.
    return engine::Template("ObjectiveRow", [](engine::GameObject& root) {
        root.AddComponent<engine::RectTransform>().size = {900, 200};
        auto& row = root.AddComponent<ObjectiveUI>();
        // Adds a text child and returns its component. The name given here is the one TextOf needs
        // to find it.
        auto label = [&](const char* name) {
            engine::GameObject& o = root.AddChild(name);
            o.AddComponent<engine::RectTransform>();
            return &o.AddComponent<engine::Text>();
        };
        row.descriptionText = label("Description");
        row.progressText = label("ProgressText");
        row.rewardText = label("Reward");
        engine::GameObject& bar = root.AddChild("ProgressBar");
        bar.AddComponent<engine::RectTransform>();
        auto& slider = bar.AddComponent<engine::Slider>();
        slider.maxValue = 100;  // the row sets it to 1
        row.progressSlider = &slider;
        engine::GameObject& claim = root.AddChild("Claim");
        claim.AddComponent<engine::RectTransform>();
        claim.AddComponent<engine::Image>();
        row.claimButton = &claim.AddComponent<engine::Button>();
    });
}

// The pointers refer to objects owned by the engine in the same struct, so they must not outlive
// it. store and list stay null when the options leave those parts out.
struct ObjectiveScreen {
    engine::Engine eng;
    engine::MemoryStorage* storage = nullptr;
    engine::Scene* scene = nullptr;
    PlayerData* store = nullptr;
    ObjectiveManager* manager = nullptr;
    ObjectiveListUI* list = nullptr;
    engine::RectTransform* container = nullptr;

    struct Options {
        // When false, the manager is given a null playerData.
        bool withStore = true;
        bool withList = true;
        // Objects already under the container before the rows are built.
        std::vector<std::string> strayChildren;
    };

    explicit ObjectiveScreen(std::vector<Objective> objectives)
        : ObjectiveScreen(std::move(objectives), Options{}) {}

    ObjectiveScreen(std::vector<Objective> objectives, Options options) {
        auto mem = std::make_unique<engine::MemoryStorage>();
        storage = mem.get();
        eng.SetStorage(std::move(mem));
        Build(std::move(objectives), options);
    }

    // Builds with a save file already on the device (the store loads it one frame after start).
    ObjectiveScreen(std::vector<Objective> objectives, const PlayerStats& saved) {
        auto mem = std::make_unique<engine::MemoryStorage>();
        storage = mem.get();
        eng.SetStorage(std::move(mem));
        // Has to come before Build, so that the record is there when the store looks for it.
        PlayerData::WriteRecord(*storage, saved);
        Build(std::move(objectives), Options{});
    }

    // Expects the storage to be set already, and is meant to run once per screen because it moves
    // the objectives into the manager.
    void Build(std::vector<Objective> objectives, const Options& options) {
        scene = &eng.LoadSceneNow("InfiniteScene", 1, [&](engine::Scene& s) {
            if (options.withStore) store = &s.CreateObject("PlayerData").AddComponent<PlayerData>();
            manager = &s.CreateObject("Objectives").AddComponent<ObjectiveManager>();
            // store is still null here if withStore is false, so the manager then runs without a
            // profile.
            manager->playerData = store;
            manager->objectives = std::move(objectives);

            engine::GameObject& canvas = s.CreateObject("Canvas");
            canvas.AddComponent<engine::Canvas>();
            canvas.AddComponent<engine::RectTransform>();
            engine::GameObject& c = s.CreateObject("ObjectiveList", &canvas);
            container = &c.AddComponent<engine::RectTransform>();
            // Made before the list component is added, so they are already in the container when
            // it builds its rows.
            for (const auto& name : options.strayChildren) s.CreateObject(name, &c);

            if (options.withList) {
                list = &s.CreateObject("ObjectiveScreen").AddComponent<ObjectiveListUI>();
                list->objectiveUIPrefab = RowTemplate();
                list->objectiveListContainer = container;
                list->objectiveManager = manager;
            }
        });
    }

    // The rows under the container that are not marked for removal, in order.
    std::vector<ObjectiveUI*> Rows() const {
        std::vector<ObjectiveUI*> rows;
        // A removed row can remain among the children for a while, so marked ones are skipped.
        // Stray children have no ObjectiveUI and drop out at the second test.
        for (engine::GameObject* child : container->transform().children())
            if (!child->IsDestroyed())
                if (auto* row = child->GetComponent<ObjectiveUI>()) rows.push_back(row);
        return rows;
    }

    // child must be a name that RowTemplate gives to a text, such as "Reward"; the result of Find
    // is used without a null check.
    static engine::Text& TextOf(ObjectiveUI& row, const char* child) {
        return *row.transform().Find(child)->GetComponent<engine::Text>();
    }
    static engine::Slider& BarOf(ObjectiveUI& row) {
        return *row.transform().Find("ProgressBar")->GetComponent<engine::Slider>();
    }
    static engine::Button& ClaimOf(ObjectiveUI& row) {
        return *row.transform().Find("Claim")->GetComponent<engine::Button>();
    }
    // Reads the button's own active flag, so a hidden parent does not change the answer.
    static bool ClaimShown(ObjectiveUI& row) { return row.transform().Find("Claim")->activeSelf(); }

    // Uses a new driver for each call; the scene and its state live in eng, so consecutive calls
    // continue from where the last one stopped.
    void Frames(int n) { engine::HeadlessDriver(eng).RunFrames(n); }
};

}  // namespace objectives_test
