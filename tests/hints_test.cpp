// Hints: the bulb on the level screen gives the strong white's spot and its chance for the
// board as it stands, three a level, kept in a file of their own beside the save; a
// completion gives them back and marks the level as completed with help.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "levels/hint_control.h"
#include "levels/level_dir.h"
#include "levels/level_loader.h"
#include "levels/level_scene.h"
#include "levels/review_control.h"
#include "platform/camera.h"
#include "levels/strong_table.h"
#include "levels/white_search.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "presentation/words.h"
#include "scoring/hint_store.h"
#include "scoring/score_manager.h"

namespace lt {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Hints : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("looptrail-hints-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        save_ = (dir_ / "prefs.json").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    std::string save_;
};

TEST_F(Hints, ThreeALevelKeptBesideTheSaveAndGivenBackByACompletion) {
    PrefStore save(save_);
    EXPECT_EQ(HintStore::PathBeside(save_), (dir_ / "prefs.hints.json").string());
    {
        HintStore hints = HintStore::Open(save);
        EXPECT_EQ(hints.Left("Lvl19"), 3);
        EXPECT_TRUE(hints.Use("Lvl19"));
        EXPECT_TRUE(hints.Use("Lvl19"));
    }
    EXPECT_EQ(ReadAll(HintStore::PathBeside(save_)), "{\n  \"version\": 1,\n  \"used\": {\n    \"Lvl19\": 2\n  },\n  \"helped\": []\n}\n")
        << "the file as it has always been written: the version first, two spaces an indent";
    // Read again from the file, as the next scene does.
    HintStore hints = HintStore::Open(save);
    EXPECT_EQ(hints.Left("Lvl19"), 1);
    EXPECT_EQ(hints.Left("Lvl110"), 3);
    EXPECT_TRUE(hints.Use("Lvl19"));
    EXPECT_FALSE(hints.Use("Lvl19")) << "a fourth hint";
    EXPECT_FALSE(save.Has("Lvl19")) << "hints are not in the preference store";
    hints.Completed("Lvl19");
    hints.Completed("Lvl110");  // without a hint
    const HintStore after = HintStore::Open(save);
    EXPECT_EQ(after.Left("Lvl19"), 3);
    EXPECT_TRUE(after.Helped("Lvl19"));
    EXPECT_FALSE(after.Helped("Lvl110"));
    // Completed again without one: the plain check again.
    HintStore again = HintStore::Open(save);
    again.Completed("Lvl19");
    EXPECT_FALSE(HintStore::Open(save).Helped("Lvl19"));
}

TEST_F(Hints, ADamagedHintsFileIsKeptAsideAndTheHintsStartAfresh) {
    PrefStore save(save_);
    struct Case {
        const char* name;
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {"not JSON", "{\"used\": ", "not a JSON object"},
        {"used not an object", R"({"used": [], "helped": []})", "used"},
        {"a count over three", R"({"used": {"Lvl19": 7}, "helped": []})", "used[\"Lvl19\"]"},
        {"helped not a list", R"({"used": {}, "helped": "Lvl19"})", "helped"},
    };
    for (const Case& c : cases) {
        const std::string path = HintStore::PathBeside(save_);
        {
            std::ofstream(path) << c.text;
        }
        Log::Clear();
        const HintStore hints = HintStore::Open(save);
        EXPECT_EQ(hints.Left("Lvl19"), 3) << c.name;
        ASSERT_FALSE(Log::Lines().empty()) << c.name;
        EXPECT_NE(Log::Lines().back().text.find(c.why), std::string::npos) << c.name << ": " << Log::Lines().back().text;
        EXPECT_FALSE(fs::exists(path)) << c.name << ": the damaged file is kept aside, not read again";
        for (const auto& e : fs::directory_iterator(dir_)) {
            if (e.path().filename().string().rfind("prefs.hints.json.corrupt", 0) == 0) fs::remove(e.path());
        }
    }
}

// A level scene as the game builds it, on a save in a file.
class HintOnLevel : public Hints {
protected:
    void Play(const std::string& file, bool recordless = false) {
        LevelLoad load = LoadLevelFile((fs::path(DefaultLevelDir()) / file).string());
        ASSERT_FALSE(load.error) << load.error->Line();
        level_ = std::make_unique<LevelData>(*load.level);
        level_->recordless = recordless;
        prefs_ = std::make_unique<PrefStore>(save_);
        prefs_->SetInt("tutos", 1);
        prefs_->SetInt("tutot", 1);
        EngineConfig config;
        config.seed = 4;
        config.prefs = prefs_.get();
        engine_ = std::make_unique<Engine>(config);
        DefineGameLayers(*engine_);
        RegisterLevelScene(*engine_, *level_, GameAssets{});
        Scene* scene = engine_->LoadSceneNow(level_->scene);
        ASSERT_NE(scene, nullptr);
        engine_->SetActiveScene(*scene);
        for (const auto& o : scene->Objects()) {
            if (auto* h = o->GetComponent<HintControl>()) hint_ = h;
        }
        ASSERT_NE(hint_, nullptr);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Step(1.0f / 60.0f);
    }
    // The board as the trace tells it.
    WhiteTurn Board() const {
        WhiteTurn t;
        for (const TraceEvent& e : engine_->TraceEvents()) {
            if (e.kind != "place") continue;
            const size_t on = e.text.find(" on "), at = e.text.rfind(" at ");
            (e.text.rfind("White", 0) == 0 ? t.white : t.black).push_back(e.text.substr(on + 4, at - on - 4));
        }
        for (const LevelSpot& s : level_->spots) {
            if (std::find(t.black.begin(), t.black.end(), s.name) == t.black.end()) t.open.push_back(s.name);
        }
        return t;
    }
    std::vector<std::string> HintsGiven() const {
        std::vector<std::string> out;
        for (const TraceEvent& e : engine_->TraceEvents()) {
            if (e.kind == "hint") out.push_back(e.text);
        }
        return out;
    }

    std::unique_ptr<LevelData> level_;
    std::unique_ptr<PrefStore> prefs_;
    std::unique_ptr<Engine> engine_;
    HintControl* hint_ = nullptr;
};

struct HintCase {
    const char* file;
    const char* what;
};

class HintAnswers : public HintOnLevel, public testing::WithParamInterface<HintCase> {};

// The hint says what the strong white says for the board on screen: from the table on a
// level of two dots a side, worked out a spot a frame on a level of one.
TEST_P(HintAnswers, TheStrongWhitesSpotAndChanceForTheBoardOnScreen) {
    Play(GetParam().file);
    for (int i = 0; i < 600 && !hint_->Offered(); ++i) Frames(1);
    ASSERT_TRUE(hint_->Offered()) << "white's turn never came";
    const WhiteTurn board = Board();
    ASSERT_TRUE(hint_->CallOperation("Hint"));
    Frames(30);
    const std::optional<StrongTable> table = LoadStrongTable(*level_).table;
    ASSERT_TRUE(table);
    WhiteSearch search(*level_, &*table);
    const WhiteAdvice expected = search.Advise(board);
    const std::string said = std::to_string(static_cast<int>(std::lround(expected.win * 100.0))) + " % to win";
    EXPECT_EQ(HintsGiven(), std::vector<std::string>{expected.spot + ": " + said});
    const GameObject* words = engine_->ActiveScene()->FindObject("HintAnswer");
    ASSERT_NE(words, nullptr);
    EXPECT_TRUE(words->ActiveInHierarchy());
    EXPECT_EQ(words->GetComponent<Text>()->text, "Best spot: " + said);
    const GameObject* mark = engine_->ActiveScene()->FindObject("HintMark");
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->ActiveInHierarchy());
    const GameObject* spot = engine_->ActiveScene()->FindObject(expected.spot);
    ASSERT_NE(spot, nullptr);
    EXPECT_LT(SqrLength(mark->GetTransform().Position() - spot->GetTransform().Position()), 1e-6f);
    EXPECT_EQ(HintStore::Open(*prefs_).Left(level_->key), 2);
    EXPECT_NE(ReadAll(HintStore::PathBeside(save_)).find("\"" + level_->key + "\": 1"), std::string::npos);
    // A second press while the answer is up takes no second hint.
    hint_->CallOperation("Hint");
    Frames(30);
    EXPECT_EQ(HintsGiven().size(), 1u);
    // The level completed: the hints come back, and its tile will show the bulb.
    engine_->Trace("store", level_->key + "=3");
    Frames(2);
    EXPECT_EQ(HintStore::Open(*prefs_).Left(level_->key), 3);
    EXPECT_TRUE(HintStore::Open(*prefs_).Helped(level_->key));
}

// A round opened from a code (a friend's challenge, the daily) has three hints of its own: the
// level's count in the hints file is neither spent by it nor given back.
TEST_F(HintOnLevel, ACodeRoundsHintsAreItsOwnAndTheLevelsCountStaysAsItWas) {
    Play("lvl19.json", /*recordless=*/true);
    {
        HintStore hints = HintStore::Open(*prefs_);
        ASSERT_TRUE(hints.Use(level_->key));
    }
    const std::string before = ReadAll(HintStore::PathBeside(save_));
    for (int i = 0; i < 600 && !hint_->Offered(); ++i) Frames(1);
    ASSERT_TRUE(hint_->Offered()) << "white's turn never came";
    ASSERT_TRUE(hint_->CallOperation("Hint"));
    Frames(30);
    ASSERT_EQ(HintsGiven().size(), 1u);
    const GameObject* count = engine_->ActiveScene()->FindObject("HintCount");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetComponent<Text>()->text, "2") << "three of its own, one taken";
    EXPECT_EQ(ReadAll(HintStore::PathBeside(save_)), before) << "the hints file is untouched";
    EXPECT_EQ(HintStore::Open(*prefs_).Left(level_->key), 2) << "the level's own count";
}

// The web page fetches the strong white's tables after the game shows: a hint asked for before
// they are here thinks, spends nothing and answers once they arrive; a review says it works its
// figures out meanwhile.
bool tablesArriving = false;

TEST_F(HintOnLevel, AskedBeforeTheTablesArriveTheHintAndTheReviewWaitForThem) {
    tablesArriving = true;
    SetFileArrivingCheck([](const std::string& path) { return tablesArriving && path.find("/strong/") != std::string::npos; });
    struct Restore {
        ~Restore() { SetFileArrivingCheck(nullptr); }
    } restore;
    Play("lvl19.json");
    for (int i = 0; i < 600 && !hint_->Offered(); ++i) Frames(1);
    ASSERT_TRUE(hint_->Offered()) << "white's turn never came";
    const WhiteTurn board = Board();
    ASSERT_TRUE(hint_->CallOperation("Hint"));
    Frames(30);
    EXPECT_TRUE(HintsGiven().empty()) << "answered without its table";
    EXPECT_EQ(HintStore::Open(*prefs_).Left(level_->key), 3) << "a hint spent on no answer";
    const GameObject* button = engine_->ActiveScene()->FindObject("Hint");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->ActiveInHierarchy()) << "the control that thinks stays in sight";
    EXPECT_FALSE(button->GetComponent<Button>()->interactable);
    tablesArriving = false;
    Frames(2);
    const std::optional<StrongTable> table = LoadStrongTable(*level_).table;
    ASSERT_TRUE(table);
    const WhiteAdvice expected = WhiteSearch(*level_, &*table).Advise(board);
    ASSERT_EQ(HintsGiven().size(), 1u);
    EXPECT_EQ(HintsGiven()[0].substr(0, HintsGiven()[0].find(':')), expected.spot);

    // The round played out with the last open spot, then reviewed while the tables are away.
    ReviewControl* review = nullptr;
    for (const auto& o : engine_->ActiveScene()->Objects()) {
        if (auto* r = o->GetComponent<ReviewControl>()) review = r;
    }
    ASSERT_NE(review, nullptr);
    bool over = false;
    for (int frame = 0; frame < 60 * 90 && !over; ++frame) {
        Frames(1);
        for (const TraceEvent& e : engine_->TraceEvents()) over = over || e.kind == "result";
        if (!hint_->Offered() || over) continue;
        WhiteTurn now = Board();
        const GameObject* target = engine_->ActiveScene()->FindObject(WhiteSearch(*level_, &*table).Open(now).back());
        ASSERT_NE(target, nullptr);
        engine_->GetInput().Press(engine_->MainCamera()->WorldToScreen(target->GetTransform().Position().Xy()));
        Frames(1);
        engine_->GetInput().Release();
    }
    ASSERT_TRUE(over) << "the round never ended";
    tablesArriving = true;
    ASSERT_TRUE(review->CallOperation("Review"));
    Frames(60);
    EXPECT_FALSE(review->Ready());
    const GameObject* lines = engine_->ActiveScene()->FindObject("ReviewLines");
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->GetComponent<Text>()->text, Say(0, Word::ReviewThinking));
    tablesArriving = false;
    for (int i = 0; i < 600 && !review->Ready(); ++i) Frames(1);
    ASSERT_TRUE(review->Ready());
    ASSERT_FALSE(review->Figures().empty());
    EXPECT_FALSE(review->Figures()[0].best.empty()) << "the figures were worked out without the table";
}

INSTANTIATE_TEST_SUITE_P(Levels, HintAnswers,
                         testing::Values(HintCase{"lvl19.json", "TableAnswer"}, HintCase{"lvl13.json", "LastTurnWorkedOut"},
                                         HintCase{"lvl223.json", "SinglePlacement"}),
                         [](const testing::TestParamInfo<HintCase>& c) { return std::string(c.param.what); });

// The review after a round: for each white dot, the strong white's choice on the board white
// saw and the chances of both, as the strong white weighs them.
TEST_P(HintAnswers, TheReviewWeighsEachWhiteDotAgainstTheStrongWhitesChoice) {
    Play(GetParam().file);
    ReviewControl* review = nullptr;
    for (const auto& o : engine_->ActiveScene()->Objects()) {
        if (auto* r = o->GetComponent<ReviewControl>()) review = r;
    }
    ASSERT_NE(review, nullptr);
    const std::optional<StrongTable> table = LoadStrongTable(*level_).table;
    ASSERT_TRUE(table);
    WhiteSearch search(*level_, &*table);
    // White taps the last open spot at each of its turns: rarely the best.
    std::vector<std::pair<WhiteTurn, std::string>> played;
    bool over = false;
    for (int frame = 0; frame < 60 * 90 && !over; ++frame) {
        Frames(1);
        for (const TraceEvent& e : engine_->TraceEvents()) over = over || e.kind == "result";
        if (!hint_->Offered() || over) continue;
        WhiteTurn board = Board();
        board.open = search.Open(board);
        if (!played.empty() && played.back().first.white.size() == board.white.size()) continue;
        const std::string spot = board.open.back();
        played.emplace_back(board, spot);
        const GameObject* target = engine_->ActiveScene()->FindObject(spot);
        ASSERT_NE(target, nullptr);
        engine_->GetInput().Press(engine_->MainCamera()->WorldToScreen(target->GetTransform().Position().Xy()));
        Frames(1);
        engine_->GetInput().Release();
    }
    ASSERT_TRUE(over) << "the round never ended";
    ASSERT_FALSE(played.empty());
    ASSERT_TRUE(review->CallOperation("Review"));
    for (int i = 0; i < 600 && !review->Ready(); ++i) Frames(1);
    ASSERT_TRUE(review->Ready());
    ASSERT_EQ(review->Figures().size(), played.size());
    for (size_t k = 0; k < played.size(); ++k) {
        const auto& [board, spot] = played[k];
        const WhiteAdvice best = search.Advise(board);
        const WhiteAdvice yours = search.Weigh(board, spot);
        const ReviewControl::Figure& f = review->Figures()[k];
        EXPECT_EQ(f.yours, spot) << k;
        EXPECT_EQ(f.best, best.spot) << k;
        EXPECT_NEAR(f.bestWin, best.win, 1e-9) << k;
        EXPECT_NEAR(f.yourWin, yours.win, 1e-9) << k;
        EXPECT_LE(f.yourWin, f.bestWin + 1e-9) << k << ": no dot beats the strong white's";
    }
    const GameObject* lines = engine_->ActiveScene()->FindObject("ReviewLines");
    ASSERT_NE(lines, nullptr);
    EXPECT_TRUE(lines->ActiveInHierarchy());
    EXPECT_NE(lines->GetComponent<Text>()->text.find("Your spot: "), std::string::npos);
}

}  // namespace
}  // namespace lt
