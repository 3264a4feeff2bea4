// The level menu's pages as a player meets them, through the pointer: swipes that snap,
// quick flicks, the tabs and arrows, the page and list place kept for the next visit, the
// next-pack exit of a pack's last level, a completed pack's label, and saves that were
// damaged or edited by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/game.h"
#include "menus/lvl_man.h"
#include "menus/scroll_snap_rect.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scroll_view.h"
#include "platform/widgets.h"

namespace lt {
namespace {

namespace fs = std::filesystem;

constexpr int kLevels = 50;  // two full packs and two levels of the third

std::string Key(int n) { return "K" + std::to_string(n); }

// A level folder of `kLevels` copies of a small level, keys K1 to K50, in that menu order;
// one per test process (tests may run side by side), gone when the process ends.
class LevelFolder {
public:
    static const std::string& Path() {
        static const LevelFolder folder;
        return folder.dir_;
    }

private:
    LevelFolder() {
        const fs::path d = fs::path(::testing::TempDir()) / ("looptrail-pages-" + std::to_string(::getpid()));
        fs::create_directories(d);
        std::ifstream in(LOOPTRAIL_TEST_DATA_DIR "/menu/a.json");
        const nlohmann::json base = nlohmann::json::parse(in);
        std::ofstream order(d / "order.txt");
        for (int n = 1; n <= kLevels; ++n) {
            nlohmann::json level = base;
            level["key"] = Key(n);
            std::ofstream(d / (Key(n) + ".json")) << level.dump();
            order << Key(n) << "\n";
        }
        dir_ = d.string();
    }
    ~LevelFolder() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string dir_;
};

class Pages : public ::testing::Test {
protected:
    void SetUp() override { Log::Clear(); }

    // A visit of the level menu, as the game enters it; the pager settles in 0.3 s.
    void Open(double settle = 0.3) {
        game.reset();
        GameConfig config;
        config.prefs = &prefs;
        config.levelDir = LevelFolder::Path();
        config.menuOrderFile = LevelFolder::Path() + "/order.txt";
        std::string error;
        game = Game::Create(config, error);
        ASSERT_TRUE(game) << error;
        E().SetActiveScene(*E().LoadSceneNow("MenuLvls"));
        pager = Find<ScrollSnapRect>();
        packs = Find<LvlMan>();
        ASSERT_NE(pager, nullptr);
        ASSERT_NE(packs, nullptr);
        Run(settle);
    }
    Engine& E() { return game->GetEngine(); }
    // Every level completed: every page has levels to play.
    void CompleteAll() {
        for (int n = 1; n <= kLevels; ++n) prefs.SetInt(Key(n), 3);
    }
    void Run(double seconds) {
        const double until = E().GetTime().time + seconds;
        while (E().GetTime().time + 1e-9 < until) E().Step(1.0f / 30.0f);
    }
    template <class T>
    T* Find() {
        for (const auto& o : E().ActiveScene()->Objects()) {
            if (auto* c = o->GetComponent<T>()) return c;
        }
        return nullptr;
    }
    // An object of the menu, shown or hidden.
    Transform& Object(const std::string& name) {
        GameObject* o = E().ActiveScene()->FindObject(name);
        if (o == nullptr) throw std::runtime_error("the menu has no object " + name);
        return o->GetTransform();
    }
    Vec2 Centre(const std::string& button) {
        const Button* b = Object(button).Object().GetComponent<Button>();
        return ScreenRectOf(b->GetTransform(), b->size, E().ScreenSize()).center;
    }
    // A finger on the screen from `from` to `to` in `seconds`, one movement a frame.
    void Drag(Vec2 from, Vec2 to, double seconds) {
        Input& in = E().GetInput();
        in.Press(from);
        E().Step(1.0f / 30.0f);
        const int frames = std::max(1, static_cast<int>(std::lround(seconds * 30.0)));
        for (int i = 1; i <= frames; ++i) {
            const Vec2 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames));
            in.pointerPosition = p;
            E().Step(1.0f / 30.0f);
        }
        in.Release();
        E().Step(1.0f / 30.0f);
    }
    void Tap(Vec2 at) {
        E().GetInput().Press(at);
        E().Step(1.0f / 30.0f);
        E().GetInput().Release();
        E().Step(1.0f / 30.0f);
    }
    // Where the pages rest once the snap is over.
    int SettledPage() {
        Run(1.0);
        EXPECT_FALSE(pager->Snapping());
        const Vec2 at = Object("Pages.Content").localPosition.Xy();
        for (int i = 0; i < pager->PageCount(); ++i) {
            if (at == pager->PagePositions()[static_cast<size_t>(i)]) return i;
        }
        return -1;
    }
    std::string Label() { return Object("PackName").Object().GetComponent<Text>()->text; }
    float ListY(int k) { return Object("List" + std::to_string(k + 1) + ".Grid").Position().y; }

    PrefStore prefs;
    std::unique_ptr<Game> game;
    ScrollSnapRect* pager = nullptr;
    LvlMan* packs = nullptr;
    static constexpr Vec2 kMiddle{540.0f, 1200.0f};
};

// --- the stored page ----------------------------------------------------------------------

struct StoredPageCase {
    const char* name;
    int32_t stored;
    int page;
    const char* label;
};
std::ostream& operator<<(std::ostream& os, const StoredPageCase& c) { return os << c.name; }

class StoredPage : public Pages, public ::testing::WithParamInterface<StoredPageCase> {};

TEST_P(StoredPage, OpensThePagerAndThePackOnTheSamePage) {
    CompleteAll();
    prefs.SetInt("s", GetParam().stored);
    Open();
    EXPECT_TRUE(pager->Initialised());
    EXPECT_EQ(pager->CurrentPage(), GetParam().page);
    EXPECT_EQ(SettledPage(), GetParam().page);
    EXPECT_EQ(packs->CurrentPack(), GetParam().page);
    EXPECT_EQ(Label(), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, StoredPage,
    ::testing::Values(StoredPageCase{"FreshInstallation", 0, 0, "package 1"},
                      StoredPageCase{"SecondPack", 1, 1, "package 2"},
                      StoredPageCase{"ThirdPack", 2, 2, "package 3"},
                      StoredPageCase{"MorePage", 3, 3, "more"},
                      StoredPageCase{"DamagedNegative", -1, 0, "package 1"},
                      StoredPageCase{"DamagedPastTheLast", 4, 0, "package 1"},
                      StoredPageCase{"DamagedHuge", std::numeric_limits<int32_t>::max(), 0, "package 1"},
                      StoredPageCase{"DamagedLowest", std::numeric_limits<int32_t>::min(), 0, "package 1"}),
    [](const auto& param) { return std::string(param.param.name); });

// A stored page with nothing to play on it (a pack not reached yet) opens on the page of the
// next level to play; a page with a level open keeps its place.
TEST_F(Pages, AStoredPageOfLockedLevelsOpensOnTheNextLevelToPlay) {
    for (int n = 1; n <= 24; ++n) prefs.SetInt(Key(n), 3);  // the first pack done: K25 is next
    prefs.SetInt("s", 2);
    Open();
    EXPECT_EQ(SettledPage(), 1);
    EXPECT_EQ(packs->CurrentPack(), 1);
    EXPECT_EQ(prefs.GetInt("s"), 1);
    prefs.SetInt("s", 1);
    Open();
    EXPECT_EQ(SettledPage(), 1) << "its first level is open";
    prefs.SetInt(Key(24), 0);
    prefs.SetInt("s", 1);
    Open();
    EXPECT_EQ(SettledPage(), 0) << "the 24th level is to play again, the second pack locked";
}

TEST_F(Pages, UntilTheyAreSetUpThePagesNeitherSnapNorJump) {
    CompleteAll();
    prefs.SetInt("s", 2);
    Open(0.0);
    // Before 0.2 s a drag moves the pages freely and nothing snaps them.
    Drag({900.0f, 1200.0f}, {700.0f, 1200.0f}, 0.1);
    EXPECT_FALSE(pager->Initialised());
    EXPECT_FALSE(pager->Snapping());
    Run(0.2);
    EXPECT_TRUE(pager->Initialised());
    EXPECT_EQ(SettledPage(), 2);
}

// --- swipes through the pointer -----------------------------------------------------------

struct SwipeCase {
    const char* name;
    int from;
    float dx;        // finger movement, screen pixels (negative: toward the next page)
    double seconds;
    int page;
};
std::ostream& operator<<(std::ostream& os, const SwipeCase& c) { return os << c.name; }

class Swipe : public Pages, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(Swipe, SnapsAsTheFingerLeavesIt) {
    CompleteAll();
    prefs.SetInt("s", GetParam().from);
    Open();
    const float start = GetParam().dx < 0.0f ? 1070.0f : 10.0f;
    Drag({start, 1200.0f}, {start + GetParam().dx, 1210.0f}, GetParam().seconds);
    EXPECT_EQ(SettledPage(), GetParam().page);
    EXPECT_EQ(packs->CurrentPack(), GetParam().page) << "the tab follows the page";
    // Only a control stores the page: a tab, a level chosen, a level's next-pack exit.
    EXPECT_EQ(prefs.GetInt("s"), GetParam().from) << "a swipe leaves the stored page alone";
}

INSTANTIATE_TEST_SUITE_P(
    Pages, Swipe,
    ::testing::Values(
        // Under 0.3 s and over 100 pixels: one page on, though less than half a page moved.
        SwipeCase{"QuickFlickGoesOnePageOn", 0, -150.0f, 0.1, 1},
        SwipeCase{"QuickFlickBack", 2, 150.0f, 0.1, 1},
        SwipeCase{"SlowShortDragSnapsBack", 1, -300.0f, 1.0, 1},
        SwipeCase{"SlowLongDragGoesToTheNearest", 1, -700.0f, 1.0, 2},
        SwipeCase{"QuickButTooShort", 0, -90.0f, 0.1, 0},
        SwipeCase{"QuickButTooSlowIsNotAFlick", 0, -200.0f, 0.4, 0},
        // A whole page or more is no flick: the nearest page, here two pages on.
        SwipeCase{"QuickSwipeOfMoreThanAPage", 0, -1700.0f, 0.2, 2},
        SwipeCase{"FlickPastTheFirstPageStays", 0, 150.0f, 0.1, 0},
        SwipeCase{"FlickPastTheLastPageStays", 3, -150.0f, 0.1, 3}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Pages, AnUpwardDragOverAListScrollsItAndLeavesThePage) {
    Open();
    const float top = ListY(0);
    Drag(kMiddle, {kMiddle.x + 30.0f, kMiddle.y - 250.0f}, 0.5);
    EXPECT_EQ(SettledPage(), 0);
    EXPECT_GT(ListY(0), top + 200.0f);
}

TEST_F(Pages, TabsArrowsAndDotsGoToTheirPages) {
    Open();
    Tap(Centre("Tab3"));
    EXPECT_EQ(SettledPage(), 2);
    EXPECT_EQ(Label(), "package 3");
    EXPECT_EQ(prefs.GetInt("s"), 2);
    const Image* dot = Object("PageDot3").Object().GetComponent<Image>();
    EXPECT_EQ(dot->size.x, pager->selectedPage.nativeSize.x) << "the third dot is the current one";
    EXPECT_EQ(Object("PageDot1").Object().GetComponent<Image>()->size.x, pager->unselectedPage.nativeSize.x);
    Tap(Centre("NextPage"));
    EXPECT_EQ(SettledPage(), 3);
    EXPECT_EQ(Label(), "more");
    Tap(Centre("NextPage"));
    EXPECT_EQ(SettledPage(), 3) << "nothing after the last page";
    Tap(Centre("PreviousPage"));
    Tap(Centre("PreviousPage"));
    EXPECT_EQ(SettledPage(), 1);
    EXPECT_EQ(Label(), "package 2");
}

// The arrows at the ends have no page to go to: dimmed, they take no tap and make no sound;
// the other arrow still goes.
TEST_F(Pages, AnArrowWithNoPageThatWayIsDimmedAndSilent) {
    Open();
    const auto arrow = [&](const char* name) { return Object(name).Object().GetComponent<Button>(); };
    const auto clicks = [&] {
        int n = 0;
        for (const TraceEvent& e : E().TraceEvents()) n += e.kind == "button";
        return n;
    };
    struct End {
        int page;
        const char* dead;
        const char* live;
    };
    for (const End& end : {End{0, "PreviousPage", "NextPage"}, End{3, "NextPage", "PreviousPage"}}) {
        Tap(Centre(end.page == 0 ? "Tab1" : "TabMore"));
        ASSERT_EQ(SettledPage(), end.page);
        EXPECT_FALSE(arrow(end.dead)->interactable) << end.dead;
        EXPECT_TRUE(arrow(end.live)->interactable) << end.live;
        const int before = clicks();
        Tap(Centre(end.dead));
        EXPECT_EQ(clicks(), before) << end.dead << " clicks at page " << end.page;
        EXPECT_EQ(SettledPage(), end.page);
    }
    Tap(Centre("PreviousPage"));
    EXPECT_EQ(SettledPage(), 2);
    EXPECT_TRUE(arrow("PreviousPage")->interactable);
    EXPECT_TRUE(arrow("NextPage")->interactable);
}

// After the last pack's levels a cell says the next pack is on its way.
TEST_F(Pages, TheCellAfterTheLastPackSaysMoreIsComing) {
    Open();
    const Button* more = Object("MorePacks").Object().GetComponent<Button>();
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(Object("MorePacks").Parent(), &Object("List3.Grid"));
    Object("MorePacks").Object().GetComponent<Button>()->Click();
    const GameObject* message = E().Find("BotText");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->ActiveSelf());
}

// --- the page and the list's place across visits ------------------------------------------

TEST_F(Pages, ALevelChosenOnAScrolledListBringsTheMenuBackToThatPlace) {
    for (int n = 1; n <= 40; ++n) prefs.SetInt(Key(n), 3);  // the second pack is open up to its 41st level
    prefs.SetInt("s", 1);
    Open();
    Drag(kMiddle, {kMiddle.x, kMiddle.y - 120.0f}, 0.6);
    Run(4.0);  // the list comes to rest
    const float scrolled = ListY(1);
    ASSERT_GT(scrolled, ListY(0) + 60.0f) << "the second pack's list is scrolled, the first's is not";
    Tap(Centre("Level36"));
    EXPECT_EQ(prefs.GetInt("s"), 1);
    EXPECT_FLOAT_EQ(prefs.GetFloat("1"), scrolled);
    Open();
    EXPECT_EQ(SettledPage(), 1);
    EXPECT_FLOAT_EQ(ListY(1), scrolled);
    EXPECT_FLOAT_EQ(ListY(0), Object("List1").Position().y + Object("List1").Object().GetComponent<ScrollView>()->MinPosition().y)
        << "the other lists open at their tops";
}

struct SavedPlaceCase {
    const char* name;
    float saved;  // relative to the list's own range: 0 its top, 1 its bottom
    bool kept;
};
std::ostream& operator<<(std::ostream& os, const SavedPlaceCase& c) { return os << c.name; }

class SavedPlace : public Pages, public ::testing::WithParamInterface<SavedPlaceCase> {};

TEST_P(SavedPlace, IsUsedOnlyWithinItsList) {
    Open();
    const ScrollView* list = Object("List1").Object().GetComponent<ScrollView>();
    const float base = Object("List1").Position().y;
    const float lo = base + list->MinPosition().y;
    const float hi = base + list->MaxPosition().y;
    const float top = ListY(0);
    const float y = lo + (hi - lo) * GetParam().saved;
    prefs.SetFloat("0", y);
    Open();
    EXPECT_FLOAT_EQ(ListY(0), GetParam().kept ? y : top);
}

INSTANTIATE_TEST_SUITE_P(Pages, SavedPlace,
                         ::testing::Values(SavedPlaceCase{"Middle", 0.5f, true}, SavedPlaceCase{"Bottom", 1.0f, true},
                                           SavedPlaceCase{"FarBelow", 40.0f, false},
                                           SavedPlaceCase{"FarAbove", -40.0f, false},
                                           SavedPlaceCase{"JustPastTheBottom", 1.2f, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// A level tapped while its list still springs back from past an end keeps the place the list
// comes to rest at, so the next visit opens there and not at the top.
TEST_F(Pages, ALevelTappedWhileItsListSpringsBackKeepsWhereTheListComesToRest) {
    for (int n = 1; n <= 24; ++n) prefs.SetInt(Key(n), 3);
    Open();
    const ScrollView* list = Object("List1").Object().GetComponent<ScrollView>();
    const float bottom = Object("List1").Position().y + list->MaxPosition().y;
    Drag(kMiddle, {kMiddle.x, kMiddle.y - 1400.0f}, 0.3);
    ASSERT_GT(ListY(0), bottom + 1.0f) << "the list is past its end when the finger lifts";
    Tap(Centre("Level21"));
    EXPECT_FLOAT_EQ(prefs.GetFloat("0"), bottom);
    Log::Clear();
    Open();
    EXPECT_FLOAT_EQ(ListY(0), bottom);
    for (const LogLine& line : Log::Lines()) EXPECT_NE(line.level, LogLevel::Warning) << line.text;
}

TEST_F(Pages, ASavedPlaceForAListTooShortToScrollIsIgnored) {
    prefs.SetFloat("2", 1234.0f);  // the third pack has two levels: its list cannot move
    prefs.SetInt("s", 2);
    Open();
    const ScrollView* list = Object("List3").Object().GetComponent<ScrollView>();
    EXPECT_FLOAT_EQ(ListY(2), Object("List3").Position().y + list->MinPosition().y);
}

TEST_F(Pages, ThePackEndExitOpensTheMenuOnTheNextPack) {
    for (int n = 1; n <= 24; ++n) prefs.SetInt(Key(n), 3);
    Open();
    E().SetActiveScene(*E().LoadSceneNow(Key(24)));
    E().UnloadScene("MenuLvls");
    Run(0.1);
    // The level-complete panel's way on, hidden until the level is completed.
    GameObject* nextObject = E().FindScene(Key(24))->FindObject("Next");
    ASSERT_NE(nextObject, nullptr);
    Button* next = nextObject->GetComponent<Button>();
    ASSERT_EQ(next->operation, "LoadNextPack");
    ASSERT_EQ(next->argument, "1");
    next->Click();
    for (int i = 0; i < 200 && (E().ActiveScene() == nullptr || E().ActiveScene()->Name() != "MenuLvls"); ++i) Run(0.05);
    ASSERT_EQ(E().ActiveScene()->Name(), "MenuLvls");
    pager = Find<ScrollSnapRect>();
    packs = Find<LvlMan>();
    Run(0.3);
    EXPECT_EQ(SettledPage(), 1);
    EXPECT_EQ(Label(), "package 2");
}

// --- a completed pack ---------------------------------------------------------------------

struct CompletedCase {
    const char* name;
    int32_t langState;
    std::string text;
};
std::ostream& operator<<(std::ostream& os, const CompletedCase& c) { return os << c.name; }

class Completed : public Pages, public ::testing::WithParamInterface<CompletedCase> {};

TEST_P(Completed, ThePackPageSaysSoInTheChosenLanguage) {
    prefs.SetInt("LangState", GetParam().langState);
    prefs.SetInt(Key(24), 3);  // the pack's last level, as the pack achievement counts it
    Open();
    EXPECT_TRUE(Object("Pack1.Completed").Object().ActiveSelf());
    EXPECT_FALSE(Object("Pack1.Progress").Object().ActiveSelf());
    EXPECT_EQ(Object("Pack1.CompletedText").Object().GetComponent<Text>()->text, GetParam().text);
    EXPECT_FALSE(Object("Pack2.Completed").Object().ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Pages, Completed,
                         ::testing::Values(CompletedCase{"English", 2, "package 1 completed"},
                                           CompletedCase{"NotChosenYet", 0, "package 1 completed"},
                                           CompletedCase{"Turkish", 1, "paket 1 tamamlandı"},
                                           CompletedCase{"UnknownLeavesTheText", 7, ""}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Pages, UntilItsLastLevelIsCompletedAPackShowsHowFarItHasCome) {
    for (int n = 1; n <= 23; ++n) prefs.SetInt(Key(n), 4);
    prefs.SetInt(Key(24), 2);  // played, not completed
    Open();
    EXPECT_FALSE(Object("Pack1.Completed").Object().ActiveSelf());
    EXPECT_TRUE(Object("Pack1.Progress").Object().ActiveSelf());
    EXPECT_EQ(Object("Pack1.Count").Object().GetComponent<Text>()->text, "23 / 24");
    EXPECT_EQ(Object("Pack3.Count").Object().GetComponent<Text>()->text, "0 / 2");
}

}  // namespace
}  // namespace lt
