// The advertising platform and the ad manager: the house interstitial's loads, shows and
// closes, events that never arrive inside a call nor after a destroy, the ad manager's states
// and log lines, and the card as the player meets it (close control, back key, taps).
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "platform/recording_canvas.h"
#include "platform/render.h"
#include "platform/tap_router.h"
#include "scoring_fixture.h"

namespace lt::testing {
namespace {

using Texts = std::vector<std::string>;

// Records the events of one interstitial as "loaded", "failed: <message>", ...
void Listen(Interstitial& ad, Texts& out) {
    // The handlers hold the list by reference, so it must outlive the last delivery to this ad. A
    // line is added when its event arrives, which lets the tests compare order as well as content.
    ad.OnAdLoaded.Subscribe([&out](const Interstitial&, const AdEventArgs&) { out.push_back("loaded"); });
    ad.OnAdFailedToLoad.Subscribe(
        [&out](const Interstitial&, const AdEventArgs& a) { out.push_back("failed: " + a.message); });
    ad.OnAdOpening.Subscribe([&out](const Interstitial&, const AdEventArgs&) { out.push_back("opening"); });
    ad.OnAdClosed.Subscribe([&out](const Interstitial&, const AdEventArgs&) { out.push_back("closed"); });
    ad.OnAdLeavingApplication.Subscribe([&out](const Interstitial&, const AdEventArgs&) { out.push_back("left"); });
}

struct FillCase {
    const char* name;
    HouseAdOptions::Fill fill;
    // False leaves Initialize out. That row keeps its fill at Loads, so the failure can come from
    // nothing else.
    bool initialise;
    Texts events;  // after the load delay has passed
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class HouseFillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(HouseFillTest, ALoadEndsAsTheHouseIsToldToEndIt) {
    const FillCase& c = GetParam();
    HouseAds house({.fill = c.fill, .loadDelay = 1.5, .failMessage = "Nothing today"});
    if (c.initialise) house.Initialize("app");
    const std::shared_ptr<Interstitial> ad = house.CreateInterstitial("unit");
    Texts events;
    Listen(*ad, events);
    // Sets the clock to 10 before the load, so the delay has to run from there: 10 + 1.5 = 11.5.
    // At 11.49 nothing may have arrived yet.
    house.Deliver(10.0);
    ad->LoadAd(AdRequest{});
    house.Deliver(11.49);
    EXPECT_TRUE(events.empty()) << "nothing before the delay";
    house.Deliver(11.5);
    house.Deliver(100.0);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(ad->IsLoaded(), c.events == Texts{"loaded"});
}

INSTANTIATE_TEST_SUITE_P(
    Fills, HouseFillTest,
    ::testing::Values(FillCase{"Loads", HouseAdOptions::Fill::Loads, true, {"loaded"}},
                      FillCase{"Fails", HouseAdOptions::Fill::Fails, true, {"failed: Nothing today"}},
                      FillCase{"NeverLoads", HouseAdOptions::Fill::NeverLoads, true, {}},
                      FillCase{"NotInitialised", HouseAdOptions::Fill::Loads, false,
                               {"failed: The advertising platform is not initialised"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(HouseAds, ShowsOnlyALoadedAdOnceAndClosingSaysSo) {
    HouseAds house({.loadDelay = 0.0});
    house.Initialize("app");
    const std::shared_ptr<Interstitial> ad = house.CreateInterstitial("unit");
    Texts events;
    Listen(*ad, events);
    ad->Show();
    EXPECT_FALSE(house.Showing()) << "not loaded yet";
    ad->LoadAd(AdRequest{});
    house.Deliver(0.0);
    // Show on a loaded ad just makes it wait. The card calls Open when it is ready, and Open
    // starts the showing. IsLoaded turns false already at this point.
    ad->Show();
    EXPECT_TRUE(house.Waiting()) << "the card opens it when its moment comes";
    EXPECT_FALSE(house.Showing());
    EXPECT_FALSE(ad->IsLoaded()) << "an interstitial is shown once";
    house.Deliver(0.05);
    EXPECT_EQ(events, (Texts{"loaded"})) << "nothing opens before the card does";
    house.Open();
    EXPECT_TRUE(house.Showing());
    EXPECT_EQ(events, (Texts{"loaded"})) << "the opening comes in the next delivery";
    house.Deliver(0.1);
    house.Close();
    EXPECT_FALSE(house.Showing());
    house.Deliver(0.2);
    EXPECT_EQ(events, (Texts{"loaded", "opening", "closed"}));
    EXPECT_EQ(house.ShownCount(), 1);
    ad->Show();
    EXPECT_FALSE(house.Showing());
}

TEST(HouseAds, AnAdWhoseMomentPassedGoesBackUnseenAndLoaded) {
    HouseAds house({.loadDelay = 0.0});
    house.Initialize("app");
    const std::shared_ptr<Interstitial> ad = house.CreateInterstitial("unit");
    Texts events;
    Listen(*ad, events);
    ad->LoadAd(AdRequest{});
    house.Deliver(0.0);
    ad->Show();
    // Skip undoes the Show: the ad is loaded again without a new LoadAd, no event is sent and it
    // does not count as shown. That is why the later Show and Open work on the same ad.
    house.Skip();
    house.Deliver(0.1);
    EXPECT_FALSE(house.Waiting());
    EXPECT_FALSE(house.Busy());
    EXPECT_TRUE(ad->IsLoaded());
    EXPECT_EQ(events, (Texts{"loaded"}));
    EXPECT_EQ(house.ShownCount(), 0);
    ad->Show();
    house.Open();
    house.Deliver(0.2);
    EXPECT_EQ(events, (Texts{"loaded", "opening"}));
}

TEST(HouseAds, ADestroyedInterstitialHearsNothingOfWhatWasOnItsWay) {
    HouseAds house({.loadDelay = 0.5});
    house.Initialize("app");
    const std::shared_ptr<Interstitial> ad = house.CreateInterstitial("unit");
    Texts events;
    Listen(*ad, events);
    ad->LoadAd(AdRequest{});
    // The load is due at 0.5 and still pending here. Destroy must cancel it, or the delivery at
    // 1.0 would call the handlers of an ad its owner has given up.
    ad->Destroy();
    house.Deliver(1.0);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(ad->IsLoaded());
    EXPECT_FALSE(house.Busy());
}

TEST(HouseAds, AHandlerMayLetGoOfTheInterstitialItIsToldAbout) {
    HouseAds house({.loadDelay = 0.0});
    house.Initialize("app");
    std::shared_ptr<Interstitial> ad = house.CreateInterstitial("unit");
    int later = 0;
    // This resets the test's own pointer to the ad while the event is being delivered. The second
    // handler then reads the sender's unit id, which needs the platform to keep the ad alive until
    // both have run.
    ad->OnAdLoaded.Subscribe([&ad](const Interstitial&, const AdEventArgs&) { ad.reset(); });
    ad->OnAdLoaded.Subscribe([&later](const Interstitial& sender, const AdEventArgs&) { later += sender.UnitId() == "unit"; });
    ad->LoadAd(AdRequest{});
    house.Deliver(0.0);
    EXPECT_EQ(ad, nullptr);
    EXPECT_EQ(later, 1) << "the sender lives until its event is delivered";
}

// An event whose handler starts a new load hears that load's event in the next delivery,
// not inside the one that is running.
TEST(HouseAds, EventsAreNeverDeliveredReentrantly) {
    HouseAds house({.loadDelay = 0.0});
    house.Initialize("app");
    const std::shared_ptr<Interstitial> ad = house.CreateInterstitial("unit");
    int loaded = 0;
    ad->OnAdLoaded.Subscribe([&](const Interstitial&, const AdEventArgs&) {
        ++loaded;
        // With no delay the new load is due at once, at the same time 0.0. A delivery that also
        // ran what was queued during it would loop here without end; one event per delivery gives
        // 1, then 2.
        ad->LoadAd(AdRequest{});
    });
    ad->LoadAd(AdRequest{});
    EXPECT_EQ(loaded, 0);
    house.Deliver(0.0);
    EXPECT_EQ(loaded, 1);
    house.Deliver(0.0);
    EXPECT_EQ(loaded, 2);
}

TEST(UnavailableAds, EveryLoadFailsInALaterDelivery) {
    UnavailableAds none;
    none.Initialize("app");
    const std::shared_ptr<Interstitial> ad = none.CreateInterstitial("unit");
    Texts events;
    Listen(*ad, events);
    ad->LoadAd(AdRequest{});
    EXPECT_TRUE(events.empty());
    none.Deliver(0.0);
    EXPECT_EQ(events, (Texts{"failed: No advertising platform in this build"}));
}

// --- the ad manager in the boot scene --------------------------------------------------------

class AdManagerTest : public LevelFixture {
protected:
    Texts LogTexts() const {
        Texts out;
        for (const LogLine& l : Log::Lines()) out.push_back(l.text);
        return out;
    }
    // A single-player completion of a level that asks for an ad.
    void Complete() {
        // Progress is set back to 0 so that repeated calls in one test complete the level afresh.
        // With a round count of 1 a single white win is enough.
        prefs.SetInt(kLevelKey, 0);
        LoadLevel({.Ads = 1});
        rig.sm->StartCheck(1);
        FinishRound(0.7f, 0.3f);
    }
    // Steps until the card is up; false when it is not within the limit.
    bool UntilCard(float limit = 8.0f) {
        // Looks before it steps, so a card that is already up costs no time. The limit is in
        // seconds of game time, and the check after the loop catches a card that opened in the
        // last step.
        for (int frames = 0; frames * kFrame < limit; ++frames) {
            if (card->IsOpen()) return true;
            Frames(1);
        }
        return card->IsOpen();
    }
};

// Follows the timeline: the request goes out within about a second, the load ends within the next
// 1.5 s, and closing the shown ad sends the next request, which has loaded after 1.5 s again.
TEST_F(AdManagerTest, AnInterstitialsLifeFromTheFirstRequestToTheNext) {
    AdMngr& m = AddBootScene();
    Frames(1);
    EXPECT_EQ(m.state, "start");
    EXPECT_EQ(m.interstitial, nullptr);
    Seconds(1.0f);
    EXPECT_EQ(m.state, "requesting");
    ASSERT_NE(m.interstitial, nullptr);
    EXPECT_EQ(m.interstitial->UnitId(), "looptrail-house-interstitial");
    Seconds(1.5f);
    EXPECT_EQ(m.state, "HandleInterstitialLoaded");

    Log::Clear();
    Complete();
    ASSERT_TRUE(UntilCard());
    // The card is up, but the opened event arrives in the delivery after Open, so the state needs
    // one more frame.
    Frames(1);
    EXPECT_TRUE(rig.items[1]->ActiveSelf()) << "the level-complete panel is under the ad";
    EXPECT_EQ(m.state, "HandleInterstitialOpened");
    const Interstitial* shown = m.interstitial.get();
    card->Close();
    Frames(1);
    EXPECT_EQ(m.state, "HandleInterstitialClosed");
    EXPECT_NE(m.interstitial.get(), shown) << "the closed ad is replaced by a new request";
    Seconds(1.5f);
    EXPECT_TRUE(m.interstitial->IsLoaded());
    const Texts ads{"AD", "HandleInterstitialOpened event received", "HandleInterstitialClosed event received",
                    "HandleInterstitialLoaded event received"};
    Texts logged;
    for (const std::string& t : LogTexts()) {
        // rfind with position 0 tests for a prefix. Other lines are dropped, so the comparison
        // covers the order of the ad's lines and nothing else.
        if (t == "AD" || t.rfind("HandleInterstitial", 0) == 0) logged.push_back(t);
    }
    EXPECT_EQ(logged, ads);
}

TEST_F(AdManagerTest, AFailedLoadIsLoggedWithItsMessageAndNotTriedAgain) {
    house.Options().fill = HouseAdOptions::Fill::Fails;
    house.Options().failMessage = "No fill";
    AdMngr& m = AddBootScene();
    Seconds(3.0f);
    EXPECT_EQ(m.state, "HandleInterstitialFailedToLoad");
    EXPECT_TRUE(Logged("HandleInterstitialFailedToLoad event received with message: No fill"));
    Complete();
    Seconds(2.1f);
    EXPECT_TRUE(rig.items[1]->ActiveSelf());
    EXPECT_TRUE(Logged("AD"));
    EXPECT_FALSE(house.Showing());
    // Five more seconds give a retry time to happen; the trace must still hold a single request.
    // The completion in between logs AD although no ad is there to show.
    Seconds(5.0f);
    EXPECT_EQ(TraceTexts("ad"), (Texts{"request", "HandleInterstitialFailedToLoad: No fill", "not loaded, nothing shown"}));
}

TEST_F(AdManagerTest, ACompletionBeforeTheFirstAdHasLoadedShowsThePanelAndNoAd) {
    // The request goes out after about 1 s and now needs 5 s, so it ends near 6 s. At 2.1 s after
    // the completion it is still pending, and 4 s more take the clock past it.
    house.Options().loadDelay = 5.0;
    AdMngr& m = AddBootScene();
    Complete();
    Seconds(2.1f);
    EXPECT_TRUE(rig.items[1]->ActiveSelf());
    EXPECT_FALSE(house.Showing());
    EXPECT_EQ(m.state, "requesting") << "the request stays pending";
    Seconds(4.0f);
    EXPECT_EQ(m.state, "HandleInterstitialLoaded");
}

TEST_F(AdManagerTest, NoAdsBeforeTheStartLoadsNothingAndDuringALevelShowsNothing) {
    AdMngr& m = AddBootScene();
    // Called before the first second is over, so the request is not made. The completion later
    // shows its panel without even logging AD, unlike the case of an ad that failed to load.
    m.Noads();
    Seconds(3.0f);
    EXPECT_EQ(m.interstitial, nullptr) << "nothing is loaded";

    Log::Clear();
    Complete();
    Seconds(2.1f);
    EXPECT_TRUE(rig.items[1]->ActiveSelf());
    EXPECT_FALSE(Logged("AD"));
}

TEST_F(AdManagerTest, TwoCompletionsInARowShowTheNextAdOnceItHasLoaded) {
    AdMngr& m = AddBootScene();
    // 1 s until the request, 1.5 s for the load and 0.1 s to spare.
    Seconds(2.6f);
    Complete();
    ASSERT_TRUE(UntilCard());
    // Changed while the first card is up, so it applies to the request that the close sends. That
    // ad comes 3 s after the close: too late for the second completion, which wants it at 2 s, but
    // there by 2.1 + 1.0 = 3.1 s.
    house.Options().loadDelay = 3.0;
    card->Close();
    Complete();
    Seconds(2.1f);
    EXPECT_FALSE(house.Showing()) << "the second ad had not loaded yet";
    Seconds(1.0f);
    EXPECT_EQ(m.state, "HandleInterstitialLoaded");
    Complete();
    ASSERT_TRUE(UntilCard());
    EXPECT_TRUE(house.Showing());
    EXPECT_EQ(house.ShownCount(), 2);
}

// The win comes first: the ad is shown at 2 s as the panel comes, but its card waits until
// the panel has been in full view for 1.5 s and the fanfare has been heard; the game is never
// silent while the fanfare plays.
TEST_F(AdManagerTest, TheCardWaitsUntilTheWinHasBeenSeenAndHeard) {
    AdMngr& m = AddBootScene();
    Seconds(2.6f);
    Complete();
    const double result = engine.GetTime().time;
    double panelAt = -1.0, fanfareEnd = -1.0;
    bool fanfare = false;
    for (int frames = 0; !card->IsOpen(); ++frames) {
        ASSERT_LT(frames, 600) << "the card never came";
        Frames(1);
        const double now = engine.GetTime().time;
        if (panelAt < 0.0 && rig.items[1]->ActiveInHierarchy()) panelAt = now;
        fanfare = fanfare || Traced("fanfare", "white");
        // The fanfare flag stays set once the trace has shown it. Without it the source would
        // count as finished before it had begun, because it is not playing then either.
        if (fanfare && !rig.endSW->IsPlaying() && fanfareEnd < 0.0) fanfareEnd = now;
        EXPECT_FALSE(engine.GetSilence().Silent() && rig.endSW->IsPlaying()) << "the fanfare is cut at " << now - result;
        if (!card->IsOpen()) {
            EXPECT_FALSE(card->card->ActiveSelf());
            EXPECT_NE(m.state, "HandleInterstitialOpened") << "the ad reports opening before it is seen";
        }
    }
    const double openedAt = engine.GetTime().time;
    // Time moves in whole frames, so the panel may come up to one frame off the 2 s; the tiny
    // extra is for rounding.
    EXPECT_NEAR(panelAt - result, 2.0, kFrame + 1e-6) << "the panel comes when the ad is shown";
    EXPECT_EQ(m.state, "show");
    EXPECT_GE(openedAt - panelAt, 1.5 - 1e-6);
    // Needed before the next line: without a fanfare, fanfareEnd would stay at -1 and the
    // comparison would hold for no reason.
    ASSERT_TRUE(fanfare);
    EXPECT_GE(openedAt, fanfareEnd);
    Frames(1);
    EXPECT_EQ(m.state, "HandleInterstitialOpened");
    EXPECT_TRUE(engine.GetSilence().Holds("interstitial"));
}

// A control of the panel taken while the card waits acts at once, and the card is not shown
// this time: the ad stays loaded for the next completion.
struct WayOnCase {
    const char* name;
    const char* operation;
    const char* argument;
};

class WayOnBeforeTheCard : public AdManagerTest, public ::testing::WithParamInterface<WayOnCase> {};

TEST_P(WayOnBeforeTheCard, ActsAtOnceAndTheCardIsNotShown) {
    const WayOnCase& c = GetParam();
    AdMngr& m = AddBootScene();
    Seconds(2.6f);
    Complete();
    // Falls between the panel at 2 s and the earliest card at 2 + 1.5 = 3.5 s, so the ad is
    // waiting and the card is not up.
    Seconds(2.5f);
    ASSERT_TRUE(rig.items[1]->ActiveSelf());
    ASSERT_TRUE(house.Waiting());
    rig.sm->CallOperation(c.operation, c.argument);
    EXPECT_TRUE(rig.items[0]->ActiveSelf()) << "the way out begins at once";
    Frames(1);
    EXPECT_FALSE(house.Waiting());
    EXPECT_FALSE(house.Showing());
    // Takes the clock to about 4 s after the completion, past the 3.5 s from which the card could
    // have opened.
    Seconds(1.5f);
    EXPECT_FALSE(card->IsOpen());
    EXPECT_EQ(house.ShownCount(), 0);
    EXPECT_EQ(m.state, "show") << "nothing opened, nothing closed";
    EXPECT_TRUE(m.interstitial->IsLoaded()) << "the unseen ad waits for the next completion";
    EXPECT_TRUE(Traced("ad", "house card not shown: the player went on"));
    Complete();
    EXPECT_TRUE(UntilCard());
}

INSTANTIATE_TEST_SUITE_P(AdManager, WayOnBeforeTheCard,
                         ::testing::Values(WayOnCase{"PlayAgain", "LoadScene", "RestartLvl"},
                                           WayOnCase{"Levels", "LoadScene", "MenuLvls"},
                                           WayOnCase{"Next", "LoadNext", "LevelT1"},
                                           WayOnCase{"NextPack", "LoadNextPack", "1"}),
                         [](const auto& param) { return std::string(param.param.name); });

// The tips come in turn from the one shown last, kept in the store, so that not even the
// first card of a new run repeats the last one of the run before.
TEST_F(AdManagerTest, TheSameTipNeverComesTwiceInARow) {
    // The stored number goes up by one and returns to 1 after 6: 0 gives 1, 3 gives 4, 6 gives 1.
    // The last pair checks the wrap.
    const std::array<std::pair<int, int>, 3> stored{{{0, 1}, {3, 4}, {6, 1}}};  // stored before, stored after
    for (const auto& [before, after] : stored) {
        SCOPED_TRACE(before);
        prefs.SetInt("AdTip", before);
        // The boot scene is added in the first pass. Later passes go on with the same manager and
        // card, so the number changed in the store must be read anew.
        if (adManager == nullptr) {
            AddBootScene();
            Seconds(2.6f);
        }
        Complete();
        ASSERT_TRUE(UntilCard());
        EXPECT_EQ(prefs.GetInt("AdTip"), after);
        // A copy, because the card writes the next tip into the same label.
        const std::string first = card->title->text;
        card->Close();
        Seconds(2.0f);
        Complete();
        ASSERT_TRUE(UntilCard());
        EXPECT_NE(card->title->text, first);
        card->Close();
        Seconds(2.0f);
    }
}

// A platform that sends whatever event a test asks for, to reach every handler.
class ScriptedAds : public AdPlatform {
public:
    // An ad that does nothing by itself: it loads nothing and sends nothing, so the events a test
    // sees are the ones it fired.
    class Ad : public Interstitial {
    public:
        using Interstitial::Interstitial;
        void LoadAd(const AdRequest&) override {}
        bool IsLoaded() const override { return false; }
        void Show() override {}
        void Destroy() override {}
    };
    void Initialize(std::string_view) override {}
    std::shared_ptr<Interstitial> CreateInterstitial(std::string_view unitId) override {
        // The test shares the newest ad through this pointer. Each request replaces it, which is
        // how a test can tell that a new one was made.
        last = std::make_shared<Ad>(std::string(unitId));
        return last;
    }
    void Deliver(double) override {}
    bool Busy() const override { return false; }
    std::shared_ptr<Ad> last;
};

TEST(AdManagerHandlers, EachEventLogsItsLineAndSetsItsState) {
    struct Case {
        AdEvent Interstitial::*event;
        const char* message;
        const char* line;
        const char* state;  // "" leaves the state as it was
    };
    const Case cases[] = {
        {&Interstitial::OnAdLoaded, "", "HandleInterstitialLoaded event received", "HandleInterstitialLoaded"},
        {&Interstitial::OnAdFailedToLoad, "Timeout", "HandleInterstitialFailedToLoad event received with message: Timeout",
         "HandleInterstitialFailedToLoad"},
        {&Interstitial::OnAdOpening, "", "HandleInterstitialOpened event received", "HandleInterstitialOpened"},
        {&Interstitial::OnAdClosed, "", "HandleInterstitialClosed event received", "HandleInterstitialClosed"},
        {&Interstitial::OnAdLeavingApplication, "", "HandleInterstitialLeftApplication event received", ""},
    };
    for (const Case& c : cases) {
        Log::Clear();
        PrefStore prefs;
        // The store and the platform come before the engine, which gets pointers to them through
        // the config and so must be destroyed first.
        ScriptedAds ads;
        EngineConfig config;
        config.prefs = &prefs;
        config.ads = &ads;
        Engine engine(config);
        Scene* boot = nullptr;
        engine.RegisterScene("LogoFadeR", [](Scene& s) { AddAdObjects(s, nullptr); });
        boot = engine.LoadSceneNow("LogoFadeR");
        AdMngr* m = boot->RootObjects().front()->GetComponent<AdMngr>();
        ASSERT_NE(m, nullptr);
        // Called directly, so the request goes out without waiting for the boot scene's first
        // second. The state is then requesting, which the row with an empty state expects to find
        // unchanged.
        m->LoadingAds();
        // A shared pointer of its own keeps this ad alive through the event: on a close the
        // manager requests a new ad, and the platform's pointer moves on to that one.
        const std::shared_ptr<ScriptedAds::Ad> first = ads.last;
        ((*first).*c.event).Fire(*first, {c.message});
        EXPECT_EQ(Log::Lines().back().text, c.line);
        EXPECT_EQ(m->state, *c.state ? c.state : "requesting") << c.line;
        EXPECT_EQ(ads.last != first, c.event == &Interstitial::OnAdClosed) << "only a close requests the next";
    }
}

// --- the card as the player meets it ---------------------------------------------------------

class HouseCardTest : public AdManagerTest {
protected:
    // Boot, the first ad loaded, a completion, the card up.
    void ShowCard() {
        AddBootScene();
        Seconds(2.6f);
        Complete();
        ASSERT_TRUE(UntilCard());
    }
    Vec2 ScreenCentre(const GameObject& o, Vec2 size) const {
        return ScreenRectOf(o.GetTransform(), size, engine.Fit()).center;
    }
    void Tap(Vec2 screen) {
        engine.GetInput().Press(screen);
        Frames(1);
        engine.GetInput().Release();
        Frames(1);
    }
};

TEST_F(HouseCardTest, TheCloseControlAppearsAfterAMomentAndClosesTheCard) {
    ShowCard();
    EXPECT_FALSE(card->closeButton->Object().ActiveInHierarchy());
    EXPECT_EQ(card->hint->text, "You can close this in 2 s");
    Seconds(card->closeDelay);
    ASSERT_TRUE(card->closeButton->Object().ActiveInHierarchy());
    Tap(ScreenCentre(card->closeButton->Object(), card->closeButton->size));
    EXPECT_FALSE(card->IsOpen());
    // The card counts as closed as soon as the control is tapped. The closed event needs one more
    // delivery, and the card's object stays active until the fade is over.
    Frames(1);
    EXPECT_EQ(adManager->state, "HandleInterstitialClosed");
    Seconds(kCloseTime);  // it fades away
    EXPECT_FALSE(card->card->ActiveSelf());
}

TEST_F(HouseCardTest, TheBackKeyClosesTheCardAndIsUsedUpThere) {
    ShowCard();
    // One press, two possible listeners: the card must take it first, or the level would stop
    // behind the ad. With the card closed, the second press reaches the level and Stp turns true.
    engine.GetInput().backDown = true;
    Frames(1);
    EXPECT_FALSE(card->IsOpen());
    EXPECT_FALSE(rig.items[0]->ActiveSelf()) << "the level is not left";
    EXPECT_FALSE(rig.sm->Stp());
    // The next press is the level's again.
    Frames(1);
    engine.GetInput().backDown = true;
    Frames(1);
    EXPECT_TRUE(rig.sm->Stp());
}

TEST_F(HouseCardTest, TheGameIsSilentUnderTheCard) {
    ShowCard();
    EXPECT_TRUE(engine.GetSilence().Holds("interstitial"));
    // The hold is released inside Close itself: no frame passes before the next check.
    card->Close();
    EXPECT_FALSE(engine.GetSilence().Silent());
}

TEST_F(HouseCardTest, TapsReachOnlyTheCardWhileItIsUp) {
    ShowCard();
    // A button of the level's panel, right under the card.
    Button& b = rig.items[1]->AddComponent<Button>();
    b.size = {1000.0f, 1000.0f};
    b.target = rig.sm;
    b.operation = "RestartLvl";
    rig.sm->Object().AddComponent<TapRouter>();
    EXPECT_TRUE(TapRouter::OverInterface(engine, {540.0f, 960.0f}));
    Tap({540.0f, 960.0f});
    EXPECT_FALSE(Traced("button", "RestartLvl")) << "the level's button is under the card";
    EXPECT_TRUE(card->IsOpen());
    card->Close();
    Frames(1);
    Tap({540.0f, 960.0f});
    EXPECT_TRUE(Traced("button", "RestartLvl"));
}

TEST_F(HouseCardTest, TheCardIsDrawnOverTheLevelsInterface) {
    ShowCard();
    Seconds(0.3f);  // its fade
    Text& levelText = rig.items[1]->AddComponent<Text>();
    levelText.text = "Level complete";
    // The canvas keeps the draw calls in order, and what is drawn later lies on top, so comparing
    // two positions in the list is enough.
    RecordingCanvas canvas;
    Renderer::Draw(engine, canvas);
    size_t levelAt = 0, cardAt = 0;
    const auto& calls = canvas.Calls();
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].kind != DrawKind::Text) continue;
        if (calls[i].text == "Level complete") levelAt = i;
        if (calls[i].text == card->title->text) cardAt = i;
    }
    // 0 stands for not found, so the level's text must have been seen, after at least one other
    // call. A missing card title leaves cardAt at 0 and fails the next check.
    ASSERT_GT(levelAt, 0u);
    EXPECT_GT(cardAt, levelAt);
}

}  // namespace
}  // namespace lt::testing
