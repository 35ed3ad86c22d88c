/*
 * Builds the start scene in one pass: the 3D view behind, then the menus, dialogs and panels on
 * one canvas, then the speaker. Buttons hold little logic of their own; their listeners call the
 * menu, credits and speaker components through pointers captured here. The order matters where a
 * later part takes an earlier one: the menu component comes before its buttons, the slides before
 * their close button is read, and the settings before the speaker that follows them.
 */
#include <string>

#include "content/Animations.h"
#include "content/ConfirmDialog.h"
#include "content/Models.h"
#include "content/RunScreen.h"
#include "content/SaveNotice.h"
#include "content/Scenes.h"
#include "content/SoundButton.h"
#include "content/TutorialSlides.h"
#include "content/UiKit.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/render.h"
#include "game/SceneNames.h"
#include "game/frontend/BackgroundManager.h"
#include "game/frontend/CreditsManager.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/SettingsManager.h"
#include "game/frontend/TutorialManager.h"
#include "game/profile/PlayerData.h"
#include "game/profile/PlayerSaveFile.h"

namespace content {

using engine::Button;
using engine::GameObject;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;
namespace pal = ui::palette;

namespace {
// Returns the same button so that a call can carry on to its object, as Continue does to add
// NeedsSaveFile.
template <class Fn>
Button& Bind(Button& b, Fn fn) {
    b.onClick.AddAuthoredListener(fn);
    return b;
}

bool SaveFileExists(engine::Engine& e) {
    engine::Storage& storage = e.storage();
    return storage.Exists(PlayerSaveFile::Path(storage));
}

// A button that only works once there is a saved game: greyed out (and deaf) without one.
class NeedsSaveFile : public engine::Component {
  public:
    // Checked on start and again on activation: the panel that holds Continue is built hidden and
    // opened later, and by then a save may have appeared or gone.
    void OnStart() override { Apply(); }
    void OnActivated() override { Apply(); }

  private:
    void Apply() {
        // Writes the answer both ways, so a button greyed out earlier comes back once a save
        // exists.
        if (auto* button = GetComponent<engine::Button>()) button->interactable = SaveFileExists(engine());
    }
};

}  // namespace

void BuildStartScreen(engine::Scene& s) {
    s.CreateObject("PlayerData").AddComponent<PlayerData>();

    // A calm view of the meadow with the hero waiting.
    GameObject& cam = s.CreateObject("Main Camera");
    // The hero stands at the origin, 6 away and 3 below. The view line falls 3.4 for every 8
    // forward, so it passes the hero at a height of 3 - 6 * 0.425 = 0.45.
    cam.transform.localPosition = {0, 3.0f, 6.0f};
    // Tipped down so the hero stands above the menu on every screen shape.
    cam.transform.localRotation = Quat::LookRotation(Vec3{0, -3.4f, -8.0f});
    cam.AddComponent<engine::Camera>().fieldOfView = 60;
    const BackgroundSet& set = BackgroundSetOf(1);
    GameObject& bg = s.CreateObject("Background1");
    auto& backdrop = bg.AddComponent<engine::Backdrop>();
    backdrop.sky = set.sky;
    backdrop.ground = set.ground;
    for (auto& prop : set.props) {
        // Props hang under the backdrop's object, so their positions are relative to it and they
        // go with it if it is moved or hidden.
        GameObject& p = bg.AddChild("Prop");
        p.transform.localPosition = prop.position;
        p.transform.localRotation = Quat::Euler(0, prop.yawDeg, 0);
        auto& r = p.AddComponent<engine::MeshRenderer>();
        r.model = prop.visual.model;
        r.materials = prop.visual.materials;
    }
    GameObject& hero = s.CreateObject("Hero");
    hero.transform.localPosition = {0, 0, 0};
    hero.transform.localRotation = Quat::Euler(0, 160, 0);
    hero.AddComponent<engine::Animator>().controller = HeroAnimator();
    auto& hr = hero.AddComponent<engine::MeshRenderer>();
    hr.model = HeroVisual().model;
    hr.materials = HeroVisual().materials;

    GameObject& canvas = ui::Canvas(s, "Canvas");
    GameObject& front = ui::LayerOf(canvas, ui::Layer::Hud);
    // Full-size panels go on a layer of their own, apart from the title, menus and speaker on the
    // front one.
    GameObject& panels = ui::LayerOf(canvas, ui::Layer::Menus);
    // The name hangs from the top edge and the menus stand on the bottom edge, whatever the shape.
    auto& title = ui::Label(front, "Title", "wavetap", {0, -340}, {1000, 200}, 170, pal::Gold);
    title.bold = true;
    ui::Anchor(title.gameObject(), ui::kTop);
    ui::Anchor(
        ui::Label(front, "Tagline", "Tap. Strike. Survive the waves.", {0, -470}, {1000, 70}, 46, pal::Text)
            .gameObject(),
        ui::kTop);

    GameObject& menuOwner = s.CreateObject("MainMenu");
    auto& menu = menuOwner.AddComponent<MainMenu>();
    // The listeners run long after this function has returned, so they capture this pointer by
    // value, never a local by reference.
    MainMenu* m = &menu;

    // Five buttons a fingertip wide, one above the other.
    const float step = ui::kTap + ui::kGap;
    // Five buttons have four gaps between them. With the block centred on 0, row(0) lands at 2 *
    // step, row(2) at 0 and row(4) at -2 * step, so the outer buttons end flush with the block's
    // edges. Another button means changing both counts.
    const float menuHeight = 5 * ui::kTap + 4 * ui::kGap;
    auto row = [&](int i) { return Vec2{0, menuHeight / 2 - ui::kTap / 2 - step * static_cast<float>(i)}; };
    const Vec2 wide{560, ui::kTap};
    // The offset is to the block's centre, so adding half its height leaves its lower edge 48
    // above the bottom of the screen.
    GameObject& menuUi =
        ui::Anchor(ui::Element(front, "MenuUI", {0, 48 + menuHeight / 2}, {700, menuHeight}), ui::kBottom);
    menu.MenuUI = &menuUi;
    ConfirmDialog* confirm = &BuildConfirmDialog(s, canvas);
    // A save in trouble is told above everything else.
    BuildSaveNotice(s, ui::LayerOf(canvas, ui::Layer::Confirm));
    // Shared by the back action and the Quit button, so both ask the same question before leaving.
    auto askToQuit = [m, confirm] { confirm->Ask("Quit wavetap?", "Quit", [m] { m->QuitGame(); }); };
    ui::OnBack(menuUi, askToQuit);
    Bind(ui::Button(menuUi, "Play", "Play", row(0), wide, pal::ButtonGreen, 56), [m] { m->OpenStartUI(); });
    Button& tutorial = ui::Button(menuUi, "Tutorial", "Tutorial", row(1), wide);
    menu.tutorialButton = &tutorial;
    // Gets its listener further down, once the credits component it calls exists; the settings
    // button likewise waits to be handed to BuildSettings.
    Button& credits = ui::Button(menuUi, "Credits", "Credits", row(2), wide, pal::ButtonGrey);
    Button& settingsButton = ui::Button(menuUi, "Settings", "Settings", row(3), wide, pal::ButtonGrey);
    Bind(ui::Button(menuUi, "Quit", "Quit", row(4), wide, pal::ButtonRed), askToQuit);

    // Same size and place as the main menu, so the rows line up when one replaces the other. Its
    // four buttons use row(0) to row(3) and leave the lowest row empty.
    GameObject& startUi =
        ui::Anchor(ui::Element(front, "StartUI", {0, 48 + menuHeight / 2}, {700, menuHeight}), ui::kBottom);
    startUi.SetActive(false);
    menu.StartUI = &startUi;
    ui::OnBack(startUi, [m] { m->CloseStartUI(); });
    // A new game wipes the saved one: asked first when there is one.
    Bind(ui::Button(startUi, "NewGame", "New Game", row(0), wide, pal::ButtonGreen, 54), [m, confirm] {
        // Looks for the save at the moment of the press, not when the screen is built, so the
        // warning matches what is stored now.
        if (SaveFileExists(m->engine()))
            confirm->Ask("Start a new game?\nYour saved game will be wiped.", "New game",
                         [m] { m->NewGame(); });
        else
            m->NewGame();
    });
    // NeedsSaveFile looks for the button on its own object, so it has to be added to this one and
    // not to the panel.
    Bind(ui::Button(startUi, "Continue", "Continue", row(1), wide, pal::Button, 54), [m] { m->LoadGame(); })
        .gameObject()
        .AddComponent<NeedsSaveFile>();
    // Goes straight to the engine instead of through the menu component, and needs no save.
    Bind(ui::Button(startUi, "Practice", "Practice", row(2), wide, pal::ButtonGold),
         [&e = s.engine()] { e.LoadScene(scenes::kPracticeScene); });
    Bind(ui::Button(startUi, "Back", "Back", row(3), wide, pal::ButtonGrey), [m] { m->CloseStartUI(); });

    // Tutorial slides with next, back and close, and the reward on the last slide; its veil keeps
    // the menu behind out of reach.
    // Opaque: the menu it covers would show through the slides' text.
    const engine::Color card{pal::Panel.r, pal::Panel.g, pal::Panel.b, 1};
    GameObject& panel = ui::ModalPanel(panels, "TutorialPanel", {0, 0}, {980, 1300}, card);
    menu.tutorialPanel = &panel;
    GameObject& tmOwner = s.CreateObject("Tutorial");
    auto& tm = tmOwner.AddComponent<TutorialManager>();
    tm.tutorialPanel = &panel;
    menu.tutorialManager = &tm;
    // Fills the panel and is given the tutorial component to wire; the slide it returns is the
    // last, which carries the claim button.
    GameObject& last = AddTutorialSlides(panel, tm);
    Bind(ui::Button(last, "ClaimSummon", "Claim your zombie", {0, -220}, {560, ui::kTap}, pal::ButtonGold),
         [m] { m->ClaimSummon(); });
    // Dereferenced without a check, so this must stay after AddTutorialSlides.
    engine::Button& close = *tm.closeButton;
    menu.closeTutorialButton = &close;
    ui::OnBack(panel, [m] { m->CloseTutorial(); });

    // Credits.
    GameObject& creditsPanel = ui::ModalPanel(panels, "CreditsPanel", {0, 60}, {900, 1000}, card);
    creditsPanel.SetActive(false);
    ui::Label(creditsPanel, "Title", "Credits", {0, 400}, {800, 100}, 70, pal::Gold).bold = true;
    ui::Label(creditsPanel, "Body",
              "wavetap\n\nDesign, code and art:\nthe wavetap team\n\nAll models, sounds and text\nare made "
              "by the game itself.\n\nThanks for playing!",
              {0, 0}, {840, 600}, 44, pal::Text);
    GameObject& creditsOwner = s.CreateObject("Credits");
    auto& cm = creditsOwner.AddComponent<CreditsManager>();
    cm.creditsPanel = &creditsPanel;
    CreditsManager* c = &cm;
    // One toggle serves the back action, the Credits button and Close, so the panel has to start
    // hidden for the first press to open it.
    ui::OnBack(creditsPanel, [c] { c->ToggleCredits(); });
    Bind(credits, [c] { c->ToggleCredits(); });
    Bind(ui::Button(creditsPanel, "Close", "Close", {0, -392}, {300, ui::kTap}, pal::ButtonGrey),
         [c] { c->ToggleCredits(); });

    GameObject& audio = s.CreateObject("Audio");
    auto& click = audio.AddComponent<engine::AudioSource>();
    click.clip = "click";
    // Takes the click source in a list of sound sources; the manager it returns is what the
    // speaker needs below.
    SettingsManager& settings =
        BuildSettings(canvas, {engine::Ref<engine::AudioSource>(&click)}, &settingsButton, true);

    // The speaker in the corner: the sound's state at a glance, and one press to change it.
    Button& speaker = ui::Button(front, "SoundButton", "", {360, -130}, {280, 180}, pal::ButtonGrey);
    ui::Anchor(speaker.gameObject(), ui::kTop);
    GameObject& speakerIcon = ui::Element(speaker.gameObject(), "Icon", {0, 22}, {110, 110});
    auto& iconImage = speakerIcon.AddComponent<engine::Image>();
    iconImage.shape = engine::Image::Shape::Icon;
    // Lets a press on the picture reach the speaker button under it.
    iconImage.raycastTarget = false;
    auto& sound = speaker.gameObject().AddComponent<SoundButton>();
    // Must be set before the component starts: SoundButton::OnStart hooks the mute toggle through
    // it and, finding none, returns without listening.
    sound.settings = &settings;
    sound.icon = &iconImage;
    // This text lasts only until the first Show, which picks the caption and the icon's sprite
    // from the toggle each frame.
    sound.caption =
        &ui::Label(speaker.gameObject(), "Caption", "Sound on", {0, -58}, {270, 50}, ui::kMinText, pal::Text);
    SoundButton* sb = &sound;
    // Flip only moves the mute toggle; the sound changes in Follow, which listens to it, so the
    // settings panel and the speaker cannot disagree.
    Bind(speaker, [sb] { sb->Flip(); });
}

}  // namespace content
