// looptrail: the game in a window, one frame of it written to a PNG file, or a scripted
// offscreen run of the whole game with a JSON report (see LooptrailUsage, and the README).
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/cli.h"
#include "app/game.h"
#include "app/looptrail_args.h"
#include "app/offscreen.h"
#include "app/scripted_finger.h"
#include "levels/level_dir.h"
#include "levels/level_loader.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/text.h"
#include "platform/sdl/front_end.h"
#include "presentation/palette.h"

namespace lt {
namespace {

// Every size the command line takes can be drawn offscreen.
static_assert(kMaxPictureSide <= OffscreenFrames::kMaxSide);

// The window's first frame, before the game is built: the boot scene's backdrop behind the
// logo, which the game's first drawn frame shows.
const Color kOpeningColor = palette::kBoardDeep;

// Lends OffscreenFrames to RunOffscreen as its FrameSink: the canvas that measures the texts
// belongs to the same object that draws the shots. Ok() has to be asked before use; on false,
// Error() tells why.
class PngFrames : public FrameSink {
public:
    PngFrames(int width, int height) : frames_(width, height) {}
    bool Ok() const { return frames_.Ok(); }
    const std::string& Error() const { return frames_.Error(); }
    Canvas* MeasuringCanvas() override { return &frames_.GetCanvas(); }
    bool Write(const Engine& engine, const std::string& file, std::string* error) override {
        return frames_.Shoot(engine, file, error);
    }

private:
    OffscreenFrames frames_;
};

int RunOffscreenMode(const LooptrailArgs& args) {
    // Stays null when no shots are asked for, so such a run needs no drawing surface and
    // RunOffscreen gets a null sink.
    std::unique_ptr<PngFrames> frames;
    if (!args.offscreen.shots.empty()) {
        frames = std::make_unique<PngFrames>(args.offscreen.width, args.offscreen.height);
        if (!frames->Ok()) {
            std::fprintf(stderr, "looptrail: cannot draw offscreen: %s\n", frames->Error().c_str());
            return 1;
        }
    }
    const OffscreenResult result = RunOffscreen(args.offscreen, frames.get());
    // The report is filled only on success, so a failed run writes none and passes its exit code
    // on.
    if (result.exitCode != 0) {
        std::fprintf(stderr, "looptrail: %s\n", SanitizeUtf8(result.error).c_str());
        return result.exitCode;
    }
    // Device names and file names come from the command line: a stray byte is replaced, never an abort.
    const std::string text = result.report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    if (!args.offscreen.reportFile) {
        // This function's messages go to stderr, so they do not mix with the report on standard
        // output.
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    const std::string& file = *args.offscreen.reportFile;
    std::string why;
    if (!WriteFileAtomically(file, text, why)) {
        std::fprintf(stderr, "looptrail: cannot write the report %s: %s\n", SanitizeUtf8(file).c_str(),
                     SanitizeUtf8(why).c_str());
        return 1;
    }
    return 0;
}

int RunScreenshotMode(const LooptrailArgs& args) {
    // A screenshot never touches the player's save unless it is asked to.
    std::unique_ptr<PrefStore> prefs =
        args.prefsFile ? std::make_unique<PrefStore>(*args.prefsFile) : std::make_unique<PrefStore>();
    std::string error;
    if (!cli::ApplySettings(args.sets, *prefs, error)) {
        std::fprintf(stderr, "looptrail: %s\n", SanitizeUtf8(error).c_str());
        return 2;
    }
    GameConfig config;
    config.prefs = prefs.get();
    config.seed = args.seed.value_or(1);
    config.device = DesktopDevice();
    std::unique_ptr<Game> game = Game::Create(config, error);
    if (!game) {
        std::fprintf(stderr, "looptrail: %s\n", SanitizeUtf8(error).c_str());
        return 3;
    }
    game->GetEngine().SetScreenSize(
        LogicalScreenFor({static_cast<float>(args.width), static_cast<float>(args.height)}));
    if (args.levelFile) {
        const LevelLoad load = LoadLevelFile(*args.levelFile);
        if (load.error) {
            std::fprintf(stderr, "looptrail: %s\n", load.error->Line().c_str());
            return 3;
        }
        game->StartLevel(*load.level);
    } else {
        game->Boot();
    }
    OffscreenFrames frames(args.width, args.height);
    if (!frames.Ok()) {
        std::fprintf(stderr, "looptrail: cannot draw offscreen: %s\n", frames.Error().c_str());
        return 1;
    }
    if (const std::string fonts = frames.FontProblem(); !fonts.empty()) {
        std::fprintf(stderr, "looptrail: %s (text is left out)\n", fonts.c_str());
    }
    Engine& engine = game->GetEngine();
    ScriptedFinger finger(args.taps);
    while (engine.GetTime().time + 1e-9 < args.at && !engine.QuitRequested()) {
        const float dt = 1.0f / static_cast<float>(std::max(1, engine.GetTime().targetFrameRate));
        finger.Feed(engine, dt);
        engine.Step(dt);
    }
    if (!frames.Shoot(engine, args.screenshot, &error)) {
        std::fprintf(stderr, "looptrail: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// The window's game, which opens the code of the command line as the main menu first shows;
// a refused code leaves the player at the menu, with the reason on stderr.
class CodeOpeningApp : public FrontEndApp {
public:
    CodeOpeningApp(Game& game, std::optional<std::string> code) : game_(game), code_(std::move(code)) {}
    Engine& CurrentEngine() override { return game_.GetEngine(); }
    void BeforeStep(Engine& engine, float dt) override {
        (void)dt;
        if (!code_ || engine.ActiveScene() == nullptr || engine.ActiveScene()->Name() != "Main") return;
        std::string error;
        if (!game_.OpenCode(*code_, error)) std::fprintf(stderr, "looptrail: the code is refused: %s\n", SanitizeUtf8(error).c_str());
        code_.reset();
    }

private:
    Game& game_;
    std::optional<std::string> code_;
};

int RunWindowMode(const LooptrailArgs& args) {
    Log::SetEcho(true);
    // A game without its levels says so before any window shows.
    if (const LevelDirSearch levels = FindDefaultLevelDir(); !levels.Found()) {
        std::fprintf(stderr, "looptrail: %s\n", levels.Problem().c_str());
        return 3;
    }
    Mixer mixer;
    WindowOptions window;
    window.width = args.width;
    window.height = args.height;
    window.fullscreen = args.fullscreen;
    window.openingColor = kOpeningColor;
    // Built once the window shows its opening colour: the save and the levels are read while
    // the player already sees the window.
    std::unique_ptr<PrefStore> prefs;
    std::unique_ptr<AddressOpener> opener;
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<Game> game;
    std::unique_ptr<CodeOpeningApp> app;
    return RunWindow(
        [&]() {
            WindowStart start;
            prefs = std::make_unique<PrefStore>(args.prefsFile ? *args.prefsFile : PrefStore::DefaultPath());
            opener = DesktopAddressOpener();
            clipboard = DesktopClipboard();
            GameConfig config;
            config.clipboard = clipboard.get();
            config.prefs = prefs.get();
            config.mixer = &mixer;
            config.seed = args.seed ? *args.seed : ClockSeed();
            config.device = DesktopDevice();
            config.opener = opener.get();
            game = Game::Create(config, start.error);
            if (!game) return start;
            game->Boot();
            app = std::make_unique<CodeOpeningApp>(*game, args.code);
            start.app = app.get();
            start.sounds = game->Assets().sounds.get();
            return start;
        },
        mixer, window);
}

}  // namespace
}  // namespace lt

int main(int argc, char** argv) {
    using namespace lt;
    // Warnings (a save kept aside, a level refused) reach the player once; the window echoes
    // the whole log besides.
    Log::SetEchoWarnings(true);
    LooptrailArgs args;
    std::string error;
    // Exit codes: 2 for a bad command line, 3 when the game or the level cannot be started, 1 when
    // drawing or writing fails.
    if (!ParseLooptrailArgs(std::vector<std::string>(argv + 1, argv + argc), args, error)) {
        std::fprintf(stderr, "looptrail: %s (see --help)\n", SanitizeUtf8(error).c_str());
        return 2;
    }
    switch (args.mode) {
        case LooptrailMode::Help: std::puts(LooptrailUsage()); return 0;
        case LooptrailMode::Offscreen: return RunOffscreenMode(args);
        case LooptrailMode::Screenshot: return RunScreenshotMode(args);
        // Breaks out to the call below, which also gives main a result for a value outside the
        // enum.
        case LooptrailMode::Window: break;
    }
    return RunWindowMode(args);
}
