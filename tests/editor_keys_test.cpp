// The level editor with keys: Tab reaches every control of its screens in reading order, each
// saying what it does in the player's language (a screen reader's words, not the control's
// inner name); on the board the arrows move the thing last picked, Delete removes it, Ctrl+Z
// and Ctrl+Y (or Ctrl+Shift+Z) undo and redo, and Escape leaves what is under way before it
// leaves the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/game.h"
#include "levels/my_levels.h"
#include "menus/level_editor.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/key_focus.h"
#include "platform/prefs.h"
#include "platform/ui.h"

namespace lt {
namespace {

namespace fs = std::filesystem;

class EditorKeys : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("looptrail-editor-keys-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        prefs = std::make_unique<PrefStore>((dir / "save.json").string());
        prefs->SetInt("LangState", GetParam());
        prefs->SetInt("s", 3);
        GameConfig config;
        config.prefs = prefs.get();
        config.mixer = &mixer;
        std::string error;
        game = Game::Create(config, error);
        ASSERT_TRUE(game) << error;
        game->Boot();
        Run(3.0);
        ASSERT_TRUE(PressWithKeys("Start"));
        Run(5.0);
        ASSERT_TRUE(PressWithKeys("TabMore"));
        Run(1.0);
    }
    void TearDown() override {
        game.reset();
        prefs.reset();
        fs::remove_all(dir);
    }
    Engine& E() { return game->GetEngine(); }
    void Run(double seconds) {
        const double until = E().GetTime().time + seconds;
        while (E().GetTime().time + 1e-9 < until && !E().QuitRequested()) {
            E().Step(1.0f / static_cast<float>(E().GetTime().targetFrameRate));
        }
    }
    void Key(int step, bool enter = false) {
        E().GetInput().focusStep = step;
        E().GetInput().activate = enter;
        Run(0.1);
    }
    std::string Focused() {
        const FocusItem* f = E().GetKeyFocus().Focused();
        return f != nullptr ? f->name : "";
    }
    bool PressWithKeys(const std::string& name) {
        for (int i = 0; i < 120; ++i) {
            Key(1);
            if (Focused() == name) {
                Key(0, true);
                Run(0.4);
                return true;
            }
        }
        return false;
    }
    // Tab once round the screen: every item the focus reached, in the order it reached them.
    std::vector<FocusItem> TabRound() {
        std::vector<FocusItem> seen;
        Key(1);
        const std::string first = Focused();
        for (int i = 0; i < 200 && !first.empty(); ++i) {
            seen.push_back(*E().GetKeyFocus().Focused());
            Key(1);
            if (Focused() == first) break;
        }
        return seen;
    }
    // Every control a finger could press now is reached, each says what it does in words of
    // the player's own, and the order is the screen's reading order.
    void ExpectEveryControlSpoken(const std::string& screen) {
        const std::vector<FocusItem> reached = TabRound();
        std::set<std::string> names, pressable;
        for (const FocusItem& item : reached) names.insert(item.name);
        for (const FocusItem& item : FocusItems(E())) pressable.insert(item.name);
        EXPECT_EQ(names, pressable) << screen;
        // The round starts where the focus was: once round the reading order, it steps back
        // to the top once.
        int backToTop = 0;
        for (size_t i = 0; i < reached.size(); ++i) {
            const FocusItem& item = reached[i];
            EXPECT_FALSE(item.spoken.empty()) << screen << ": " << item.name;
            // Words of its own, not the inner name a control without them would say.
            const GameObject* object = E().Find(item.name);
            const Button* button = object != nullptr ? object->GetComponent<Button>() : nullptr;
            EXPECT_TRUE(item.spoken != item.name || (button != nullptr && (!button->label.empty() || !button->spoken.empty())))
                << screen << ": " << item.name << " says only its inner name";
            if (i == 0) continue;
            // Row by row from the top, each row from the left.
            const FocusItem& before = reached[i - 1];
            const bool sameRow = std::floor(before.center.y / 40.0f) == std::floor(item.center.y / 40.0f);
            if (!(sameRow ? before.center.x <= item.center.x : before.center.y < item.center.y)) ++backToTop;
        }
        EXPECT_LE(backToTop, 1) << screen << ": the keys do not go in reading order";
    }
    // A touch on the board, down and up.
    void TapBoard(Vec2 world) {
        Input& in = E().GetInput();
        in.Press(EditorBoardPoint(E().Fit(), world));
        Run(0.05);
        in.Release();
        Run(0.1);
    }
    MyLevel Level() {
        const MyLevels mine(MyLevels::PathBeside((dir / "save.json").string()));
        EXPECT_FALSE(mine.Levels().empty());
        return mine.Levels().empty() ? MyLevel{} : mine.Levels().front();
    }

    fs::path dir;
    std::unique_ptr<PrefStore> prefs;
    Mixer mixer;
    std::unique_ptr<Game> game;
};

TEST_P(EditorKeys, EveryControlOfTheEditorsScreensIsReachedAndSaysWhatItDoes) {
    ASSERT_TRUE(PressWithKeys("MakeLevel"));
    Run(1.0);
    ASSERT_EQ(E().ActiveScene()->Name(), "Editor");
    // A step to undo, and undone: undo and redo each in reach once.
    ASSERT_TRUE(PressWithKeys("Dots0"));
    ExpectEveryControlSpoken("the editor, a step taken");
    ASSERT_TRUE(PressWithKeys("Undo"));
    ExpectEveryControlSpoken("the editor, the step undone");
    ASSERT_TRUE(PressWithKeys("Tool3"));
    ExpectEveryControlSpoken("the spot tool");
    ASSERT_TRUE(PressWithKeys("Tool1"));
    ExpectEveryControlSpoken("the corners tool");
    ASSERT_TRUE(PressWithKeys("TitleButton"));
    Run(0.5);
    ExpectEveryControlSpoken("the title's keys");
    ASSERT_TRUE(PressWithKeys("TitleDone"));
    // The list, with the level made from a template in it.
    E().GetInput().backDown = true;
    Run(1.0);
    ASSERT_EQ(E().ActiveScene()->Name(), "MyLevels");
    ASSERT_TRUE(PressWithKeys("Template1"));
    Run(1.0);
    E().GetInput().backDown = true;
    Run(1.0);
    ExpectEveryControlSpoken("my levels");
}

TEST_P(EditorKeys, ArrowsMoveWhatWasPickedDeleteRemovesItAndUndoAndRedoStepThrough) {
    ASSERT_TRUE(PressWithKeys("MyLevels"));
    Run(1.0);
    ASSERT_TRUE(PressWithKeys("Template1"));  // a circle
    Run(1.0);
    ASSERT_EQ(E().ActiveScene()->Name(), "Editor");
    const float r = Length(Level().draft.loops.at(0).points.at(0));
    ASSERT_TRUE(PressWithKeys("Tool3"));
    TapBoard({0.0f, r});
    ASSERT_EQ(Level().draft.spots.size(), 1u);
    const Vec2 placed = Level().draft.spots[0].pos;
    const std::string focus = Focused();

    // Right twice and up once: the spot moves, a step each, and the focus stays where it was.
    Input& in = E().GetInput();
    for (const Vec2 arrow : {Vec2{1.0f, 0.0f}, Vec2{1.0f, 0.0f}, Vec2{0.0f, 1.0f}}) {
        in.arrows = arrow;
        in.focusStep = static_cast<int>(arrow.x - arrow.y);
        Run(0.1);
    }
    EXPECT_EQ(Focused(), focus) << "the arrows moved the focus as well";
    Vec2 moved = Level().draft.spots.at(0).pos;
    EXPECT_NEAR(moved.x, placed.x + 0.1f, 1e-3f);
    EXPECT_NEAR(moved.y, placed.y + 0.05f, 1e-3f);

    in.undoDown = true;  // Ctrl+Z
    Run(0.1);
    moved = Level().draft.spots.at(0).pos;
    EXPECT_NEAR(moved.y, placed.y, 1e-3f) << "undo takes back the last arrow";
    in.redoDown = true;  // Ctrl+Y, Ctrl+Shift+Z
    Run(0.1);
    EXPECT_NEAR(Level().draft.spots.at(0).pos.y, placed.y + 0.05f, 1e-3f);

    // Undo drops the pick (the thing may be gone); a touch on the spot picks it again.
    TapBoard(Level().draft.spots.at(0).pos);
    in.deleteDown = true;
    Run(0.1);
    EXPECT_TRUE(Level().draft.spots.empty());
    in.undoDown = true;
    Run(0.1);
    EXPECT_EQ(Level().draft.spots.size(), 1u) << "undo brings the spot back";

    // Escape leaves a loop being tapped out, corner by corner, before it leaves the editor.
    ASSERT_TRUE(PressWithKeys("Tool0"));
    TapBoard({-3.0f, -3.0f});
    TapBoard({-2.5f, -3.0f});
    in.backDown = true;
    Run(0.5);
    EXPECT_EQ(E().ActiveScene()->Name(), "Editor");
    in.backDown = true;
    Run(1.0);
    EXPECT_EQ(E().ActiveScene()->Name(), "MyLevels");
    EXPECT_EQ(Level().draft.loops.size(), 1u) << "the corners left made no loop";
}

INSTANTIATE_TEST_SUITE_P(Languages, EditorKeys, ::testing::Values(2, 1), [](const ::testing::TestParamInfo<int>& shown) {
    return std::string(shown.param == 1 ? "Turkish" : "English");
});

}  // namespace
}  // namespace lt
