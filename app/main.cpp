// looptrail: the game in a window, or one frame of it written to a PNG file.
//
//   looptrail [--level FILE] [--prefs FILE] [--players 1|2] [--seed N] [--fullscreen]
//   looptrail --screenshot OUT.png --level FILE --at SECONDS [--tap SECONDS:X,Y]...
//             [--seed N] [--prefs FILE] [--set KEY=VALUE]... [--size WxH]
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/level_picker.h"
#include "levels/level_dir.h"
#include "levels/level_loader.h"
#include "levels/level_scene.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_canvas.h"
#include "platform/synth.h"
#include "presentation/pictures.h"

namespace lt {
namespace {

constexpr Vec2 kLogicalScreen{1080.0f, 1920.0f};

struct Tap {
    double time;
    Vec2 world;
};

struct Options {
    std::optional<std::string> levelFile;
    std::optional<std::string> prefsFile;
    std::optional<std::string> screenshot;
    double at = -1.0;
    uint64_t seed = 0;
    bool seeded = false;
    bool fullscreen = false;
    int players = 0;  // 0: as stored
    int width = 540;
    int height = 960;
    std::vector<Tap> taps;
    std::vector<std::pair<std::string, std::string>> sets;
};

const char* kUsage =
    "usage: looptrail [--level FILE] [--prefs FILE] [--players 1|2] [--seed N] [--fullscreen] [--size WxH]\n"
    "       looptrail --screenshot OUT.png --level FILE --at SECONDS [--tap SECONDS:X,Y]...\n"
    "                 [--seed N] [--prefs FILE] [--set KEY=VALUE]... [--size WxH]";

bool IsFloatKey(const std::string& key) { return key == "csb" || key == "0" || key == "1" || key == "2"; }

bool ParseNumber(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

bool Parse(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&](std::string& v) {
            if (i + 1 >= argc) return error = a + " needs a value", false;
            v = argv[++i];
            return true;
        };
        std::string v;
        double d = 0;
        if (a == "--level") {
            if (!next(v)) return false;
            o.levelFile = v;
        } else if (a == "--prefs") {
            if (!next(v)) return false;
            o.prefsFile = v;
        } else if (a == "--screenshot") {
            if (!next(v)) return false;
            o.screenshot = v;
        } else if (a == "--at") {
            if (!next(v) || !ParseNumber(v, d) || d < 0) return error = "--at needs a time in seconds", false;
            o.at = d;
        } else if (a == "--seed") {
            if (!next(v) || !ParseNumber(v, d) || d < 0 || d != std::floor(d)) return error = "--seed needs a whole number", false;
            o.seed = static_cast<uint64_t>(d);
            o.seeded = true;
        } else if (a == "--players") {
            if (!next(v) || (v != "1" && v != "2")) return error = "--players needs 1 or 2", false;
            o.players = v == "1" ? 1 : 2;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--size") {
            if (!next(v) || std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width < 90 || o.height < 160 ||
                o.width > 8192 || o.height > 8192) {
                return error = "--size needs WIDTHxHEIGHT, for example 540x960", false;
            }
        } else if (a == "--tap") {
            double t = 0, x = 0, y = 0;
            if (!next(v)) return false;
            const size_t colon = v.find(':'), comma = v.find(',');
            if (colon == std::string::npos || comma == std::string::npos || comma < colon ||
                !ParseNumber(v.substr(0, colon), t) || !ParseNumber(v.substr(colon + 1, comma - colon - 1), x) ||
                !ParseNumber(v.substr(comma + 1), y)) {
                return error = "--tap needs SECONDS:X,Y (got \"" + v + "\")", false;
            }
            o.taps.push_back({t, {static_cast<float>(x), static_cast<float>(y)}});
        } else if (a == "--set") {
            if (!next(v)) return false;
            const size_t eq = v.find('=');
            if (eq == std::string::npos || eq == 0 || !ParsePrefText(v.substr(eq + 1), IsFloatKey(v.substr(0, eq)))) {
                return error = "--set needs KEY=VALUE with a value the store can hold (got \"" + v + "\")", false;
            }
            o.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "--help" || a == "-h") {
            std::puts(kUsage);
            std::exit(0);
        } else {
            return error = "unknown argument " + a, false;
        }
    }
    if (o.screenshot && (!o.levelFile || o.at < 0)) return error = "--screenshot needs --level and --at", false;
    return true;
}

// The shipped levels, with the one asked for first in line (added when it is not shipped).
bool CollectLevels(const Options& o, std::vector<LevelData>& levels, std::string& first, std::string& error) {
    LevelSetLoad set = LoadLevelDir(DefaultLevelDir());
    for (const LevelError& e : set.errors) Log::Warning("Level refused: " + e.Line());
    levels = std::move(set.levels);
    if (o.levelFile) {
        LevelLoad load = LoadLevelFile(*o.levelFile);
        if (load.error) return error = load.error->Line(), false;
        const auto same = std::find_if(levels.begin(), levels.end(), [&](const LevelData& l) { return l.key == load.level->key; });
        if (same != levels.end()) *same = *load.level;
        else levels.push_back(*load.level);
        first = load.level->scene;
    } else if (!levels.empty()) {
        first = levels.front().scene;
    }
    if (levels.empty()) return error = "no level files found in " + DefaultLevelDir(), false;
    return true;
}

void SetUpEngine(Engine& engine, const std::vector<LevelData>& levels, const GameAssets& assets, const std::string& first) {
    DefineGameLayers(engine);
    RegisterLevelScenes(engine, levels, assets);
    RegisterLevelPicker(engine, levels);
    if (Scene* s = engine.LoadSceneNow(first)) engine.SetActiveScene(*s);
}

void ApplySoundSettings(const PrefStore& prefs, Mixer& mixer) {
    mixer.SetFloat("sfxs", static_cast<float>(prefs.GetInt("sfx")));
    const int music = prefs.GetInt("Music");
    mixer.SetFloat("Music", music < -7 ? -80.0f : -9.0f);
}

int RunScreenshot(const Options& o, Engine& engine) {
    OffscreenTarget target(o.width, o.height, 4);  // supersampled: the software renderer snaps to whole pixels
    if (!target.Ok()) {
        std::fprintf(stderr, "looptrail: cannot draw offscreen: %s\n", target.Error().c_str());
        return 1;
    }
    SdlCanvas canvas(target.Renderer(), kLogicalScreen);
    if (!canvas.HasFonts()) std::fprintf(stderr, "looptrail: %s (text is left out)\n", canvas.FontError().c_str());
    std::vector<Tap> taps = o.taps;
    std::stable_sort(taps.begin(), taps.end(), [](const Tap& a, const Tap& b) { return a.time < b.time; });
    const float dt = 1.0f / 60.0f;
    bool release = false;
    while (engine.GetTime().time + 1e-9 < o.at) {
        Input& input = engine.GetInput();
        if (release) {
            input.Release();
            release = false;
        }
        const double frameTime = engine.GetTime().time + dt;
        if (!taps.empty() && taps.front().time <= frameTime + 1e-9) {
            if (Camera* cam = engine.MainCamera()) input.Press(cam->WorldToScreen(taps.front().world));
            taps.erase(taps.begin());
            release = true;
        }
        engine.Step(dt);
    }
    canvas.BeginFrame();
    Renderer::Draw(engine, canvas);
    std::string error;
    if (!target.WritePng(*o.screenshot, &error)) {
        std::fprintf(stderr, "looptrail: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

class Window {
public:
    Window(const Options& o, Engine& engine, Mixer& mixer) : options_(o), engine_(engine), mixer_(mixer) {}
    int Run();

private:
    void HandleEvent(const SDL_Event& e);
    void ToggleFullscreen();

    const Options& options_;
    Engine& engine_;
    Mixer& mixer_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlCanvas> canvas_;
    std::set<SDL_FingerID> fingers_;
    std::optional<SDL_FingerID> primaryFinger_;
    bool mouseHeld_ = false;
    bool quit_ = false;
};

void Window::ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Window::HandleEvent(const SDL_Event& e) {
    Input& input = engine_.GetInput();
    switch (e.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) input.backDown = true;
            if (e.key.keysym.sym == SDLK_F11 || (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
                ToggleFullscreen();
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                mouseHeld_ = true;
                input.Press(canvas_->WindowToLogical({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouseHeld_) {
                mouseHeld_ = false;
                input.pointerPosition = canvas_->WindowToLogical({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                input.Release();
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            {
                const Vec2 p = canvas_->WindowToLogical({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
                if (mouseHeld_) input.drags.push_back({p, p - input.pointerPosition});
                input.pointerPosition = p;
            }
            break;
        case SDL_FINGERDOWN: {
            fingers_.insert(e.tfinger.fingerId);
            const Vec2 p = canvas_->NormalizedToLogical({e.tfinger.x, e.tfinger.y});
            if (!primaryFinger_) {
                primaryFinger_ = e.tfinger.fingerId;
                input.Press(p);
            }
            input.touchCount = static_cast<int>(fingers_.size());
            break;
        }
        case SDL_FINGERMOTION:
            if (primaryFinger_ && *primaryFinger_ == e.tfinger.fingerId) {
                const Vec2 p = canvas_->NormalizedToLogical({e.tfinger.x, e.tfinger.y});
                input.drags.push_back({p, p - input.pointerPosition});
                input.pointerPosition = p;
            }
            break;
        case SDL_FINGERUP:
            fingers_.erase(e.tfinger.fingerId);
            if (primaryFinger_ && *primaryFinger_ == e.tfinger.fingerId) {
                primaryFinger_.reset();
                input.pointerPosition = canvas_->NormalizedToLogical({e.tfinger.x, e.tfinger.y});
                input.Release();
            }
            input.touchCount = static_cast<int>(fingers_.size());
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                engine_.SetPaused(true);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED) {
                engine_.SetPaused(false);
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND: engine_.SetPaused(true); break;
        case SDL_APP_DIDENTERFOREGROUND: engine_.SetPaused(false); break;
        default: break;
    }
}

int Window::Run() {
    // Touches arrive as touches only: no doubled mouse clicks from fingers, nor the reverse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "looptrail: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Looptrail", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                               options_.height, flags);
    if (window_ == nullptr) {
        std::fprintf(stderr, "looptrail: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetWindowMinimumSize(window_, 180, 320);
    std::string error;
    canvas_ = CreateWindowCanvas(window_, kLogicalScreen, &error);
    if (!canvas_) {
        std::fprintf(stderr, "looptrail: cannot draw in the window: %s\n", error.c_str());
        SDL_DestroyWindow(window_);
        return 1;
    }
    SdlAudioDevice audio(mixer_);
    audio.Open();

    const Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    while (!quit_ && !engine_.QuitRequested()) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        SDL_Event e;
        while (SDL_PollEvent(&e)) HandleEvent(e);
        const double elapsed = static_cast<double>(frameStart - last) / static_cast<double>(frequency);
        last = frameStart;
        // A long stall (a dragged window, a debugger) counts as one slow frame.
        engine_.Step(static_cast<float>(std::clamp(elapsed, 0.001, 0.1)));
        canvas_->BeginFrame();
        Renderer::Draw(engine_, *canvas_);
        SDL_RenderPresent(canvas_->Renderer());

        // 60 frames a second while a round runs, 30 otherwise; sleep out the rest of the frame.
        const double budget = 1.0 / std::max(1, engine_.GetTime().targetFrameRate);
        const double used = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / static_cast<double>(frequency);
        if (used < budget) SDL_Delay(static_cast<Uint32>((budget - used) * 1000.0));
    }
    audio.Close();
    canvas_.reset();
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return 0;
}

}  // namespace
}  // namespace lt

int main(int argc, char** argv) {
    using namespace lt;
    Options options;
    std::string error;
    if (!Parse(argc, argv, options, error)) {
        std::fprintf(stderr, "looptrail: %s (see --help)\n", error.c_str());
        return 2;
    }
    const bool window = !options.screenshot;
    Log::SetEcho(window);

    // A screenshot never touches the player's save unless it is asked to.
    std::unique_ptr<PrefStore> store;
    if (options.prefsFile) store = std::make_unique<PrefStore>(*options.prefsFile);
    else if (window) store = std::make_unique<PrefStore>(PrefStore::DefaultPath());
    else store = std::make_unique<PrefStore>();
    PrefStore& prefs = *store;
    for (const auto& [key, text] : options.sets) {
        const PrefValue value = *ParsePrefText(text, IsFloatKey(key));  // checked while parsing
        if (std::holds_alternative<float>(value)) prefs.SetFloat(key, std::get<float>(value));
        else prefs.SetInt(key, std::get<int32_t>(value));
    }

    // Two players share the device until the level menu's setting exists.
    if (options.players != 0) prefs.SetInt("Multi", options.players == 2 ? 1 : 0);

    std::vector<LevelData> levels;
    std::string first;
    if (!CollectLevels(options, levels, first, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 3;
    }

    GameAssets assets;
    assets.sounds = std::make_shared<const SoundBank>(SoundBank::Generate());
    Mixer mixer;
    ApplySoundSettings(prefs, mixer);
    RegisterGamePictures();

    EngineConfig config;
    config.seed = options.seeded ? options.seed : static_cast<uint64_t>(SDL_GetPerformanceCounter());
    config.screenSize = kLogicalScreen;
    config.prefs = &prefs;
    config.mixer = &mixer;
    Engine engine(config);
    SetUpEngine(engine, levels, assets, first);

    if (!window) return RunScreenshot(options, engine);
    Window w(options, engine, mixer);
    return w.Run();
}
