// "Are you sure?": one question at a time over everything else on the screen, with a button that
// goes ahead and one that does not. The back key answers no.
#pragma once

#include <functional>
#include <string>

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace content {

class ConfirmDialog : public engine::Component {
  public:
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Text> question;
    engine::Ref<engine::Button> yesButton;
    engine::Ref<engine::Button> noButton;

    // Shows the question; the yes button reads `yes`. Asking again replaces an open question.
    void Ask(std::string text, std::string yes, std::function<void()> onYes, std::function<void()> onNo = {});
    // Closes the dialog, then runs the answer's action.
    void Answer(bool yes);
    bool IsOpen() const;

  private:
    std::function<void()> onYes_;
    std::function<void()> onNo_;
};

// The dialog on the canvas's confirmation layer, hidden until asked.
ConfirmDialog& BuildConfirmDialog(engine::Scene& scene, engine::GameObject& canvas);

}  // namespace content
