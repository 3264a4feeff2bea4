// The level editor on every shape of screen the game runs on, upright phones to desktop
// windows: its controls stay clear of each other, of the words under the board and of the board
// itself, every text stays whole on the screen and in its control, every control is as large
// as the game's least target at that screen's scale, and the board is never smaller than on
// the design column. Measured from what the game draws (the offscreen report of real frames),
// with the loader's longest kind of words on the screen: a spot put off its loop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "menus/level_editor.h"
#include "platform/screen_fit.h"
#include "tests/run_program.h"
#include "tools/a11y/checks.h"

namespace lt {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Shape {
    const char* name;
    int width, height;
    bool largerText;
};
void PrintTo(const Shape& shape, std::ostream* os) { *os << shape.name; }

struct Box {
    double x, y, w, h;
    bool Overlaps(const Box& o, double slack = 0.5) const {
        return std::min(x + w, o.x + o.w) - std::max(x, o.x) > slack && std::min(y + h, o.y + o.h) - std::max(y, o.y) > slack;
    }
};
Box BoxOf(const json& rect) { return {rect[0].get<double>(), rect[1].get<double>(), rect[2].get<double>(), rect[3].get<double>()}; }

class EditorLayoutOn : public testing::TestWithParam<Shape> {};

TEST_P(EditorLayoutOn, NothingOverlapsAndTheBoardIsAsLargeAsTheColumnsAtLeast) {
    const Shape shape = GetParam();
    const std::string size = std::to_string(shape.width) + "x" + std::to_string(shape.height);
    const fs::path dir = fs::temp_directory_path() / ("looptrail-editor-layout-" + std::string(shape.name) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const ScreenFit fit(LogicalScreenFor({static_cast<float>(shape.width), static_cast<float>(shape.height)}));
    const Vec2 offLoop = EditorBoardPoint(fit, {0.2f, 0.3f});
    std::vector<std::string> args = {"--offscreen", "--until", "15", "--size", size, "--prefs", (dir / "save.json").string(),
                                      "--set", "s=3", "--set", "LangState=1", "--press", "3:Start", "--press", "9:MyLevels",
                                      "--press", "10:Template4", "--press", "11:Tool3",
                                      "--tap", "11.5:" + std::to_string(offLoop.x) + "," + std::to_string(offLoop.y),
                                      "--shot", "12.5:" + (dir / "spot.png").string(), "--press", "13:Tool1",
                                      "--shot", "13.6:" + (dir / "corners.png").string(), "--report", (dir / "report.json").string()};
    if (shape.largerText) args.insert(args.end(), {"--set", "LargerText=1"});
    ProgramOptions options;
    options.setEnv = {{"XDG_DATA_HOME", dir.string()}, {"SDL_AUDIODRIVER", "dummy"}};
    options.killAfter = 120.0;
    const ProgramRun run = RunProgram(LOOPTRAIL_GAME_PATH, args, dir / "stderr.txt", options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json r = json::parse(ReadWholeFile(dir / "report.json"));
    for (const json& p : r["presses"]) EXPECT_TRUE(p["found"].get<bool>()) << p.dump();
    ASSERT_EQ(r["shots"].size(), 2u);

    // The board's play area on the screen, and the least a control may measure there.
    const EditorLayout layout = LayOutEditor(fit);
    const Vec2 corner = EditorBoardPoint(fit, {-3.72f, 3.72f});
    const double side = 2.0 * 3.72 * layout.scale * fit.Scale();
    const Box board{corner.x, corner.y, side, side};
    EXPECT_GE(layout.scale, 112.0f) << "the board is smaller than on the design column";
    const double least = 136.0 * fit.Scale();

    bool sawProblem = false;
    for (const json& shot : r["shots"]) {
        const std::string screen = shot["file"].get<std::string>();
        std::vector<std::pair<std::string, Box>> live;
        for (const json& b : shot["buttons"]) {
            if (!b.value("visible", true) || b.value("inactive", false)) continue;
            const std::string name = b["name"].get<std::string>();
            const Box box = BoxOf(b["rect"]);
            EXPECT_GE(std::min(box.w, box.h), least - 0.5) << screen << ": " << name << " is smaller than a finger needs";
            EXPECT_TRUE(box.x >= -0.5 && box.y >= -0.5 && box.x + box.w <= fit.size.x + 0.5 && box.y + box.h <= fit.size.y + 0.5)
                << screen << ": " << name << " runs off the screen";
            EXPECT_FALSE(box.Overlaps(board)) << screen << ": " << name << " lies over the board";
            for (const auto& [other, otherBox] : live) EXPECT_FALSE(box.Overlaps(otherBox)) << screen << ": " << name << " / " << other;
            live.emplace_back(name, box);
        }
        for (const json& t : shot["texts"]) {
            if (t.value("inactive", false)) continue;
            const std::string name = t["name"].get<std::string>();
            if (name == "Problem") sawProblem = true;
            if (!t.value("of", std::string()).empty()) continue;
            EXPECT_FALSE(BoxOf(t["rect"]).Overlaps(board, a11y::kTextSlack)) << screen << ": " << name << " lies over the board";
        }
        // Every text whole on the screen, inside its control, clear of the others and of every
        // control it does not label.
        a11y::CheckResult fits;
        a11y::CheckTextFit(screen, shot, fits);
        for (const a11y::Miss& m : fits.misses) ADD_FAILURE() << m.screen << ": " << m.element << " " << m.detail;
    }
    EXPECT_TRUE(sawProblem) << "the loader's words were not on the screen";
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, EditorLayoutOn,
    testing::Values(Shape{"Phone412x915", 412, 915, false}, Shape{"Phone540x960", 540, 960, false},
                    Shape{"Phone540x960LargerText", 540, 960, true}, Shape{"Phone720x1600", 720, 1600, false},
                    Shape{"Phone1080x2340", 1080, 2340, false}, Shape{"Tablet1536x2048", 1536, 2048, false},
                    Shape{"Window1920x1080", 1920, 1080, false}, Shape{"Window1920x1080LargerText", 1920, 1080, true},
                    Shape{"Window1280x720", 1280, 720, false}, Shape{"Window1920x1200", 1920, 1200, false},
                    Shape{"Tablet2048x1536", 2048, 1536, false}, Shape{"Square1000x1000", 1000, 1000, false}),
    [](const testing::TestParamInfo<Shape>& shown) { return std::string(shown.param.name); });

}  // namespace
}  // namespace lt
