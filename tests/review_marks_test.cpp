// The round's review marks the board where it is drawn: each side's numbered dot beside that
// dot, the strong white's choice ringed on its spot, on every shape of screen, with a phone's
// insets, and in a round shown turned and mirrored; after the round before it, only this
// round's dots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "levels/hint_control.h"
#include "levels/level_dir.h"
#include "levels/level_loader.h"
#include "levels/level_scene.h"
#include "levels/review_control.h"
#include "levels/strong_table.h"
#include "levels/white_search.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "platform/widgets.h"
#include "platform/world_sprites.h"
#include "presentation/demo_script_draw.h"
#include "presentation/palette.h"

namespace lt {
namespace {

namespace fs = std::filesystem;

// Plays a round by tapping spots, opens the review and checks that its marks sit, on the screen,
// where the camera draws the spots and dots. SetUp only loads the level and preferences; a test
// calls Start to build the engine and scene, then PlayRound, then OpenReview, and hands the result
// to ExpectMarksOnTheirSpots. The engine's trace of events is the shared record: it tells when the
// round ended, which spots were taken and what the hint said. Since it can still hold an earlier
// round, readers start from an index noted at the round's beginning.
struct ShapeCase {
    const char* name;
    Vec2 screen;  // logical pixels
    SafeArea insets;
    int steps;  // of 45°
    bool mirrored;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class ReviewMarks : public testing::TestWithParam<ShapeCase> {
protected:
    void SetUp() override {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = fs::temp_directory_path() / ("looptrail-review-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        LevelLoad load = LoadLevelFile((fs::path(DefaultLevelDir()) / "lvl19.json").string());
        ASSERT_FALSE(load.error) << load.error->Line();
        level_ = std::make_unique<LevelData>(*load.level);
        prefs_ = std::make_unique<PrefStore>((dir_ / "prefs.json").string());
        prefs_->SetInt("tutos", 1);
        prefs_->SetInt("tutot", 1);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Must run before the other helpers, which need engine_. The case is an argument rather than
    // GetParam(), so a test without a parameter can call it too.
    void Start(const ShapeCase& c) {
        EngineConfig config;
        config.seed = 4;
        config.prefs = prefs_.get();
        config.screenSize = c.screen;
        config.safeArea = c.insets;
        engine_ = std::make_unique<Engine>(config);
        DefineGameLayers(*engine_);
        RegisterLevelScene(*engine_, *level_, GameAssets{});
        Scene* scene = engine_->LoadSceneNow(level_->scene);
        ASSERT_NE(scene, nullptr);
        engine_->SetActiveScene(*scene);
        for (const auto& o : scene->Objects()) {
            // Set before the first frame, and on this scene's objects alone: a scene loaded later
            // does not get it from here.
            if (auto* v = o->GetComponent<DemoScriptDraw>()) v->forcedView = DemoScriptDraw::ViewTurn{c.steps, c.mirrored};
        }
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Step(1.0f / 60.0f);
    }

    // Gives the first component of the type in the active scene, on inactive objects too, or null.
    // Look it up again after a scene change, as the pointer belongs to the scene that was active.
    template <typename T>
    T* Find() const {
        for (const auto& o : engine_->ActiveScene()->Objects()) {
            if (auto* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }

    // Plays the round to its end: white takes the first (or the last) spot still open at each
    // of its turns. The spots white took, in order.
    std::vector<std::string> PlayRound(bool first) {
        std::vector<std::string> taken;
        HintControl* hint = Find<HintControl>();
        const size_t from = engine_->TraceEvents().size();
        auto over = [&] {
            const auto& trace = engine_->TraceEvents();
            return std::any_of(trace.begin() + static_cast<std::ptrdiff_t>(std::min(from, trace.size())), trace.end(),
                               [](const TraceEvent& e) { return e.kind == "result"; });
        };
        // At least one frame runs per pass, so 60 * 90 = 5400 passes cover 90 seconds or more of
        // game time before the round is given up.
        for (int frame = 0; frame < 60 * 90 && !over(); ++frame) {
            Frames(1);
            if (hint == nullptr || !hint->Offered() || over()) continue;
            // The spots still free: shown, taking taps, without a dot.
            std::vector<const GameObject*> open;
            for (const LevelSpot& s : level_->spots) {
                const GameObject* o = engine_->ActiveScene()->FindObject(s.name);
                const Collider2D* c = o != nullptr ? o->GetComponent<Collider2D>() : nullptr;
                if (o != nullptr && o->ActiveInHierarchy() && c != nullptr && c->IsLive() && o->tag != "NonPlable") {
                    open.push_back(o);
                }
            }
            if (open.empty()) continue;
            const GameObject* spot = first ? open.front() : open.back();
            const size_t before = taken.size();
            engine_->GetInput().Press(engine_->MainCamera()->WorldToScreen(spot->GetTransform().Position().Xy()));
            Frames(1);
            engine_->GetInput().Release();
            for (size_t i = from; i < engine_->TraceEvents().size(); ++i) {
                const TraceEvent& e = engine_->TraceEvents()[i];
                // A tap counts only once the trace shows White's placement. The closing " at "
                // matters: " on Spot1 at " is not found in " on Spot12 at ". Each scan restarts at
                // the round's beginning, so spots already taken are skipped.
                if (e.kind == "place" && e.text.rfind("White", 0) == 0 && e.text.find(" on " + spot->Name() + " at ") != std::string::npos &&
                    std::find(taken.begin(), taken.end(), spot->Name()) == taken.end()) {
                    taken.push_back(spot->Name());
                }
            }
            if (taken.size() == before) Frames(10);  // the tap came between turns
        }
        EXPECT_TRUE(over()) << "the round never ended";
        return taken;
    }

    // Null when there is no control, when it refuses the operation, or when its figures are not
    // ready within 900 frames, 15 seconds of game time. Callers must check the result before using
    // it.
    ReviewControl* OpenReview() {
        ReviewControl* review = Find<ReviewControl>();
        if (review == nullptr || !review->CallOperation("Review")) return nullptr;
        for (int i = 0; i < 900 && !review->Ready(); ++i) Frames(1);
        Frames(2);
        return review->Ready() ? review : nullptr;
    }

    // Where a dot of that side is drawn, for each dot on the board.
    std::vector<Vec2> DotsDrawn(bool white) const {
        std::vector<Vec2> at;
        for (const auto& o : engine_->ActiveScene()->Objects()) {
            if (o->Name().rfind("Dot", 0) != 0 || !o->ActiveInHierarchy()) continue;
            const SpriteRenderer* s = o->GetComponent<SpriteRenderer>();
            if (s == nullptr || s->picture != "dot") continue;
            // Alpha is left out, so a half-faded dot still has its side; a colour other than the
            // palette's white counts as black.
            const bool isWhite = s->color.r == palette::kWhite.r && s->color.g == palette::kWhite.g && s->color.b == palette::kWhite.b;
            if (isWhite == white) at.push_back(engine_->MainCamera()->WorldToScreen(o->GetTransform().Position().Xy()));
        }
        return at;
    }

    // Each mark lies on the screen where its spot is drawn, and a dot's mark on a dot of its side.
    void ExpectMarksOnTheirSpots(const ReviewControl& review, size_t dots) {
        const ScreenFit fit = engine_->Fit();
        const Camera* camera = engine_->MainCamera();
        ASSERT_NE(camera, nullptr);
        size_t dotMarks = 0;
        for (const ReviewControl::Mark& m : review.Marks()) {
            ASSERT_NE(m.tag, nullptr);
            EXPECT_TRUE(m.tag->ActiveInHierarchy()) << m.spot;
            // An empty size is enough, since only the centre is used. The mark goes through the UI
            // fit and the spot through the camera, so agreement within a pixel shows that both
            // paths match.
            const Vec2 mark = ScreenRectOf(m.tag->GetTransform(), {}, fit).center;
            const GameObject* spot = engine_->ActiveScene()->FindObject(m.spot);
            ASSERT_NE(spot, nullptr) << m.spot;
            const Vec2 drawn = camera->WorldToScreen(spot->GetTransform().Position().Xy());
            EXPECT_NEAR(mark.x, drawn.x, 1.0f) << m.spot << (m.best ? " (best)" : "");
            EXPECT_NEAR(mark.y, drawn.y, 1.0f) << m.spot << (m.best ? " (best)" : "");
            // The ring for the best choice may lie on a spot without a dot, so the dot check and
            // the count leave it out.
            if (m.best) continue;
            ++dotMarks;
            const std::vector<Vec2> side = DotsDrawn(m.white);
            const bool onADot = std::any_of(side.begin(), side.end(), [&](Vec2 d) { return Length(d - mark) < 1.0f; });
            EXPECT_TRUE(onADot) << (m.white ? "white's " : "black's ") << m.spot << " mark lies on no dot of its side";
        }
        EXPECT_EQ(dotMarks, dots) << "a mark for every dot of this round, and no other";
    }

    fs::path dir_;
    std::unique_ptr<LevelData> level_;
    std::unique_ptr<PrefStore> prefs_;
    std::unique_ptr<Engine> engine_;
};

TEST_P(ReviewMarks, EachMarkLiesWhereItsSpotAndItsDotAreDrawn) {
    Start(GetParam());
    const std::vector<std::string> taken = PlayRound(true);
    ASSERT_FALSE(taken.empty());
    ReviewControl* review = OpenReview();
    ASSERT_NE(review, nullptr) << "the review's figures never came";
    EXPECT_TRUE(std::any_of(review->Marks().begin(), review->Marks().end(), [](const auto& m) { return m.best; }))
        << "the first open spot is never the best one here: some ring is expected";
    // Black is expected to place one dot for each of White's: 3 spots taken mean 6 dot marks.
    ExpectMarksOnTheirSpots(*review, 2 * taken.size());
}

// Turns are counted in 45° steps: 3 is 135°, 5 is 225° and 2 is 90°. The lambda's result becomes
// part of the test's name, so case names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Screens, ReviewMarks,
    testing::Values(ShapeCase{"Phone9x16", {1080.0f, 1920.0f}, {}, 0, false},
                    ShapeCase{"TallPhoneWithInsets", {1080.0f, 2340.0f}, {90.0f, 60.0f}, 0, false},
                    ShapeCase{"NarrowPhone", {1080.0f, 2400.0f}, {}, 0, false},
                    ShapeCase{"DesktopWindow", {1920.0f, 1080.0f}, {}, 0, false},
                    ShapeCase{"TurnedAndMirrored", {1080.0f, 1920.0f}, {}, 3, true},
                    ShapeCase{"TallTurnedAndMirrored", {1080.0f, 2340.0f}, {90.0f, 60.0f}, 5, true},
                    ShapeCase{"DesktopTurned", {1920.0f, 1080.0f}, {}, 2, false}),
    [](const testing::TestParamInfo<ShapeCase>& c) { return std::string(c.param.name); });

// TEST_F supplies no parameter, so nothing run for this suite may call GetParam(); SetUp and Start
// do not.
class ReviewMarksAfterARound : public ReviewMarks {};

// The round after another on the same level, shown turned as a replay is: the hint answers
// and the review tells this round's board, not the last round's dots, which the game's log
// of events still holds.
TEST_F(ReviewMarksAfterARound, TheReviewAndTheHintTellOnlyThisRoundsBoard) {
    Start({"Phone9x16", {1080.0f, 1920.0f}, {}, 0, false});
    // White takes the first open spots in this round and the last ones in the next, so that
    // leftover dots would show up as wrong marks.
    ASSERT_FALSE(PlayRound(true).empty());
    // Kept only to compare addresses; do not follow it after the click, when its scene may be
    // gone.
    const ReviewControl* last = Find<ReviewControl>();
    Frames(90);
    Button* again = nullptr;
    for (const auto& o : engine_->ActiveScene()->Objects()) {
        if (o->Name() == "Again" && o->ActiveInHierarchy()) again = o->GetComponent<Button>();
    }
    ASSERT_NE(again, nullptr) << "no round panel to play again from";
    again->Click();
    for (int i = 0; i < 600 && Find<ReviewControl>() == last; ++i) Frames(1);
    ASSERT_NE(Find<ReviewControl>(), last) << "the round was never played again";
    const size_t roundStart = engine_->TraceEvents().size();
    // The hint, too, answers this round's board.
    HintControl* hint = Find<HintControl>();
    ASSERT_NE(hint, nullptr);
    for (int i = 0; i < 600 && !hint->Offered(); ++i) Frames(1);
    ASSERT_TRUE(hint->Offered()) << "white's turn never came";
    WhiteTurn board;
    for (size_t i = roundStart; i < engine_->TraceEvents().size(); ++i) {
        const TraceEvent& e = engine_->TraceEvents()[i];
        if (e.kind != "place") continue;
        // The spot's name lies between the first " on " and the last " at ": in "White 1 on Spot3
        // at 2" they begin at 7 and 16, so the name is substr(11, 5), which is Spot3.
        const size_t on = e.text.find(" on "), at = e.text.rfind(" at ");
        (e.text.rfind("White", 0) == 0 ? board.white : board.black).push_back(e.text.substr(on + 4, at - on - 4));
    }
    const std::optional<StrongTable> table = LoadStrongTable(*level_).table;
    ASSERT_TRUE(table);
    WhiteSearch search(*level_, &*table);
    // Open works from the dots already placed; its answer has to be in the board before the board
    // goes to Advise.
    board.open = search.Open(board);
    const WhiteAdvice expected = search.Advise(board);
    ASSERT_TRUE(hint->CallOperation("Hint"));
    Frames(30);
    std::string said;
    for (size_t i = roundStart; i < engine_->TraceEvents().size(); ++i) {
        if (engine_->TraceEvents()[i].kind == "hint") said = engine_->TraceEvents()[i].text;
    }
    EXPECT_EQ(said, expected.spot + ": " + std::to_string(static_cast<int>(std::lround(expected.win * 100.0))) + " % to win");
    // No tap has been made since this round began, so the list covers White's spots from its first
    // turn on.
    const std::vector<std::string> taken = PlayRound(false);
    ASSERT_FALSE(taken.empty());
    ReviewControl* review = OpenReview();
    ASSERT_NE(review, nullptr) << "the review's figures never came";
    ExpectMarksOnTheirSpots(*review, 2 * taken.size());
    EXPECT_EQ(review->Figures().size(), taken.size());
    // The min keeps the loop in range when the counts differ, since the check above does not stop
    // the test.
    for (size_t i = 0; i < std::min(taken.size(), review->Figures().size()); ++i) EXPECT_EQ(review->Figures()[i].yours, taken[i]);
}

}  // namespace
}  // namespace lt
