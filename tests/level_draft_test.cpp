// The editor's model of a level being made: every kind of step undone and redone, the level
// file and code it makes, the loader's refusals shown at their place, and the work file that
// keeps it (two copies at once, and a copy killed in the middle of editing).
#include "levels/level_draft.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "levels/level_code.h"
#include "levels/level_dir.h"
#include "levels/my_levels.h"
#include "platform/log.h"

namespace lt {
namespace {

namespace fs = std::filesystem;

// A ring with a pond inside, six spots on them and a flower: a little of everything.
LevelDraft Fixture() {
    // Tests address the parts by index, so the order of the pushes matters: loop 0 is the
    // template's ring, 1 the pond, 2 the petal; spots 0 to 3 lie on the ring, 4 and 5 on the pond.
    // A new part goes at the end of its list, and the checks on counts and indices follow it.
    LevelDraft d = DraftFromTemplate(DraftTemplate::Circle);
    d.title = "Pond";
    DraftLoop pond;
    pond.role = DraftLoopRole::ThirdPath;
    // The two pond spots and the star below sit exactly on three of these points, (0, 1), (0, -1)
    // and (1, 0), which is what lets the move and scale test expect exact positions.
    pond.points = {{0.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}, {-1.0f, 0.0f}};
    d.loops.push_back(pond);
    DraftLoop petal;
    // The petal starts at the top of the ring, the same point where the junction is put.
    petal.points = {{0.0f, 2.3f}, {0.4f, 3.0f}, {-0.4f, 3.0f}};
    d.loops.push_back(petal);
    const float r = 2.3f;
    for (int k = 0; k < 4; ++k) {
        // Angles of 45, 135, 225 and 315 degrees, measured from the top because x takes the sine.
        // For k = 0 each coordinate is 2.3 * 0.7071 = 1.6263, rounded to 1.626. Whole thousandths
        // keep the values short, as the draft is compared for exact equality after a trip through
        // text and a level code.
        const float a = kPi * (0.25f + 0.5f * static_cast<float>(k));
        d.spots.push_back({{std::round(r * std::sin(a) * 1000.0f) / 1000.0f, std::round(r * std::cos(a) * 1000.0f) / 1000.0f},
                           DraftSpotKind::Plain});
    }
    d.spots.push_back({{0.0f, 1.0f}, DraftSpotKind::ThirdPath});
    d.spots.push_back({{0.0f, -1.0f}, DraftSpotKind::ThirdPath});
    // The 2 is the petal's index in loops, so the petal must be pushed as the third loop.
    d.junctions.push_back({{0.0f, 2.3f}, 2});
    d.stars.push_back({{1.0f, 0.0f}});
    return d;
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores; step returns whether the editor took the step.
struct StepCase {
    const char* name;
    std::function<bool(DraftEditor&)> step;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StepCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// Each StepCase runs as a test of its own with a new editor, so no step sees the history of
// another.
class EveryStep : public testing::TestWithParam<StepCase> {};

// Each kind of step changes the draft; undo gives back the draft before it, redo the one after.
TEST_P(EveryStep, IsUndoneAndRedone) {
    DraftEditor editor(Fixture());
    // Held by value: the editor's draft changes under the next steps, and a reference would change
    // along with it.
    const LevelDraft before = editor.Draft();
    ASSERT_TRUE(GetParam().step(editor));
    const LevelDraft after = editor.Draft();
    // Catches a step that reports success yet leaves the draft as it was; the undo check below
    // would pass for such a step without proving anything.
    EXPECT_NE(after, before);
    ASSERT_TRUE(editor.CanUndo());
    EXPECT_TRUE(editor.Undo());
    EXPECT_EQ(editor.Draft(), before);
    EXPECT_TRUE(editor.Redo());
    EXPECT_EQ(editor.Draft(), after);
    // One redo must use up the history, which shows that the step was kept as a single entry and
    // not as several.
    EXPECT_FALSE(editor.CanRedo());
    // And the draft's own text keeps it as it is.
    std::string why;
    // Runs for each kind of step, so a field that a step can change but the text leaves out shows
    // up here as an inequality.
    const auto back = DraftFromJson(DraftJson(after), why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(*back, after);
}

// Forty points, 9 degrees apart, from 0 to 351 degrees. The first point is not repeated at the
// end, so whoever takes the stroke has to close the small gap itself.
std::vector<Vec2> Stroke(Vec2 centre, float radius) {
    std::vector<Vec2> s;
    for (int i = 0; i < 40; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / 40.0f;
        // A hand's wobble on a circle.
        const float wobble = 0.04f * std::sin(7.0f * a);
        // The wobble goes into the radius alone, seven ripples a turn. A radius of 0.7 therefore
        // swings between 0.66 and 0.74 while the angles stay evenly spaced.
        s.push_back({centre.x + (radius + wobble) * std::cos(a), centre.y + (radius + wobble) * std::sin(a)});
    }
    return s;
}

// A new kind of step needs one more row here, with arguments that really change Fixture(): an
// index that exists in it and a value it does not already have. SetDots takes 0 because the
// fixture has 2 dots. The last lambda turns the name into the test's suffix, as in
// Editor/EveryStep.IsUndoneAndRedone/AddLoop.
INSTANTIATE_TEST_SUITE_P(
    Editor, EveryStep,
    testing::Values(StepCase{"AddLoop", [](DraftEditor& e) { return e.AddLoop({{-2, -2}, {-1, -2}, {-1.5f, -1}}); }},
                    StepCase{"DrawLoop", [](DraftEditor& e) { return e.DrawLoop(Stroke({0.5f, 0.5f}, 0.7f)); }},
                    StepCase{"RemoveLoop", [](DraftEditor& e) { return e.RemoveLoop(1); }},
                    StepCase{"AddPoint", [](DraftEditor& e) { return e.AddPoint(1, 0, {0.7f, 0.7f}); }},
                    StepCase{"MovePoint", [](DraftEditor& e) { return e.MovePoint(0, 3, {2.0f, 1.0f}); }},
                    StepCase{"RemovePoint", [](DraftEditor& e) { return e.RemovePoint(1, 2); }},
                    StepCase{"MoveLoop", [](DraftEditor& e) { return e.MoveLoop(1, {0.2f, -0.1f}); }},
                    StepCase{"ScaleLoop", [](DraftEditor& e) { return e.ScaleLoop(0, 1.1f); }},
                    StepCase{"SetLoopRole", [](DraftEditor& e) { return e.SetLoopRole(1, DraftLoopRole::SecondPath); }},
                    StepCase{"MarkUpperFloor", [](DraftEditor& e) { return e.SetLoopUpper(0, true); }},
                    StepCase{"SetLoopSmooth", [](DraftEditor& e) { return e.SetLoopSmooth(1, false); }},
                    StepCase{"PlaceSpot", [](DraftEditor& e) { return e.PlaceSpot({-2.3f, 0.0f}, DraftSpotKind::Upper); }},
                    StepCase{"MoveSpot", [](DraftEditor& e) { return e.MoveSpot(4, {1.0f, 0.0f}); }},
                    StepCase{"SetSpotKind", [](DraftEditor& e) { return e.SetSpotKind(0, DraftSpotKind::Crossed); }},
                    StepCase{"RemoveSpot", [](DraftEditor& e) { return e.RemoveSpot(2); }},
                    StepCase{"PlaceJunction", [](DraftEditor& e) { return e.PlaceJunction({-2.3f, 0.0f}, 2); }},
                    StepCase{"MoveJunction", [](DraftEditor& e) { return e.MoveJunction(0, {0.1f, 2.298f}); }},
                    StepCase{"RemoveJunction", [](DraftEditor& e) { return e.RemoveJunction(0); }},
                    StepCase{"PlaceStar", [](DraftEditor& e) { return e.PlaceStar({-1.0f, 0.0f}); }},
                    StepCase{"MoveStar", [](DraftEditor& e) { return e.MoveStar(0, {0.0f, 1.0f}); }},
                    StepCase{"RemoveStar", [](DraftEditor& e) { return e.RemoveStar(0); }},
                    StepCase{"SetDots", [](DraftEditor& e) { return e.SetDots(0); }},
                    StepCase{"SetTitle", [](DraftEditor& e) { return e.SetTitle("Gölet"); }},
                    StepCase{"Replace", [](DraftEditor& e) { return e.Replace(DraftFromTemplate(DraftTemplate::Heart)); }}),
    [](const testing::TestParamInfo<StepCase>& p) { return std::string(p.param.name); });

TEST(DraftEditor, StepsThatCannotBeTakenChangeNothingAndKeepNoStep) {
    DraftEditor editor(Fixture());
    const LevelDraft before = editor.Draft();
    // The petal has exactly three points, so taking one away would leave two.
    EXPECT_FALSE(editor.RemovePoint(2, 0)) << "a loop keeps three points";
    EXPECT_FALSE(editor.MovePoint(0, 99, {0, 0}));
    EXPECT_FALSE(editor.MoveSpot(0, {9.0f, 0.0f})) << "out of the editor's reach";
    EXPECT_FALSE(editor.MovePoint(0, 1, editor.Draft().loops[0].points[0])) << "a point on its neighbour";
    EXPECT_FALSE(editor.SetDots(4));
    EXPECT_FALSE(editor.DrawLoop({{0, 0}, {0.1f, 0}, {0.2f, 0}})) << "a scribble is no loop";
    EXPECT_FALSE(editor.SetTitle("Pond")) << "the same title is no step";
    // One comparison after all the refusals is enough: a change made by any of them would still be
    // there, and CanUndo would report a step kept for it.
    EXPECT_EQ(editor.Draft(), before);
    EXPECT_FALSE(editor.CanUndo());
}

TEST(DraftEditor, KeepsTwoHundredStepsToUndoAndANewStepDropsTheRedone) {
    DraftEditor editor(DraftFromTemplate(DraftTemplate::Circle));
    // Entry 0 is the draft before any step and entry i + 1 the draft after step i, which makes 251
    // entries once the loop is done.
    std::vector<LevelDraft> seen{editor.Draft()};
    for (int i = 0; i < 250; ++i) {
        // The height grows by 0.001 a step, from 2.0 to 2.249, so no two targets are equal and
        // each move is a real change. The index runs over points 0 to 15 of the template's loop.
        ASSERT_TRUE(editor.MovePoint(0, i % 16, {2.3f * std::sin(0.1f * static_cast<float>(i)), 2.0f + 0.001f * static_cast<float>(i)}));
        seen.push_back(editor.Draft());
    }
    int undone = 0;
    while (editor.Undo()) {
        ++undone;
        // After n undos the draft must be the one n places before the last entry. With 200 steps
        // kept, the final undo lands on entry 250 - 200 = 50, and the first fifty steps are out of
        // reach.
        ASSERT_EQ(editor.Draft(), seen[seen.size() - 1 - static_cast<size_t>(undone)]);
    }
    EXPECT_EQ(undone, static_cast<int>(DraftEditor::kUndoSteps));
    // Only one of the undone steps is redone, so others are still waiting. That is what gives the
    // CanRedo check its meaning: the new step has to drop them.
    EXPECT_TRUE(editor.Redo());
    EXPECT_TRUE(editor.SetDots(3));
    EXPECT_FALSE(editor.CanRedo());
}

TEST(DraftEditor, MovingAndScalingALoopTakesWhatLiesOnItAlong) {
    DraftEditor editor(Fixture());
    // The pond moves by a quarter, which a float holds exactly, so the positions can be compared
    // with EXPECT_EQ rather than a tolerance.
    ASSERT_TRUE(editor.MoveLoop(1, {0.25f, 0.0f}));
    // The pond's two spots and its star went with it; the ring's stayed.
    EXPECT_EQ(editor.Draft().spots[4].pos, (Vec2{0.25f, 1.0f}));
    EXPECT_EQ(editor.Draft().spots[5].pos, (Vec2{0.25f, -1.0f}));
    EXPECT_EQ(editor.Draft().stars[0].pos, (Vec2{1.25f, 0.0f}));
    EXPECT_EQ(editor.Draft().spots[0], Fixture().spots[0]);
    ASSERT_TRUE(editor.ScaleLoop(1, 2.0f));
    // Scaling works from the loop's own centre, now (0.25, 0). The spot's offset of (0, 1) doubles
    // to (0, 2) and x stays 0.25; scaling from the origin would have given 0.5.
    EXPECT_EQ(editor.Draft().spots[4].pos, (Vec2{0.25f, 2.0f}));
}

TEST(DraftEditor, TheRoleOfALoopIsOneLoopsAndThereIsAlwaysAMainLoop) {
    DraftEditor editor(Fixture());
    // The pond held ThirdPath until now. Giving the role to the petal takes it from the pond,
    // which falls back to Flower instead of the step being refused.
    ASSERT_TRUE(editor.SetLoopRole(2, DraftLoopRole::ThirdPath));
    EXPECT_EQ(editor.Draft().LoopOf(DraftLoopRole::ThirdPath), 2);
    EXPECT_EQ(editor.Draft().loops[1].role, DraftLoopRole::Flower);
    // When the main loop gives up its role another loop has to take it: here loop 1, a Flower
    // since the step above, while the petal keeps ThirdPath.
    ASSERT_TRUE(editor.SetLoopRole(0, DraftLoopRole::Flower));
    EXPECT_EQ(editor.Draft().LoopOf(DraftLoopRole::Main), 1);
    DraftEditor lone(DraftFromTemplate(DraftTemplate::Oval));
    // With a single loop nothing could take over as Main, so the step is refused.
    EXPECT_FALSE(lone.SetLoopRole(0, DraftLoopRole::Flower));
}

TEST(LevelDraft, EveryTemplateAndTheFixtureMakeALevelTheLoaderTakes) {
    LevelDraft fixture = Fixture();
    const DraftLoad load = LoadDraft(fixture, MyLevels::KeyOf(1), "my level");
    // The streamed text is evaluated only when the check fails, so error is read only if there is
    // no level. ASSERT is needed because the lines below read through level.
    ASSERT_TRUE(load.load.level) << load.load.error->Line();
    EXPECT_EQ(load.load.level->turns, 2);
    EXPECT_EQ(load.load.level->junctions.size(), 1u);
    EXPECT_EQ(load.load.level->pathft, (std::vector<std::string>{"Loop1", "Loop2", "Loop1"}));
    // Every number of dots a side, and single placement.
    for (int dots : {0, 1, 3}) {
        // Three dots a side need at least five spots, and the fixture's six satisfy that. Zero
        // dots stands for single placement; the other counts give a turn-based level.
        fixture.dots = dots;
        const DraftLoad other = LoadDraft(fixture, MyLevels::KeyOf(1), "my level");
        ASSERT_TRUE(other.load.level) << dots << ": " << other.load.error->Line();
        EXPECT_EQ(other.load.level->kind, dots == 0 ? LevelKind::SinglePlacement : LevelKind::TurnBased);
    }
    // An upper floor on the main loop.
    fixture.dots = 2;
    DraftEditor upper(fixture);
    ASSERT_TRUE(upper.SetLoopUpper(0, true));
    // Marking the loop also changes the spots on it: this one was Plain in the fixture. The loader
    // then puts it on layer Floor2.
    EXPECT_EQ(upper.Draft().spots[0].kind, DraftSpotKind::Upper);
    const DraftLoad up = LoadDraft(upper.Draft(), "Own1", "my level");
    ASSERT_TRUE(up.load.level) << up.load.error->Line();
    EXPECT_EQ(up.load.level->spots[0].layer, "Floor2");
    // A template is only a shape: the loader asks for its spots, and says so of the level.
    for (DraftTemplate t : {DraftTemplate::Circle, DraftTemplate::RoundedSquare, DraftTemplate::Oval, DraftTemplate::Heart}) {
        // Made anew for each template, with no spots, so the first load must fail; the same draft
        // is then filled and loaded again.
        LevelDraft d = DraftFromTemplate(t);
        const DraftLoad shape = LoadDraft(d, "Own1", "t");
        ASSERT_TRUE(shape.load.error);
        EXPECT_EQ(shape.place.part, DraftPart::Level) << shape.load.error->Line();
        // With spots on its curve it is a level.
        const std::vector<Vec2> curve = LoopCurve(d.loops[0]);
        // Multiplying before dividing spreads the six picks evenly: a curve of 100 points gives 0,
        // 16, 33, 50, 66 and 83. As k ends at 5 the index stays below the size.
        for (int k = 0; k < 6; ++k) d.spots.push_back({curve[curve.size() * static_cast<size_t>(k) / 6], DraftSpotKind::Plain});
        const DraftLoad level = LoadDraft(d, "Own1", "t");
        EXPECT_TRUE(level.load.level) << level.load.error->Line();
    }
}

// The loader's refusals come in its own words, at the place in the draft they are about.
TEST(LevelDraft, TheLoadersRefusalIsShownAtItsPlace) {
    // spoil breaks one thing in a good draft, place is where the refusal must point, and says is a
    // part of the message, not the whole of it. An index of -1 goes with the level as a whole.
    struct Case {
        const char* name;
        std::function<void(LevelDraft&)> spoil;
        DraftPlace place;
        const char* says;
    };
    // The order of the loader's checks shows in two rows. A single spot off its loop is also too
    // few spots, yet the refusal must name spot 0. In the last row resize(4) drops the two pond
    // spots, leaving four good ones where three dots need five, so the refusal belongs to the
    // level.
    const Case cases[] = {
        {"a spot off every loop", [](LevelDraft& d) { d.spots[3].pos = {0.5f, 0.5f}; }, {DraftPart::Spot, 3},
         "a spot must lie within 0.20 units of it"},
        {"a loop out of the play area", [](LevelDraft& d) { d.loops[2].points[1] = {3.9f, 3.0f}; }, {DraftPart::Loop, 2},
         "lies outside the play area"},
        {"a star out of the play area", [](LevelDraft& d) { d.stars[0].pos = {3.9f, 0.0f}; }, {DraftPart::Star, 0},
         "lies outside the play area"},
        {"a flower out of the play area", [](LevelDraft& d) { d.junctions[0].pos = {0.0f, 3.95f}; },
         {DraftPart::Junction, 0}, "lies outside the play area"},
        {"the first spot of a level, off its loop", [](LevelDraft& d) { d.spots = {{{0.2f, 0.3f}, DraftSpotKind::Plain}}; },
         {DraftPart::Spot, 0}, "a spot must lie within 0.20 units of it"},
        {"too few spots for three dots", [](LevelDraft& d) { d.dots = 3; d.spots.resize(4); }, {DraftPart::Level, -1},
         "must hold at least 5 spots for 3 dots a side"},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so the damage of one row does not reach the next.
        LevelDraft d = Fixture();
        c.spoil(d);
        const DraftLoad load = LoadDraft(d, "Own1", "my level");
        ASSERT_TRUE(load.load.error) << c.name;
        EXPECT_EQ(load.place, c.place) << c.name << ": " << load.load.error->Line();
        // A refusal about the whole level must pass on the loader's message unchanged. For the
        // other parts only the expected words are looked for, so the text around them may differ.
        if (c.place.part == DraftPart::Level) {
            EXPECT_EQ(load.message, load.load.error->message);
        }
        EXPECT_NE(load.message.find(c.says), std::string::npos) << c.name << ": " << load.message;
    }
}

TEST(LevelDraft, ItsCodeOpensTheSameLevel) {
    const LevelDraft d = Fixture();
    const DraftLoad load = LoadDraft(d, "Own1", "my level");
    ASSERT_TRUE(load.load.level);
    // The code is made from load.text, the level file that LoadDraft built, and not from the
    // draft.
    const LevelCodeMade made = MakeLevelCode(load.text, "my level");
    ASSERT_TRUE(made.error.empty()) << made.error;
    const LevelCodeRead read = ReadLevelCode(made.code);
    ASSERT_TRUE(read.load.level) << read.load.error->Line();
    // Equal hashes show that the level survived the code; the comparison below goes further, back
    // to the draft with its title, roles and rounded positions.
    EXPECT_EQ(read.load.level->contentHash, load.load.level->contentHash);
    // And the copy of a level opened from it is the same draft.
    EXPECT_EQ(DraftFromLevel(*read.load.level), d);
}

TEST(LevelDraft, ACopyOfEveryShippedLevelKeepsItsShapeAndSpots) {
    const LevelSetLoad set = LoadLevelDir(DefaultLevelDir());
    // Without this an empty folder would let the loop run zero times and the test pass with
    // nothing checked.
    ASSERT_FALSE(set.levels.empty());
    for (const LevelData& level : set.levels) {
        const LevelDraft copy = DraftFromLevel(level);
        EXPECT_EQ(copy.loops.size(), level.paths.size()) << level.key;
        EXPECT_EQ(copy.spots.size(), level.spots.size()) << level.key;
        // A draft has no field of its own for the kind of level: 0 dots means single placement,
        // and other levels carry their turns over as dots.
        EXPECT_EQ(copy.dots, level.kind == LevelKind::SinglePlacement ? 0 : level.turns) << level.key;
        // The copy opens in the editor from its own text as well.
        std::string why;
        // DraftFromJson refuses values out of range, so this also shows that the copy of each
        // shipped level stays within the limits the editor's text accepts.
        EXPECT_TRUE(DraftFromJson(DraftJson(copy), why)) << level.key << ": " << why;
    }
}

// A Turkish player's copy takes the Turkish title, and a long one is cut at a whole letter.
TEST(LevelDraft, ACopyTakesThePlayersTitleCutAtAWholeLetter) {
    // Only the titles are filled in, so DraftFromLevel must also cope with a level that has no
    // paths or spots.
    LevelData level;
    level.title = "Flower";
    level.titleTr = "Çiçek";
    EXPECT_EQ(DraftFromLevel(level).title, "Flower");
    EXPECT_EQ(DraftFromLevel(level, DraftTitle::Turkish).title, "Çiçek");
    level.titleTr.clear();
    EXPECT_EQ(DraftFromLevel(level, DraftTitle::Turkish).title, "Flower") << "no Turkish title: the English one";
    level.title = std::string(kMaxDraftTitleBytes - 1, 'a') + "ş";  // the letter's two bytes straddle the limit
    // The title is one byte over the limit. A plain cut at kMaxDraftTitleBytes would keep the
    // first half of the last letter and leave broken UTF-8; dropping the whole letter gives a
    // title one byte under the limit.
    EXPECT_EQ(DraftFromLevel(level).title, std::string(kMaxDraftTitleBytes - 1, 'a'));
}

TEST(LevelDraft, AFreehandStrokeBecomesAnEvenSmoothLoop) {
    // The stroke ends about 0.31 units from where it began, and that gap must still count as
    // coming back.
    const auto loop = SmoothStroke(Stroke({0.0f, 0.0f}, 2.0f));
    ASSERT_TRUE(loop);
    EXPECT_GE(loop->size(), 8u);
    // The hand's wobble is 0.04, so the tolerance leaves 0.08 for what smoothing and even spacing
    // move.
    for (const Vec2& p : *loop) EXPECT_NEAR(Length(p), 2.0f, 0.12f);
    std::vector<Vec2> open;
    // Runs from x = -2.0 to 1.77, so its ends are 3.77 units apart.
    for (int i = 0; i < 30; ++i) open.push_back({-2.0f + 0.13f * static_cast<float>(i), 0.0f});
    EXPECT_FALSE(SmoothStroke(open)) << "a line that does not come back is no loop";
}

// The texts fail in turn for being an array, for a loop of two points, for a coordinate far out of
// range, for a number of dots that does not exist, and for a junction on loop 0 when there are no
// loops. Only the refusal is checked, not the wording of why.
TEST(LevelDraft, ItsOwnTextRefusesWhatIsNoDraft) {
    std::string why;
    EXPECT_FALSE(DraftFromJson("[]", why));
    EXPECT_FALSE(DraftFromJson(R"({"dots": 2, "loops": [{"points": [[0,0],[1,1]]}], "spots": [], "junctions": [], "stars": []})", why));
    EXPECT_FALSE(DraftFromJson(R"({"dots": 2, "loops": [{"points": [[0,0],[1,1],[1e9,0]]}], "spots": [], "junctions": [], "stars": []})", why));
    EXPECT_FALSE(DraftFromJson(R"({"dots": 7, "loops": [], "spots": [], "junctions": [], "stars": []})", why));
    EXPECT_FALSE(DraftFromJson(R"({"dots": 1, "loops": [], "spots": [], "junctions": [{"pos": [0,0], "loop": 0}], "stars": []})", why));
}

// --- the work file ------------------------------------------------------------------------

fs::path FreshDirectory(const std::string& name) {
    // The process id keeps test runs at the same time apart, and the removal below clears what an
    // earlier process with the same id may have left.
    const fs::path dir = fs::temp_directory_path() / ("looptrail-my-levels-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(MyLevels, KeepsTheLevelsAndTheOneBeingEditedAcrossRuns) {
    const fs::path dir = FreshDirectory("runs");
    const std::string file = MyLevels::PathBeside((dir / "save.json").string());
    EXPECT_EQ(fs::path(file).filename(), "save.levels.json");
    // Declared outside the block because the second opening needs it after the first object is
    // gone.
    int id = 0;
    {
        MyLevels mine(file);
        id = *mine.Add(Fixture());
        mine.SetEditing(id);
        LevelDraft d = Fixture();
        d.title = "Pond two";
        EXPECT_TRUE(mine.Update(id, d));
        mine.NoteWin(id);
        // A second win on the same level must leave it completed, not switch it back.
        mine.NoteWin(id);
    }
    MyLevels again(file);
    ASSERT_EQ(again.Levels().size(), 1u);
    EXPECT_EQ(again.Editing(), id);
    EXPECT_EQ(again.Find(id)->draft.title, "Pond two");
    EXPECT_TRUE(again.Find(id)->completed);
    EXPECT_TRUE(again.Remove(id));
    // A new object reads the file while again is still alive, so the removal must have been
    // written at once and not left for the destructor. The line below shows that removing the
    // level being edited also ends the editing.
    EXPECT_TRUE(MyLevels(file).Levels().empty());
    EXPECT_FALSE(MyLevels(file).Editing());
    fs::remove_all(dir);
}

TEST(MyLevels, TwoCopiesOnOneFileKeepEachOthersLevels) {
    const fs::path dir = FreshDirectory("copies");
    const std::string file = MyLevels::PathBeside((dir / "save.json").string());
    // Both objects open the file before either adds a level, so b does not know of a's level when
    // it saves its own. Opening b later would not test the merge.
    MyLevels a(file), b(file);
    const int first = *a.Add(Fixture());
    LevelDraft heart = DraftFromTemplate(DraftTemplate::Heart);
    const int second = *b.Add(heart);  // the same number, made by the other copy at once
    const MyLevels read(file);
    ASSERT_EQ(read.Levels().size(), 2u);
    // Different numbers satisfy this at once. If both calls returned the same number, the first
    // level in b's list must carry another one.
    EXPECT_NE(first, second == first ? b.Levels().front().id : second);
    // b has also taken a's level into its own list; a is not asked, as it has done nothing since b
    // wrote.
    EXPECT_EQ(b.Levels().size(), 2u);
    fs::remove_all(dir);
}

// A copy of the game killed at any moment of editing leaves a work file that opens whole,
// holding the level as it was after the last step written or the one before it.
TEST(MyLevels, AKillInTheMiddleOfEditingLosesAtMostTheLastStep) {
    const fs::path dir = FreshDirectory("kill");
    const std::string file = MyLevels::PathBeside((dir / "save.json").string());
    {
        // The block ends before the first fork, so the file already holds one level without spots,
        // marked as being edited. The child relies on that when it reads Editing() without a
        // check.
        MyLevels mine(file);
        mine.SetEditing(*mine.Add(DraftFromTemplate(DraftTemplate::Circle)));
    }
    size_t seenSpots = 0;
    // From 0.8 to 45 milliseconds, so the kill can fall at different points of the child's work.
    // The file is not reset between rounds: each child goes on from what the last one left.
    for (const int delayUs : {800, 3000, 9000, 20000, 45000}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child works with its own MyLevels, opened from the file, and leaves through _exit so
        // that it never goes on into the parent's checks.
        if (child == 0) {
            MyLevels mine(file);
            const int id = *mine.Editing();
            DraftEditor editor(mine.Find(id)->draft);
            // Spot after spot round the ring and off again, each step written as it is taken.
            for (int i = 0; i < 100000; ++i) {
                // A full draft goes back to the bare ring, so steps keep coming however long the
                // child lives, and the count that sets the angle starts again from zero.
                if (editor.Draft().spots.size() >= kMaxDraftSpots) editor.Replace(DraftFromTemplate(DraftTemplate::Circle));
                // The angle comes from the number of spots and not from i. Spot 3 is therefore at
                // 0.6 radians whichever round placed it, and the parent can work out each position
                // from the index alone.
                const float a = 0.2f * static_cast<float>(editor.Draft().spots.size());
                editor.PlaceSpot({2.3f * std::sin(a), 2.3f * std::cos(a)}, DraftSpotKind::Plain);
                mine.Update(id, editor.Draft());
            }
            ::_exit(0);
        }
        ::usleep(static_cast<useconds_t>(delayUs));
        ::kill(child, SIGKILL);
        // The wait below must come before the file is opened: kill only sends the signal, and the
        // child could still be writing until it has ended.
        int status = 0;
        ::waitpid(child, &status, 0);

        SCOPED_TRACE("killed after " + std::to_string(delayUs) + " us");
        // Leaves only the lines logged while this round's file is opened, so a complaint is
        // reported with the delay it belongs to.
        Log::Clear();
        const MyLevels mine(file);
        ASSERT_TRUE(mine.Editing());
        const MyLevel* level = mine.Find(*mine.Editing());
        ASSERT_NE(level, nullptr);
        // Whole: every spot the draft holds is one of the steps', in their order.
        const std::vector<DraftSpot>& spots = level->draft.spots;
        // A lost or swapped spot shows at once, as neighbours differ: x is 0 for spot 0 and 0.457
        // for spot 1. No spots at all is also a valid result, either from an early kill or just
        // after the ring was replaced.
        for (size_t i = 0; i < spots.size(); ++i) {
            const float a = 0.2f * static_cast<float>(i);
            EXPECT_NEAR(spots[i].pos.x, 2.3f * std::sin(a), 0.001f);
        }
        EXPECT_EQ(level->draft.loops.size(), 1u);
        seenSpots = spots.size();
        // A draft that reads well is not enough: the round also fails if opening the file logged
        // that something was damaged.
        for (const LogLine& e : Log::Lines()) EXPECT_EQ(e.text.find("damaged"), std::string::npos) << e.text;
    }
    (void)seenSpots;
    // Checked once after all the rounds, since the directory is kept between them and a file set
    // aside under such a name in any round would still be here.
    for (const auto& e : fs::directory_iterator(dir)) {
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace lt
