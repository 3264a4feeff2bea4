// The scripted offscreen run of the whole game, as reviewers and the other tests drive it:
// the player's path from launch to a level and back, its timings in the report, settings
// kept across launches, byte-for-byte reports, and the command line's refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/looptrail_args.h"
#include "app/offscreen.h"
#include "menus/links.h"

namespace lt {
namespace {

using ordered_json = nlohmann::ordered_json;

// Turns a command line into the options RunOffscreen takes, so the scripts in these tests also
// pass through the real parser. A refusal is recorded as a failure with the parser's message, but
// the test goes on with whatever was parsed: ASSERT_TRUE cannot be used in a function that returns
// a value.
OffscreenOptions Parse(const std::vector<std::string>& args) {
    LooptrailArgs parsed;
    std::string error;
    EXPECT_TRUE(ParseLooptrailArgs(args, parsed, error)) << error;
    return parsed.offscreen;
}

// The time of the first scene event of that kind for that scene at or after `from`.
double SceneTime(const ordered_json& report, const std::string& event, const std::string& scene, double from = 0.0) {
    // Events are searched in the order the report lists them, and both kind and scene must match
    // exactly. A scene entered twice needs `from` to reach its later visit.
    for (const auto& e : report["scenes"]) {
        if (e["event"] == event && e["scene"] == scene && e["time"].get<double>() >= from) return e["time"].get<double>();
    }
    // No time in a report is negative, so -1 stands for "did not happen". Tests use it both ways:
    // a lower bound fails on it, and a comparison with -1 proves an absence.
    return -1.0;
}

// The time of the first press with that name, whether or not it reached a button; -1 when the
// script has none. A name pressed twice yields its earlier time.
double PressTime(const ordered_json& report, const std::string& name) {
    for (const auto& p : report["presses"]) {
        if (p["name"] == name) return p["time"].get<double>();
    }
    return -1.0;
}

TEST(Offscreen, ThePathFromLaunchToALevelAndBackKeepsItsTimings) {
    // The presses are spaced so that each screen has settled before the next input: the menu is
    // due by 5.1 s and Level1 is pressed at 7, the level is due near 8.85 s and the back key comes
    // at 11. Moving one time means checking those after it.
    const OffscreenResult r = RunOffscreen(Parse({"--offscreen", "--press", "1:Start", "--press", "7:Level1", "--back",
                                                  "11", "--press", "13:Back", "--back", "17", "--back", "18",
                                                  "--until", "25"}),
                                           nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    // A reference into r, which has to outlive it.
    const ordered_json& rep = r.report;
    EXPECT_LT(SceneTime(rep, "active", "Main"), 0.15) << "the main menu is up right after boot";
    const double start = PressTime(rep, "Start");
    const double menu = SceneTime(rep, "active", "MenuLvls");
    // Bounds from 3.6 to 4.1 s after the press. The second of the four waits is the one allowed to
    // vary, between 0.8 and 1.3 s.
    EXPECT_GT(menu - start, 1.0 + 0.8 + 1.3 + 0.5);
    EXPECT_LT(menu - start, 1.0 + 1.3 + 1.3 + 0.5);
    const double chosen = PressTime(rep, "Level1");
    EXPECT_NEAR(SceneTime(rep, "active", "Lvl11") - chosen, 1.85, 0.1);
    // Searching from 11.0 skips the menu's first activation, before the level, and finds the
    // return caused by the back key at 11. The call for Main below passes 13.0 for the same
    // reason, since Main was already active after boot.
    EXPECT_NEAR(SceneTime(rep, "active", "MenuLvls", 11.0) - 11.0, 0.4, 0.1);
    // Back to the main menu: the music fades, then the 1.85 s wait.
    const double main = SceneTime(rep, "active", "Main", 13.0);
    EXPECT_GT(main - 13.0, 1.85);
    EXPECT_LT(main - 13.0, 3.2);
    EXPECT_TRUE(rep["quit"].get<bool>()) << "the second back press within 2 s quits the main menu";
    // The back presses at 17 and 18 are one second apart, so the second one falls inside the two
    // seconds and the quit carries its time.
    EXPECT_NEAR(rep["quitTime"].get<double>(), 18.0, 0.05);
    EXPECT_EQ(SceneTime(rep, "unloaded", "LogoFadeR"), -1.0) << "the boot scene stays loaded";
    EXPECT_EQ(rep["prefs"]["Multi"], 0);
    // The music: -6 dB in the menu, -9 dB from the moment the level is chosen.
    bool menuLevel = false, levelLevel = false;
    for (const auto& m : rep["mixer"]) {
        // Other mixer groups may pass through the same levels, so they must not count.
        if (m["group"] != "Music") continue;
        // Collected with |= because the report holds many mixer entries and one at the right level
        // is enough; a plain assignment would keep just the last entry's answer.
        menuLevel |= m["dB"] == -6.0;
        levelLevel |= m["dB"] == -9.0 && m["time"].get<double>() >= chosen;
    }
    EXPECT_TRUE(menuLevel);
    EXPECT_TRUE(levelLevel);
}

TEST(Offscreen, TheLevelMenuQuitsOnASecondBackWithinItsMessage) {
    const OffscreenResult r =
        RunOffscreen(Parse({"--offscreen", "--press", "1:Start", "--back", "7", "--back", "8.4", "--until", "12"}), nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    EXPECT_TRUE(r.report["quit"].get<bool>());
    EXPECT_NEAR(r.report["quitTime"].get<double>(), 8.4, 0.05);
}

TEST(Offscreen, SameArgumentsGiveTheSameReport) {
    // The script mixes a fixed seed, button presses, a tap on the board and a shot, so that many
    // parts of the report are filled and could differ between runs.
    const std::vector<std::string> args{"--offscreen", "--seed", "5", "--press", "1:Start", "--press", "7:Level1",
                                        "--tap", "10:540,1000", "--shot", "8:unused.png", "--until", "14"};
    const OffscreenResult a = RunOffscreen(Parse(args), nullptr);
    // A second full run in the same process: state left over from the first one would show up as a
    // difference too.
    const OffscreenResult b = RunOffscreen(Parse(args), nullptr);
    ASSERT_EQ(a.exitCode, 0) << a.error;
    // Compared as text and not as JSON values. ordered_json keeps the order in which keys were
    // inserted, so a changed key order fails as well.
    EXPECT_EQ(a.report.dump(2), b.report.dump(2));
    // Fatal, because the next check reads the first shot.
    ASSERT_EQ(a.report["shots"].size(), 1u);
    EXPECT_FALSE(a.report["shots"][0]["buttons"].empty());
}

TEST(Offscreen, SettingsChosenInOneLaunchHoldInTheNext) {
    const std::string prefs = ::testing::TempDir() + "offscreen-prefs.json";
    // A file left by an earlier run that stopped at a fatal check would start the first launch
    // with changed settings. The result is ignored, since usually there is nothing to remove.
    std::remove(prefs.c_str());
    const OffscreenResult first =
        RunOffscreen(Parse({"--offscreen", "--prefs", prefs, "--press", "1:Start", "--press", "7:Options", "--press",
                            "8:LanguageButton", "--press", "9:SpeedButton", "--until", "10"}),
                     nullptr);
    ASSERT_EQ(first.exitCode, 0) << first.error;
    const OffscreenResult second =
        RunOffscreen(Parse({"--offscreen", "--prefs", prefs, "--shot", "2:main.png", "--until", "2"}), nullptr);
    ASSERT_EQ(second.exitCode, 0) << second.error;
    EXPECT_EQ(second.report["prefs"]["LangState"], 1);
    EXPECT_EQ(second.report["prefs"]["SpeedState"], 1);
    bool turkish = false;
    // "Oyna" is Turkish for "Play". Finding it shows that the stored language reaches the drawn
    // text and is not merely echoed in the preferences.
    for (const auto& t : second.report["shots"][0]["texts"]) turkish |= t["text"] == "Oyna";
    EXPECT_TRUE(turkish) << "the main menu reads the stored language";
    std::remove(prefs.c_str());
}

TEST(Offscreen, APressOfNoLiveButtonIsReportedAndChangesNothing) {
    // A name that matches no button does not stop the script: the run still ends with exit code 0,
    // the press is listed with found false, and no click is recorded.
    const OffscreenResult r = RunOffscreen(Parse({"--offscreen", "--press", "1:Nothing", "--until", "2"}), nullptr);
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.report["presses"].size(), 1u);
    EXPECT_FALSE(r.report["presses"][0]["found"].get<bool>());
    EXPECT_TRUE(r.report["clicks"].empty());
}

TEST(Offscreen, ARefusedMenuOrderIsOneLine) {
    OffscreenOptions o = Parse({"--offscreen", "--until", "1"});
    // Set on the options after parsing, so the refusal comes from RunOffscreen when it opens the
    // file and not from the command line.
    o.menuOrderFile = ::testing::TempDir() + "no-such-order.txt";
    const OffscreenResult r = RunOffscreen(o, nullptr);
    // A file that cannot be opened gives exit code 3 and an error that names the file and the
    // system's reason.
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.error.find("no-such-order.txt: cannot be opened: No such file or directory"), std::string::npos) << r.error;
}

TEST(Offscreen, TheMorePageReportsTheMailAndTheLinksItOpens) {
    // The model and system names hold a slash, colons, spaces and a letter outside ASCII, so the
    // mail's address has to escape each kind. The shot at 8 is taken before the first link is
    // pressed at 8.5.
    const OffscreenResult r = RunOffscreen(
        Parse({"--offscreen", "--device-model", "Pixel 7/Pro: ı", "--os-name", "Linux 6.1: x86_64", "--press", "1:Start",
               "--press", "7:TabMore", "--shot", "8:more.png", "--press", "8.5:EmailUs", "--press", "9:FollowUs", "--press",
               "9.5:OurNews", "--press", "10:PromoA", "--press", "10.5:PromoB", "--press", "11:PromoC", "--press",
               "11.5:PromoD", "--press", "12:Credits", "--until", "12.5"}),
        nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    std::vector<std::string> opened;
    for (const auto& o : r.report["opened"]) opened.push_back(o["address"]);
    // The addresses must come in the order of the presses: mail, two social pages, four store
    // pages, credits. Escapes use lower-case hex and work byte by byte in UTF-8, so the dotless i
    // becomes %c4%b1; a space becomes %20 and not a plus sign, while dots and underscores stay as
    // they are.
    const std::vector<std::string> expected{
        std::string("mailto:") + Links::kFeedbackMail +
            "?subject=FEEDBACK%2fSUGGESTION&body=Please%20Enter%20your%20message%20here%0a%0a%0a%0a________%0a%0a"
            "Model%3a%20Pixel%207%2fPro%3a%20%c4%b1%0a%0aOS%3a%20Linux%206.1%3a%20x86_64%0a%0a________",
        Links::kSocialPage1, Links::kSocialPage2, Links::kStorePages[0], Links::kStorePages[1], Links::kStorePages[2],
        Links::kStorePages[3], Links::kCreditPage};
    EXPECT_EQ(opened, expected);
    // The more page's controls were on the screen when they were pressed.
    for (const auto& p : r.report["presses"]) EXPECT_TRUE(p["visible"].get<bool>()) << p["name"];
    bool listsGames = false;
    // The shot must also list the first store title as text, not just offer the buttons that lead
    // to the stores.
    for (const auto& t : r.report["shots"][0]["texts"]) listsGames |= t["text"] == Links::kStoreTitles[0];
    EXPECT_TRUE(listsGames);
}

TEST(Offscreen, TwentyQuickPressesOfWriteToUsOpenOneMail) {
    std::vector<std::string> args{"--offscreen", "--press", "1:Start", "--press", "7:TabMore"};
    // Twenty presses a tenth of a second apart, from 8.0 to 9.9, all inside the two seconds that
    // follow the first one.
    for (int i = 0; i < 20; ++i) {
        args.push_back("--press");
        args.push_back(std::to_string(8.0 + 0.1 * i) + ":EmailUs");
    }
    // At 10.5 the first mail is 2.5 s old, so this press must open another. It shows that the
    // block wears off.
    args.insert(args.end(), {"--press", "10.5:EmailUs", "--until", "11"});
    const OffscreenResult r = RunOffscreen(Parse(args), nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    int pressed = 0;
    // Each true adds one. The total of 23 is Start, TabMore, the twenty quick presses and the late
    // one; if some had missed the button, a single mail would prove nothing about repeated
    // presses.
    for (const auto& p : r.report["presses"]) pressed += p["found"].get<bool>() && p["visible"].get<bool>();
    EXPECT_EQ(pressed, 23) << "every press reached a control on the screen";
    std::vector<double> opened;
    for (const auto& o : r.report["opened"]) opened.push_back(o["time"].get<double>());
    // Fatal, because both entries are read below. One mail comes from the first press at 8.0, the
    // other from the press at 10.5.
    ASSERT_EQ(opened.size(), 2u) << r.report["opened"].dump();
    EXPECT_GE(opened[1] - opened[0], 2.0) << "opened again once its two seconds were over";
}

TEST(Offscreen, ButtonsOfOtherPagesAreListedAsNotVisibleAndCannotBePressed) {
    const OffscreenResult r = RunOffscreen(
        Parse({"--offscreen", "--press", "1:Start", "--shot", "7:menu.png", "--press", "7.5:EmailUs", "--until", "8"}), nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    // Buttons of pages that are off the screen stay in the shot's list, marked as not visible.
    // Texts are treated differently: those of another page are left out altogether, as the loop
    // further down checks.
    for (const auto& b : r.report["shots"][0]["buttons"]) {
        if (b["name"] == "EmailUs") {
            EXPECT_FALSE(b["visible"].get<bool>());
        } else if (b["name"] == "Level1") {
            EXPECT_TRUE(b["visible"].get<bool>());
        }
    }
    for (const auto& t : r.report["shots"][0]["texts"]) EXPECT_NE(t["text"], "Write to us") << "another page's text";
    // The last press is EmailUs. It is reported as not visible, and the empty list of opened
    // addresses shows that it had no effect.
    EXPECT_FALSE(r.report["presses"].back()["visible"].get<bool>());
    EXPECT_TRUE(r.report["opened"].empty());
}

TEST(Offscreen, AScriptedFlickTurnsThePage) {
    // The drag runs from x 1000 to x 800 at a constant height in 0.15 s, a short and fast move to
    // the left. The shot waits until 8.8 so that the page has come to rest.
    const OffscreenResult r = RunOffscreen(Parse({"--offscreen", "--press", "1:Start", "--drag", "7:1000,1200:7.15:800,1200",
                                                  "--shot", "8.8:pages.png", "--until", "9"}),
                                           nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    bool second = false;
    for (const auto& t : r.report["shots"][0]["texts"]) second |= t["name"] == "PackName" && t["text"] == "package 2";
    EXPECT_TRUE(second) << "a quick flick went one page on";
    // value() also returns 0 when the key is absent, so both a run that stored nothing and one
    // that stored page 0 pass.
    EXPECT_EQ(r.report["prefs"].value("s", 0), 0) << "and stored no page: only a control does";
}

// One command line the parser must refuse: the name used for the test, the arguments, and a piece
// of text the error has to contain.
struct BadArgs {
    const char* name;
    std::vector<std::string> args;
    const char* says;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadArgs. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const BadArgs& c, std::ostream* os) { *os << c.name; }

// The services in the report: the ad manager's first request a second after launch, the
// level menu's sign-in and pack check (a 72-place menu with the 24th level completed), the
// achievements screen; a house that cannot fill and a player who stays signed out.
TEST(Offscreen, TheReportListsTheAchievementsAndTheAdvertisingEvents) {
    const std::string order = ::testing::TempDir() + "order72.txt";
    {
        // The inner block closes the stream, so the whole file is on disk before the run reads it.
        std::ofstream out(order);
        out << "First\n";
        // With "First" on the line above, this makes 72 entries. K24 is the 24th of them, the one
        // that --set marks as completed below.
        for (int i = 2; i <= 72; ++i) out << "K" << i << "\n";
    }
    OffscreenOptions o = Parse({"--offscreen", "--set", "K24=3", "--press", "1:Start", "--press", "6:Achievements",
                                "--back", "7", "--until", "8"});
    // The menu's level files come from the test data, while the order file was written above. Both
    // are set on the options directly, after parsing.
    o.levelDir = LOOPTRAIL_TEST_DATA_DIR "/menu";
    o.menuOrderFile = order;
    OffscreenResult r = RunOffscreen(o, nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    // This is bound to r.report, so once r is assigned again for the second run it shows that
    // run's report. The checks after that point read r.report by name.
    const ordered_json& rep = r.report;
    ASSERT_EQ(rep["ads"].size(), 2u);
    EXPECT_EQ(rep["ads"][0]["event"], "request");
    EXPECT_NEAR(rep["ads"][0]["time"].get<double>(), 1.0, 0.05);
    EXPECT_EQ(rep["ads"][1]["event"], "HandleInterstitialLoaded");
    // Once after the menu's sign-in, once more by the achievements control.
    ASSERT_EQ(rep["achievements"].size(), 2u);
    for (const auto& a : rep["achievements"]) {
        EXPECT_EQ(a["id"], "achievement_package_1");
        EXPECT_EQ(a["success"], true);
    }
    // The achievement is reported twice, by the menu's sign-in and by the achievements control,
    // yet it appears once among the unlocked ones.
    EXPECT_EQ(rep["unlocked"], ordered_json::array({"achievement_package_1"}));
    ASSERT_EQ(rep["screens"].size(), 2u);
    EXPECT_EQ(rep["screens"][1]["event"], "achievements closed");
    // The back key at 7 must be taken by the achievements screen: it closes that screen, and the
    // run ends at 8 without a quit.
    EXPECT_FALSE(rep["quit"].get<bool>()) << "the back key closed the screen and nothing else";

    // The same script runs again with both services failing: nobody is signed in, so no
    // achievement is reported, and the advertisement's request is answered by a failure in the
    // place where the loaded event stood.
    o.services = OffscreenServices::SignedOut;
    o.ads = HouseAdOptions::Fill::Fails;
    r = RunOffscreen(o, nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    EXPECT_TRUE(r.report["achievements"].empty());
    EXPECT_EQ(r.report["ads"][1]["event"], "HandleInterstitialFailedToLoad: No house card to show");
    std::remove(order.c_str());
}

// A shot lists what a player could see: nothing that an opaque full-screen cover drawn later
// hides, while the cover's own words stay listed; a cover still fading in, or a backdrop that
// lies behind the interface, hides none of it.
TEST(OffscreenShots, WhatACoverHidesIsNotListed) {
    // Each case adds its presses and a single shot, timed for the moment when the named cover is
    // opaque. The expected texts are compared whole and in order, so a hidden text that is still
    // listed fails, and so does a missing word of the cover.
    const struct {
        const char* moment;
        std::vector<std::string> args;
        std::vector<std::string> texts;  // exactly these, in drawing order
    } cases[] = {
        {"the level menu's leaving cover", {"--press", "1:Start", "--press", "7:Level1", "--shot", "7.3:x.png"},
         {"Level", "1"}},
        {"a level's leaving cover, opaque",
         {"--set", "Lvl11=3", "--press", "1:Start", "--press", "7:Level1", "--back", "10", "--shot", "10.35:x.png"},
         {"Levels"}},  // what is coming, the cover's own words
        {"the level menu's way back to the main menu", {"--press", "1:Start", "--press", "7:Back", "--shot", "8.5:x.png"},
         {"looptrail"}},
    };
    for (const auto& c : cases) {
        // The shared arguments come first and the case's own follow; the script still runs in
        // order of time, not of its place on the command line.
        std::vector<std::string> args = {"--offscreen", "--until", "12"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const OffscreenResult r = RunOffscreen(Parse(args), nullptr);
        ASSERT_EQ(r.exitCode, 0) << c.moment << ": " << r.error;
        const ordered_json& shot = r.report["shots"][0];
        std::vector<std::string> texts;
        for (const auto& t : shot["texts"]) texts.push_back(t["text"]);
        EXPECT_EQ(texts, c.texts) << c.moment;
        // Covered buttons may remain in the list, but none of them may be marked visible.
        for (const auto& b : shot["buttons"]) EXPECT_FALSE(b["visible"].get<bool>()) << c.moment << ": " << b["name"];
    }
}

TEST(OffscreenShots, WhatIsNotYetCoveredIsListed) {
    // The counterpart of the test above. The first case takes the same way out of the level but
    // looks 0.1 s after the back key instead of 0.35 s, while the cover is still partly
    // transparent.
    const struct {
        const char* moment;
        std::vector<std::string> args;
        const char* button;  // shown, or none
    } cases[] = {
        {"a level's leaving cover fading in",
         {"--set", "Lvl11=3", "--press", "1:Start", "--press", "7:Level1", "--back", "10", "--shot", "10.1:x.png"},
         nullptr},
        {"the tutorial over the board", {"--press", "1:Start", "--press", "7:Level1", "--shot", "11:x.png"}, "Continue"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--offscreen", "--until", "12"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const OffscreenResult r = RunOffscreen(Parse(args), nullptr);
        ASSERT_EQ(r.exitCode, 0) << c.moment << ": " << r.error;
        const ordered_json& shot = r.report["shots"][0];
        EXPECT_FALSE(shot["texts"].empty()) << c.moment;
        // A case without a button just asks that some text is listed. Leaving here also keeps the
        // null pointer out of the comparison below.
        if (c.button == nullptr) continue;
        bool shown = false;
        // The name and the visible flag must hold for the same entry, since a hidden button of
        // that name would not do.
        for (const auto& b : shot["buttons"]) shown |= b["name"] == c.button && b["visible"].get<bool>();
        EXPECT_TRUE(shown) << c.moment << ": " << shot["buttons"].dump();
    }
}

// "Two gates" (an ad follows its completion) won twice from the level menu: a round, the
// next round (its view turned, as for a level played before), the result at about 26.6 s, the
// ad shown 2 s later.
std::vector<std::string> TwoGatesWon(std::vector<std::string> more) {
    // Level12 is won with two taps 1.5 s apart, then again after Again at 19, with taps at other
    // points because the view is turned. The times follow the game's own animations: shifting a
    // tap moves the result at 26.6 s and the show near 28.6 s, on which the callers' presses and
    // shots depend.
    std::vector<std::string> args{"--offscreen", "--set", "Lvl111=3", "--press", "1:Start", "--press", "6:Level12",
                                  "--tap", "9.5:124,808", "--tap", "11:920,738", "--press", "19:Again",
                                  "--tap", "21.03:654,1387", "--tap", "22.53:389,545"};
    // The callers' arguments must include --until, because the script above has none and
    // --offscreen is refused without it.
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The time of the first advertising event with exactly this text, or -1 when there is none. Tests
// check for a negative result to prove that no card was shown.
double AdEventTime(const ordered_json& report, const std::string& event) {
    for (const auto& e : report["ads"]) {
        if (e["event"] == event) return e["time"].get<double>();
    }
    return -1.0;
}

// The win is seen first: the level-complete panel comes with the ad's show and stays in full
// view, its controls the player's, until the card covers it; under the card they are drawn
// but no longer take taps.
TEST(OffscreenAds, TheHouseCardComesOnceTheWinHasBeenSeen) {
    const OffscreenResult r =
        RunOffscreen(Parse(TwoGatesWon({"--shot", "29.3:panel.png", "--shot", "30.6:card.png", "--until", "31"})), nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    const ordered_json& rep = r.report;
    const double show = AdEventTime(rep, "show");
    const double card = AdEventTime(rep, "house card shown: Two ways round");
    // Fatal: without a show, its -1 would make the difference below meaningless. The message
    // prints the whole list of events.
    ASSERT_GT(show, 0.0) << rep["ads"].dump();
    EXPECT_GE(card - show, 1.5);
    // The opened event has to follow the moment the card is drawn, not the show that announced it.
    EXPECT_GT(AdEventTime(rep, "HandleInterstitialOpened"), card);
    // In the order of the two shots in the report, as both are read with the same index.
    const struct {
        const char* moment;
        bool inactive;
    } shots[] = {{"the panel", false}, {"the card", true}};
    for (size_t i = 0; i < 2; ++i) {
        std::vector<std::string> names;
        for (const auto& b : rep["shots"][i]["buttons"]) {
            names.push_back(b["name"]);
            EXPECT_TRUE(b["visible"].get<bool>()) << shots[i].moment << ": " << b["name"];
            // A button may have no "inactive" key, which counts as false. Under the card the
            // buttons stay visible but inactive, so the two flags are checked apart.
            EXPECT_EQ(b.value("inactive", false), shots[i].inactive) << shots[i].moment << ": " << b["name"];
        }
        // Both shots must list the same five controls in the same order: the card changes whether
        // they take taps, not whether they are there.
        EXPECT_EQ(names, (std::vector<std::string>{"Again", "Levels", "Next", "ReviewButton", "ChallengeFriend"})) << shots[i].moment;
    }
}

TEST(OffscreenAds, APanelControlTakenBeforeTheCardActsAtOnceAndNoCardFollows) {
    // Next is pressed at about the time of the show, before the card is due. Running on to 33
    // leaves the card well over its 1.5 s to turn up by mistake.
    const OffscreenResult r = RunOffscreen(Parse(TwoGatesWon({"--press", "28.6:Next", "--until", "33"})), nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    const ordered_json& rep = r.report;
    // A positive bound also proves that the event exists, as an absent one gives -1; the check
    // below uses that same -1 to prove that no card was shown.
    EXPECT_GT(AdEventTime(rep, "house card not shown: the player went on"), 28.6);
    EXPECT_LT(AdEventTime(rep, "house card shown: Two ways round"), 0.0);
    EXPECT_GT(SceneTime(rep, "active", "Lvl113"), 28.6);
    // One entry is the count expected of a run in which no card was shown.
    EXPECT_EQ(rep["silence"].size(), 1u) << "the game is never silenced: " << rep["silence"].dump();
}

// Review is one of the panel's controls: opened before the card's moment, it stays the
// player's, and no card comes over it.
TEST(OffscreenAds, ReviewTakenBeforeTheCardKeepsTheBoardAndNoCardFollows) {
    const OffscreenResult r =
        RunOffscreen(Parse(TwoGatesWon({"--press", "28.6:ReviewButton", "--until", "33"})), nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    const ordered_json& rep = r.report;
    EXPECT_GT(AdEventTime(rep, "house card not shown: the player went on"), 28.6);
    EXPECT_LT(AdEventTime(rep, "house card shown: Two ways round"), 0.0);
}

// A level played again is a new load of the same scene: both loads, the swap of the active
// scene and the unload of the old one are in the report.
TEST(Offscreen, ALevelRestartedUnderItsOwnNameIsInTheScenes) {
    const OffscreenResult r = RunOffscreen(Parse({"--offscreen", "--set", "Lvl11=3", "--press", "1:Start", "--press",
                                                  "6:Level1", "--tap", "10:540,996", "--press", "20:Again", "--until", "22"}),
                                           nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    std::vector<std::string> level;
    for (const auto& e : r.report["scenes"]) {
        // Events of other scenes are dropped, which leaves the order of those two loads alone.
        if (e["scene"] == "Lvl11") level.push_back(e["event"]);
    }
    // The first pair is the level's start after the press at 6. On Again the new load is complete
    // before the old scene is unloaded, and it becomes active last.
    EXPECT_EQ(level, (std::vector<std::string>{"loaded", "active", "loaded", "unloaded", "active"}));
    // Searching from 20.0 skips the first load, so the second one must be caused by Again.
    EXPECT_GT(SceneTime(r.report, "loaded", "Lvl11", 20.0), 20.0);
}

class LooptrailArgsRefused : public ::testing::TestWithParam<BadArgs> {};

TEST_P(LooptrailArgsRefused, WithOneLine) {
    LooptrailArgs parsed;
    std::string error;
    // Each case has to be refused by the parser itself; no game is run.
    EXPECT_FALSE(ParseLooptrailArgs(GetParam().args, parsed, error));
    // A substring is enough, so a case can name the part of the message that matters and leave out
    // the rest.
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
    // No line break may appear anywhere, not even at the end of the message.
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

// Apart from the fault it is named for, a case is kept complete, usually with "--offscreen --until
// 1", so that another refusal does not come first. Several sit close to a rule: the drag that
// starts at 2 and ends at 1, the tap at x 1081, the size with trailing letters, and the seed 1e20,
// a whole number in value but not written as one. Times like 1e9 are well-formed numbers and are
// refused for their range.
INSTANTIATE_TEST_SUITE_P(
    Offscreen, LooptrailArgsRefused,
    ::testing::Values(BadArgs{"NoUntil", {"--offscreen"}, "--offscreen needs --until"},
                      BadArgs{"UntilTooLong", {"--offscreen", "--until", "99999"}, "--until must be a time"},
                      BadArgs{"TapWithoutComma", {"--offscreen", "--until", "1", "--tap", "1:540"}, "--tap needs X,Y"},
                      BadArgs{"DragBackwards", {"--offscreen", "--until", "1", "--drag", "2:0,0:1:5,5"}, "--drag ends before"},
                      BadArgs{"PressWithoutName", {"--offscreen", "--until", "1", "--press", "1:"}, "--press needs"},
                      BadArgs{"ShotWithoutTime", {"--offscreen", "--until", "1", "--shot", "a.png"}, "--shot needs"},
                      BadArgs{"UnknownLanguage", {"--offscreen", "--until", "1", "--lang", "de"}, "--lang must be tr or en (got \"de\")"},
                      BadArgs{"NegativeBack", {"--offscreen", "--until", "1", "--back", "-1"}, "--back must be a time"},
                      BadArgs{"WheelWithoutNotches", {"--offscreen", "--until", "1", "--wheel", "1:5,5"}, "--wheel needs"},
                      BadArgs{"WheelTooFar", {"--offscreen", "--until", "1", "--wheel", "1:5,5:1000"}, "--wheel must be"},
                      BadArgs{"PressInTheWindow", {"--press", "1:Start"}, "--press belongs to --offscreen"},
                      BadArgs{"ScreenshotWithoutAt", {"--screenshot", "a.png"}, "--screenshot needs --at"},
                      BadArgs{"UnknownAds", {"--offscreen", "--until", "1", "--ads", "maybe"}, "--ads must be loads, fails or never (got \"maybe\")"},
                      BadArgs{"UnknownServices", {"--offscreen", "--until", "1", "--game-services", "x"}, "--game-services must be signed-in, signed-out or failing (got \"x\")"},
                      BadArgs{"SetInTheWindow", {"--set", "RoundT=1"}, "--set belongs to"},
                      BadArgs{"Unknown", {"--offscreen", "--until", "1", "--fly"}, "unknown argument \"--fly\""},
                      BadArgs{"SizeWithJunk", {"--size", "540x960junk"}, "--size must be WIDTHxHEIGHT"},
                      BadArgs{"SeedWithAnExponent", {"--seed", "1e20"}, "--seed must be a whole number"},
                      BadArgs{"ScreenshotTapBeforeTheStart", {"--screenshot", "a.png", "--at", "2", "--tap", "-1:0,0"}, "--tap"},
                      BadArgs{"ScreenshotAtEndless", {"--screenshot", "a.png", "--at", "1e12"}, "--at must be a time in seconds from 0 to 600"},
                      BadArgs{"DragEndless", {"--offscreen", "--until", "1", "--drag", "0:0,0:1e9:5,5"}, "--drag must be a time"},
                      BadArgs{"ShotEndless", {"--offscreen", "--until", "1", "--shot", "1e9:a.png"}, "--shot must be a time"},
                      BadArgs{"OffscreenTapEndless", {"--offscreen", "--until", "1", "--tap", "1e9:540,960"}, "--tap must be a time"},
                      BadArgs{"TapRightOfTheScreen", {"--offscreen", "--until", "1", "--tap", "1:1081,960"}, "--tap must be a point of the screen"},
                      BadArgs{"TapAboveTheScreen", {"--offscreen", "--until", "1", "--tap", "1:540,-1"}, "--tap must be a point of the screen"},
                      BadArgs{"TapOffAWindowSizedScreen", {"--offscreen", "--until", "1", "--size", "540x960", "--tap", "1:10,1921"}, "--tap must be a point of the screen"},
                      BadArgs{"DragStartingOffTheScreen", {"--offscreen", "--until", "1", "--drag", "0:-5,10:1:10,10"}, "--drag must be a point of the screen"},
                      BadArgs{"DragEndingOffTheScreen", {"--offscreen", "--until", "1", "--drag", "0:10,10:1:10,2000"}, "--drag must be a point of the screen"}),
    [](const auto& param) { return std::string(param.param.name); });

// One size limit for every mode: what an offscreen frame can be. A size beyond it is a bad
// argument, refused while parsing, never a frame that fails to draw later.
TEST(LooptrailArgsSize, EveryModeTakesWhatAnOffscreenFrameCanBe) {
    // Each mode brings the arguments it needs to be accepted, so a refusal can come from the size
    // alone. The window needs none.
    const struct {
        const char* mode;
        std::vector<std::string> args;
    } modes[] = {
        {"the window", {}},
        {"a screenshot", {"--screenshot", "a.png", "--at", "1"}},
        {"the offscreen run", {"--offscreen", "--until", "1"}},
    };
    // Both corners of the range are taken. The refused sizes go one pixel too wide, one too tall
    // or one too narrow, or exceed both limits at once.
    const struct {
        const char* size;
        bool taken;
    } sizes[] = {{"4096x4096", true}, {"90x160", true}, {"4097x960", false}, {"540x4097", false}, {"8192x8192", false},
                 {"89x960", false}};
    for (const auto& m : modes) {
        for (const auto& z : sizes) {
            // A fresh copy for each size, as are the result and the error below, so nothing
            // carries over among the 18 combinations.
            std::vector<std::string> args = m.args;
            args.insert(args.end(), {"--size", z.size});
            LooptrailArgs parsed;
            std::string error;
            EXPECT_EQ(ParseLooptrailArgs(args, parsed, error), z.taken) << m.mode << " " << z.size << ": " << error;
            if (!z.taken) {
                // The whole message is compared, not a part of it: it must state both limits and
                // quote the refused size, in the same words for each mode.
                EXPECT_EQ(error, "--size must be WIDTHxHEIGHT in pixels, from 90x160 to 4096x4096 (got \"" +
                                     std::string(z.size) + "\")");
            }
        }
    }
}

}  // namespace
}  // namespace lt
