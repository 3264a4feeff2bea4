// The single-placement round: black's three dots drawn at once and shown one by one, two
// white taps through the camera's rays, and all ten heads starting together.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "presentation/demo_script_draw.h"
#include "round/way_clone.h"
#include "tests/round_fixture.h"

namespace lt::test {
namespace {

// One spot a tap or the draw can land on. With the defaults a test names just a name and a place
// and gets a first-floor spot tagged "Respawn".
struct RaySpot {
    std::string name;
    Vec3 position;
    std::string tag = "Respawn";
    int layer = kFloor;
};

// Reads the round's running flag at the moment its head starts.
struct StartedProbe : Component {
    // Starts true, so a probe whose OnEnable never ran fails the check at the end of the round as
    // surely as one that ran too late.
    bool seenStarted = true;
    void OnEnable() override { seenStarted = ScoreManager::sm->started; }
};

// lines pairs: [0,1] white 1, [2,3] black 1, [4,5] black 2, [6,7] white 2, [8,9] black 3.
bool WayWhiteHead(size_t index) { return index / 2 == 0 || index / 2 == 3; }

// Builds the round's scene in code. A test calls BuildWay first, since way and camera are null
// until then, and after that reads the round's own fields and the traced events.
class WayCloneTest : public RoundFixture {
protected:
    // Four black spots in the corners, the given white spots, three star positions.
    void BuildWay(const std::vector<RaySpot>& whiteSpots, const std::vector<RaySpot>& blackSpots = DefaultBlack(),
                  uint64_t seed = 1) {
        // The seed fixes the draw, so a test gets the same three black spots and the same star on
        // each run.
        MakeEngine(seed);
        engine->RegisterScene("W", [&](Scene& s) {
            AddPaths(s);
            AddCamera(s);
            score = &AddScoreManager(s);
            GameObject& view = s.CreateObject("View");
            view.SetActive(false);  // holds the trail switch only
            camera = &view.AddComponent<DemoScriptDraw>();
            way = &s.CreateObject("Round").AddComponent<WayClone>();
            way->cam3 = camera;
            way->pathf = kPathft;
            way->floorMask = LayerBit(kFloor);
            way->floorMask2 = LayerBit(kFloor2);
            way->enemy = LayerBit(kEnemyLayer);
            // The order of blackSpots becomes the index that ep, ep2 and ep3 hold. White's spots
            // below are not handed to the round at all: a tap has to find them by its ray.
            for (const RaySpot& def : blackSpots) way->EDotPosi.push_back(&Spot(s, def));
            for (const RaySpot& def : whiteSpots) Spot(s, def);
            for (size_t i = 0; i < 10; ++i) {
                GameObject& head =
                    AddHead(s, "Line" + std::to_string(i), SceneHead(WayWhiteHead(i), i % 2 == 0), kScenePath);
                // Added to, not cleared: a test that builds more than once empties the list first,
                // so that it holds no probes of an earlier scene.
                probes.push_back(&head.AddComponent<StartedProbe>());
                way->lines.push_back(&head);
            }
            for (int i = 0; i < 6; ++i) {
                GameObject& marker = s.CreateObject("Dot" + std::to_string(i));
                // Parked away from every spot, so a marker that was not placed can be told from
                // one that was. The black rule test expects exactly this place for an unplaced
                // dot.
                marker.GetTransform().localPosition = {20, 20, 0};
                // Markers 2 and 3 are the ones for white's dots, and the first of them is expected
                // to play its clip when the dot is placed.
                if (i == 2 || i == 3) marker.AddComponent<AnimationPlayer>().clip.length = 0.5f;
                marker.SetActive(false);
                way->edot.push_back(&marker);
            }
            for (const Vec3 p : {Vec3{-2, 4.5f, 0}, Vec3{0, 4.5f, 0}, Vec3{2, 4.5f, 0}}) {
                GameObject& star = s.CreateObject("Star");
                star.GetTransform().localPosition = p;
                way->StarPosi.push_back(&star.GetTransform());
            }
        });
        engine->LoadSceneNow("W");
        // Set after the load and before the first frame, so code that runs in that frame finds
        // this scene's score. When BuildWay returns the draw is done: the draw test reads its
        // results straight away.
        ScoreManager::sm = score;
        Frames(1);
    }
    static std::vector<RaySpot> DefaultBlack() {
        // The order matters: 0 and 1 are the upper half and 2 and 3 the lower one, which is what
        // the draw test checks ep and ep3 against.
        return {{"E0", {-2, 3, 0}}, {"E1", {2, 3, 0}}, {"E2", {-2, -3, 0}}, {"E3", {2, -3, 0}}};
    }
    GameObject& Spot(Scene& s, const RaySpot& def) {
        GameObject& o = s.CreateObject(def.name);
        o.tag = def.tag;
        o.layer = def.layer;
        o.GetTransform().localPosition = def.position;
        // Reaches 0.3 to each side of the spot, so the pairs of spots the tests put at y 1 and y
        // -1 stay well apart.
        o.AddComponent<Collider3D>().size = {0.6f, 0.6f, 0.6f};
        return o;
    }
    // Runs until black's dots are all shown and taps are open.
    void UntilTapsOpen() {
        // The third dot shows at 1.5 + 2 * 0.35 = 2.2 s and the star marker at 2.55 s. Stopping at
        // 2.25 s falls between them, just after taps open.
        RunFor(1.5 + 0.75);
        // Here pressed means that taps are locked. A failed ASSERT leaves this helper but not the
        // test that called it.
        ASSERT_FALSE(way->pressed);
    }
    PlayerDemo& Line(int i) const { return *way->lines[i]->GetComponent<PlayerDemo>(); }

    WayClone* way = nullptr;
    DemoScriptDraw* camera = nullptr;
    std::vector<StartedProbe*> probes;
};

// Forty fixed seeds are enough to see each allowed value turn up. With ep 0 and ep3 3, for
// example, ep2 has to be 1 or 2.
TEST_F(WayCloneTest, TheDrawTakesOneSpotFromEachHalfAndADifferentSecond) {
    std::set<int> seconds;
    std::set<int> stars;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        probes.clear();
        BuildWay({}, DefaultBlack(), seed);
        EXPECT_TRUE(way->ep == 0 || way->ep == 1) << seed;
        EXPECT_TRUE(way->ep3 == 2 || way->ep3 == 3) << seed;
        EXPECT_NE(way->ep2, way->ep) << seed;
        EXPECT_NE(way->ep2, way->ep3) << seed;
        seconds.insert(way->ep2);
        stars.insert(way->sp);
    }
    EXPECT_EQ(seconds, (std::set<int>{0, 1, 2, 3}));
    // Star 0 is not drawn, because the marker is put between the drawn star and the one before it,
    // and 0 has none before it.
    EXPECT_EQ(stars, (std::set<int>{1, 2}));
}

TEST_F(WayCloneTest, BlackDotsShowOneByOneAndTapsOpenWithTheThird) {
    BuildWay({{"W", {0, 0, 0}}});
    const double start = Now();
    Tap({0, 0, 0});  // too early: nothing shown yet
    // Takes off the time the first tap used, so the second one lands 1.9 s after the start: past
    // the second dot at 1.85 s and short of the third at 2.2 s.
    RunFor(1.5 + 0.4 - (Now() - start));
    Tap({0, 0, 0});  // black's first two dots are shown, taps still locked
    // All three black dots are already placed here though two are shown, and neither early tap has
    // added a placement of white's.
    EXPECT_EQ(Events("place").size(), 3u);
    EXPECT_TRUE(way->pressed);
    RunFor(1.0);

    const auto reveals = Events("reveal");
    ASSERT_EQ(reveals.size(), 4u);
    // Dot2 and Dot3 are missing because they wait for white's taps. Dot5 is the star marker, shown
    // last.
    const char* const order[] = {"Dot0", "Dot1", "Dot4", "Dot5"};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(reveals[k].text, order[k]);
        // A reveal comes with the first frame at or after its time, so it may be up to one frame
        // late.
        EXPECT_NEAR(reveals[k].time, start + 1.5 + 0.35 * static_cast<double>(k), kFrame + 1e-4);
    }
    // The star marker lies halfway between the drawn star position and the one before it.
    const Vec3 a = way->StarPosi[way->sp - 1]->Position();
    const Vec3 b = way->StarPosi[way->sp]->Position();
    // With sp 1 the stars at x -2 and 0 put the marker at x -1; with sp 2 it stands at x 1.
    EXPECT_EQ(way->edot[5]->GetTransform().Position(), Lerp(a, b, 0.5f));
    EXPECT_FALSE(way->edot[2]->ActiveSelf());
    EXPECT_FALSE(way->edot[3]->ActiveSelf());

    Tap({0, 0, 0});
    // The first tap locks pressed again, while second becomes true and keeps the round open for
    // white's other dot.
    EXPECT_TRUE(way->pressed);
    EXPECT_TRUE(way->second);
    EXPECT_EQ(Line(0).Object().GetTransform().Position(), (Vec3{0, 0, 0}));
    EXPECT_TRUE(way->edot[2]->ActiveSelf());
    EXPECT_TRUE(way->edot[2]->GetComponent<AnimationPlayer>()->IsPlaying());
}

TEST_F(WayCloneTest, ABlackDotInFrontOfASpotBlocksTheTap) {
    BuildWay({{"W", {0, 0, 0}}, {"Blocker", {0, 0, -1}, "Untagged", kEnemyLayer}});
    UntilTapsOpen();
    Tap({0, 0, 0});
    EXPECT_FALSE(way->pressed);
    // Two units aside clears the ray, as the collider is 0.3 wide to each side. The same tap then
    // works, so the blocked one used up neither the spot nor white's turn.
    engine->Find("Blocker")->GetTransform().SetPosition({2, 0, -1});
    Tap({0, 0, 0});
    EXPECT_TRUE(way->pressed);
    EXPECT_TRUE(way->second);
}

// An accidental double tap does not throw the round away: the spot white took is used up.
TEST_F(WayCloneTest, ASpotWhiteTookCannotTakeTheSecondDot) {
    BuildWay({{"W1", {0, 1, 0}}, {"W2", {0, -1, 0}}});
    UntilTapsOpen();
    Tap({0, 1, 0});
    ASSERT_TRUE(way->second);
    Tap({0, 1, 0});
    EXPECT_TRUE(way->second) << "the second dot is still to place";
    // Three black placements and one white: the repeated tap added none.
    EXPECT_EQ(Events("place").size(), 4u);
    EXPECT_FALSE(way->Object().GetScene().FindObject("W1")->ActiveSelf());
    Tap({0, -1, 0});
    EXPECT_FALSE(way->second);
    EXPECT_EQ(Line(6).Object().GetTransform().Position(), (Vec3{0, -1, 0}));
}

// One kind of spot under white's tap and what it must give: the first entry of the heads' wayt,
// and whether they take the second set of stops and tags.
struct WhiteRuleCase {
    const char* name;
    int layer;
    std::string tag;
    std::string path;
    bool secondSet;
};

// GoogleTest calls this to print a parameter, so a failure shows the case's name.
void PrintTo(const WhiteRuleCase& c, std::ostream* os) { *os << c.name; }

class WayWhiteRuleTest : public WayCloneTest, public ::testing::WithParamInterface<WhiteRuleCase> {};

TEST_P(WayWhiteRuleTest, TheHitSpotSetsPathAndTags) {
    const WhiteRuleCase c = GetParam();
    // The spot lies at z 0.2 but the head is expected at z 0 below: white's placement does not
    // keep the spot's depth, while black's does.
    BuildWay({{"W", {0, 0, 0.2f}, c.tag, c.layer}});
    UntilTapsOpen();
    Tap({0, 0, 0});
    ASSERT_TRUE(way->second);
    const HeadDef a = c.secondSet ? HeadDef{"Finish", "FinishR", "EnemySR"} : SceneHead(true, true);
    // The second head of a pair runs the same two stops in the opposite order and has a tag of its
    // own.
    const HeadDef b = c.secondSet ? HeadDef{"FinishR", "Finish", "EnemyS"} : SceneHead(true, false);
    EXPECT_EQ(Line(0).wayt, (std::vector<std::string>{c.path, a.stop1, a.stop2}));
    EXPECT_EQ(Line(1).wayt, (std::vector<std::string>{c.path, b.stop1, b.stop2}));
    EXPECT_EQ(way->lines[0]->tag, a.tag);
    EXPECT_EQ(way->lines[1]->tag, b.tag);
    EXPECT_EQ(way->lines[1]->GetTransform().Position(), (Vec3{0, 0, 0}));
}

// The three tags on both floors. "trfloor" gives path 1 on either floor, "secfloor" gives 2 on the
// first and 0 on the second, and "Respawn" keeps the scene's path. For white the second floor
// brings the second set with all three tags.
INSTANTIATE_TEST_SUITE_P(Spots, WayWhiteRuleTest,
                         ::testing::Values(WhiteRuleCase{"TrfloorOnFloor", kFloor, "trfloor", kPathft[1], false},
                                           WhiteRuleCase{"SecfloorOnFloor", kFloor, "secfloor", kPathft[2], false},
                                           WhiteRuleCase{"RespawnOnFloor", kFloor, "Respawn", kScenePath, false},
                                           WhiteRuleCase{"TrfloorOnFloor2", kFloor2, "trfloor", kPathft[1], true},
                                           WhiteRuleCase{"SecfloorOnFloor2", kFloor2, "secfloor", kPathft[0], true},
                                           WhiteRuleCase{"RespawnOnFloor2", kFloor2, "Respawn", kScenePath, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(WayCloneTest, ASpotOfBothMasksIsHandledAsFirstFloor) {
    // Upper is the nearer one to the camera, which looks from negative z. If the nearest hit
    // decided, "secfloor" on the second floor would give path 0 instead of the expected 1.
    BuildWay({{"Lower", {0, 0, 0.3f}, "trfloor", kFloor}, {"Upper", {0, 0, -0.3f}, "secfloor", kFloor2}});
    UntilTapsOpen();
    Tap({0, 0, 0});
    EXPECT_EQ(Line(0).wayt[0], kPathft[1]);
    EXPECT_EQ(way->lines[0]->tag, "Player");
}

struct BlackRuleCase {
    const char* name;
    std::string tag;
    int layer;
    // False where the drawn spot has none of the known tags: heads and marker stay parked and the
    // heads keep the scene's path.
    bool placed;
    std::string path;
    bool secondSet;
};

void PrintTo(const BlackRuleCase& c, std::ostream* os) { *os << c.name; }

class WayBlackRuleTest : public WayCloneTest, public ::testing::WithParamInterface<BlackRuleCase> {};

TEST_P(WayBlackRuleTest, TheDrawnSpotSetsPathAndTagsOrLeavesTheDotWhereItWas) {
    const BlackRuleCase c = GetParam();
    std::vector<RaySpot> black = DefaultBlack();
    // All four spots get the case's tag and layer, so the case holds whichever of them the seed
    // draws.
    for (RaySpot& spot : black) {
        spot.tag = c.tag;
        spot.layer = c.layer;
        spot.position.z = 0.5f;
    }
    BuildWay({}, black);
    // Just past the first reveal at 1.5 s and before the second at 1.85 s.
    RunFor(1.6);
    const Vec3 spot = way->EDotPosi[way->ep]->GetTransform().Position();
    const HeadDef a = c.secondSet ? HeadDef{"EnemyS", "EnemySR", "FinishR"} : SceneHead(false, true);
    const HeadDef b = c.secondSet ? HeadDef{"EnemySR", "EnemyS", "Finish"} : SceneHead(false, false);
    EXPECT_EQ(Line(2).wayt, (std::vector<std::string>{c.path, a.stop1, a.stop2}));
    EXPECT_EQ(Line(3).wayt, (std::vector<std::string>{c.path, b.stop1, b.stop2}));
    EXPECT_EQ(way->lines[2]->tag, a.tag);
    EXPECT_EQ(way->lines[3]->tag, b.tag);
    const Vec3 expected = c.placed ? spot : Vec3{-20, -20, 0};
    EXPECT_EQ(way->lines[2]->GetTransform().Position(), expected);
    EXPECT_EQ(way->lines[3]->GetTransform().Position(), expected);
    // The outer parentheses keep the commas inside Vec3{...} from splitting the macro's arguments.
    EXPECT_EQ(way->edot[0]->GetTransform().Position(), (c.placed ? spot : Vec3{20, 20, 0}));
}

// Unlike white, black keeps the first set for "Respawn" on the second floor; there the second set
// comes with "secfloor" and "trfloor".
INSTANTIATE_TEST_SUITE_P(
    Spots, WayBlackRuleTest,
    ::testing::Values(BlackRuleCase{"RespawnOnFloor2", "Respawn", kFloor2, true, kScenePath, false},
                      BlackRuleCase{"SecfloorOnFloor", "secfloor", kFloor, true, kPathft[2], false},
                      BlackRuleCase{"SecfloorOnFloor2", "secfloor", kFloor2, true, kPathft[0], true},
                      BlackRuleCase{"TrfloorOnFloor2", "trfloor", kFloor2, true, kPathft[1], true},
                      BlackRuleCase{"TrfloorOnFloor", "trfloor", kFloor, true, kPathft[1], false},
                      BlackRuleCase{"UntaggedNotPlaced", "Untagged", kFloor, false, kScenePath, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(WayCloneTest, AllTenHeadsStartInOneFrameAfterTheSecondTapAndThenTheRoundRuns) {
    BuildWay({{"W1", {0, 1, 0}}, {"W2", {0, -1, 0}}});
    UntilTapsOpen();
    Tap({0, 1, 0});
    Tap({0, -1, 0});
    EXPECT_FALSE(way->second);
    EXPECT_TRUE(camera->rendr);
    // The start is measured from this event. TimeOf's result is read without a check, so the
    // second placement must have been traced by now.
    const double secondTap = *TimeOf("place", "White 2");
    Tap({0, 1, 0});  // no further tap is taken
    EXPECT_EQ(Events("place").size(), 5u);
    // Long enough for the 1.3 s wait and the frame that ends it.
    RunFor(1.4);

    const auto heads = Events("head");
    ASSERT_EQ(heads.size(), 10u);
    for (const TraceEvent& e : heads) {
        EXPECT_EQ(e.frame, heads.front().frame) << e.text;
        EXPECT_GE(e.time, secondTap + 1.3 - 1e-4);
        EXPECT_LT(e.time, secondTap + 1.3 + kFrame + 1e-4);
    }
    // The heads are enabled before the round is marked as running, so each probe must have read
    // false, although the flag is true by now.
    for (const StartedProbe* probe : probes) EXPECT_FALSE(probe->seenStarted);
    EXPECT_TRUE(score->started);
    EXPECT_EQ(score->wco, 4);
    EXPECT_EQ(score->bco, 6);
}

}  // namespace
}  // namespace lt::test
