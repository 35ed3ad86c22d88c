// What the page's tests ask the running game: the results line of the run so far (scene, wave,
// ...), and where a UI object (a path as "StartUI/Continue", its first name found anywhere in the
// scene) stands on the page in CSS pixels from the top left, whether it is shown, interactable and on top
// there, so a test's real touch lands on it as a player's finger would, and the words it shows.
#include <SDL.h>
#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/GameSession.h"
#include "app/web/WebPage.h"
#include "content/HeadlessRunner.h"
#include "engine/ui.h"

namespace {

engine::GameObject* Resolve(engine::Scene& s, std::string_view path) {
    engine::GameObject* o = nullptr;
    for (size_t from = 0; from <= path.size();) {
        const size_t slash = path.find('/', from);
        const std::string_view seg =
            path.substr(from, (slash == std::string_view::npos ? path.size() : slash) - from);
        o = o ? o->transform.Find(seg) : s.FindByName(seg, true);
        if (!o || slash == std::string_view::npos) break;
        from = slash + 1;
    }
    return o;
}

bool Within(const engine::GameObject* o, const engine::GameObject* ancestor) {
    for (const engine::GameObject* p = o; p; p = p->transform.parent())
        if (p == ancestor) return true;
    return false;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* wavetap_probe(const char* path) {
    static std::string out;
    nlohmann::json j;
    app::GameSession* game = app::web::RunningGame();
    engine::Scene* scene = game ? game->engine().activeScene() : nullptr;
    if (!scene) {
        out = "{}";
        return out.c_str();
    }
    engine::Engine& e = game->engine();
    j["summary"] = nlohmann::json::parse(content::RunSummaryJson(e, 0, 0), nullptr, false);
    if (path && *path) {
        engine::GameObject* o = Resolve(*scene, path);
        nlohmann::json obj;
        obj["found"] = o != nullptr;
        obj["shown"] = o && o->activeInHierarchy();
        auto* sel = o ? o->GetComponent<engine::Selectable>() : nullptr;
        obj["interactable"] = o && (!sel || sel->IsInteractable());
        if (auto* text = o ? o->GetComponent<engine::Text>() : nullptr) obj["text"] = text->text;
        auto* rt = o ? o->GetComponent<engine::RectTransform>() : nullptr;
        engine::Canvas* canvas = rt ? rt->canvas() : nullptr;
        if (rt && canvas) {
            auto r = rt->RectInCanvas();
            const engine::Vec2 centre{(r.min.x + r.max.x) * 0.5f, (r.min.y + r.max.y) * 0.5f};
            const engine::Vec2 screen = canvas->CanvasToScreen(centre, e.screenSize);
            engine::GameObject* hit = engine::ui::HitTest(*scene, screen, e.screenSize);
            int ww = 0, wh = 0;
            SDL_GetWindowSize(game->window(), &ww, &wh);
            const float toCss = e.screenSize.x > 0 ? static_cast<float>(ww) / e.screenSize.x : 1.0f;
            obj["x"] = screen.x * toCss;
            obj["y"] = (e.screenSize.y - screen.y) * toCss;  // the game counts y up from the bottom
            obj["onTop"] = hit && Within(hit, o);
        }
        j["object"] = obj;
    }
    out = j.dump();
    return out.c_str();
}
