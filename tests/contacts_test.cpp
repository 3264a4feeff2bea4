// What lines meet: branch junctions, two-way junctions and stars. Visitors stand in for the
// arriving heads: objects with a line tag and a collider, moved onto the junction.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "round/line_contacts.h"
#include "tests/round_fixture.h"

namespace lt::test {
namespace {

// The two looks differ in red, green and blue, so a trail colour checked by ExpectLook cannot
// match the wrong side by chance.
const Color kWhiteLook{0.9f, 0.9f, 0.9f, 1.0f};
const Color kBlackLook{0.1f, 0.2f, 0.3f, 1.0f};

// A test builds its scene through BuildContacts before anything else: until then contact is null
// and visitors is empty, and Arrive and Visitor read both.
class ContactFixture : public RoundFixture {
protected:
    // A scene with a running round, the given contact components' object at the origin,
    // waiting heads far off on a path of their own, and visitors for every tag asked for.
    template <class Setup>
    void BuildContacts(const std::vector<std::string>& visitorTags, Setup&& setup) {
        MakeEngine();
        // The builder holds visitorTags and setup by reference, so it may only run while
        // BuildContacts is on the stack. Loading the scene "C" again later would read arguments
        // that are gone.
        engine->RegisterScene("C", [&](Scene& s) {
            AddPaths(s);
            s.AddPath({"branch", {{8, 8, 0}, {12, 8, 0}, {12, 12, 0}}});
            score = &AddScoreManager(s);
            contact = &s.CreateObject("Junction");
            contact->AddComponent<Collider2D>().size = {0.4f, 0.4f};
            for (const std::string& tag : visitorTags) {
                GameObject& v = s.CreateObject("Visitor " + tag);
                v.tag = tag;
                v.GetTransform().localPosition = {0, -10, 0};
                v.AddComponent<Collider2D>().size = {0.2f, 0.2f};
                visitors.push_back(&v);
            }
            // The caller's part runs last, when score, contact and all visitors exist, so it can
            // add its component to the junction and wire heads to it.
            setup(s);
        });
        engine->LoadSceneNow("C");
        ScoreManager::sm = score;
        Frames(1);
        // Set only after the first frame has run. A test that needs a round not yet started has to
        // clear the flag after the build, or this line overwrites it.
        score->started = true;
    }

    // Each waiting head sits apart from the other, so they do not touch when released.
    GameObject& Waiting(Scene& s, const std::string& name, const HeadDef& def, const std::string& path) {
        GameObject& head = AddHead(s, name, def, path);
        // The counter moves on with each call: the first head waits at x = 8, the second at 8 + 4
        // = 12, both at y = 8, well away from a junction at the origin.
        head.GetTransform().localPosition = {8.0f + 4.0f * static_cast<float>(waiting++), 8, 0};
        // Heads begin with the white look on both sprite and trail, so a black arrival shows as a
        // change and a white one as no change.
        head.GetComponent<SpriteRenderer>()->sharedMaterial = whiteLook;
        AnimatedTrail* trail = head.GetComponent<AnimatedTrail>();
        trail->startColor = trail->endColor = kWhiteLook;
        return head;
    }

    // Moves the visitor onto the junction for a few frames, then away again.
    void Arrive(GameObject& visitor) {
        // The target is read from the contact object each time, so this also reaches a star that a
        // test has placed away from the origin.
        visitor.GetTransform().SetPosition(contact->GetTransform().Position());
        Frames(3);
        // Parking the visitor again ends its overlap before the next one comes, so two calls in a
        // row give two arrivals in succession and not two at once.
        visitor.GetTransform().SetPosition({0, -10, 0});
        Frames(3);
    }
    GameObject& Visitor(const std::string& tag) const {
        // The first visitor with the tag wins. The two-way test can list one tag twice, for
        // example Player, Player, Enemy, and the second Player then just stays parked.
        for (GameObject* v : visitors) {
            if (v->tag == tag) return *v;
        }
        // This records a failure but does not stop the test, so a reference must still be
        // returned. The fallback needs at least one visitor to exist.
        ADD_FAILURE() << "no visitor " << tag;
        return *visitors.front();
    }

    static void ExpectLook(const GameObject& head, const Color& colour, const std::shared_ptr<Material>& material) {
        const AnimatedTrail* trail = head.GetComponent<AnimatedTrail>();
        EXPECT_EQ(trail->startColor, colour) << head.Name();
        EXPECT_EQ(trail->endColor, colour) << head.Name();
        // Shared pointers compare by address: the head must hold the very material object of the
        // fixture, and an equal copy would fail.
        EXPECT_EQ(head.GetComponent<SpriteRenderer>()->sharedMaterial, material) << head.Name();
    }
    static void ExpectHead(const GameObject& head, const std::string& tag, const std::vector<std::string>& wayt) {
        EXPECT_EQ(head.tag, tag) << head.Name();
        // The whole list is compared in order: the path name first, then the two stop tags. A head
        // defined as Finish, FinishR, EnemySR on scene3 is expected to start with scene3, FinishR,
        // EnemySR.
        EXPECT_EQ(head.GetComponent<PlayerDemo>()->wayt, wayt) << head.Name();
    }

    std::shared_ptr<Material> whiteLook = std::make_shared<Material>(Material{"white", kWhiteLook});
    std::shared_ptr<Material> blackLook = std::make_shared<Material>(Material{"black", kBlackLook});
    GameObject* contact = nullptr;
    std::vector<GameObject*> visitors;
    int waiting = 0;
};

// --- the branch junction ------------------------------------------------------------------

const std::vector<std::string> kPath3{"branch", "Finish", "FinishR", "EnemySR", "EnemyS", "EnemySR", "FinishR"};
const std::vector<std::string> kLineTags{"Player", "PlayerR", "Finish", "FinishR",
                                         "Enemy",  "EnemyR",  "EnemyS", "EnemySR"};

class Clone3Test : public ContactFixture {
protected:
    // Adds one tag that is no line to the eight line tags, and places two heads on scene3. The
    // flag goes to entry2, which decides whether a Finish arrival releases one head and leaves the
    // junction open.
    void Build(bool singleHead) {
        std::vector<std::string> tags = kLineTags;
        tags.push_back("Respawn");
        BuildContacts(tags, [&](Scene& s) {
            junction = &contact->AddComponent<Clone3>();
            GameObject& a = Waiting(s, "Branch A", {"Finish", "FinishR", "EnemySR"}, "scene3");
            GameObject& b = Waiting(s, "Branch B", {"FinishR", "Finish", "EnemyS"}, "scene3");
            junction->lines3 = {&a, &b};
            junction->mts3 = blackLook;
            junction->mr3 = {a.GetComponent<SpriteRenderer>(), b.GetComponent<SpriteRenderer>()};
            // The list holds a path name and then two rows of three, a tag and two stop tags. A
            // Player arrival gives the head the tag Finish and the way branch, FinishR, EnemySR;
            // an Enemy arrival gives EnemyS and branch, EnemySR, FinishR.
            junction->path3 = kPath3;
            junction->entry2 = singleHead;
        });
    }
    // A and B go through the junction component, so they are valid only after Build. The order in
    // lines3 decides which head is which.
    GameObject& A() const { return *junction->lines3[0]; }
    GameObject& B() const { return *junction->lines3[1]; }
    Clone3* junction = nullptr;
};

TEST_F(Clone3Test, AHeadBeforeTheRoundStartsLeavesItOpenAndALaterOneClaimsIt) {
    Build(false);
    score->started = false;
    Arrive(Visitor("Player"));
    EXPECT_FALSE(junction->entry3);
    EXPECT_FALSE(A().ActiveSelf());

    score->started = true;
    Arrive(Visitor("PlayerR"));
    EXPECT_TRUE(junction->entry3);
    ASSERT_TRUE(A().ActiveSelf());
    EXPECT_FALSE(B().ActiveSelf());
    // Head A was placed with this same tag and these stop tags, so the change from scene3 to
    // branch is what proves that the white row was applied.
    ExpectHead(A(), "Finish", {"branch", "FinishR", "EnemySR"});
    EXPECT_EQ(A().GetComponent<PlayerDemo>()->enter, 1);
    ExpectLook(A(), kWhiteLook, whiteLook);
    EXPECT_EQ(score->wco, 1);
}

TEST_F(Clone3Test, OnlyTheFirstOfTwoSidesArrivingInSuccessionIsApplied) {
    Build(false);
    Arrive(Visitor("EnemyR"));
    Arrive(Visitor("Player"));
    EXPECT_TRUE(junction->entry3);
    // These are the values of the black row. Had the later Player been applied too, the tag would
    // be Finish and the white count below would not be zero.
    ExpectHead(A(), "EnemyS", {"branch", "EnemySR", "FinishR"});
    EXPECT_EQ(A().GetComponent<PlayerDemo>()->enter, 1);
    ExpectLook(A(), kBlackLook, blackLook);
    EXPECT_FALSE(B().ActiveSelf());
    EXPECT_EQ(score->bco, 1);
    EXPECT_EQ(score->wco, 0);
    const auto claims = Events("junction");
    // Two arrivals leave a single claim event, and its text names the visitor that came first.
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0].text, "Junction claimed by black (Visitor EnemyR)");
}

TEST_F(Clone3Test, ASingleHeadJunctionReleasesForFinishAndStaysOpen) {
    Build(true);
    Arrive(Visitor("Finish"));
    EXPECT_FALSE(junction->entry3);
    ASSERT_TRUE(A().ActiveSelf());
    // The way still begins with scene3: this release leaves the head as placed and does not use
    // the row of path3, which is why entry3 is still false.
    ExpectHead(A(), "Finish", {"scene3", "FinishR", "EnemySR"});
    EXPECT_FALSE(B().ActiveSelf());
    // Still open: a black arrival applies its row to the released head.
    Arrive(Visitor("Enemy"));
    EXPECT_TRUE(junction->entry3);
    ExpectHead(A(), "EnemyS", {"branch", "EnemySR", "FinishR"});
    ExpectLook(A(), kBlackLook, blackLook);
    EXPECT_FALSE(B().ActiveSelf());
}

TEST_F(Clone3Test, ASecondFloorBlackArrivalReleasesBothHeadsInBlack) {
    Build(false);
    Arrive(Visitor("EnemySR"));
    EXPECT_TRUE(junction->entry3);
    ASSERT_TRUE(A().ActiveSelf());
    ASSERT_TRUE(B().ActiveSelf());
    // Tags turn black; paths and stop tags stay as the level placed them.
    ExpectHead(A(), "Enemy", {"scene3", "FinishR", "EnemySR"});
    // Each head changes side by its own tag: Finish becomes Enemy on the first head and FinishR
    // becomes EnemyR on the second.
    ExpectHead(B(), "EnemyR", {"scene3", "Finish", "EnemyS"});
    ExpectLook(A(), kBlackLook, blackLook);
    ExpectLook(B(), kBlackLook, blackLook);
    // The count goes up per released head, not per arrival: one visitor releases two heads and
    // adds two.
    EXPECT_EQ(score->bco, 2);
}

TEST_F(Clone3Test, ASecondFloorWhiteArrivalReleasesBothAsPlaced) {
    Build(false);
    Arrive(Visitor("FinishR"));
    EXPECT_TRUE(junction->entry3);
    ExpectHead(A(), "Finish", {"scene3", "FinishR", "EnemySR"});
    ExpectHead(B(), "FinishR", {"scene3", "Finish", "EnemyS"});
    EXPECT_TRUE(B().ActiveSelf());
    EXPECT_EQ(score->wco, 2);
}

TEST_F(Clone3Test, ATagThatIsNoLineDoesNothing) {
    Build(false);
    // This visitor has the same collider as the others and the round is running, so the tag alone
    // is what keeps the junction closed.
    Arrive(Visitor("Respawn"));
    EXPECT_FALSE(junction->entry3);
    EXPECT_FALSE(A().ActiveSelf());
}

// --- the two-way junction -----------------------------------------------------------------

struct Clone4Case {
    // One arrival and what it must produce: tag0 and wayt0 belong to the first head in lines4,
    // tag1 and wayt1 to the second.
    std::string arriving;
    std::string tag0;
    std::string tag1;
    std::vector<std::string> wayt0;
    std::vector<std::string> wayt1;
    // Picks the expected look, and also which side the test sends as the later arrival, so that it
    // is the opposite one.
    bool black;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of the struct.
void PrintTo(const Clone4Case& c, std::ostream* os) { *os << c.arriving; }

class Clone4Test : public ContactFixture, public ::testing::WithParamInterface<Clone4Case> {};

// The Run pair is expected after Player, PlayerR, Enemy and EnemyR, with the path from pathf in
// front. The scene4 pair equals what the heads were placed with, and is expected after the other
// four tags, where at most the head's own tag changes.
const std::vector<std::string> kRunForward{"branch", "FinishR", "EnemySR"};
const std::vector<std::string> kRunBackward{"branch", "Finish", "EnemyS"};
const std::vector<std::string> kScene4Forward{"scene4", "PlayerR", "EnemyR"};
const std::vector<std::string> kScene4Backward{"scene4", "Player", "Enemy"};

TEST_P(Clone4Test, TheFirstArrivalDecidesBothReleasedHeads) {
    const Clone4Case c = GetParam();
    Clone4* junction = nullptr;
    BuildContacts({c.arriving, "Player", "Enemy"}, [&](Scene& s) {
        junction = &contact->AddComponent<Clone4>();
        GameObject& a = Waiting(s, "Way A", {"Player", "PlayerR", "EnemyR"}, "scene4");
        GameObject& b = Waiting(s, "Way B", {"PlayerR", "Player", "Enemy"}, "scene4");
        junction->lines4 = {&a, &b};
        junction->mts4 = blackLook;
        junction->mr = {a.GetComponent<SpriteRenderer>(), b.GetComponent<SpriteRenderer>()};
        junction->pathf = "branch";
    });
    Arrive(Visitor(c.arriving));
    // A later arrival of either side changes nothing.
    Arrive(Visitor(c.black ? "Player" : "Enemy"));
    EXPECT_TRUE(junction->entry4);
    GameObject& a = *junction->lines4[0];
    GameObject& b = *junction->lines4[1];
    ASSERT_TRUE(a.ActiveSelf());
    ASSERT_TRUE(b.ActiveSelf());
    ExpectHead(a, c.tag0, c.wayt0);
    ExpectHead(b, c.tag1, c.wayt1);
    // Releasing at this junction leaves enter at 0, while a head given a row of path3 by Clone3
    // ends with 1.
    EXPECT_EQ(a.GetComponent<PlayerDemo>()->enter, 0);
    ExpectLook(a, c.black ? kBlackLook : kWhiteLook, c.black ? blackLook : whiteLook);
    ExpectLook(b, c.black ? kBlackLook : kWhiteLook, c.black ? blackLook : whiteLook);
    EXPECT_EQ(Events("junction").size(), 1u);
}

// All eight line tags are covered, four for each side. The tag doubles as the test name, which
// works because the tags are unique and made of letters only.
INSTANTIATE_TEST_SUITE_P(
    Arrivals, Clone4Test,
    ::testing::Values(Clone4Case{"Player", "Finish", "FinishR", kRunForward, kRunBackward, false},
                      Clone4Case{"PlayerR", "Finish", "FinishR", kRunForward, kRunBackward, false},
                      Clone4Case{"Finish", "Player", "PlayerR", kScene4Forward, kScene4Backward, false},
                      Clone4Case{"FinishR", "Player", "PlayerR", kScene4Forward, kScene4Backward, false},
                      Clone4Case{"Enemy", "EnemyS", "EnemySR", kRunForward, kRunBackward, true},
                      Clone4Case{"EnemyR", "EnemyS", "EnemySR", kRunForward, kRunBackward, true},
                      Clone4Case{"EnemyS", "Enemy", "EnemyR", kScene4Forward, kScene4Backward, true},
                      Clone4Case{"EnemySR", "Enemy", "EnemyR", kScene4Forward, kScene4Backward, true}),
    [](const auto& p) { return p.param.arriving; });

// --- stars --------------------------------------------------------------------------------

struct StarCase {
    std::string tag;
    bool collected;
    bool interfaceStar;
};

void PrintTo(const StarCase& c, std::ostream* os) { *os << c.tag; }

class StarTest : public ContactFixture, public ::testing::WithParamInterface<StarCase> {};

TEST_P(StarTest, AnyLineCollectsTheStarAndOnlyWhiteShowsTheInterfaceStar) {
    const StarCase c = GetParam();
    starCont* star = nullptr;
    BuildContacts({c.tag}, [&](Scene& s) {
        // No coordinate is zero, so a burst left at the origin would fail the position check below
        // on every axis.
        contact->GetTransform().localPosition = {1.5f, -2, 0.5f};
        star = &contact->AddComponent<starCont>();
        star->uiS = &s.CreateObject("Interface star");
        star->part = &s.CreateObject("Burst");
        // Both objects start switched off, so finding one active afterwards shows that the star
        // turned it on.
        star->uiS->SetActive(false);
        star->part->SetActive(false);
    });
    score->started = false;  // stars do not wait for the round
    Arrive(Visitor(c.tag));
    // The object is read again after the star was collected, so collecting has to switch it off
    // and leave it alive.
    EXPECT_EQ(contact->ActiveSelf(), !c.collected);
    EXPECT_EQ(star->part->ActiveSelf(), c.collected);
    EXPECT_EQ(star->uiS->ActiveSelf(), c.interfaceStar);
    if (c.collected) {
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // macro arguments.
        EXPECT_EQ(star->part->GetTransform().Position(), (Vec3{1.5f, -2, 0.5f}));
        // The visitor stays on the star for three frames, yet the collection must be reported
        // once.
        EXPECT_EQ(Events("star").size(), 1u);
    }
}

// Two tags of each side and one that is no line. An Enemy case expects the star collected but the
// interface star still off.
INSTANTIATE_TEST_SUITE_P(Tags, StarTest,
                         ::testing::Values(StarCase{"Player", true, true}, StarCase{"FinishR", true, true},
                                           StarCase{"Enemy", true, false}, StarCase{"EnemySR", true, false},
                                           StarCase{"Respawn", false, false}),
                         [](const auto& p) { return p.param.tag; });

}  // namespace
}  // namespace lt::test
