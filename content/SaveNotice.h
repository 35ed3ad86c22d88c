// The start screen's word about the save when it is in trouble: another game holds the data
// folder, the save could not be read, or it was damaged and put aside (with the offer to put back
// the newest copy that reads whole). A panel that holds the player until it is read.
#pragma once

#include <string>

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace content {

class SaveNotice : public engine::Component {
  public:
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Text> message;
    engine::Ref<engine::Button> restoreButton;
    engine::Ref<engine::Button> okButton;

    void OnFrame() override;
    // Puts the newest whole aside copy back and reads it into the scene's store.
    void Restore();
    // The player has read it: hidden until the save's trouble changes.
    void Dismiss();

    // What the panel says for the run's trouble, and whether it offers the restore; "" when all is
    // well.
    static std::string MessageFor(engine::Engine& engine, bool* offersRestore);

  private:
    std::string shown_;      // the message the panel was last set to
    std::string dismissed_;  // the message the player closed
};

// The panel and its component, on the given layer object of the start screen's canvas.
SaveNotice& BuildSaveNotice(engine::Scene& scene, engine::GameObject& layer);

}  // namespace content
