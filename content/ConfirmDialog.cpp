/*
 * Shows a yes/no question and runs the action that belongs to the answer. BuildConfirmDialog makes
 * the hidden panel and wires both buttons and the back key to Answer; Ask stores the two actions
 * and shows the panel. The component sits on an object of its own, so hiding the panel does not
 * deactivate it.
 */
#include "content/ConfirmDialog.h"

#include "content/UiKit.h"
#include "engine/scene.h"

namespace content {

namespace pal = ui::palette;

void ConfirmDialog::Ask(std::string text, std::string yes, std::function<void()> onYes,
                        std::function<void()> onNo) {
    // Both actions are overwritten, so those of a question that is replaced are dropped without
    // running.
    onYes_ = std::move(onYes);
    onNo_ = std::move(onNo);
    if (engine::Text* q = question.get()) q->text = std::move(text);
    if (engine::Button* b = yesButton.get())
        if (engine::Text* caption = ui::CaptionOf(*b)) caption->text = std::move(yes);
    if (engine::GameObject* p = panel.get()) p->SetActive(true);
}

void ConfirmDialog::Answer(bool yes) {
    // Once the panel is hidden a further press does nothing, so a question is answered at most
    // once.
    if (!IsOpen()) return;
    // Taken before the action runs: it may ask the next question.
    std::function<void()> act = yes ? std::move(onYes_) : std::move(onNo_);
    onYes_ = onNo_ = nullptr;
    if (engine::GameObject* p = panel.get()) p->SetActive(false);
    // An empty action, such as the default onNo, just closes the dialog.
    if (act) act();
}

bool ConfirmDialog::IsOpen() const {
    engine::GameObject* p = panel.get();
    return p && p->activeSelf();
}

ConfirmDialog& BuildConfirmDialog(engine::Scene& s, engine::GameObject& canvas) {
    auto& dialog = s.CreateObject("Confirmations").AddComponent<ConfirmDialog>();
    engine::GameObject& p =
        ui::ModalPanel(ui::LayerOf(canvas, ui::Layer::Confirm), "ConfirmDialog", {0, 60}, {940, 600});
    p.SetActive(false);
    dialog.panel = &p;
    auto& q = ui::Label(p, "Question", "", {0, 110}, {860, 300}, 48, pal::Text);
    q.bold = true;
    dialog.question = &q;
    ConfirmDialog* d = &dialog;
    dialog.noButton = &ui::Button(p, "No", "Cancel", {-220, -180}, {400, 160}, pal::ButtonGrey, 48);
    dialog.noButton->onClick.AddAuthoredListener([d] { d->Answer(false); });
    dialog.yesButton = &ui::Button(p, "Yes", "Yes", {220, -180}, {400, 160}, pal::ButtonRed, 48);
    dialog.yesButton->onClick.AddAuthoredListener([d] { d->Answer(true); });
    ui::OnBack(p, [d] { d->Answer(false); });
    return dialog;
}

}  // namespace content
