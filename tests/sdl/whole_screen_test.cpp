// The game on screens of every shape a phone, a tablet or a window has: what the offscreen
// report lists of each screen, its words measured in the game's font, lies inside the screen
// and clear of the phone's insets, and no two visible texts or controls overlap (a control's
// own label excepted), in both languages. What lies under a card or panel that is up (the
// report marks it inactive) is the card's backdrop, not the screen's words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/looptrail_args.h"
#include "app/offscreen.h"
#include "platform/screen_fit.h"
#include "platform/sdl/front_end.h"
#include "presentation/words.h"

namespace lt {
namespace {

using ordered_json = nlohmann::ordered_json;

// Measures the words with the game's font; draws nothing.
class MeasuringSink : public FrameSink {
public:
    MeasuringSink(int width, int height) : frames_(width, height) {}
    bool Ok() const { return frames_.Ok(); }
    Canvas* MeasuringCanvas() override { return &frames_.GetCanvas(); }
    bool Write(const Engine&, const std::string&, std::string*) override { return true; }

private:
    OffscreenFrames frames_;
};

struct Box {
    float x0, y0, x1, y1;
    static Box Of(const ordered_json& rect) {
        const float x = rect[0].get<float>(), y = rect[1].get<float>();
        return {x, y, x + rect[2].get<float>(), y + rect[3].get<float>()};
    }
    bool Overlaps(const Box& o) const {
        constexpr float kTouch = 1.0f;  // edges that meet do not overlap
        return x0 + kTouch < o.x1 && o.x0 + kTouch < x1 && y0 + kTouch < o.y1 && o.y0 + kTouch < y1;
    }
};

struct ScreenCase {
    const char* name;
    int width, height;
    SafeArea safe;
    const char* lang;
};

std::string CaseName(const testing::TestParamInfo<ScreenCase>& info) { return info.param.name; }

class WholeScreen : public testing::TestWithParam<ScreenCase> {};

// A point of the board given on the 1080 x 1920 design screen, where it lies on this screen:
// the board is centred on the screen and drawn at the design column's scale.
std::string BoardPoint(const ScreenCase& c, float x, float y) {
    const ScreenFit fit(LogicalScreenFor({static_cast<float>(c.width), static_cast<float>(c.height)}), c.safe);
    const float k = fit.Scale();
    const int px = static_cast<int>(fit.size.x * 0.5f + (x - 540.0f) * k);
    const int py = static_cast<int>(fit.size.y * 0.5f + (y - 960.0f) * k);
    return std::to_string(px) + "," + std::to_string(py);
}

// Every screen a player meets: the main menu, the level menu, its options and the info panel,
// the achievements, the "more" page, the first level and its tutorial, the covers back to the
// level menu and on to the main menu, the second level's introduction of junctions and its
// pause panel, a round-over panel, a level-complete panel, the house card after it and the
// cover on to the next level, and every other mechanic's card.
TEST_P(WholeScreen, EveryScreenKeepsItsWordsAndControlsInsideAndApart) {
    const ScreenCase& c = GetParam();
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    const std::string safe = std::to_string(static_cast<int>(c.safe.top)) + "," + std::to_string(static_cast<int>(c.safe.bottom));
    const std::vector<std::string> args = {
        "--offscreen", "--size", size, "--safe-area", safe, "--lang", c.lang, "--seed", "3",
        "--shot", "3:main.png", "--press", "3.5:Start", "--shot", "8:menu.png", "--press", "8.5:Options",
        "--shot", "9.5:options.png", "--press", "9.8:InfoButton", "--shot", "10.6:info.png", "--back", "11",
        "--back", "12.7", "--press", "14.5:Achievements", "--shot", "15.5:achievements.png", "--back", "16",
        "--press", "17.5:Level1", "--shot", "21:level.png", "--shot", "24:tutorial.png", "--until", "24.5"};
    // The second level, the first with a junction: its card, then the pause panel.
    const std::vector<std::string> second = {
        "--offscreen", "--size", size, "--safe-area", safe, "--lang", c.lang, "--seed", "3", "--set", "Lvl11=3",
        "--press", "1:Start", "--press", "7:Level2", "--shot", "11.5:card.png", "--press", "12:MechanicCard.Close",
        "--press", "13:Pause", "--shot", "13.6:pause.png", "--until", "14"};
    const std::vector<std::string> base = {"--offscreen", "--size", size, "--safe-area", safe, "--lang", c.lang, "--seed", "3"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> run = base;
        run.insert(run.end(), more.begin(), more.end());
        return run;
    };
    const std::vector<std::string> covers = with({"--press", "1:Start", "--press", "6:TabMore", "--shot", "7:more.png",
                                                  "--press", "7.3:Tab1", "--back", "8.5", "--shot", "9.4:to-main.png",
                                                  "--until", "9.6"});
    // "Two gates" won twice from the level menu, as the offscreen tests win it (seed 1: the
    // second round's view is turned as for a level played before).
    const std::vector<std::string> panels = with(
        {"--seed", "1", "--set", "Lvl111=3", "--press", "1:Start", "--press", "6:Level12", "--tap", "9.5:" + BoardPoint(c, 124, 808),
         "--tap", "11:" + BoardPoint(c, 920, 738), "--shot", "18.5:round-over.png", "--press", "19:Again", "--tap",
         "21.03:" + BoardPoint(c, 654, 1387), "--tap", "22.53:" + BoardPoint(c, 389, 545), "--shot",
         "29.3:level-complete.png", "--shot", "30.6:house-card.png", "--press", "33.5:Close", "--press", "34.4:Next",
         "--shot", "35.5:next-level.png", "--until", "35.6"});
    // The third level is the first after the guided one with spots whose lines take another
    // path; the fifth, the first with stars.
    const std::vector<std::string> third = with(
        {"--set", "Lvl12=3", "--press", "1:Start", "--press", "6:Level3", "--shot", "11:upper-card.png", "--until", "11.1"});
    const std::vector<std::string> fifth = with(
        {"--set", "Lvl14=3", "--press", "1:Start", "--press", "6:Level5", "--shot", "11:star-card.png", "--until", "11.1"});
    const std::vector<std::string> seventh = with(
        {"--set", "Lvl16=3", "--press", "1:Start", "--press", "6:Level7", "--shot", "11:crossed-card.png", "--until", "11.1"});
    const std::vector<std::string> single = with({"--set", "Lvl122=3", "--press", "1:Start", "--wheel",
                                                  "5.5:" + BoardPoint(c, 540, 1000) + ":-8", "--press", "7:Level23",
                                                  "--shot", "12:single-card.png", "--until", "12.1"});
    MeasuringSink sink(c.width, c.height);
    ASSERT_TRUE(sink.Ok());
    std::vector<ordered_json> shots;
    for (const std::vector<std::string>* run : {&args, &second, &covers, &panels, &third, &fifth, &seventh, &single}) {
        LooptrailArgs parsed;
        std::string error;
        ASSERT_TRUE(ParseLooptrailArgs(*run, parsed, error)) << error;
        const OffscreenResult r = RunOffscreen(parsed.offscreen, &sink);
        ASSERT_EQ(r.exitCode, 0) << r.error;
        for (const ordered_json& shot : r.report["shots"]) shots.push_back(shot);
    }
    const Vec2 screen = LogicalScreenFor({static_cast<float>(c.width), static_cast<float>(c.height)});
    ASSERT_EQ(shots.size(), 19u);
    // What each of the later shots must show, so that a script that went astray fails here.
    const Language language = std::string(c.lang) == "tr" ? Language::Turkish : Language::English;
    const struct {
        const char* file;
        const char* name;
        std::string text;  // empty: any
    } shows[] = {{"more.png", "EmailUs.Title", ""},
                 {"to-main.png", "LeavingCover.Name", "looptrail"},
                 {"card.png", "MechanicCard.Line", Say(language, Word::MechanicJunction)},
                 {"round-over.png", "RoundOverHeadline", ""},
                 {"level-complete.png", "LevelCompleteHeadline", ""},
                 {"house-card.png", "Header", ""},
                 {"next-level.png", "NextTitle", ""},
                 {"upper-card.png", "MechanicCard.Line", Say(language, Word::MechanicUpper)},
                 {"star-card.png", "MechanicCard.Line", Say(language, Word::MechanicStar)},
                 {"crossed-card.png", "MechanicCard.Line", Say(language, Word::MechanicCrossed)},
                 {"single-card.png", "MechanicCard.Line", Say(language, Word::MechanicSingle)}};
    for (const auto& expected : shows) {
        bool found = false;
        for (const ordered_json& shot : shots) {
            if (shot["file"].get<std::string>() != expected.file) continue;
            for (const ordered_json& t : shot["texts"]) {
                found |= t["name"].get<std::string>() == expected.name &&
                         (expected.text.empty() || t["text"].get<std::string>() == expected.text);
            }
        }
        EXPECT_TRUE(found) << expected.file << " at " << size << " shows no " << expected.name << " " << expected.text;
    }
    for (const ordered_json& shot : shots) {
        const std::string where = shot["file"].get<std::string>() + " at " + size;
        struct Item {
            std::string name;
            std::string of;  // the button a text is the label of
            Box box;
        };
        std::vector<Item> items;
        for (const ordered_json& b : shot["buttons"]) {
            if (!b["visible"].get<bool>() || b.contains("inactive")) continue;
            // A level's tile cut by its list: the part that shows.
            items.push_back({b["name"].get<std::string>(), "", Box::Of(b.contains("shown") ? b["shown"] : b["rect"])});
        }
        for (const ordered_json& t : shot["texts"]) {
            if (t.contains("inactive")) continue;  // under a card that is up
            items.push_back({t["name"].get<std::string>() + " \"" + t["text"].get<std::string>() + "\"",
                             t.contains("of") ? t["of"].get<std::string>() : "", Box::Of(t["rect"])});
        }
        EXPECT_GE(items.size(), 2u) << where;
        constexpr float kSlack = 0.5f;
        for (const Item& i : items) {
            EXPECT_TRUE(i.box.x0 >= -kSlack && i.box.x1 <= screen.x + kSlack && i.box.y0 >= c.safe.top - kSlack &&
                        i.box.y1 <= screen.y - c.safe.bottom + kSlack)
                << where << ": " << i.name << " lies at " << i.box.x0 << "," << i.box.y0 << " to " << i.box.x1 << ","
                << i.box.y1 << ", outside the screen or under its insets";
        }
        for (size_t a = 0; a < items.size(); ++a) {
            for (size_t b = a + 1; b < items.size(); ++b) {
                const Item& p = items[a];
                const Item& q = items[b];
                const bool label = (!p.of.empty() && q.name == p.of) || (!q.of.empty() && p.name == q.of);
                if (label) continue;
                EXPECT_FALSE(p.box.Overlaps(q.box)) << where << ": " << p.name << " overlaps " << q.name;
            }
        }
    }
}

// The level menu's list uses the room it gets: four columns on a phone, six on a tablet and in
// a window, and a whole pack in view, each tile whole and none cut by the list, at each size.
struct GridCase {
    const char* name;
    int width, height;
    size_t columns;
};

class LevelGrid : public testing::TestWithParam<GridCase> {};

TEST_P(LevelGrid, ShowsAWholePackInAsManyColumnsAsFit) {
    const GridCase& c = GetParam();
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    const std::vector<std::string> run = {"--offscreen", "--size", size, "--seed", "3", "--press", "3.5:Start",
                                          "--shot", "8:menu.png", "--until", "8.1"};
    MeasuringSink sink(c.width, c.height);
    ASSERT_TRUE(sink.Ok());
    LooptrailArgs parsed;
    std::string error;
    ASSERT_TRUE(ParseLooptrailArgs(run, parsed, error)) << error;
    const OffscreenResult r = RunOffscreen(parsed.offscreen, &sink);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    ASSERT_EQ(r.report["shots"].size(), 1u);
    const Vec2 screen = LogicalScreenFor({static_cast<float>(c.width), static_cast<float>(c.height)});
    std::vector<float> columns;
    int tiles = 0;
    for (const ordered_json& b : r.report["shots"][0]["buttons"]) {
        const std::string name = b["name"].get<std::string>();
        if (name.rfind("Level", 0) != 0 || name.size() > 7 || !b["visible"].get<bool>()) continue;
        ++tiles;
        EXPECT_FALSE(b.contains("shown")) << name << " at " << size << " is cut by its list";
        const Box box = Box::Of(b["rect"]);
        EXPECT_TRUE(box.x0 >= 0.0f && box.x1 <= screen.x && box.y0 >= 0.0f && box.y1 <= screen.y) << name << " at " << size;
        const float x = std::round(box.x0);
        if (std::find(columns.begin(), columns.end(), x) == columns.end()) columns.push_back(x);
    }
    EXPECT_EQ(tiles, 24) << "the whole first pack in view at " << size;
    EXPECT_EQ(columns.size(), c.columns) << size;
}

INSTANTIATE_TEST_SUITE_P(Shapes, LevelGrid,
                         testing::Values(GridCase{"Phone412x915", 412, 915, 4}, GridCase{"Phone1080x2400", 1080, 2400, 4},
                                         GridCase{"Tablet1536x2048", 1536, 2048, 6},
                                         GridCase{"Window1920x1080", 1920, 1080, 6}),
                         [](const testing::TestParamInfo<GridCase>& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Shapes, WholeScreen,
    testing::Values(ScreenCase{"Phone412x915English", 412, 915, {}, "en"},
                    ScreenCase{"Phone412x915Turkish", 412, 915, {}, "tr"},
                    ScreenCase{"Phone1080x2400WithInsets", 1080, 2400, {110.0f, 70.0f}, "en"},
                    ScreenCase{"Phone1080x2400TurkishWithInsets", 1080, 2400, {110.0f, 70.0f}, "tr"},
                    ScreenCase{"Tablet1536x2048", 1536, 2048, {}, "en"},
                    ScreenCase{"Tablet1536x2048Turkish", 1536, 2048, {40.0f, 40.0f}, "tr"},
                    ScreenCase{"Window1920x1080", 1920, 1080, {}, "en"},
                    ScreenCase{"Window1920x1080Turkish", 1920, 1080, {}, "tr"}),
    CaseName);

}  // namespace
}  // namespace lt
