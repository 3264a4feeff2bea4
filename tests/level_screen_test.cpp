// What the player reads on the level screen: the result in words in both languages, where
// the run stands and what the control that plays on does; text that stands out from the
// panels; and an interface that keeps to its bands, off the shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "levels/level_dir.h"
#include "levels/level_loader.h"
#include "levels/level_scene.h"
#include "levels/level_view.h"
#include "platform/clips.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/tap_router.h"
#include "platform/trail.h"
#include "platform/widgets.h"
#include "platform/world_sprites.h"
#include "presentation/palette.h"
#include "round/player_demo.h"
#include "scoring/score_manager.h"
#include "tests/test_levels.h"

namespace lt {
namespace {

// WCAG's relative luminance and contrast ratio.
double Luminance(Color c) {
    auto channel = [](float v) {
        const double d = v;
        return d <= 0.04045 ? d / 12.92 : std::pow((d + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double Contrast(Color a, Color b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A colour with alpha laid over an opaque one.
Color Over(Color top, Color under) { return Mix(under, top, top.a).WithAlpha(1.0f); }

class LevelScreen : public ::testing::Test {
protected:
    // Where Load finds its files: the fixed copies of the first levels, unless a test says.
    std::string dir = FixtureLevelDir();

    void Load(const char* file, int lang, bool twoPlayers = false, float csb = 0.0f) {
        LoadData(*LoadLevelFile(dir + "/" + file).level, lang, twoPlayers, csb);
    }
    // A level as it is given, its way on included.
    void LoadData(const LevelData& level, int lang, bool twoPlayers = false, float csb = 0.0f) {
        prefs = std::make_unique<PrefStore>();
        prefs->SetInt("LangState", lang);
        prefs->SetInt("Multi", twoPlayers ? 1 : 0);
        prefs->SetFloat("csb", csb);
        // The stage introductions already seen: these tests are of the level screen itself.
        prefs->SetInt("tutos", 1);
        prefs->SetInt("tutot", 1);
        EngineConfig config;
        config.seed = 5;
        config.prefs = prefs.get();
        engine = std::make_unique<Engine>(config);
        DefineGameLayers(*engine);
        RegisterLevelScene(*engine, level, {});
        engine->SetActiveScene(*engine->LoadSceneNow(level.scene));
        Frames(1);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step(1.0f / 60.0f);
    }

    // Ends the round with these areas, as the last line's stop would, and lets the panel
    // ease in.
    void Finish(int rounds, float im, float imr) {
        ScoreManager& sm = *ScoreManager::sm;
        sm.StartCheck(rounds);
        sm.im = im;
        sm.imr = imr;
        sm.EndCheck();
        Frames(30);
    }

    // A finger down at a world point and up again, a frame each.
    void Tap(Vec2 world) {
        engine->GetInput().Press(engine->MainCamera()->WorldToScreen(world));
        Frames(1);
        engine->GetInput().Release();
        Frames(1);
    }

    size_t Count(const std::string& kind, const std::string& text) const {
        size_t n = 0;
        for (const TraceEvent& e : engine->TraceEvents()) n += e.kind == kind && e.text == text;
        return n;
    }

    GameObject* Find(const std::string& name) const { return engine->ActiveScene()->FindObject(name); }
    std::string TextOf(const std::string& name) const { return Find(name)->GetComponent<Text>()->text; }
    std::string LabelOf(const std::string& panel, const std::string& button) const {
        for (Transform* child : Find(panel)->GetTransform().Children()) {
            if (child->Object().Name() == button) return child->Object().GetComponent<Button>()->label;
        }
        return "";
    }

    std::unique_ptr<PrefStore> prefs;
    std::unique_ptr<Engine> engine;
};

struct WordsCase {
    const char* what;
    int lang;
    bool twoPlayers;
    float im, imr;
    const char* headline;
    const char* status;
    const char* playOn;
};

// Lvl12 takes two round wins; each round here is the first of a run.
TEST_F(LevelScreen, TheRoundOverPanelSaysWhatHappenedAndWhatPlaysOn) {
    const WordsCase cases[] = {
        {"a white win", 2, false, 0.6f, 0.4f, "You win", "1 of 2 rounds won", "Next round"},
        {"a black win", 2, false, 0.4f, 0.6f, "Black wins", "0 of 2 rounds won", "Next round"},
        {"a draw", 2, false, 0.5f, 0.5f, "Draw", "0 of 2 rounds won", "Next round"},
        {"white's win between two people", 2, true, 0.6f, 0.4f, "White wins", "1 of 2 rounds won", "Next round"},
        {"a white win in Turkish", 1, false, 0.6f, 0.4f, "Kazandın", "Kazanılan tur: 1 / 2", "Sonraki tur"},
        {"a black win in Turkish", 1, false, 0.4f, 0.6f, "Siyah kazandı", "Kazanılan tur: 0 / 2", "Sonraki tur"},
        {"a draw in Turkish", 1, false, 0.5f, 0.5f, "Berabere", "Kazanılan tur: 0 / 2", "Sonraki tur"},
        {"white's win between two people in Turkish", 1, true, 0.6f, 0.4f, "Beyaz kazandı", "Kazanılan tur: 1 / 2",
         "Sonraki tur"},
    };
    for (const WordsCase& c : cases) {
        Load("lvl12.json", c.lang, c.twoPlayers);
        Finish(2, c.im, c.imr);
        ASSERT_TRUE(Find("RoundOver")->ActiveInHierarchy()) << c.what;
        EXPECT_EQ(TextOf("RoundOverHeadline"), c.headline) << c.what;
        EXPECT_EQ(TextOf("RoundOverStatus"), c.status) << c.what;
        EXPECT_EQ(LabelOf("RoundOver", "Again"), c.playOn) << c.what;
        // Said aloud for a screen reader: the result, white's share, where the run stands.
        const std::string said = engine->Announced();
        EXPECT_EQ(said.rfind(std::string(c.headline) + ", ", 0), 0u) << c.what << ": " << said;
        EXPECT_NE(said.find(c.lang == 1 ? "%" : " %"), std::string::npos) << c.what << ": " << said;
        EXPECT_NE(said.find(c.status), std::string::npos) << c.what << ": " << said;
        const bool draw = c.im == c.imr;
        EXPECT_EQ(TextOf("DrawCaption"), draw ? (c.lang == 1 ? "Berabere" : "Draw") : "") << c.what;
    }
}

TEST_F(LevelScreen, AfterARunIsOverTheControlPlaysAgain) {
    // Black's ring was one short: this black win fills it and the run is lost.
    Load("lvl12.json", 2, false, 1.0f);
    Finish(2, 0.3f, 0.7f);
    EXPECT_EQ(TextOf("RoundOverHeadline"), "Black wins");
    EXPECT_EQ(TextOf("RoundOverStatus"), "Black filled its ring: run starts over");
    EXPECT_EQ(LabelOf("RoundOver", "Again"), "Play again");

    // One dot a side: a white win completes the level.
    Load("lvl11.json", 2);
    Finish(1, 0.62f, 0.38f);
    ASSERT_TRUE(Find("LevelComplete")->ActiveInHierarchy());
    EXPECT_EQ(TextOf("LevelCompleteHeadline"), "Level complete");
    EXPECT_EQ(TextOf("LevelCompleteStatus"), "1 of 1 rounds won");
    EXPECT_EQ(LabelOf("LevelComplete", "Again"), "Play again");
    // The fanfare fills white's ring whole; its number stays the share the round ended on.
    Frames(120);
    EXPECT_EQ(ScoreManager::sm->ims[2]->fillAmount, 1.0f) << "the fanfare has played";
    EXPECT_EQ(TextOf("WhiteResultLabel"), "62%");
}

// Once a level is complete its panel plays it again, goes back to the level menu or on, in
// the player's language; the way back is a control of its own, whatever follows.
struct CompleteCase {
    const char* name;
    int lang;
    int follows;  // 0 nothing (past the last pack), 1 a next level, 2 a next pack
    std::vector<std::string> labels;  // Again, Levels, Next, as far as they are there
};
std::ostream& operator<<(std::ostream& os, const CompleteCase& c) { return os << c.name; }

class LevelComplete : public LevelScreen, public ::testing::WithParamInterface<CompleteCase> {};

TEST_P(LevelComplete, LeadsBackToTheLevelMenuBesideAgainAndNext) {
    const CompleteCase& c = GetParam();
    LevelData level = *LoadLevelFile(dir + "/lvl11.json").level;
    if (c.follows == 1) level.nextScene = "Lvl12";
    if (c.follows == 2) level.nextPack = 1;
    LoadData(level, c.lang);
    Finish(1, 0.62f, 0.38f);
    ASSERT_TRUE(Find("LevelComplete")->ActiveInHierarchy());
    std::vector<std::string> labels;
    for (const char* control : {"Again", "Levels", "Next"}) {
        if (!LabelOf("LevelComplete", control).empty()) labels.push_back(LabelOf("LevelComplete", control));
    }
    EXPECT_EQ(labels, c.labels);

    // The way back, tapped: the level is left for the level menu.
    const GameObject* levels = nullptr;
    for (const Transform* child : Find("LevelComplete")->GetTransform().Children()) {
        if (child->Object().Name() == "Levels") levels = &child->Object();
    }
    ASSERT_NE(levels, nullptr);
    const ScreenRect r = ScreenRectOf(levels->GetTransform(), levels->GetComponent<Button>()->size, engine->ScreenSize());
    engine->GetInput().Press(r.center);
    Frames(1);
    engine->GetInput().Release();
    Frames(1);
    EXPECT_EQ(Count("button", c.labels[1]), 1u);
    EXPECT_TRUE(Find("Cover")->ActiveInHierarchy());
    Frames(30);
    EXPECT_EQ(Count("call", "ScoreManager.MenuLvls"), 1u) << "the level menu is loaded 0.4 s on";
}

INSTANTIATE_TEST_SUITE_P(
    LevelScreen, LevelComplete,
    ::testing::Values(CompleteCase{"ANextLevel", 2, 1, {"Play again", "Levels", "Next"}},
                      CompleteCase{"ANextLevelInTurkish", 1, 1, {"Tekrar oyna", "Bölümler", "Sonraki"}},
                      CompleteCase{"ANextPack", 2, 2, {"Play again", "Levels", "Next"}},
                      CompleteCase{"NothingFollows", 2, 0, {"Play again", "Levels"}},
                      CompleteCase{"NothingFollowsInTurkish", 1, 0, {"Tekrar oyna", "Bölümler"}}),
    [](const auto& param) { return std::string(param.param.name); });

// Every text on a panel stands out from the panel at 4.5 : 1 or better, and every control's
// label from the control, whatever the result.
TEST_F(LevelScreen, PanelTextStandsOutFromThePanel) {
    const struct {
        const char* file;
        int rounds;
        float im, imr;
        const char* panel;
    } cases[] = {
        {"lvl12.json", 2, 0.6f, 0.4f, "RoundOver"},
        {"lvl12.json", 2, 0.4f, 0.6f, "RoundOver"},
        {"lvl12.json", 2, 0.5f, 0.5f, "RoundOver"},
        {"lvl11.json", 1, 0.6f, 0.4f, "LevelComplete"},
    };
    for (const auto& c : cases) {
        Load(c.file, 2);
        Finish(c.rounds, c.im, c.imr);
        const Transform& panel = Find(c.panel)->GetTransform();
        const Color back = Over(Find(std::string(c.panel) + "Back")->GetComponent<Image>()->color, palette::kBoard);
        for (const Transform* child : panel.Children()) {
            const GameObject& o = child->Object();
            if (const Text* t = o.GetComponent<Text>()) {
                EXPECT_GE(Contrast(t->color.WithAlpha(1.0f), back), 4.5) << c.panel << " " << o.Name() << " \"" << t->text << "\"";
            }
            if (const Button* b = o.GetComponent<Button>()) {
                const Color face = Over(b->color, back);
                EXPECT_GE(Contrast(b->labelColor, face), 4.5) << c.panel << " " << o.Name() << " \"" << b->label << "\"";
            }
        }
    }
}

// The percentage on each result ring stands out at 4.5 : 1 or better from what it sits on: a
// disc of the ring that holds the whole number, or else the board in every shade it takes
// (its colour, lighter toward the middle, and the camera's background once it fades out at
// the end of the round).
TEST_F(LevelScreen, ResultNumbersStandOutFromWhatTheySitOn) {
    const struct {
        const char* what;
        const char* file;
        int rounds;
        float csb;
        float im, imr;
    } cases[] = {
        {"a white win", "lvl12.json", 2, 0.0f, 0.6f, 0.4f},
        {"a black win", "lvl12.json", 2, 0.0f, 0.4f, 0.6f},
        {"black ending the run", "lvl12.json", 2, 1.0f, 0.3f, 0.7f},
        {"a completed level", "lvl11.json", 1, 0.0f, 0.62f, 0.38f},
    };
    const Color board[] = {palette::kBoard, palette::kBoardLight, palette::kBoardDeep};
    for (const auto& c : cases) {
        Load(c.file, 2, false, c.csb);
        Finish(c.rounds, c.im, c.imr);
        Frames(120);  // the board has faded
        int numbers = 0;
        for (const char* name : {"WhiteResultLabel", "BlackResultLabel"}) {
            const GameObject& label = *Find(name);
            const Text& number = *label.GetComponent<Text>();
            if (number.text.empty()) continue;
            ++numbers;
            // The number's box, from its size in letters; the disc must hold its corners.
            const float halfW = 0.6f * number.fontSize * static_cast<float>(number.text.size()) * 0.5f;
            const float halfH = 0.6f * number.fontSize;
            const Image* disc = nullptr;
            for (const Transform* sibling : label.GetTransform().Parent()->Children()) {
                if (&sibling->Object() == &label) break;  // drawn over the number
                const Image* img = sibling->Object().GetComponent<Image>();
                if (img != nullptr && img->IsLive() && img->shape == ShapeKind::Circle && img->color.a * img->Alpha() >= 1.0f &&
                    img->size.x * 0.5f >= std::hypot(halfW, halfH)) {
                    disc = img;
                }
            }
            if (disc != nullptr) {
                EXPECT_GE(Contrast(number.color, disc->color), 4.5) << c.what << " " << name << " \"" << number.text << "\"";
                continue;
            }
            for (const Color shade : board) {
                EXPECT_GE(Contrast(number.color, shade), 4.5) << c.what << " " << name << " \"" << number.text << "\" on the board";
            }
        }
        EXPECT_GE(numbers, 1) << c.what;
    }
}

TEST_F(LevelScreen, WhoseTurnIsSaidWhileDotsArePlaced) {
    // Two people on one device: the side that places next.
    Load("lvl12.json", 2, true);
    Frames(60);  // the spots are revealed
    EXPECT_EQ(TextOf("TurnCaption"), "Black's turn");
    Tap({0.0f, 2.9f});
    EXPECT_EQ(TextOf("TurnCaption"), "White's turn");
    Tap({2.5f, 0.0f});
    EXPECT_EQ(TextOf("TurnCaption"), "Black's turn");

    // One player against the computer: nothing while the spots come and the computer
    // places, white's dot asked for once it is awaited.
    Load("lvl12.json", 1);
    Frames(1);
    EXPECT_EQ(TextOf("TurnCaption"), "");
    Frames(60);
    EXPECT_EQ(TextOf("TurnCaption"), "Sıra sende");

    // A single-placement level: the dots still to place.
    Load("lvl21.json", 1);
    Frames(140);  // black's three dots are shown
    EXPECT_EQ(TextOf("TurnCaption"), "2 nokta koy");
    std::vector<Vec2> free;
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}) {
        if (Find(name)->ActiveSelf()) free.push_back(Find(name)->GetTransform().Position().Xy());
    }
    ASSERT_GE(free.size(), 2u);
    Tap(free[0]);
    EXPECT_EQ(TextOf("TurnCaption"), "1 nokta daha koy");
    Tap(free[1]);
    EXPECT_EQ(TextOf("TurnCaption"), "");
}

// A tap that places nothing while a dot is awaited gets a small answer, once per press;
// one while nothing is awaited, or one that places a dot, gets none.
TEST_F(LevelScreen, ATapThatPlacesNothingIsAnsweredOncePerPress) {
    Load("lvl12.json", 2);
    Frames(20);
    Tap({0.0f, 0.0f});  // the spots are still being revealed
    EXPECT_EQ(Count("feedback", "miss"), 0u);
    Frames(60);
    Tap({0.0f, 0.0f});  // beside every spot
    EXPECT_EQ(Count("feedback", "miss"), 1u);
    EXPECT_TRUE(Find("Ripple0")->ActiveSelf());
    // A finger held down beside the spots is one press.
    engine->GetInput().Press(engine->MainCamera()->WorldToScreen({0.3f, 0.3f}));
    Frames(10);
    engine->GetInput().Release();
    Frames(1);
    EXPECT_EQ(Count("feedback", "miss"), 2u);
    // On the spot black took.
    for (const TraceEvent& e : engine->TraceEvents()) {
        if (e.kind == "place" && e.text.rfind("Black 1 on ", 0) == 0) {
            const std::string spot = e.text.substr(11, e.text.find(" at ") - 11);
            Tap(Find(spot)->GetTransform().Position().Xy());
        }
    }
    EXPECT_EQ(Count("feedback", "miss"), 3u);
    Tap({2.5f, 0.0f});  // a dot
    EXPECT_EQ(Count("feedback", "miss"), 3u);
    Tap({0.0f, 0.0f});  // the computer's turn: nothing is awaited
    EXPECT_EQ(Count("feedback", "miss"), 3u);
}

TEST_F(LevelScreen, UntakenSpotsFadeWhenTheLinesStart) {
    Load("lvl12.json", 2);
    Frames(60);
    ScoreManager::sm->StartCheck(2);
    Frames(30);
    size_t faded = 0;
    for (const char* name : {"N", "NE", "E", "SE", "S", "SW", "W", "NW", "LoopA", "LoopB"}) {
        const GameObject& spot = *Find(name);
        if (!spot.ActiveSelf()) continue;  // taken
        EXPECT_NEAR(spot.GetComponent<SpriteRenderer>()->color.a, 0.35f, 0.01f) << name;
        ++faded;
    }
    EXPECT_GE(faded, 8u);
}

// Every line is cased in the board's colour, so a line drawn over another parts from it; the
// second floor's lines, and those a junction lets out, are drawn over the first floor's.
TEST_F(LevelScreen, LinesAreCasedAndTheUpperOnesDrawnOver) {
    Load("lvl13.json", 2);
    for (const auto& [name, tag, order] : {std::tuple{"Head0", "Player", 0}, std::tuple{"Head1", "FinishR", 1},
                                          std::tuple{"Head2", "EnemyS", 1}, std::tuple{"Head3", "EnemyR", 0}}) {
        GameObject& head = *Find(name);
        head.tag = tag;
        head.SetActive(true);
        const AnimatedTrail& trail = *head.GetComponent<AnimatedTrail>();
        EXPECT_GT(trail.outlineWidth, 0.0f) << name;
        EXPECT_EQ(trail.outlineColor, palette::kBoardDeep) << name;
        EXPECT_EQ(trail.sortingOrder, order) << name << " " << tag;
    }
}

// The way on to the next level is drawn over the cover and moves the whole wait through; it
// takes every tap from its first frame.
TEST_F(LevelScreen, TheNextLevelTransitionIsAnimatedOverTheCover) {
    Load("lvl11.json", 2);
    Frames(60);
    ScoreManager::sm->LoadNext("Lvl12");
    Frames(1);
    const GameObject& next = *Find("NextLevel");
    ASSERT_TRUE(next.ActiveInHierarchy());
    EXPECT_LT(next.GetComponent<Panel>()->alpha, 0.3f);
    EXPECT_TRUE(TapRouter::OverInterface(*engine, engine->ScreenSize() * 0.5f));
    const auto& siblings = Find("Interface")->GetTransform().Children();
    const auto at = [&](const char* name) {
        return std::find_if(siblings.begin(), siblings.end(), [&](const Transform* t) { return t->Object().Name() == name; });
    };
    EXPECT_GT(at("NextLevel"), at("Cover")) << "drawn over the cover";
    std::vector<Vec2> heads;
    std::vector<float> lines;
    for (const int frames : {20, 30, 30}) {
        Frames(frames);
        heads.push_back(Find("NextWhiteHead")->GetTransform().Position().Xy());
        lines.push_back(Find("NextWhiteLine")->GetComponent<Image>()->fillAmount);
    }
    EXPECT_EQ(next.GetComponent<Panel>()->alpha, 1.0f);
    EXPECT_LT(lines[0], lines[1]);
    EXPECT_LT(lines[1], lines[2]);
    EXPECT_GT(Length(heads[1] - heads[0]), 50.0f);
    EXPECT_GT(Length(heads[2] - heads[1]), 50.0f);
}

// With reduced motion the result panel fades in where it stands, and the way on to the next
// level shows its two lines already met: nothing rises, turns or runs round.
TEST_F(LevelScreen, WithReducedMotionThePanelAndTheWayOnOnlyFade) {
    Load("lvl12.json", 2);
    prefs->SetInt(kReduceMotionKey, 1);
    Frames(60);
    ScoreManager& sm = *ScoreManager::sm;
    sm.StartCheck(2);
    sm.im = 0.6f;
    sm.imr = 0.4f;
    sm.EndCheck();
    Frames(1);
    const GameObject& panel = *Find("RoundOver");
    ASSERT_TRUE(panel.ActiveInHierarchy());
    const Vec3 place = panel.GetTransform().localPosition;
    const float faintest = panel.GetComponent<Panel>()->alpha;
    for (int frame = 0; frame < 30; ++frame) {
        Frames(1);
        EXPECT_EQ(panel.GetTransform().localPosition, place) << "frame " << frame;
    }
    EXPECT_GT(panel.GetComponent<Panel>()->alpha, faintest) << "it fades in";

    sm.LoadNext("Lvl13");
    Frames(1);
    ASSERT_TRUE(Find("NextLevel")->ActiveInHierarchy());
    const Vec2 head = Find("NextWhiteHead")->GetTransform().Position().Xy();
    for (int frame = 0; frame < 40; ++frame) {
        Frames(1);
        EXPECT_EQ(Find("NextWhiteHead")->GetTransform().Position().Xy(), head) << "frame " << frame;
        EXPECT_EQ(Find("NextWhiteLine")->GetComponent<Image>()->fillAmount, 0.5f) << "frame " << frame;
    }
}

// The way on says where it leads, in the player's language: the next level by its name, or,
// from the last level of a pack, the next pack (after the last pack, the level menu).
struct WayOnCase {
    const char* name;
    int lang;
    int nextPack;  // -1: a level follows
    const char* caption;
    const char* title;  // "" for none
};
std::ostream& operator<<(std::ostream& os, const WayOnCase& c) { return os << c.name; }

class WayOn : public LevelScreen, public ::testing::WithParamInterface<WayOnCase> {};

TEST_P(WayOn, SaysWhereItLeads) {
    const WayOnCase& c = GetParam();
    LevelData level = *LoadLevelFile(dir + "/lvl11.json").level;
    level.nextPack = c.nextPack;
    if (c.nextPack < 0) {
        level.nextScene = "Lvl12";
        level.nextTitle = "Crossing";
        level.nextTitleTr = "Kesişme";
    }
    LoadData(level, c.lang);
    Frames(60);
    if (c.nextPack < 0) ScoreManager::sm->LoadNext(level.nextScene);
    else ScoreManager::sm->LoadNextPack(c.nextPack);
    Frames(1);
    EXPECT_EQ(TextOf("NextCaption"), c.caption);
    const GameObject* title = Find("NextTitle");
    EXPECT_EQ(title != nullptr ? title->GetComponent<Text>()->text : std::string(), c.title);
}

INSTANTIATE_TEST_SUITE_P(LevelScreen, WayOn,
                         ::testing::Values(WayOnCase{"NextLevel", 2, -1, "Next level", "Crossing"},
                                           WayOnCase{"NextLevelInTurkish", 1, -1, "Sonraki bölüm", "Kesişme"},
                                           WayOnCase{"NextPack", 2, 1, "Next pack", "package 2"},
                                           WayOnCase{"NextPackInTurkish", 1, 2, "Sonraki paket", "paket 3"},
                                           WayOnCase{"AfterTheLastPack", 2, 3, "Levels", ""}),
                         [](const auto& param) { return std::string(param.param.name); });

// A rough box of a widget on the screen (pixels from the top-left): texts by their length.
ScreenRect BoxOf(const GameObject& o, Vec2 screen) {
    const Transform& t = o.GetTransform();
    for (const auto& c : o.Components()) {
        if (const auto* img = dynamic_cast<const Image*>(c.get())) return ScreenRectOf(t, img->size, screen);
        if (const auto* b = dynamic_cast<const Button*>(c.get())) return ScreenRectOf(t, b->size, screen);
        if (const auto* s = dynamic_cast<const Slider*>(c.get())) return ScreenRectOf(t, s->size, screen);
        if (const auto* txt = dynamic_cast<const Text*>(c.get())) {
            const size_t chars = std::max<size_t>(txt->text.size(), 16);  // an empty caption may fill up
            return ScreenRectOf(t, {txt->fontSize * 0.6f * static_cast<float>(chars), txt->fontSize}, screen);
        }
    }
    return {{-1e6f, -1e6f}, {0.0f, 0.0f}};
}

bool Overlaps(const ScreenRect& a, const ScreenRect& b) {
    return std::fabs(a.center.x - b.center.x) < a.halfSize.x + b.halfSize.x &&
           std::fabs(a.center.y - b.center.y) < a.halfSize.y + b.halfSize.y;
}

// With every panel, the title and the results showing, nothing of the interface reaches into
// the play area where the shape is: not on any shipped level, in either language.
TEST_F(LevelScreen, NothingOfTheInterfaceCoversTheShape) {
    const ScreenRect play{kLogicalScreen * 0.5f, {kPlayHalfWidth, kPlayHalfHeight}};
    dir = DefaultLevelDir();
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        for (const int lang : {1, 2}) {
            Load(entry.path().filename().string().c_str(), lang);
            ScoreManager& sm = *ScoreManager::sm;
            for (size_t i : {size_t{1}, size_t{2}, size_t{4}}) sm.CItems[i]->SetActive(true);
            for (size_t i : {size_t{2}, size_t{3}}) sm.ims[i]->fillAmount = 0.5f;
            Frames(30);
            // The shape's own outline and the covers that hide the whole level as it is left
            // (the level-end flash, a frame along the screen's edges, is checked as the rest).
            const std::set<std::string> whole = {"Preview", "Cover", "NextLevel"};
            const auto visit = [&](auto&& self, const Transform& t) -> void {
                const GameObject& o = t.Object();
                if (!o.ActiveInHierarchy() || whole.count(o.Name())) return;
                const ScreenRect box = BoxOf(o, engine->ScreenSize());
                EXPECT_FALSE(Overlaps(box, play)) << entry.path().filename() << " lang " << lang << ": " << o.Name();
                for (const Transform* child : t.Children()) self(self, *child);
            };
            visit(visit, Find("Interface")->GetTransform());
        }
    }
}

// The level's name as the intro shows it: in the player's language, the English title for a
// level without a Turkish one, the key for a level without either.
struct TitleCase {
    const char* name;
    int lang;
    bool english;
    bool turkish;
    const char* shown;
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class IntroTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(IntroTitle, ShowsTheNameInThePlayersLanguage) {
    const TitleCase& c = GetParam();
    LevelData level = *LoadLevelFile(std::string(LOOPTRAIL_TEST_DATA_DIR) + "/level-tool/plain.json").level;
    level.title = c.english ? "Open field" : "";
    level.titleTr = c.turkish ? "Açık alan" : "";
    PrefStore prefs;
    prefs.SetInt("LangState", c.lang);
    prefs.SetInt("From", 1);
    EngineConfig config;
    config.prefs = &prefs;
    Engine engine(config);
    DefineGameLayers(engine);
    RegisterLevelScenes(engine, {level}, {});
    Scene* scene = engine.LoadSceneNow(level.scene);
    ASSERT_NE(scene, nullptr);
    const GameObject* intro = scene->FindObject("IntroText");
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->GetComponent<Text>()->text, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Languages, IntroTitle,
                         ::testing::Values(TitleCase{"English", 2, true, true, "Open field"},
                                           TitleCase{"Turkish", 1, true, true, "Açık alan"},
                                           TitleCase{"NotChosenYet", 0, true, true, "Open field"},
                                           TitleCase{"TurkishWithoutItsTitle", 1, true, false, "Open field"},
                                           TitleCase{"NoTitleAtAllShowsTheKey", 1, false, false, "Plain"}),
                         [](const ::testing::TestParamInfo<TitleCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace lt
