/*
 * Turns the run's save trouble into a panel that holds the player until it is answered. Each frame
 * the component works the message out afresh from the save session, rewrites the label and buttons
 * when it differs from the one last set, and shows the panel unless the message is empty or
 * already dismissed. The buttons never touch the panel themselves: they record a dismissal or ask
 * the session to restore, and a later OnFrame shows the outcome.
 */
#include "content/SaveNotice.h"

#include "content/UiKit.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "game/profile/PlayerData.h"
#include "game/profile/SaveSession.h"

namespace content {

namespace pal = ui::palette;

namespace {

// "saves/old.json" gives "old.json"; a path without a slash comes back whole.
std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// `offersRestore` must not be null: it is cleared before the switch, so the caller's old value
// never survives.
std::string SaveNotice::MessageFor(engine::Engine& engine, bool* offersRestore) {
    const SaveSession& save = SaveSession::Of(engine);
    *offersRestore = false;
    switch (save.CurrentTrouble()) {
        case SaveSession::Trouble::None:
            return {};
        case SaveSession::Trouble::FolderInUse:
            return "Another wavetap game is using\nthis save right now.\n\nThis game will NOT be "
                   "saved.\nClose "
                   "the other one and\nstart again to keep your progress.";
        case SaveSession::Trouble::Unreadable:
            return "Your save could not be read\n(" + save.TroubleDetail() +
                   ").\n\nIt is kept as it is, and this game\nwill NOT be saved. Restart to try\nagain.";
        case SaveSession::Trouble::Stuck:
            return "Your save is damaged and could\nnot be put aside.\n\nIt is kept as it is, and this "
                   "game\nwill "
                   "NOT be saved.";
        case SaveSession::Trouble::MovedAside:
            if (!save.Restorable().empty()) {
                *offersRestore = true;
                return "Your save was damaged. It was put\naside as " + BaseName(save.TroubleDetail()) +
                       ".\n\nAn older copy reads whole:\n" + BaseName(save.Restorable()) + "\n(" +
                       save.RestorableSummary() + "). Restore it?";
            }
            return "Your save was damaged. It was put\naside as " + BaseName(save.TroubleDetail()) +
                   ".\n\nThere is no whole copy to restore:\na new game starts from here.";
        case SaveSession::Trouble::Restored:
            return "Your save was restored from\n" + BaseName(save.TroubleDetail()) +
                   ".\n\nContinue to play on.";
    }
    // Each case above returns, so only a trouble the switch does not list gets here, and it keeps
    // the panel hidden.
    return {};
}

void SaveNotice::OnFrame() {
    bool offersRestore = false;
    const std::string text = MessageFor(engine(), &offersRestore);
    // The text itself is the key of a dismissal, so the same trouble with another file name counts
    // as new and is shown.
    const bool show = !text.empty() && text != dismissed_;
    // Comparing the text covers the buttons too, since the restore offer has wording of its own.
    if (text != shown_) {
        shown_ = text;
        if (engine::Text* label = message.get()) label->text = text;
        if (engine::Button* b = restoreButton.get()) b->gameObject().SetActive(offersRestore);
        if (engine::Button* b = okButton.get()) {
            if (engine::Text* caption = ui::CaptionOf(*b)) caption->text = offersRestore ? "Not now" : "OK";
            // Alone, in the middle; beside the restore, on its left.
            b->gameObject().transform.localPosition.x = offersRestore ? -220.0f : 0.0f;
        }
    }
    if (engine::GameObject* p = panel.get(); p && p->activeSelf() != show) p->SetActive(show);
}

void SaveNotice::Restore() {
    std::string why;
    // The copy must be back in place before the store reloads. On failure nothing is reloaded and
    // the message follows whatever the session still reports.
    if (!SaveSession::Of(engine()).RestoreNewestAside(engine().storage(), &why)) {
        engine::Log::Error("Could not restore the save: " + why);
        return;
    }
    // The start screen's store reads it, so Continue finds it.
    if (PlayerData* store = PlayerData::Instance()) store->LoadFromJson();
}

void SaveNotice::Dismiss() {
    // Just the latest dismissal is kept: after closing A and then B, a return of A is shown again.
    dismissed_ = shown_;
}

SaveNotice& BuildSaveNotice(engine::Scene& s, engine::GameObject& layer) {
    // The component sits on an object apart from the panel, so hiding the panel does not switch
    // off the code that has to show it again.
    auto& notice = s.CreateObject("SaveNoticeView").AddComponent<SaveNotice>();
    engine::GameObject& p = ui::ModalPanel(layer, "SaveNotice", {0, 60}, {980, 860});
    p.SetActive(false);
    notice.panel = &p;
    auto& title = ui::Label(p, "Title", "Your save", {0, 330}, {900, 90}, 60, pal::Gold);
    title.bold = true;
    notice.message = &ui::Label(p, "Message", "", {0, 40}, {920, 460}, 44, pal::Text);
    SaveNotice* n = &notice;
    notice.restoreButton =
        &ui::Button(p, "Restore", "Restore", {220, -320}, {400, ui::kTap}, pal::ButtonGreen, 48);
    notice.restoreButton->onClick.AddAuthoredListener([n] { n->Restore(); });
    notice.okButton = &ui::Button(p, "OK", "OK", {-220, -320}, {400, ui::kTap}, pal::ButtonGrey, 48);
    notice.okButton->onClick.AddAuthoredListener([n] { n->Dismiss(); });
    // Going back counts as pressing OK, never as accepting the restore.
    ui::OnBack(p, [n] { n->Dismiss(); });
    return notice;
}

}  // namespace content
