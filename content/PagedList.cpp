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
    // Objects never lose a component: the list's rectangle, once found, is its own for good.
    if (!own_) own_ = GetComponent<engine::RectTransform>();
    engine::RectTransform* own = own_;
    if (!own) return;
    const engine::Vec2 ownSize = own->EffectiveSize();
    const float height = ownSize.y;
    // A row's size follows from its own rectangle and the list's size alone: compared field by
    // field, so an unchanged list is not measured again. In full only for the rows the last layout
    // placed: the first (it sets how many a page holds) and those of the page shown. The others
    // stand hidden whatever their size, so they are only checked to be the same rows (by id);
    // their shapes are taken afresh whenever the rows are laid out. A row known by its id is the
    // same object as before, so its rectangle is the one found then.
    bool sameShape = ownSize == laidSize_ && spacing == laidSpacing_;
    const auto shapeOf = [](const engine::GameObject& row, const engine::RectTransform& rt) {
        return RowShape{row.id(),    rt.size,        rt.stretch,
                        rt.insetTop, rt.insetBottom, row.transform.localScale.y};
    };
    const auto measure = [&](Row& row) {
        const RowShape shape = shapeOf(*row.object, *row.rect);
        if (!(shape == row.shape)) {
            sameShape = false;
            row.shape = shape;
        }
    };
    const size_t placedFrom = laidOut_ ? static_cast<size_t>(laidPage_) * static_cast<size_t>(perPage_) : 0;
    const size_t placedTo = laidOut_ ? placedFrom + static_cast<size_t>(perPage_) : SIZE_MAX;
    // While the tree the list is in keeps its shape (no child came, went, moved or was marked for
    // destruction: its top counts every such change), the rows are those found last time, in the
    // same order: only the measured ones are looked at.
    if (rowsSeen_ && SameTree(seenTop_, seenRevision_)) {
        if (!rowList_.empty()) measure(rowList_.front());
        for (size_t k = std::max<size_t>(placedFrom, 1); k < std::min(placedTo, rowList_.size()); ++k)
            measure(rowList_[k]);
    } else {
        rowsSeen_ = true;
        engine::GameObject& top = TopOf(gameObject());
        seenTop_ = &top;
        seenRevision_ = top.treeRevision();
        size_t k = 0;
        for (engine::GameObject* child : transform().children()) {
            if (child->IsDestroyed()) continue;
            if (k < rowList_.size() && rowList_[k].shape.row == child->id()) {
                if (k == 0 || (k >= placedFrom && k < placedTo)) measure(rowList_[k]);
            } else {
                auto* rt = child->GetComponent<engine::RectTransform>();
                if (!rt) continue;
                sameShape = false;
                const Row row{child, rt, shapeOf(*child, *rt)};
                if (k == rowList_.size())
                    rowList_.push_back(row);
                else
                    rowList_[k] = row;
            }
            ++k;
        }
        if (k != rowList_.size()) sameShape = false;
        rowList_.resize(k);
    }
    const int n = static_cast<int>(rowList_.size());
    laidSize_ = ownSize;
    laidSpacing_ = spacing;
    if (!sameShape) {
        float rowHeight = 1;
        if (n > 0) {
            const Row& first = rowList_.front();
            rowHeight = std::max(1.0f, first.rect->EffectiveSize().y * first.object->transform.localScale.y);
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
        engine::GameObject* c = rowList_[static_cast<size_t>(i)].object->transform.Find(readyChild);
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
        Row& entry = rowList_[static_cast<size_t>(i)];
        engine::GameObject* row = entry.object;
        const bool shown = i / perPage == page_;
        row->SetActive(shown);
        engine::RectTransform* rt = entry.rect;
        entry.shape = shapeOf(*row, *rt);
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

float HeightSpan::ParentHeight() {
    if (!chainKnown_ || !SameTree(chainTop_, chainRevision_)) {
        chainKnown_ = true;
        engine::GameObject& top = TopOf(gameObject());
        chainTop_ = &top;
        chainRevision_ = top.treeRevision();
        chain_.clear();
        for (const engine::GameObject* o = transform().parent(); o; o = o->transform.parent())
            chain_.push_back({o->GetComponent<engine::Canvas>(), o->GetComponent<engine::RectTransform>()});
    }
    // A parent without a rectangle has no height to span.
    if (chain_.empty() || !chain_.front().rect) return 0;
    // Up to the first canvas or rectangle with a size of its own (none: nothing), then down again
    // less the insets of each stretched rectangle on the way.
    size_t stop = 0;
    float height = 0;
    for (; stop < chain_.size(); ++stop) {
        const Link& l = chain_[stop];
        if (l.canvas) {
            height = l.canvas->size().y;
            break;
        }
        if (l.rect && !l.rect->stretch) {
            height = l.rect->size.y;
            break;
        }
    }
    for (size_t i = std::min(stop, chain_.size()); i-- > 0;)
        if (const engine::RectTransform* rt = chain_[i].rect;
            rt && (rt->insetTop != 0 || rt->insetBottom != 0))
            height = std::max(0.0f, height - rt->insetTop - rt->insetBottom);
    return height;
}

void HeightSpan::Apply() {
    // Objects never lose a component: the rectangle, once found, stays its own.
    if (!own_) own_ = GetComponent<engine::RectTransform>();
    engine::RectTransform* own = own_;
    if (!own || !transform().parent()) return;
    const float parentHeight = ParentHeight();
    if (!(parentHeight > 0)) return;
    const float below = std::max(bottom, parentHeight * bottomShare);
    own->size.y = std::max(0.0f, parentHeight - top - below);
    engine::Vec2 p = own->anchoredPosition();
    own->SetAnchoredPosition({p.x, (below - top) * 0.5f});
}

}  // namespace content
