#include "content/PagedList.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/engine.h"

namespace content {

void PagedList::NextPage() {
    page_ = std::min(page_ + 1, pages_ - 1);
    Arrange();
}

void PagedList::PreviousPage() {
    page_ = std::max(page_ - 1, 0);
    Arrange();
}

bool PagedList::Holding() const {
    return engine().time().unscaledTime < holdUntil_;
}

void PagedList::Arrange() {
    auto* own = GetComponent<engine::RectTransform>();
    if (!own) return;
    // Arranged every frame: the list of rows keeps its room from one frame to the next.
    std::vector<engine::GameObject*> rows;
    rows.swap(rowList_);
    rows.clear();
    struct GiveBack {
        std::vector<engine::GameObject*>& rows;
        std::vector<engine::GameObject*>& keep;
        ~GiveBack() { keep.swap(rows); }
    } giveBack{rows, rowList_};
    const engine::Vec2 ownSize = own->EffectiveSize();
    const float height = ownSize.y;
    // A row's size follows from its own rectangle and the list's size alone: compared field by
    // field, so an unchanged list is not measured again. In full only for the rows the last layout
    // placed: the first (it sets how many a page holds) and those of the page shown. The others
    // stand hidden whatever their size, so they are only checked to be the same rows (by id);
    // their shapes are taken afresh whenever the rows are laid out.
    bool sameShape = ownSize == laidSize_ && spacing == laidSpacing_;
    const auto shapeOf = [](const engine::GameObject& row, const engine::RectTransform& rt) {
        return RowShape{row.id(),    rt.size,        rt.stretch,
                        rt.insetTop, rt.insetBottom, row.transform.localScale.y};
    };
    const size_t placedFrom = laidOut_ ? static_cast<size_t>(laidPage_) * static_cast<size_t>(perPage_) : 0;
    const size_t placedTo = laidOut_ ? placedFrom + static_cast<size_t>(perPage_) : SIZE_MAX;
    size_t k = 0;
    for (engine::GameObject* child : transform().children()) {
        if (child->IsDestroyed()) continue;
        auto* rt = child->GetComponent<engine::RectTransform>();
        if (!rt) continue;
        rows.push_back(child);
        if (k == shapes_.size()) {
            sameShape = false;
            shapes_.push_back(shapeOf(*child, *rt));
        } else if (shapes_[k].row != child->id()) {
            sameShape = false;
            shapes_[k] = shapeOf(*child, *rt);
        } else if (k == 0 || (k >= placedFrom && k < placedTo)) {
            const RowShape shape = shapeOf(*child, *rt);
            if (!(shape == shapes_[k])) {
                sameShape = false;
                shapes_[k] = shape;
            }
        }
        ++k;
    }
    if (k != shapes_.size()) sameShape = false;
    shapes_.resize(k);
    const int n = static_cast<int>(rows.size());
    laidSize_ = ownSize;
    laidSpacing_ = spacing;
    if (!sameShape) {
        float rowHeight = 1;
        if (n > 0) {
            auto* rt = rows.front()->GetComponent<engine::RectTransform>();
            rowHeight = std::max(1.0f, rt->EffectiveSize().y * rows.front()->transform.localScale.y);
        }
        perPage_ = std::max(1, static_cast<int>((height + spacing) / (rowHeight + spacing)));
        laidOut_ = false;
    }
    const int perPage = perPage_;
    pages_ = std::max(1, (n + perPage - 1) / perPage);
    page_ = std::clamp(page_, 0, pages_ - 1);

    // Opened again (no arrangement last frame) or a row just went: show the rewards waiting.
    const uint64_t frame = engine().time().frameCount;
    const bool opened = arrangedAt_ == 0 || frame > arrangedAt_ + 1;
    const bool rowGone = rows_ >= 0 && n < rows_;
    arrangedAt_ = frame;
    rows_ = n;
    const double now = engine().time().unscaledTime;
    if (opened) holdUntil_ = -1;
    if (rowGone) {
        holdUntil_ = now + kHoldSeconds;
        settle_ = true;
    } else if (Holding() && engine().input().pointerDown) {
        holdUntil_ = now + kHoldSeconds;
    }
    // While holding, every row left stays where it stood; the gone row leaves a gap.
    if (Holding()) {
        laidOut_ = false;
        return;
    }
    const bool settled = settle_;
    settle_ = false;
    auto ready = [&](int i) {
        engine::GameObject* c = rows[static_cast<size_t>(i)]->transform.Find(readyChild);
        return c && c->activeSelf();
    };
    if (opened || settled) {
        bool here = false;
        for (int i = page_ * perPage; i < std::min(n, (page_ + 1) * perPage); ++i) here = here || ready(i);
        if (!here)
            for (int i = 0; i < n; ++i)
                if (ready(i)) {
                    page_ = i / perPage;
                    break;
                }
    }

    if (laidOut_ && !opened && !settled && page_ == laidPage_) return;
    laidOut_ = true;
    laidPage_ = page_;

    float y = height * 0.5f;
    for (int i = 0; i < n; ++i) {
        engine::GameObject* row = rows[static_cast<size_t>(i)];
        const bool shown = i / perPage == page_;
        row->SetActive(shown);
        auto* rt = row->GetComponent<engine::RectTransform>();
        shapes_[static_cast<size_t>(i)] = shapeOf(*row, *rt);
        if (!shown) continue;
        float h = rt->EffectiveSize().y * row->transform.localScale.y;
        rt->SetAnchoredPosition({0, y - h * 0.5f});
        y -= h + spacing;
    }
    if (engine::Button* b = previousButton.get()) {
        b->gameObject().SetActive(pages_ > 1);
        b->interactable = page_ > 0;
    }
    if (engine::Button* b = nextButton.get()) {
        b->gameObject().SetActive(pages_ > 1);
        b->interactable = page_ < pages_ - 1;
    }
    if (engine::Text* t = pageLabel.get())
        t->text = pages_ > 1 ? std::to_string(page_ + 1) + " / " + std::to_string(pages_) : std::string();
}

void HeightSpan::Apply() {
    auto* own = GetComponent<engine::RectTransform>();
    engine::GameObject* parent = transform().parent();
    if (!own || !parent) return;
    auto* prt = parent->GetComponent<engine::RectTransform>();
    float parentHeight = prt ? prt->EffectiveSize().y : 0;
    if (!(parentHeight > 0)) return;
    const float below = std::max(bottom, parentHeight * bottomShare);
    own->size.y = std::max(0.0f, parentHeight - top - below);
    engine::Vec2 p = own->anchoredPosition();
    own->SetAnchoredPosition({p.x, (below - top) * 0.5f});
}

}  // namespace content
