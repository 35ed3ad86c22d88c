// The objective screen's paged list: as many rows a page as its height holds, page buttons that
// stop at the ends, the page with a reward waiting shown on opening and after a claim, and the
// list's height following its parent's.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content/PagedList.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace {

using engine::GameObject;
using engine::Vec2;

// A 400-unit list of seven 100-unit rows 12 apart: three rows a page, three pages. Row 5 has a
// reward waiting.
class PagedListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng.LoadSceneNow("Pages", 0, [this](engine::Scene& s) {
            GameObject& c = s.CreateObject("Canvas");
            c.AddComponent<engine::Canvas>();
            c.AddComponent<engine::RectTransform>();
            GameObject& l = s.CreateObject("List", &c);
            l.AddComponent<engine::RectTransform>().size = {500, 400};
            list = &l.AddComponent<content::PagedList>();
            list->spacing = 12;
            list->previousButton = &s.CreateObject("Previous", &c).AddComponent<engine::Button>();
            list->nextButton = &s.CreateObject("Next", &c).AddComponent<engine::Button>();
            list->pageLabel = &s.CreateObject("Page", &c).AddComponent<engine::Text>();
            for (int i = 0; i < 7; ++i) {
                GameObject& row = s.CreateObject("Row" + std::to_string(i), &l);
                row.AddComponent<engine::RectTransform>().size = {500, 100};
                GameObject& claim = s.CreateObject("Claim", &row);
                claim.AddComponent<engine::RectTransform>();
                claim.SetActive(i == 5);
                rows.push_back(&row);
            }
        });
        Frame();
    }
    void Frame() { eng.Tick(1.0f / 60); }
    // Past the moment the rows hold still after one went.
    void Settle() {
        for (int i = 0; i < 45; ++i) Frame();
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (const engine::Ref<GameObject>& r : rows)
            if (r && !r->IsDestroyed() && r->activeSelf()) out.push_back(r->name);
        return out;
    }
    float Y(int row) const { return rows[static_cast<size_t>(row)]->transform.localPosition.y; }

    engine::Engine eng;
    content::PagedList* list = nullptr;
    std::vector<engine::Ref<GameObject>> rows;  // a claimed row is gone for good
};

TEST_F(PagedListTest, OpensAtTheWaitingRewardAndTurnsPagesUpToTheEnds) {
    EXPECT_EQ(list->PageCount(), 3);
    EXPECT_EQ(list->page(), 1) << "the page holding row 5, ready to claim";
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Row3", "Row4", "Row5"}));
    // Top to bottom from the list's top edge.
    EXPECT_FLOAT_EQ(Y(3), 150);
    EXPECT_FLOAT_EQ(Y(4), 38);
    EXPECT_FLOAT_EQ(Y(5), -74);
    EXPECT_EQ(list->pageLabel->text, "2 / 3");

    list->NextPage();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Row6"}));
    EXPECT_FLOAT_EQ(Y(6), 150);
    EXPECT_FALSE(list->nextButton->interactable) << "the last page";
    EXPECT_TRUE(list->previousButton->interactable);
    list->NextPage();
    EXPECT_EQ(list->page(), 2) << "no page past the last";

    list->PreviousPage();
    list->PreviousPage();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Row0", "Row1", "Row2"}));
    EXPECT_FALSE(list->previousButton->interactable) << "the first page";
    list->PreviousPage();
    EXPECT_EQ(list->page(), 0);
    Frame();
    EXPECT_EQ(list->page(), 0) << "browsing stays where the player turned to";
}

TEST_F(PagedListTest, AfterAClaimTheNextRewardWaitingIsShownAndOnePageNeedsNoButtons) {
    rows[6]->transform.Find("Claim")->SetActive(true);
    // Row 5 is claimed: it goes, and row 6 (now on the second page) is the one waiting.
    list->PreviousPage();
    eng.activeScene()->Destroy(rows[5].get());
    Settle();
    EXPECT_EQ(list->PageCount(), 2);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Row3", "Row4", "Row6"}));

    // Rows to fit one page: no page buttons, no page number.
    for (int i : {0, 1, 2, 3}) eng.activeScene()->Destroy(rows[static_cast<size_t>(i)].get());
    Settle();
    EXPECT_EQ(list->PageCount(), 1);
    EXPECT_FALSE(list->nextButton->gameObject().activeSelf());
    EXPECT_FALSE(list->previousButton->gameObject().activeSelf());
    EXPECT_EQ(list->pageLabel->text, "");
}

// Quick taps on a Claim must not claim the goals sliding up under the finger one after another:
// after a row goes the others hold still while the finger keeps tapping, and close up once it rests.
TEST_F(PagedListTest, AfterAClaimTheRowsHoldStillWhileTheFingerKeepsTapping) {
    ASSERT_FLOAT_EQ(Y(4), 38);
    eng.activeScene()->Destroy(rows[3].get());
    engine::FrameInput tap;
    tap.pointerDown = tap.pointerUp = true;
    // Three taps a second for two seconds, each closer than the hold.
    for (int i = 0; i < 120; ++i) eng.Tick(1.0f / 60, i % 20 == 0 ? tap : engine::FrameInput{});
    EXPECT_FLOAT_EQ(Y(4), 38) << "row 4 stays where the finger saw it";
    Settle();
    EXPECT_FLOAT_EQ(Y(4), 150) << "and moves up once the finger has rested";
}

// The list is laid out again only when what it is laid out from changes: each such change shows
// in the next frame.
TEST_F(PagedListTest, ARowOrTheListChangingSizeIsLaidOutAgain) {
    ASSERT_FLOAT_EQ(Y(4), 38);
    rows[3]->GetComponent<engine::RectTransform>()->size.y = 200;
    Frame();
    EXPECT_FLOAT_EQ(Y(4), -62) << "below the taller row 3";
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Row3", "Row4", "Row5"}));

    rows[3]->transform.localScale.y = 0.25f;
    Frame();
    EXPECT_FLOAT_EQ(Y(4), 88) << "row 3 drawn at a quarter of its height";

    list->GetComponent<engine::RectTransform>()->size.y = 900;
    Frame();
    EXPECT_EQ(list->PageCount(), 1) << "all seven rows fit";
    EXPECT_EQ(Shown().size(), 7U);
    EXPECT_FALSE(list->nextButton->gameObject().activeSelf());

    list->spacing = 200;
    Frame();
    EXPECT_EQ(list->PageCount(), 3) << "three rows a page with the wider gaps";
    EXPECT_EQ(list->pageLabel->text, "1 / 3");
}

// Rows on other pages than the one shown are only measured when they are laid out: a change to
// one shows once its page is turned to, and the first row, which sets how many rows a page holds,
// is watched on every page.
TEST_F(PagedListTest, AHiddenRowsNewSizeShowsWhenItsPageIsTurnedTo) {
    ASSERT_EQ(list->page(), 1);
    rows[6]->GetComponent<engine::RectTransform>()->size.y = 200;
    Frame();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Row3", "Row4", "Row5"}));
    list->NextPage();
    EXPECT_FLOAT_EQ(Y(6), 100) << "from the list's top edge, at its new height";
    list->PreviousPage();
    Frame();
    EXPECT_FLOAT_EQ(Y(4), 38) << "the page shown again as it was";

    rows[0]->GetComponent<engine::RectTransform>()->size.y = 50;
    Frame();
    EXPECT_EQ(list->PageCount(), 2) << "six rows of the first one's height a page";
}

// A row that goes and a new one of the same size made in its place before the next layout: the new
// one is a row of its own, laid out on its page, not taken for the one that went.
TEST_F(PagedListTest, ARowReplacedByANewOneIsLaidOutInItsPlace) {
    eng.activeScene()->Destroy(rows[6].get());
    GameObject& fresh = eng.activeScene()->CreateObject("Row7", &list->gameObject());
    fresh.AddComponent<engine::RectTransform>().size = {500, 100};
    rows.push_back(&fresh);
    Frame();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Row3", "Row4", "Row5"})) << "Row7 waits on the third page";
    list->NextPage();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Row7"}));
    EXPECT_FLOAT_EQ(Y(7), 150);
}

// The list goes over its rows again only when the tree it is in changed shape; each change shows
// in the frame it happens: a row marked for destruction starts the hold at once, a row moved away
// or back is counted out or in.
TEST_F(PagedListTest, ARowGoingOrMovingShowsInTheFrameItHappens) {
    Settle();
    ASSERT_EQ(list->PageCount(), 3);
    ASSERT_FALSE(list->Holding());
    GameObject* canvas = list->gameObject().transform.parent();
    rows[6]->transform.SetParent(canvas, false);
    Frame();
    EXPECT_EQ(list->PageCount(), 2) << "six rows left under the list";
    rows[6]->transform.SetParent(&list->gameObject(), false);
    Frame();
    EXPECT_EQ(list->PageCount(), 3) << "the row back as the seventh";

    eng.activeScene()->Destroy(rows[6].get());
    Frame();
    EXPECT_TRUE(list->Holding()) << "the hold begins in the frame the row went";
    EXPECT_EQ(list->PageCount(), 2);
}

TEST(HeightSpan, FillsItsParentLessItsMarginsAsTheParentChanges) {
    engine::Engine eng;
    engine::RectTransform* parent = nullptr;
    engine::RectTransform* child = nullptr;
    eng.LoadSceneNow("Span", 0, [&](engine::Scene& s) {
        GameObject& c = s.CreateObject("Canvas");
        c.AddComponent<engine::Canvas>();
        c.AddComponent<engine::RectTransform>();
        GameObject& p = s.CreateObject("Panel", &c);
        parent = &p.AddComponent<engine::RectTransform>();
        parent->size = {800, 1000};
        GameObject& k = s.CreateObject("List", &p);
        child = &k.AddComponent<engine::RectTransform>();
        auto& span = k.AddComponent<content::HeightSpan>();
        span.top = 100;
        span.bottom = 300;
    });
    eng.Tick(1.0f / 60);
    EXPECT_EQ(child->size.y, 600);
    EXPECT_EQ(child->RectInCanvas().max.y, 400) << "100 under the parent's top edge";
    EXPECT_EQ(child->RectInCanvas().min.y, -200) << "300 over its bottom edge";
    parent->size.y = 300;
    eng.Tick(1.0f / 60);
    EXPECT_EQ(child->size.y, 0) << "never below nothing";

    // Moved under another panel, the span follows that one.
    engine::Scene& s = *eng.activeScene();
    GameObject& other = s.CreateObject("OtherPanel", s.FindByName("Canvas"));
    other.AddComponent<engine::RectTransform>().size = {800, 700};
    child->transform().SetParent(&other, false);
    eng.Tick(1.0f / 60);
    EXPECT_EQ(child->size.y, 300) << "700 less 100 and 300";
}

// The parent's height comes through stretched rectangles from the first element with a size of
// its own: a change anywhere up that chain shows in the next frame, also after the chain moved.
TEST(HeightSpan, FollowsItsParentThroughStretchedRectangles) {
    engine::Engine eng;
    engine::RectTransform* box = nullptr;
    engine::RectTransform* fill = nullptr;
    engine::RectTransform* list = nullptr;
    GameObject* other = nullptr;
    eng.LoadSceneNow("Span", 0, [&](engine::Scene& s) {
        GameObject& c = s.CreateObject("Canvas");
        c.AddComponent<engine::Canvas>();
        c.AddComponent<engine::RectTransform>();
        GameObject& b = s.CreateObject("Box", &c);
        box = &b.AddComponent<engine::RectTransform>();
        box->size = {800, 1000};
        GameObject& f = s.CreateObject("Fill", &b);
        fill = &f.AddComponent<engine::RectTransform>();
        fill->stretch = true;
        fill->insetTop = fill->insetBottom = 100;
        GameObject& l = s.CreateObject("List", &f);
        list = &l.AddComponent<engine::RectTransform>();
        l.AddComponent<content::HeightSpan>().bottom = 50;
        other = &s.CreateObject("Other");
        other->AddComponent<engine::RectTransform>().size = {800, 1500};
    });
    struct Case {
        const char* change;
        std::function<void()> make;
        float height;
    };
    const Case cases[] = {
        {"as built", [] {}, 750},
        {"the box above the stretched parent", [&] { box->size.y = 600; }, 350},
        {"the stretched parent's inset", [&] { fill->insetTop = 0; }, 450},
        {"the parent no longer stretched",
         [&] {
             fill->stretch = false;
             fill->size.y = 300;
         },
         250},
        {"stretched again", [&] { fill->stretch = true; }, 450},
        {"the stretched parent moved into another tree", [&] { fill->transform().SetParent(other, false); },
         1350},
        {"and back onto the box", [&] { fill->transform().SetParent(&box->gameObject(), false); }, 450},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.make();
        eng.Tick(1.0f / 60);
        EXPECT_EQ(list->size.y, c.height);
    }
}

}  // namespace
