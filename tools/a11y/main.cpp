// looptrail-a11y: walks every screen of the game in a scripted offscreen tour and checks what
// it shows (tools/a11y/checks.h): contrast, target sizes, colour never the only cue, and
// flashing; then prints a table of the checks (screens passed, worst case) and every miss.
//
//   looptrail-a11y LOOPTRAIL [--levels DIR] [--keep DIR] [--vision DIR] [--quick] [--strict-levels]
//                  [--text normal|larger|both]
//   looptrail-a11y --check REPORT.json
//
// The tour runs LOOPTRAIL (the game's program) offscreen in English and Turkish, at 412x915
// and 1080x1920, with the player's larger text off and on (--text picks one): the main menu, each page of the level menu, the options and the info panel,
// the achievements, the first level's tutorial, a round at placement and running, its result,
// a round paused, the house card, and the level editor's screens (the board and its tools, the
// title's keys, the check, the player's own levels and the question before deleting one).
// --quick walks one language at one size. --check reads one offscreen report and its frames instead of the tour. The level files' spots (tap areas and
// spacing) are listed; with --strict-levels a miss there fails too. --vision DIR writes the
// round and the level menu as protanopia, deuteranopia, tritanopia and greyscale see them. Exits 1 on any miss, 2 on
// bad arguments or a run that fails.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "levels/level_loader.h"
#include "levels/menu_order.h"
#include "menus/level_editor.h"
#include "platform/sdl/offscreen.h"
#include "presentation/palette.h"
#include "tools/a11y/checks.h"

namespace lt::a11y {
namespace {

namespace fs = std::filesystem;

Rgb FromColor(Color c) { return {c.r * 255.0, c.g * 255.0, c.b * 255.0}; }

std::string Number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", v);
    return buffer;
}

// One offscreen run of the tour: its command line after the program, and names for its shots.
struct Run {
    std::string name;
    std::vector<std::string> args;
    std::vector<std::pair<double, std::string>> shots;  // time, screen name
    std::vector<std::pair<double, double>> flashWindows;  // frames every 1/15 s between these times
};

int RunProgram(const std::string& program, const std::vector<std::string>& args, const fs::path& log) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::FILE* out = std::freopen(log.c_str(), "w", stderr);
        (void)out;
        std::FILE* none = std::freopen("/dev/null", "w", stdout);
        (void)none;
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The screen point of a world point in a level (its camera: the design column's height of
// 1920 is twice the camera's size, and the board is centred on the screen, 1080 logical pixels
// wide and as tall as the output's shape makes it).
std::string ScreenPoint(Vec3 world, double cameraSize, const std::string& size) {
    int w = 1080, h = 1920;
    if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w <= 0) w = 1080, h = 1920;
    const double middle = std::round(1080.0 * h / w) * 0.5;
    const double k = 960.0 / cameraSize;
    return Number(540.0 + world.x * k) + "," + Number(middle - world.y * k);
}

std::vector<Run> Tour(const std::string& lang, const std::string& size, bool larger, const LevelData* round) {
    std::vector<Run> runs;
    std::vector<std::string> common = {"--size", size, "--lang", lang, "--seed", "3"};
    if (larger) common.insert(common.end(), {"--set", "LargerText=1"});
    // The menus: main menu, every page, options, info, achievements, the first level's
    // tutorial and the house card when the menu is left for a round.
    {
        Run r;
        r.name = "menus";
        r.args = common;
        auto press = [&](double t, const char* name) {
            r.args.push_back("--press");
            r.args.push_back(Number(t) + ":" + name);
        };
        r.shots = {{3.0, "main menu"}, {8.0, "level menu page 1"}, {9.5, "level menu page 2"}, {11.0, "level menu page 3"},
                   {12.5, "level menu more page"}, {15.0, "options"}, {16.5, "how to play"}, {19.0, "achievements"},
                   {25.0, "tutorial"}};
        press(3.5, "Start");
        press(8.5, "Tab2");
        press(10.0, "Tab3");
        press(11.5, "TabMore");
        press(13.0, "Tab1");
        press(14.0, "Options");
        press(15.5, "InfoButton");
        press(17.0, "CloseInfo");
        press(17.5, "CloseOptions");
        press(18.0, "Achievements");
        r.args.push_back("--back");
        r.args.push_back("19.5");
        press(21.0, "Level1");
        r.args.insert(r.args.end(), {"--until", "26"});
        r.flashWindows = {{2.0, 8.0}};
        runs.push_back(std::move(r));
    }
    {
        // The level editor, as a player makes a level: the empty board, a loop tapped out
        // corner by corner, spots put on it, the corners tool with the loop's roles, the
        // title's keys, the check under way; then the player's own levels and the question
        // before one is deleted.
        Run r;
        r.name = "editor";
        r.args = common;
        r.args.insert(r.args.end(), {"--set", "s=3", "--press", "3.5:Start", "--press", "8.5:TabMore", "--press", "9.5:MakeLevel"});
        int w = 1080, h = 1920;
        if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) w = 1080, h = 1920;
        const ScreenFit fit(LogicalScreenFor({static_cast<float>(w), static_cast<float>(h)}));
        double t = 11.0;
        const auto tap = [&](Vec2 world) {
            const Vec2 at = EditorBoardPoint(fit, world);
            r.args.push_back("--tap");
            r.args.push_back(Number(t) + ":" + Number(at.x) + "," + Number(at.y));
            t += 0.25;
        };
        const auto press = [&](const char* name, double wait) {
            r.args.push_back("--press");
            r.args.push_back(Number(t) + ":" + name);
            t += wait;
        };
        r.shots.push_back({10.8, "editor"});
        for (int i = 0; i <= 8; ++i) {
            const float a = 2.0f * kPi * static_cast<float>(i % 8) / 8.0f;
            tap({2.3f * std::sin(a), 2.3f * std::cos(a)});
        }
        r.shots.push_back({t + 0.2, "editor with a loop"});
        t += 0.4;
        press("Tool3", 0.4);
        for (int i = 0; i < 4; ++i) {
            const float a = 2.0f * kPi * static_cast<float>(i) / 4.0f;
            tap({2.3f * std::sin(a), 2.3f * std::cos(a)});
        }
        r.shots.push_back({t + 0.2, "editor spot tool"});
        t += 0.4;
        press("Tool1", 0.5);
        r.shots.push_back({t, "editor corners tool"});
        t += 0.2;
        press("TitleButton", 0.7);
        r.shots.push_back({t, "editor title keys"});
        t += 0.2;
        press("TitleDone", 0.5);
        press("Check", 0.3);
        r.shots.push_back({t, "editor check"});
        t += 0.2;
        press("CancelCheck", 0.5);
        press("Back", 1.2);
        r.shots.push_back({t, "my levels"});
        t += 0.2;
        press("Row1.Delete", 0.6);
        r.shots.push_back({t, "my levels delete"});
        t += 0.2;
        r.args.insert(r.args.end(), {"--until", Number(t + 0.3)});
        runs.push_back(std::move(r));
    }
    if (round != nullptr) {
        // A round of the second level, the first one played alone: its intro, placement, the
        // lines running and the result, then the menu it leaves for (with the house card).
        Run r;
        r.name = "round";
        r.args = common;
        r.args.insert(r.args.end(), {"--set", "Lvl11=3", "--set", "tutos=1", "--set", "tutot=1", "--set", "Ads=1"});
        // The second level introduces junctions: its card first, closed, then the round.
        r.args.insert(r.args.end(), {"--press", "3.5:Start", "--press", "8.5:Level2", "--press", "11.8:MechanicCard.Close"});
        // Every spot in turn: the first free one takes white's dot, the rest are taps on
        // taken spots or a round already running.
        double t = 14.0;
        for (const LevelSpot& s : round->spots) {
            r.args.push_back("--tap");
            r.args.push_back(Number(t) + ":" + ScreenPoint(s.position, round->cameraSize, size));
            t += 0.2;
        }
        r.shots = {{11.5, "mechanic card"}, {12.2, "round intro"}, {12.9, "round paused"}, {13.5, "round at placement"},
                   {15.8, "round running"}, {21.0, "round result"}};
        r.args.insert(r.args.end(), {"--press", "12.6:Pause", "--press", "13.1:Resume", "--until", "22"});
        r.flashWindows = {{9.0, 22.0}};
        runs.push_back(std::move(r));
    }
    return runs;
}

CheckResult Named(const char* name) {
    CheckResult r;
    r.name = name;
    return r;
}

struct Checks {
    CheckResult contrast = Named("text contrast");
    CheckResult targets = Named("target size");
    CheckResult fit = Named("text fits");
    CheckResult flashes = Named("flashing (3 a second)");
    CheckResult marks = Named("marks against the board");
    CheckResult vision = Named("colour not the only cue");
    CheckResult spots = Named("spot taps (level set)");
};

// A picture written as a PNG of stored (uncompressed) deflate blocks: plain to write, and
// only for looking at.
bool WritePlainPng(const std::string& file, const Picture& p) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < p.height; ++y) {
        raw.push_back(0);  // no filter
        const auto row = p.rgba.begin() + static_cast<std::ptrdiff_t>(y) * p.width * 4;
        raw.insert(raw.end(), row, row + p.width * 4);
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    uint32_t a = 1, b = 0;
    for (const uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        z.push_back(at + n >= raw.size() ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n & 0xff));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n & 0xff));
        z.push_back(static_cast<uint8_t>((~n >> 8) & 0xff));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        if (n == 0) break;
    }
    const uint32_t adler = (b << 16) | a;
    for (int s = 24; s >= 0; s -= 8) z.push_back(static_cast<uint8_t>(adler >> s));
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto be32 = [&](std::vector<uint8_t>& v, uint32_t x) {
        for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
    };
    const auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        be32(out, static_cast<uint32_t>(data.size()));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        uint32_t crc = 0xffffffffu;
        for (const uint8_t c : body) {
            crc ^= c;
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        out.insert(out.end(), body.begin(), body.end());
        be32(out, crc ^ 0xffffffffu);
    };
    std::vector<uint8_t> header;
    be32(header, static_cast<uint32_t>(p.width));
    be32(header, static_cast<uint32_t>(p.height));
    header.insert(header.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", z);
    chunk("IEND", {});
    std::ofstream f(file, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(f);
}

// The frame as someone with the given colour vision sees it.
Picture Simulated(const Picture& p, Vision v) {
    Picture out = p;
    for (size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
        const Rgb c = Simulate({double(p.rgba[i]), double(p.rgba[i + 1]), double(p.rgba[i + 2])}, v);
        out.rgba[i] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0, 255.0)));
        out.rgba[i + 1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0, 255.0)));
        out.rgba[i + 2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0, 255.0)));
    }
    return out;
}

bool ReadFrame(const std::string& file, Picture& picture, std::string& error) {
    PngImage png;
    if (!ReadPng(file, &png, &error)) return false;
    picture.width = png.width;
    picture.height = png.height;
    picture.rgba = std::move(png.rgba);
    return true;
}

// Checks the shots of one report: each named shot's texts and targets, and the frames of each
// flash window for flashing.
std::string visionShots;  // --vision DIR: where the simulated frames go

bool CheckReport(const fs::path& reportFile, const std::map<std::string, std::string>& names, const std::string& label,
                 Checks& checks) {
    std::ifstream in(reportFile);
    nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
    if (report.is_discarded() || !report.contains("shots")) {
        std::fprintf(stderr, "looptrail-a11y: %s: not an offscreen report\n", reportFile.c_str());
        return false;
    }
    std::vector<Picture> flashFrames;
    std::vector<double> flashTimes;
    for (const nlohmann::json& shot : report["shots"]) {
        const std::string file = shot.at("file").get<std::string>();
        Picture frame;
        std::string error;
        if (!ReadFrame(file, frame, error)) {
            std::fprintf(stderr, "looptrail-a11y: %s\n", error.c_str());
            return false;
        }
        const auto named = names.find(fs::path(file).filename().string());
        if (named == names.end() || named->second.empty()) {
            flashTimes.push_back(shot.at("time").get<double>());
            flashFrames.push_back(std::move(frame));
            continue;
        }
        const std::string screen = label + named->second;
        if (!visionShots.empty() && (named->second == "round at placement" || named->second == "level menu page 1")) {
            // The round and the level menu as each colour vision sees them, to look at.
            for (const Vision v : {Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia, Vision::Greyscale}) {
                const fs::path out = fs::path(visionShots) / (fs::path(file).stem().string() + "-" + VisionName(v) + ".png");
                if (!WritePlainPng(out.string(), Simulated(frame, v))) {
                    std::fprintf(stderr, "looptrail-a11y: cannot write %s\n", out.c_str());
                }
            }
        }
        CheckTexts(screen, shot, frame, checks.contrast);
        CheckTargets(screen, shot, checks.targets);
        CheckTextFit(screen, shot, checks.fit);
    }
    if (!flashFrames.empty()) {
        std::vector<TimedFrame> frames;
        for (size_t i = 0; i < flashFrames.size(); ++i) frames.push_back({flashTimes[i], &flashFrames[i]});
        CheckFlashes(label + "recorded frames", frames, checks.flashes);
    }
    return true;
}

// The marks a player needs, as the level screen draws them.
void CheckPalette(Checks& checks) {
    const Mark spot{"spot ring", FromColor(palette::kSpot), 1.0, "spot"};
    const Mark other{"spot ring (to another loop)", FromColor(palette::kSpot), 1.0, "spot_other"};
    const Mark upper{"upper floor spot", FromColor(palette::kSpotUpper), 1.0, "spot_upper"};
    const Mark blocked{"blocked spot", FromColor(palette::kBlocked), 1.0, "spot_blocked"};
    const Mark path{"path", FromColor(palette::kGuide), palette::kGuide.a, "path"};
    const Mark junction{"junction", FromColor(palette::kJunction), palette::kJunction.a, "junction"};
    const Mark star{"star", FromColor(palette::kStar), 1.0, "star"};
    const Mark white{"white line", FromColor(palette::kWhiteTrail), 0.95, "line"};
    const Mark black{"black line", FromColor(palette::kBlackTrail), 0.95, "line"};
    const Mark whiteDot{"white dot", FromColor(palette::kWhite), 1.0, "dot"};
    const Mark blackDot{"black dot", FromColor(palette::kBlack), 1.0, "dot"};
    const Mark whiteRing{"white result ring", FromColor(palette::kWhite), 1.0, "result"};
    const Mark blackRing{"black result ring", FromColor(palette::kBlack), 1.0, "result"};
    const Mark focus{"focus ring", FromColor(palette::kFocus), 1.0, "focus"};
    CheckMarks({spot, other, upper, blocked, path, junction, star, white, black, whiteDot, blackDot, whiteRing, blackRing, focus},
               {FromColor(palette::kBoard), FromColor(palette::kBoardLight)}, checks.marks);
    // The focus ring's inner band on the menus' light grounds.
    CheckMarks({Mark{"focus ring (inner band)", FromColor(palette::kFocusInk), 1.0, "focus"}},
               {FromColor(palette::kMenuLight), FromColor(palette::kCard), FromColor(palette::kWhite)}, checks.marks);
    const Rgb board = FromColor(palette::kBoard);
    const Rgb menu = FromColor(palette::kMenuLight);
    const Mark locked{"locked tile", FromColor(palette::kTileLocked), 1.0, "lock"};
    const Mark done{"completed tile", FromColor(palette::kTileDone), 1.0, "done"};
    const Mark next{"next tile", FromColor(palette::kTileNext), 1.0, "next_mark"};
    // The level tiles' marks on the tile they are drawn on: which level is next, done or locked.
    CheckMarks({locked, done, next}, {FromColor(palette::kWhite)}, checks.marks);
    CheckColourVision({{spot, upper, board},
                       {spot, blocked, board},
                       {upper, blocked, board},
                       {spot, other, board},
                       {white, black, board},
                       {whiteDot, blackDot, board},
                       {Mark{"white junction", FromColor(palette::kWhite), 0.8, "junction"},
                        Mark{"black junction", FromColor(palette::kBlack), 0.8, "junction"}, board},
                       {locked, done, menu},
                       {locked, next, menu},
                       {done, next, menu}},
                      checks.vision);
}

void CheckLevelSpots(const std::string& dir, Checks& checks) {
    const LevelSetLoad set = LoadLevelDir(dir);
    for (const LevelData& level : set.levels) {
        const double k = 960.0 / level.cameraSize;
        std::vector<SpotPlace> spots;
        for (const LevelSpot& s : level.spots) {
            spots.push_back({s.name, s.position.x * k, s.position.y * k, s.size.x * k, s.size.y * k, s.layer == "Floor2"});
        }
        CheckSpots(level.key, spots, checks.spots);
    }
}

int Main(int argc, char** argv) {
    std::string program;
    std::string keep;
    std::string levels = "levels/data";
    std::string checkReport;
    bool quick = false;
    bool strictLevels = false;
    std::string text = "both";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--keep" || a == "--levels" || a == "--check" || a == "--vision") && i + 1 < argc) {
            (a == "--keep" ? keep : a == "--levels" ? levels : a == "--vision" ? visionShots : checkReport) = argv[++i];
        } else if (a == "--text" && i + 1 < argc) {
            text = argv[++i];
            if (text != "normal" && text != "larger" && text != "both") {
                std::fprintf(stderr, "looptrail-a11y: --text takes normal, larger or both, not %s\n", text.c_str());
                return 2;
            }
        } else if (a == "--quick") {
            quick = true;
        } else if (a == "--strict-levels") {
            strictLevels = true;
        } else if (a.rfind("--", 0) == 0 || !program.empty()) {
            std::fprintf(stderr, "looptrail-a11y: unknown argument %s\n", a.c_str());
            return 2;
        } else {
            program = a;
        }
    }
    Checks checks;
    if (!checkReport.empty()) {
        // One report: every shot is a screen; the frames are checked for flashing too.
        std::ifstream in(checkReport);
        const nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
        if (report.is_discarded() || !report.contains("shots")) {
            std::fprintf(stderr, "looptrail-a11y: %s: not an offscreen report\n", checkReport.c_str());
            return 2;
        }
        std::vector<Picture> frames;
        std::vector<TimedFrame> timed;
        frames.reserve(report["shots"].size());
        for (const nlohmann::json& shot : report["shots"]) {
            Picture frame;
            std::string error;
            if (!ReadFrame(shot.at("file").get<std::string>(), frame, error)) {
                std::fprintf(stderr, "looptrail-a11y: %s\n", error.c_str());
                return 2;
            }
            const std::string screen = fs::path(shot.at("file").get<std::string>()).filename().string();
            CheckTexts(screen, shot, frame, checks.contrast);
            CheckTargets(screen, shot, checks.targets);
            CheckTextFit(screen, shot, checks.fit);
            frames.push_back(std::move(frame));
            timed.push_back({shot.at("time").get<double>(), &frames.back()});
        }
        CheckFlashes("recorded frames", timed, checks.flashes);
        const std::vector<CheckResult> all = {checks.contrast, checks.targets, checks.fit, checks.flashes};
        std::fputs(Table(all).c_str(), stdout);
        for (const CheckResult& r : all) {
            if (!r.misses.empty()) return 1;
        }
        return 0;
    }
    if (program.empty()) {
        std::fprintf(stderr, "usage: looptrail-a11y LOOPTRAIL [--levels DIR] [--keep DIR] [--quick] [--strict-levels]\n"
                             "       looptrail-a11y --check REPORT.json\n");
        return 2;
    }
    const fs::path dir = keep.empty() ? fs::temp_directory_path() / ("looptrail-a11y-" + std::to_string(getpid())) : fs::path(keep);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "looptrail-a11y: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
        return 2;
    }
    // The round: the second level of the menu order.
    std::optional<LevelData> round;
    {
        const LevelSetLoad set = LoadLevelDir(levels);
        for (const LevelData& l : set.levels) {
            if (l.key == "Lvl12") round = l;
        }
    }
    const std::vector<std::string> langs = quick ? std::vector<std::string>{"tr"} : std::vector<std::string>{"en", "tr"};
    const std::vector<std::string> sizes =
        quick ? std::vector<std::string>{"412x915"} : std::vector<std::string>{"412x915", "1080x1920"};
    std::vector<bool> textSizes;
    if (text != "larger") textSizes.push_back(false);
    if (text != "normal") textSizes.push_back(true);
    bool ok = true;
    for (const bool larger : textSizes) {
    for (const std::string& lang : langs) {
        for (const std::string& size : sizes) {
            for (Run& run : Tour(lang, size, larger, round ? &*round : nullptr)) {
                const std::string stem = lang + "-" + size + (larger ? "-larger" : "") + "-" + run.name;
                std::map<std::string, std::string> names;
                int n = 0;
                auto shoot = [&](double t, const std::string& name) {
                    const std::string file = stem + "-" + std::to_string(n++) + ".png";
                    names[file] = name;
                    run.args.push_back("--shot");
                    run.args.push_back(Number(t) + ":" + (dir / file).string());
                };
                for (const auto& [t, name] : run.shots) shoot(t, name);
                // Flashing does not depend on the frame's size or the text's: the frames of the
                // phone's size alone, with the text as it comes.
                if (size != sizes.front() || (larger && textSizes.size() > 1)) run.flashWindows.clear();
                for (const auto& [from, to] : run.flashWindows) {
                    for (double t = from; t < to; t += 1.0 / 15.0) shoot(t, "");
                }
                const fs::path report = dir / (stem + ".json");
                run.args.insert(run.args.begin(), "--offscreen");
                run.args.push_back("--report");
                run.args.push_back(report.string());
                const int code = RunProgram(program, run.args, dir / (stem + ".stderr"));
                if (code != 0) {
                    std::fprintf(stderr, "looptrail-a11y: the %s run ended with %d (see %s)\n", stem.c_str(), code,
                                 (dir / (stem + ".stderr")).c_str());
                    return 2;
                }
                ok = CheckReport(report, names, lang + " " + size + (larger ? " larger text " : " "), checks) && ok;
                // The frames are many; only a kept folder keeps them.
                if (keep.empty()) {
                    for (const auto& [file, name] : names) fs::remove(dir / file, ec);
                }
            }
        }
    }
    }
    if (keep.empty()) fs::remove_all(dir, ec);
    if (!ok) return 2;
    CheckPalette(checks);
    CheckLevelSpots(levels, checks);
    const std::vector<CheckResult> all = {checks.contrast, checks.targets, checks.fit, checks.marks, checks.vision, checks.flashes,
                                          checks.spots};
    std::fputs(Table(all).c_str(), stdout);
    bool missed = false;
    for (const CheckResult& r : all) {
        if (&r == &all.back() && !strictLevels) continue;
        missed = missed || !r.misses.empty();
    }
    return missed ? 1 : 0;
}

}  // namespace
}  // namespace lt::a11y

int main(int argc, char** argv) { return lt::a11y::Main(argc, argv); }
