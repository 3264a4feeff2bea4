// The turn-based round: the spot reveal, the turn order of both modes, tap placement on the
// two floors, the computer's draws, and the line heads that the round starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/path_follower.h"
#include "round/placement_text.h"
#include "tests/round_fixture.h"

namespace lt::test {
namespace {

// Nine spots in a 3 x 3 grid. The computer may take the corners and the sides' middles;
// the middle column is white's, never a candidate.
std::vector<SpotDef> GridSpots() {
    // Names follow list order, row by row from the top left, and the reveal tests expect that
    // order. The order also decides the computer's draws: with blRand 1 it takes S0, S2 and S3,
    // whose closest pair (S0 and S3) is 3 units apart, well over the 1.85 spacing limit.
    return {
        {"S0", {-2, 3, 0}},  {"S1", {0, 3, 0}, "Respawn", kFloor, false},  {"S2", {2, 3, 0}},
        {"S3", {-2, 0, 0}},  {"S4", {0, 0, 0}, "Respawn", kFloor, false},  {"S5", {2, 0, 0}},
        {"S6", {-2, -3, 0}}, {"S7", {0, -3, 0}, "Respawn", kFloor, false}, {"S8", {2, -3, 0}},
    };
}
// These must match the positions of S1, S4 and S7 in GridSpots, because white taps by position and
// not by name.
const std::vector<Vec3> kWhiteSpots{{0, 3, 0}, {0, 0, 0}, {0, -3, 0}};

// The reveal of n spots ends n x 0.05 + 0.4 s after the level start.
double RevealEnd(size_t spots) { return static_cast<double>(spots) * 0.05 + 0.4; }

// A time is on schedule when it lies in the frame that is due at or after it.
void ExpectAt(double actual, double expected, const std::string& what) {
    // The window is one frame wide because an event can fall only on a frame: a wait that runs out
    // between two frames is acted on in the later one. The 1e-4 on both sides absorbs rounding in
    // the summed frame times.
    EXPECT_GE(actual, expected - 1e-4) << what;
    EXPECT_LT(actual, expected + kFrame + 1e-4) << what;
}

// --- the spot reveal --------------------------------------------------------------------

using RevealTest = RoundFixture;

// With nine spots, S0 shows at start, S8 at start + 0.40 s, and Black 1 lands at start + 0.85 s:
// nine waits of 0.05 s, the last spot's included, and then the final 0.4 s.
TEST_F(RevealTest, SpotsShowFiftyMillisecondsApartAndBlackOnePlacesAfterTheLastWait) {
    Build(Level(3, GridSpots()));
    Frames(1);
    // Taken after the first frame, since S0 shows in that frame and is expected at start + 0.
    const double start = Now();
    // While the spots show, their colliders are off, so nothing can be tapped.
    EXPECT_FALSE(round->StarPosit[0]->GetComponent<Collider2D>()->Enabled());
    RunFor(RevealEnd(9) + 0.1);

    const auto reveals = Events("reveal");
    ASSERT_EQ(reveals.size(), 9u);
    for (size_t k = 0; k < reveals.size(); ++k) {
        EXPECT_EQ(reveals[k].text, "S" + std::to_string(k));
        ExpectAt(reveals[k].time, start + 0.05 * static_cast<double>(k), reveals[k].text);
    }
    const auto black1 = TimeOf("place", "Black 1");
    // The result must be checked before it is dereferenced; a missing placement then ends the test
    // instead of reading an empty value.
    ASSERT_TRUE(black1);
    ExpectAt(*black1, start + RevealEnd(9), "Black 1");
    for (GameObject* spot : round->StarPosit) {
        EXPECT_TRUE(spot->GetComponent<Collider2D>()->Enabled()) << spot->Name();
    }
}

// The tap changes the two wait lengths and does not touch a wait already running, so the effect
// begins one spot late: S1 keeps its old time, and S2 to S8 follow one per frame.
TEST_F(RevealTest, ATapDuringTheRevealShowsTheRestOnePerFrameAndShortensTheLastWait) {
    Build(Level(3, GridSpots()));
    Frames(1);  // S0 shows
    engine->GetInput().Press({10, 10});
    Frames(1);
    engine->GetInput().Release();
    RunFor(1.0);

    // After a tap, Spd, the wait between spots, is 0, which still costs one frame per spot. Spde,
    // the final wait, drops from 0.4 to 0.25 s.
    EXPECT_FLOAT_EQ(round->Spd(), 0.0f);
    EXPECT_FLOAT_EQ(round->Spde(), 0.25f);
    const auto reveals = Events("reveal");
    ASSERT_EQ(reveals.size(), 9u);
    // The wait that had begun is not shortened: S1 still comes 0.05 s after S0.
    ExpectAt(reveals[1].time, reveals[0].time + 0.05, "S1");
    // The loop starts at 2 because S1's wait was running when the tap came; S2 is the first spot
    // whose wait begins with the new length.
    for (size_t k = 2; k < reveals.size(); ++k) EXPECT_EQ(reveals[k].frame, reveals[k - 1].frame + 1);
    const auto black1 = TimeOf("place", "Black 1");
    ASSERT_TRUE(black1);
    // The last spot's wait is one frame, then 0.25 s.
    ExpectAt(*black1, reveals.back().time + kFrame + 0.25, "Black 1");
}

TEST_F(RevealTest, ATapDuringTheLastWaitDoesNotShortenIt) {
    Build(Level(3, GridSpots()));
    Frames(1);
    const double start = Now();
    // 0.55 s lies between the last spot's wait ending at 0.45 s and Black 1 at 0.85 s, so the
    // press falls inside the final wait.
    RunFor(9 * 0.05 + 0.1);  // the 0.4 s wait has begun
    ASSERT_FALSE(TimeOf("place", "Black 1"));
    engine->GetInput().Press({10, 10});
    RunFor(1.0);
    const auto black1 = TimeOf("place", "Black 1");
    ASSERT_TRUE(black1);
    // Still the full 0.85 s after start: a final wait that has begun keeps the length it began
    // with.
    ExpectAt(*black1, start + RevealEnd(9), "Black 1");
}

// --- the turn countdown -----------------------------------------------------------------

struct CountdownCase {
    const char* name;
    // The level's turn count before the countdown runs; the test expects one less afterwards.
    int turns;
    // Stored as the opposite of Pressedt, so that true means "awaited" in all three flags of a
    // case.
    bool whiteOneAwaited;  // pressedt false
    bool secondt;
    bool third;
};

void PrintTo(const CountdownCase& c, std::ostream* os) { *os << c.name; }

class CountdownTest : public RoundFixture, public ::testing::WithParamInterface<CountdownCase> {};

// One countdown step lowers turns by one and opens the white slot that matches the count it
// started from: 3 opens White 1, 2 opens White 2, 1 opens White 3. A count of 4 opens none of
// them, which shows that the slots are matched by exact value.
TEST_P(CountdownTest, EachCountAwaitsItsWhiteSlot) {
    const CountdownCase c = GetParam();
    // The computer's Black 1 runs the countdown; WhitePlace runs the same one.
    for (const bool viaWhitePlace : {false, true}) {
        Build(Level(c.turns, GridSpots()));
        if (viaWhitePlace) {
            // Called straight after the build, before a frame has run, so no computer placement
            // can have counted down first.
            round->WhitePlace();
        } else {
            Frames(1);
            RunFor(RevealEnd(9) + 0.05);
            ASSERT_TRUE(TimeOf("place", "Black 1"));
        }
        EXPECT_EQ(round->turns, c.turns - 1);
        EXPECT_EQ(!round->Pressedt(), c.whiteOneAwaited) << c.turns << (viaWhitePlace ? " WhitePlace" : "");
        EXPECT_EQ(round->Secondt(), c.secondt) << c.turns << (viaWhitePlace ? " WhitePlace" : "");
        EXPECT_EQ(round->Third(), c.third) << c.turns << (viaWhitePlace ? " WhitePlace" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Turns, CountdownTest,
                         ::testing::Values(CountdownCase{"ThreeLeftAwaitWhite1", 3, true, false, false},
                                           CountdownCase{"TwoLeftAwaitWhite2", 2, false, true, false},
                                           CountdownCase{"OneLeftAwaitsWhite3", 1, false, false, true},
                                           CountdownCase{"FourLeftAwaitNoSlot", 4, false, false, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// --- one player: the order of a round and the computer's delays -------------------------

struct OrderCase {
    const char* name;
    int turns;
    // The first seven characters of the expected placements, such as "Black 1", in order of play.
    std::vector<std::string> slots;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class OnePlayerOrderTest : public RoundFixture, public ::testing::WithParamInterface<OrderCase> {};

// A round with fewer turns skips early slots but always ends on White 3: one turn gives Black 1,
// White 3, and two turns give Black 1, White 2, Black 3, White 3. Between dots the test taps once
// too often on purpose, to show that such a tap neither places a dot nor changes the computer's
// 1.0 s delay.
TEST_P(OnePlayerOrderTest, BlackPlacesFirstAndOneSecondAfterEachWhiteTap) {
    const OrderCase c = GetParam();
    Build(Level(c.turns, GridSpots()));
    Frames(1);
    RunFor(RevealEnd(9) + 0.05);

    double lastTap = 0.0;
    for (int w = 0; w < c.turns; ++w) {
        const size_t before = Placements().size();
        Tap(kWhiteSpots[w]);
        ASSERT_EQ(Placements().size(), before + 1) << "white tap " << w;
        // Read from the trace and not from the clock after the tap, because the delay counts from
        // the frame in which the dot was placed.
        lastTap = *TimeOf("place", Placements().back());
        // White has the last dot of a round, so no computer dot follows this one.
        if (w + 1 == c.turns) break;
        // Taps while the computer thinks hurry nothing that is still in use and place nothing.
        RunFor(0.3);
        // The target is white's next spot, which is still free (after the second tap of three, for
        // example, index 2). The tap therefore fails because no white slot is awaited, not because
        // the spot is used up.
        Tap(kWhiteSpots[(w + 1) % 3]);
        EXPECT_EQ(Placements().size(), before + 1);
        // Together with the 0.3 s before the extra tap this passes the 1.0 s delay, so the
        // computer's dot must be there now.
        RunFor(0.8);
        ASSERT_EQ(Placements().size(), before + 2) << "black after white tap " << w;
        ExpectAt(*TimeOf("place", Placements().back()), lastTap + 1.0, Placements().back());
    }
    std::vector<std::string> slots;
    // Drops the spot name, since the order of the slots is what counts here: "Black 1 on S0"
    // becomes "Black 1".
    for (const std::string& p : Placements()) slots.push_back(p.substr(0, 7));
    EXPECT_EQ(slots, c.slots);

    // Every head starts 1.0 s after white's last dot, all in one frame; the round was
    // declared running with the level's own count, not the counted-down one.
    RunFor(1.1);
    const auto heads = Events("head");
    // A turn has two dots, and a dot starts two heads, so three turns give 12 heads.
    ASSERT_EQ(heads.size(), static_cast<size_t>(4 * c.turns));
    for (const TraceEvent& e : heads) ExpectAt(e.time, lastTap + 1.0, e.text);
    // turns has been counted down to 0 by now, while R and the score manager's Rnd still hold the
    // level's own count.
    EXPECT_EQ(round->turns, 0);
    EXPECT_EQ(round->R(), c.turns);
    EXPECT_EQ(score->Rnd(), c.turns);
    EXPECT_TRUE(score->started);
    EXPECT_FALSE(score->multi);
}

INSTANTIATE_TEST_SUITE_P(
    Turns, OnePlayerOrderTest,
    ::testing::Values(OrderCase{"OneTurn", 1, {"Black 1", "White 3"}},
                      OrderCase{"TwoTurns", 2, {"Black 1", "White 2", "Black 3", "White 3"}},
                      OrderCase{"ThreeTurns", 3, {"Black 1", "White 1", "Black 2", "White 2", "Black 3", "White 3"}}),
                         [](const auto& p) { return std::string(p.param.name); });

// A player who taps in every frame: each white dot lands in the very frame its turn opens,
// the frame of the computer's dot before it, and on the spot tapped.
TEST_P(OnePlayerOrderTest, ATapInTheFrameTheTurnOpensIsTaken) {
    const OrderCase c = GetParam();
    Build(Level(c.turns, GridSpots()));
    size_t white = 0;
    // The limit of 600 frames, 10 s, keeps the loop finite if white never gets its dots. The test
    // on white also keeps the index into kWhiteSpots in range.
    for (int frame = 0; frame < 600 && white < static_cast<size_t>(c.turns); ++frame) {
        engine->GetInput().Press(ScreenOf(kWhiteSpots[white]));
        Frames(1);
        engine->GetInput().Release();
        // Recounted from the trace after each frame, so the next tap aims at the next white spot
        // only once the previous dot has really been placed.
        white = 0;
        // rfind with start position 0 can match only at the beginning of the text, which makes
        // this a prefix test.
        for (const TraceEvent& e : Events("place")) white += e.text.rfind("White", 0) == 0;
    }
    const auto places = Events("place");
    ASSERT_EQ(places.size(), c.slots.size());
    for (size_t k = 0; k < places.size(); ++k) {
        EXPECT_EQ(places[k].text.substr(0, 7), c.slots[k]);
        // Black and white alternate and black begins, so even indexes are black dots. The white
        // dot at index k used white spot k / 2: 1, 3 and 5 give 0, 1 and 2.
        if (k % 2 == 0) continue;
        EXPECT_EQ(places[k].frame, places[k - 1].frame) << places[k].text;
        const Vec3 spot = kWhiteSpots[k / 2];
        EXPECT_NE(places[k].text.find("at " + FormatPosition({spot.x, spot.y, 0.0f})), std::string::npos) << places[k].text;
    }
}

// Plays a full three-turn round against the computer and then checks what it leaves behind: the
// previews, the markers, the used spots and the sizes of the spot boxes.
TEST_F(RoundFixture, ARoundOfThreeLowersEachPreviewByAThirdPerDotAndMovesTheMarkers) {
    Build(Level(3, GridSpots()));
    Frames(1);
    RunFor(RevealEnd(9) + 0.05);
    for (int w = 0; w < 3; ++w) {
        Tap(kWhiteSpots[w]);
        // Longer than the computer's 1.0 s delay, so its dot is down before white's next tap.
        // After the third tap the same wait covers the start of the heads.
        RunFor(1.1);
    }
    // A dot takes 0.333 off its side's preview and not an exact third, so three dots leave 0.001
    // and not 0.
    EXPECT_NEAR(round->dPrevs[0]->fillAmount, 1.0f - 0.999f, 1e-5f);
    EXPECT_NEAR(round->dPrevs[1]->fillAmount, 1.0f - 0.999f, 1e-5f);
    // Black took S0, S2, S3 (blRand 1, all far enough apart); white the middle column.
    const struct {
        int headA;
        int marker;
        Vec3 at;
    } expected[] = {{2, 0, {-2, 3, 0}}, {10, 2, {0, 3, 0}}, {8, 1, {2, 3, 0}},
                    {6, 3, {0, 0, 0}},  {4, 4, {-2, 0, 0}}, {0, 5, {0, -3, 0}}};
    // The entries stand in order of play, which is not the order of the markers: White 1 moves
    // marker 2, while Black 2, placed after it, moves marker 1.
    for (const auto& e : expected) {
        EXPECT_EQ(round->edott[e.marker]->GetTransform().Position(), e.at) << "marker " << e.marker;
        EXPECT_TRUE(round->edott[e.marker]->ActiveSelf());
    }
    // Markers 6 and 7 repeat the position of each side's latest dot, so at the end they coincide
    // with markers 4 and 5.
    EXPECT_EQ(round->edott[6]->GetTransform().Position(), (Vec3{-2, 0, 0}));  // black's last
    EXPECT_EQ(round->edott[7]->GetTransform().Position(), (Vec3{0, -3, 0}));  // white's last
    for (const char* used : {"S0", "S1", "S2", "S3", "S4", "S7"}) EXPECT_FALSE(SpotObject(used).ActiveSelf()) << used;
    // The round start sets every spot's box to 1 x 1.
    for (GameObject* spot : round->StarPosit) {
        const Vec2 size = spot->GetComponent<Collider2D>()->size;
        EXPECT_EQ(size, (Vec2{1.0f, 1.0f})) << spot->Name();
    }
}

// --- two players --------------------------------------------------------------------------

// Reads the score manager's two-player flag at the moment its head starts.
struct MultiProbe : Component {
    // Starts true so that false can come only from OnEnable having run while the flag was still
    // off. A head that never started would leave it true and fail the check.
    bool seenMulti = true;
    void OnEnable() override { seenMulti = ScoreManager::sm->multi; }
};

class TwoPlayerTest : public RoundFixture {
protected:
    void SetUp() override {
        Build(Level(3, GridSpots()).WithMulti(1));
        // Head 11 has the highest index of the twelve heads of a three-turn round. The probe is
        // added before the first frame, while the head is still waiting to be started.
        probe = &Head(11).AddComponent<MultiProbe>();
        Frames(1);
        score->multi = false;  // the level start read the setting; the round sets it again
        RunFor(RevealEnd(9) + 0.05);
    }
    // Sets the input state directly, for cases that Tap cannot express: a second finger, or one
    // that stays down over several frames. The state remains until the next call, so a test lifts
    // the finger with touches = 0.
    void Touch(Vec3 world, int touches) {
        Input& in = engine->GetInput();
        in.pointerPosition = ScreenOf(world);
        in.touchCount = touches;
        in.pointerHeld = touches > 0;
        Frames(1);
    }
    MultiProbe* probe = nullptr;
};

TEST_F(TwoPlayerTest, BlackPlacesOnlyWhenTheSecondPlayerTaps) {
    EXPECT_TRUE(round->MBlack1());
    RunFor(2.0);
    EXPECT_TRUE(Placements().empty());

    Tap({2, 3, 0});
    ASSERT_EQ(Placements(), (std::vector<std::string>{"Black 1 on S2"}));
    // Both heads of a dot start from the same point; Black 1 owns heads 2 and 3.
    EXPECT_EQ(Head(2).GetTransform().Position(), (Vec3{2, 3, 0}));
    EXPECT_EQ(Head(3).GetTransform().Position(), (Vec3{2, 3, 0}));
    // One dot of three lowers black's preview by 0.333, from 1 to 0.667.
    EXPECT_NEAR(round->dPrevs[1]->fillAmount, 0.667f, 1e-6f);
    EXPECT_FALSE(round->MBlack1());
    // Pressedt false means White 1 is awaited, so black's tap passed the turn on within the same
    // step.
    EXPECT_FALSE(round->Pressedt());

    Tap({0, 3, 0});
    EXPECT_TRUE(round->MBlack2());
    RunFor(2.0);
    EXPECT_EQ(Placements().size(), 2u);  // no computer placement follows
}

// Black 2 looks at where a held finger is now, not at where it went down. Here a press starts
// beside the spots, moves to S3 with two fingers and is refused, and is then accepted on S3 as
// soon as one finger is left.
TEST_F(TwoPlayerTest, BlackTwoTakesAFingerSlidOntoASpotButNotTwoFingers) {
    Tap({2, 3, 0});
    Tap({0, 3, 0});
    ASSERT_TRUE(round->MBlack2());

    engine->GetInput().Press(ScreenOf({1, 1.5f, 0}));  // beside every spot
    Frames(1);
    EXPECT_EQ(Placements().size(), 2u);
    Touch({-2, 0, 0}, 2);  // a second finger joins on a spot
    EXPECT_EQ(Placements().size(), 2u);
    Touch({-2, 0, 0}, 1);  // one finger left, resting on the spot
    ASSERT_EQ(Placements().size(), 3u);
    EXPECT_EQ(Placements().back(), "Black 2 on S3");
    EXPECT_TRUE(round->Secondt());
    // Lifts the finger, so that it is not still held when the test ends.
    Touch({-2, 0, 0}, 0);
}

// A held finger is looked at again in each frame, so three frames on a blocked spot give three
// shakes. The slot stays open and the spot stays active.
TEST_F(TwoPlayerTest, AFingerHeldOnABlockedSpotShakesEveryFrame) {
    GameObject& blocked = SpotObject("S3");
    // Set after the level was built and the spots were shown; the tag is read when the spot is
    // touched, so the change still takes effect.
    blocked.tag = "NonPlable";
    Tap({2, 3, 0});
    Tap({0, 3, 0});
    ASSERT_TRUE(round->MBlack2());
    engine->GetInput().Press(ScreenOf({-2, 0, 0}));
    Frames(3);
    EXPECT_EQ(Events("shake").size(), 3u);
    EXPECT_TRUE(round->MBlack2());
    EXPECT_TRUE(blocked.ActiveSelf());
    Touch({-2, 0, 0}, 0);
}

// The round sets multi on the score manager after it has started the heads, so a head that reads
// the flag in its own OnEnable still sees the old value. Setting the flag earlier would change
// what the heads see.
TEST_F(TwoPlayerTest, TheRoundTellsTheScoreManagerOnlyAfterEveryHeadHasStarted) {
    Tap({2, 3, 0});   // Black 1
    Tap({0, 3, 0});   // White 1
    // Black 2 is placed in the frame in which the finger rests on the spot. The finger is then
    // lifted for a frame, so White 2 starts with a new tap.
    Touch({-2, 0, 0}, 1);
    Touch({-2, 0, 0}, 0);  // Black 2
    Tap({0, 0, 0});   // White 2
    ASSERT_TRUE(round->MBlack3());
    Tap({2, -3, 0});  // Black 3
    Tap({0, -3, 0});  // White 3
    EXPECT_EQ(Placements().size(), 6u);
    const double lastTap = *TimeOf("place", "White 3");
    RunFor(1.1);
    EXPECT_EQ(Events("head").size(), 12u);
    ExpectAt(Events("head").front().time, lastTap + 1.0, "heads");
    // SetUp cleared the flag, so false here and true on the next line together fix the order:
    // first the heads, then the flag.
    EXPECT_FALSE(probe->seenMulti);
    EXPECT_TRUE(score->multi);
}

// --- the two floors -----------------------------------------------------------------------

class FloorTest : public RoundFixture {
protected:
    // Two players, so Black 1 is a tap and the first white slot follows at once.
    void BuildTwoPlayer(std::vector<SpotDef> spots) {
        // The spots are moved into the level, so the reveal's length is taken afterwards from the
        // round's own list and not from the parameter.
        Build(Level(3, std::move(spots)).WithMulti(1));
        Frames(1);
        RunFor(RevealEnd(round->StarPosit.size()) + 0.05);
        ASSERT_TRUE(round->MBlack1());
    }
};

// Both spots lie at the same point, so the floor alone decides. The lower spot is used, the upper
// one stays available, and the head keeps the scene's path because the tag is Respawn.
TEST_F(FloorTest, AFirstFloorSpotWinsOverASecondFloorSpotUnderTheSameTap) {
    BuildTwoPlayer({{"Lower", {0, 0, 0}, "Respawn", kFloor}, {"Upper", {0, 0, 0}, "secfloor", kFloor2}});
    Tap({0, 0, 0});
    ASSERT_EQ(Placements(), (std::vector<std::string>{"Black 1 on Lower"}));
    EXPECT_TRUE(SpotObject("Upper").ActiveSelf());
    EXPECT_EQ(Demo(2).wayt[0], kScenePath);
}

// A hit on the first floor ends the search even when that spot cannot be used. The tap shakes the
// blocked spot, is not passed on to the upper one, and leaves Black 1 awaited.
TEST_F(FloorTest, ABlockedFirstFloorSpotShakesEvenOverASecondFloorSpot) {
    BuildTwoPlayer({{"Blocked", {0, 0, 0}, "NonPlable", kFloor}, {"Upper", {0, 0, 0}, "secfloor", kFloor2}});
    Tap({0, 0, 0});
    EXPECT_TRUE(Placements().empty());
    ASSERT_EQ(Events("shake").size(), 1u);
    EXPECT_EQ(Events("shake")[0].text, "Blocked");
    EXPECT_TRUE(round->MBlack1());
    EXPECT_TRUE(SpotObject("Upper").ActiveSelf());
}

// A tap that hits nothing does not use up the turn.
TEST_F(FloorTest, ATapBesideEverySpotLeavesTheSlotAwaited) {
    BuildTwoPlayer({{"Lower", {0, 0, 0}}});
    Tap({2, 3, 0});
    EXPECT_TRUE(Placements().empty());
    EXPECT_TRUE(round->MBlack1());
}

struct TapRuleCase {
    const char* name;
    int layer;
    std::string tag;
    std::string path;
    // Kept apart from white's flag because the sides differ in one case: on a Respawn spot of the
    // second floor black keeps the scene's tags, while white gets the second set.
    bool blackSecondSet;
    bool whiteSecondSet;
};

void PrintTo(const TapRuleCase& c, std::ostream* os) { *os << c.name; }

class TapRuleTest : public FloorTest, public ::testing::WithParamInterface<TapRuleCase> {};

// wayt holds the path name first and then the two tags whose contact counts towards stopping the
// head; the head's own tag sits on its object.
void ExpectHeads(const PlayerDemo& a, const PlayerDemo& b, const std::string& path, const HeadDef& ha,
                 const HeadDef& hb) {
    EXPECT_EQ(a.wayt[0], path);
    EXPECT_EQ(b.wayt[0], path);
    EXPECT_EQ(a.Object().tag, ha.tag);
    EXPECT_EQ(a.wayt[1], ha.stop1);
    EXPECT_EQ(a.wayt[2], ha.stop2);
    EXPECT_EQ(b.Object().tag, hb.tag);
    EXPECT_EQ(b.wayt[1], hb.stop1);
    EXPECT_EQ(b.wayt[2], hb.stop2);
}

// The second tag set, as own tag and two stop tags. The first stop tag is the partner head's tag,
// the second belongs to a head of the rival's dot: this head stops at EnemySR, its partner, and at
// FinishR, white's other head. The four entries have to be changed together, or a head would wait
// for a tag that nobody carries.
const HeadDef kBlackUpperA{"EnemyS", "EnemySR", "FinishR"};
const HeadDef kBlackUpperB{"EnemySR", "EnemyS", "Finish"};
const HeadDef kWhiteUpperA{"Finish", "FinishR", "EnemySR"};
const HeadDef kWhiteUpperB{"FinishR", "Finish", "EnemyS"};

TEST_P(TapRuleTest, TheSpotSetsPathAndTagsOfBothSides) {
    const TapRuleCase c = GetParam();
    // Both spots share tag and layer, so one case checks the rule for both sides: the first tap is
    // Black 1, the second White 1. The depth of 0.3 is there to show that a tap ignores it.
    BuildTwoPlayer({{"B", {-1, 1, 0.3f}, c.tag, c.layer}, {"W", {1, -1, 0.3f}, c.tag, c.layer}});
    Tap({-1, 1, 0});
    Tap({1, -1, 0});
    ASSERT_EQ(Placements().size(), 2u);
    ExpectHeads(Demo(2), Demo(3), c.path, c.blackSecondSet ? kBlackUpperA : SceneHead(false, true),
                c.blackSecondSet ? kBlackUpperB : SceneHead(false, false));
    ExpectHeads(Demo(10), Demo(11), c.path, c.whiteSecondSet ? kWhiteUpperA : SceneHead(true, true),
                c.whiteSecondSet ? kWhiteUpperB : SceneHead(true, false));
    // A tapped dot lies at depth 0 whatever the spot's own depth.
    EXPECT_EQ(Head(2).GetTransform().Position(), (Vec3{-1, 1, 0}));
    EXPECT_EQ(Head(11).GetTransform().Position(), (Vec3{1, -1, 0}));
}

// For secfloor the path depends on the floor: entry 2 on the first, entry 0 on the second. trfloor
// gives entry 1 on both, and Respawn leaves the scene's path in place.
INSTANTIATE_TEST_SUITE_P(Spots, TapRuleTest,
                         ::testing::Values(TapRuleCase{"TrfloorOnFloor", kFloor, "trfloor", kPathft[1], false, false},
                                           TapRuleCase{"SecfloorOnFloor", kFloor, "secfloor", kPathft[2], false, false},
                                           TapRuleCase{"RespawnOnFloor", kFloor, "Respawn", kScenePath, false, false},
                                           TapRuleCase{"TrfloorOnFloor2", kFloor2, "trfloor", kPathft[1], true, true},
                                           TapRuleCase{"SecfloorOnFloor2", kFloor2, "secfloor", kPathft[0], true, true},
                                           TapRuleCase{"RespawnOnFloor2", kFloor2, "Respawn", kScenePath, false, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// --- the computer's draws -----------------------------------------------------------------

struct DrawnRuleCase {
    const char* name;
    std::string tag;
    int layer;
    std::string path;
    bool secondSet;
};

void PrintTo(const DrawnRuleCase& c, std::ostream* os) { *os << c.name; }

class DrawnRuleTest : public RoundFixture, public ::testing::WithParamInterface<DrawnRuleCase> {};

// The computer's dots follow the same path and tag rules as black's taps but keep the spot's own
// depth, 0.4 here, where a tapped dot would lie at 0.
TEST_P(DrawnRuleTest, TheSpotSetsPathAndTagsAndTheDotKeepsTheSpotsDepth) {
    const DrawnRuleCase c = GetParam();
    // A single candidate makes the draw certain, so no seed is needed.
    Build(Level(1, {{"C", {1, 1, 0.4f}, c.tag, c.layer}}));
    Frames(1);
    RunFor(RevealEnd(1) + 0.05);
    ASSERT_EQ(Placements(), (std::vector<std::string>{"Black 1 on C"}));
    ExpectHeads(Demo(2), Demo(3), c.path, c.secondSet ? kBlackUpperA : SceneHead(false, true),
                c.secondSet ? kBlackUpperB : SceneHead(false, false));
    EXPECT_EQ(Head(2).GetTransform().Position(), (Vec3{1, 1, 0.4f}));
    EXPECT_EQ(round->edott[0]->GetTransform().Position(), (Vec3{1, 1, 0.4f}));
    // The drawn spot leaves the candidate list, which had just this one entry.
    EXPECT_TRUE(round->EDotPosit.empty());
    // The level has one turn, so after Black 1 the round awaits White 3.
    EXPECT_TRUE(round->Third());
}

INSTANTIATE_TEST_SUITE_P(Spots, DrawnRuleTest,
                         ::testing::Values(DrawnRuleCase{"SecfloorOnFloor", "secfloor", kFloor, kPathft[2], false},
                                           DrawnRuleCase{"SecfloorOnFloor2", "secfloor", kFloor2, kPathft[0], true},
                                           DrawnRuleCase{"TrfloorOnFloor2", "trfloor", kFloor2, kPathft[1], true},
                                           DrawnRuleCase{"TrfloorOnFloor", "trfloor", kFloor, kPathft[1], false},
                                           DrawnRuleCase{"RespawnOnFloor2", "Respawn", kFloor2, kScenePath, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// blRand limits how many entries from the head of the list can be drawn. With 1 the result is S0
// whatever the seed; with 2 it is S0 or S2, since S1 is not a candidate and S2 is therefore
// second.
TEST_F(RoundFixture, TheComputerDrawsOnlyFromTheFirstBlRandCandidates) {
    std::set<std::string> taken;
    for (uint64_t seed = 1; seed <= 24; ++seed) {
        for (const int blRand : {1, 2}) {
            Build(Level(1, GridSpots()).WithBlRand(blRand));
            // Seeded after the build and before the first frame, so the draw follows from the seed
            // and a run can be repeated.
            engine->GetRandom().Seed(seed);
            Frames(1);
            RunFor(RevealEnd(9) + 0.05);
            ASSERT_EQ(Placements().size(), 1u);
            if (blRand == 1) {
                EXPECT_EQ(Placements()[0], "Black 1 on S0");
            } else {
                taken.insert(Placements()[0]);
            }
        }
    }
    // Equality checks both directions: nothing beyond the first two candidates was drawn, and both
    // of them did come up within the 24 seeds.
    EXPECT_EQ(taken, (std::set<std::string>{"Black 1 on S0", "Black 1 on S2"}));
}

// The computer's second or third dot against the spacing rule. Black 1 takes the first
// candidate "A" at the origin; white then taps "W", which the computer drops first.
struct SpacingCase {
    const char* name;
    int turns;
    std::vector<SpotDef> candidates;  // after A and W
    // Where the level puts Black 2's marker. It matters in the two-turn cases, where Black 2 is
    // never placed and the marker therefore never moves.
    std::optional<Vec3> black2Marker;
    std::string chosen;
    std::vector<std::string> rejected;  // dropped from the list, still on the level
};

void PrintTo(const SpacingCase& c, std::ostream* os) { *os << c.name; }

class SpacingTest : public RoundFixture, public ::testing::WithParamInterface<SpacingCase> {};

// A draw at 1.85 or less from an earlier black dot is dropped and the next one tried, as long as
// the list is long enough. Black 2 needs more than three candidates: with B, C, D and E left, B is
// dropped and C taken, but with B, C and D left, B is taken at distance 1. Black 3 needs more than
// one: X, 0.5 from the marker, gives way to Z, yet is taken when it stands alone.
TEST_P(SpacingTest, TheComputerKeepsItsDotsApartWhileTheListIsLong) {
    const SpacingCase c = GetParam();
    // A must come first so that Black 1 takes it. W is an ordinary candidate too, which is why it
    // has to leave the list once white has used it.
    std::vector<SpotDef> spots{{"A", {0, 0, 0}}, {"W", {-2, -4, 0}}};
    spots.insert(spots.end(), c.candidates.begin(), c.candidates.end());
    Build(Level(c.turns, spots).WithBlack2Marker(c.black2Marker));
    Frames(1);
    RunFor(RevealEnd(spots.size()) + 0.05);
    ASSERT_EQ(Placements(), (std::vector<std::string>{"Black 1 on A"}));
    Tap({-2, -4, 0});
    RunFor(1.1);
    ASSERT_EQ(Placements().size(), 3u);
    // The computer's second dot is Black 2 on a level of three turns and Black 3 on a level of
    // two.
    EXPECT_EQ(Placements()[2], std::string(c.turns == 3 ? "Black 2 on " : "Black 3 on ") + c.chosen);
    for (const std::string& name : c.rejected) {
        // A rejected spot leaves the computer's list for good but stays active on the level.
        EXPECT_TRUE(SpotObject(name).ActiveSelf()) << name;
        EXPECT_EQ(std::count(round->EDotPosit.begin(), round->EDotPosit.end(), &SpotObject(name)), 0) << name;
    }
    EXPECT_EQ(std::count(round->EDotPosit.begin(), round->EDotPosit.end(), &SpotObject("W")), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Draws, SpacingTest,
    ::testing::Values(
        // Exactly 1.85 from Black 1 is too close while four candidates remain.
        SpacingCase{"ExactlyTooClose", 3,
                    {{"B", {1.85f, 0, 0}}, {"C", {0, 3, 0}}, {"D", {-2, 3, 0}}, {"E", {2, -3, 0}}}, std::nullopt, "C",
                    {"B"}},
        // With three candidates left the first draw is taken, however close.
        SpacingCase{"ShortListTakesAtOnce", 3, {{"B", {1, 0, 0}}, {"C", {0, 3, 0}}, {"D", {-2, 3, 0}}}, std::nullopt,
                    "B", {}},
        // Black 3 keeps away from both earlier dots; on a level of two, Black 2's marker
        // stays where the level put it and still counts.
        SpacingCase{"ThirdKeepsFromBoth", 2,
                    {{"X", {2, 3.5f, 0}}, {"Y", {1, 1, 0}}, {"Z", {-2, 3, 0}}, {"Q", {2, -3, 0}}},
                    Vec3{2, 4, 0}, "Z", {"X", "Y"}},
        SpacingCase{"ThirdAtTwoStillKeepsApart", 2, {{"X", {2, 3.5f, 0}}, {"Z", {-2, 3, 0}}}, Vec3{2, 4, 0}, "Z",
                    {"X"}},
        SpacingCase{"ThirdFromAListOfOne", 2, {{"X", {2, 3.5f, 0}}}, Vec3{2, 4, 0}, "X", {}}),
    [](const auto& p) { return std::string(p.param.name); });

// The boundary case above relies on this. If the distance came out one rounding step higher, B
// would count as far enough away and the case would no longer test the limit itself.
TEST(SpacingPrecondition, ADistanceOfOnePointEightFiveIsExact) {
    EXPECT_EQ(Distance(Vec3{1.85f, 0, 0}, Vec3{0, 0, 0}), 1.85f);
}

// --- line heads ---------------------------------------------------------------------------

// A small scene: a score manager, one head on a straight track and things to bump into.
class HeadFixture : public RoundFixture {
protected:
    // Builds a scene without a round, so tests can start the head and move the bumpers by hand.
    // The scene function captures the parameters by reference and must therefore run before this
    // method returns, which the immediate load ensures.
    void BuildHeads(const std::string& headTag, const std::vector<std::pair<std::string, std::string>>& others = {}) {
        MakeEngine();
        engine->RegisterScene("H", [&](Scene& s) {
            s.AddPath({"track", {{0, 0, 0}, {50, 0, 0}}});
            score = &AddScoreManager(s);
            head = &AddHead(s, "Runner", {headTag, "PlayerR", "EnemyR"}, "track");
            head->GetTransform().localPosition = {0, 0, 0};
            for (const auto& [name, tag] : others) {
                GameObject& o = s.CreateObject(name);
                o.tag = tag;
                // Parked 10 units above the track, out of reach of the head until Bump moves it.
                o.GetTransform().localPosition = {0, 10, 0};
                o.AddComponent<Collider2D>().size = {0.3f, 0.3f};
                bumpers.push_back(&o);
            }
        });
        engine->LoadSceneNow("H");
        ScoreManager::sm = score;
        Frames(1);
    }
    // Hides the base fixture's Demo(index), so in tests on this fixture Demo takes no argument and
    // means the single head.
    PlayerDemo& Demo() const { return *head->GetComponent<PlayerDemo>(); }
    // Puts the bumper onto the head for a few frames, then away again.
    void Bump(GameObject& bumper) {
        // Three frames of overlap count as one contact. At speed 1.6 the head moves about 0.08
        // units in that time, less than half the bumper's 0.3 width, so the two stay together.
        // Moving the bumper away afterwards ends the contact, and the next Bump counts as a new
        // one.
        bumper.GetTransform().SetPosition(head->GetTransform().Position());
        Frames(3);
        bumper.GetTransform().SetPosition({0, 10, 0});
        Frames(3);
    }

    GameObject* head = nullptr;
    // In the order of the list given to BuildHeads, which is how the tests index them.
    std::vector<GameObject*> bumpers;
};

struct SpeedCase {
    const char* name;
    std::optional<int> stored;
    float speed;
};

void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

class HeadSpeedTest : public HeadFixture, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(HeadSpeedTest, TheStoredSpeedSettingPicksTheSpeed) {
    // Must be stored before the head is activated, because the setting is read at that moment.
    if (GetParam().stored) prefs.SetInt("SpeedState", *GetParam().stored);
    BuildHeads("Player");
    head->SetActive(true);
    Frames(60);
    EXPECT_FLOAT_EQ(Demo().Lspeed(), GetParam().speed);
    // 60 frames are one second, so the distance covered along the straight track equals the speed.
    EXPECT_NEAR(head->GetTransform().Position().x, GetParam().speed, 1e-3f);
}

// A stored 1 gives 2.2, which is 1.375 times the default of 1.6. Any other case here, a missing
// value or the unknown 2, falls back to 1.6.
INSTANTIATE_TEST_SUITE_P(Settings, HeadSpeedTest,
                         ::testing::Values(SpeedCase{"NothingStored", std::nullopt, 1.6f},
                                           SpeedCase{"Stored0", 0, 1.6f},
                                           SpeedCase{"Stored1TwiceAsFast", 1, 2.2f},
                                           SpeedCase{"Stored2Unknown", 2, 1.6f}),
                         [](const auto& p) { return std::string(p.param.name); });

// Turning the head off and on again after the setting has changed keeps the first speed.
TEST_F(HeadFixture, TheSpeedIsReadOnceAtTheFirstActivation) {
    BuildHeads("Player");
    head->SetActive(true);
    head->SetActive(false);
    prefs.SetInt("SpeedState", 1);
    head->SetActive(true);
    EXPECT_FLOAT_EQ(Demo().Lspeed(), 1.6f);
}

// enter counts contacts with either stop tag, and the head stops when it reaches 2. The two
// contacts may come from different tags, here the partner and then the rival.
TEST_F(HeadFixture, TheSecondStopTagContactStopsTheHeadForGood) {
    BuildHeads("Player", {{"Partner", "PlayerR"}, {"Rival", "EnemyR"}, {"Same", "Player"}});
    head->SetActive(true);
    // Activating a head tagged Player adds one to white's count of running lines; stopping takes
    // it off again.
    EXPECT_EQ(score->wco, 1);
    Bump(*bumpers[2]);  // not a stop tag
    EXPECT_EQ(Demo().enter, 0);
    Bump(*bumpers[0]);
    EXPECT_EQ(Demo().enter, 1);
    EXPECT_FALSE(Demo().Stopped());
    Bump(*bumpers[1]);
    EXPECT_EQ(Demo().enter, 2);
    EXPECT_TRUE(Demo().Stopped());
    EXPECT_EQ(score->wco, 0);
    const Vec3 stoppedAt = head->GetTransform().Position();
    Bump(*bumpers[0]);
    EXPECT_EQ(Demo().enter, 3);
    // Later contacts still raise enter, but the line was taken off the count at the second one.
    // Taking it off again would give -1.
    EXPECT_EQ(score->wco, 0);
    EXPECT_EQ(head->GetTransform().Position(), stoppedAt);
}

TEST_F(HeadFixture, AHeadReleasedWithOneContactStopsAtItsFirst) {
    BuildHeads("Finish", {{"Rival", "EnemyR"}});
    // Set before activation to stand for a contact already made. Activation does not reset it, so
    // the next contact brings it to 2.
    Demo().enter = 1;
    head->SetActive(true);
    Bump(*bumpers[0]);
    EXPECT_TRUE(Demo().Stopped());
    EXPECT_EQ(score->wco, 0);
}

// Without a line tag the head is never added to a count, so two contacts must not subtract from
// one either; a count of -1 would show that they did.
TEST_F(HeadFixture, AHeadWithoutALineTagNeitherMovesNorCounts) {
    BuildHeads("Untagged", {{"Partner", "PlayerR"}});
    head->SetActive(true);
    Frames(30);
    EXPECT_EQ(head->GetTransform().Position(), (Vec3{0, 0, 0}));
    EXPECT_EQ(score->wco, 0);
    EXPECT_EQ(score->bco, 0);
    // Others running over it twice must not take a line off either count.
    Bump(*bumpers[0]);
    Bump(*bumpers[0]);
    EXPECT_EQ(score->wco, 0);
    EXPECT_EQ(score->bco, 0);
}

// Builds its own scene because the spots have to lie on the track and the head has to start at its
// far end.
TEST_F(HeadFixture, ARunningHeadUsesUpTheSpotsItPasses) {
    MakeEngine();
    std::vector<GameObject*> spots;
    engine->RegisterScene("H", [&](Scene& s) {
        s.AddPath({"track", {{0, 0, 0}, {50, 0, 0}}});
        score = &AddScoreManager(s);
        head = &AddHead(s, "Runner", {"EnemyR", "Enemy", "Player"}, "track");
        head->GetTransform().localPosition = {50, 0, 0};  // runs backward, toward the origin
        // The spots lie at 49.5, 49.1, 48.7 and 48.3. In 2 s at speed 1.6 the head covers 3.2
        // units and reaches about 46.8, beyond the last of them.
        float x = 49.5f;
        for (const char* tag : {"Respawn", "secfloor", "trfloor", "NonPlable"}) {
            GameObject& o = s.CreateObject(tag);
            o.tag = tag;
            o.GetTransform().localPosition = {x, 0, 0};
            o.AddComponent<Collider2D>().size = {0.3f, 0.3f};
            spots.push_back(&o);
            x -= 0.4f;
        }
    });
    engine->LoadSceneNow("H");
    ScoreManager::sm = score;
    Frames(1);
    head->SetActive(true);
    EXPECT_EQ(score->bco, 1);
    RunFor(2.0);
    EXPECT_LT(head->GetTransform().Position().x, 47.5f);
    EXPECT_FALSE(spots[0]->ActiveSelf());
    EXPECT_FALSE(spots[1]->ActiveSelf());
    EXPECT_FALSE(spots[2]->ActiveSelf());
    // A NonPlable spot is passed over without being switched off.
    EXPECT_TRUE(spots[3]->ActiveSelf());
}

// Runs a complete one-turn round with real heads. The two heads of a dot start on the same point,
// and that touch is their first contact, so the next stop tag they meet stops them.
TEST_F(RoundFixture, ADotsTwoHeadsMeetAtTheStartAndStopWhenTheyMeetAgain) {
    Build(Level(1, {{"C", {3, -3, 0}}, {"S", {-3, -3, 0}, "Respawn", kFloor, false}}));
    Frames(1);
    RunFor(RevealEnd(2) + 0.05);
    Tap({-3, -3, 0});
    RunFor(1.1);
    // Each pair sits on the square loop; its heads touched each other when they started.
    for (const int i : {0, 1, 2, 3}) EXPECT_EQ(Demo(i).enter, 1) << i;
    // Two heads per dot and one dot per side give 2 running lines for each colour.
    EXPECT_EQ(score->wco, 2);
    EXPECT_EQ(score->bco, 2);
    // Heads running opposite ways meet again: every head stops, and the round ends.
    RunFor(12.0);
    for (const int i : {0, 1, 2, 3}) EXPECT_TRUE(Demo(i).Stopped()) << i;
    EXPECT_EQ(score->wco, 0);
    EXPECT_EQ(score->bco, 0);
    // The score manager ends the round once both counts are back at 0.
    EXPECT_FALSE(score->started);
}

}  // namespace
}  // namespace lt::test
