// The window's input as SDL delivers it: touch events through SDL's own queue swipe the
// level menu's pages as a finger on a phone does, the mouse drags them too, and the wheel
// scrolls a list where the mouse is.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "menus/scroll_snap_rect.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scroll_view.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/sdl_canvas.h"
#include "platform/sdl/sdl_input.h"
#include "platform/tap_router.h"

namespace lt {
namespace {

constexpr Vec2 kScreen{1080.0f, 1920.0f};
constexpr float kFrame = 1.0f / 30.0f;

// A window's worth of SDL: its event queue, and a canvas of the window's size (540 x 960)
// whose letterbox maps touches and mouse positions to the logical screen.
class WindowInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        target = std::make_unique<OffscreenTarget>(540, 960);
        ASSERT_TRUE(target->Ok()) << target->Error();
        canvas = std::make_unique<SdlCanvas>(target->Renderer(), kScreen);
        canvas->BeginFrame();
        input = std::make_unique<SdlInput>(*canvas);
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    // One frame of the window loop: the queued events, then the step.
    void Frame(Engine& engine, const std::vector<SDL_Event>& events = {}) {
        for (SDL_Event e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        SDL_Event e;
        while (SDL_PollEvent(&e)) input->Handle(e, engine.GetInput());
        engine.Step(kFrame);
    }
    static SDL_Event Finger(Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 7;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.pressure = 1.0f;
        return e;
    }
    static SDL_Event Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.clicks = 1;
        }
        return e;
    }

    std::unique_ptr<OffscreenTarget> target;
    std::unique_ptr<SdlCanvas> canvas;
    std::unique_ptr<SdlInput> input;
};

// The level menu on its first page, settled.
struct Menu {
    PrefStore prefs;
    std::unique_ptr<Game> game;
    ScrollSnapRect* pager = nullptr;

    Menu() {
        GameConfig config;
        config.prefs = &prefs;
        std::string error;
        game = Game::Create(config, error);
        EXPECT_TRUE(game) << error;
        Engine& e = game->GetEngine();
        e.SetActiveScene(*e.LoadSceneNow("MenuLvls"));
        for (const auto& o : e.ActiveScene()->Objects()) {
            if (auto* p = o->GetComponent<ScrollSnapRect>()) pager = p;
        }
    }
    Engine& E() { return game->GetEngine(); }
};

TEST_F(WindowInput, AFingerFlickedAcrossTheLevelMenuTurnsOnePage) {
    Menu menu;
    ASSERT_NE(menu.pager, nullptr);
    for (int i = 0; i < 15; ++i) Frame(menu.E());
    ASSERT_TRUE(menu.pager->Initialised());
    // 0.1 s, a fifth of the width: a flick.
    Frame(menu.E(), {Finger(SDL_FINGERDOWN, 0.85f, 0.62f)});
    Frame(menu.E(), {Finger(SDL_FINGERMOTION, 0.78f, 0.62f)});
    Frame(menu.E(), {Finger(SDL_FINGERMOTION, 0.72f, 0.621f)});
    Frame(menu.E(), {Finger(SDL_FINGERMOTION, 0.66f, 0.622f), Finger(SDL_FINGERUP, 0.65f, 0.622f)});
    for (int i = 0; i < 30; ++i) Frame(menu.E());
    EXPECT_EQ(menu.pager->CurrentPage(), 1);
    EXPECT_FALSE(menu.pager->Snapping());
    EXPECT_EQ(menu.prefs.GetInt("s"), 0) << "a swipe stores no page";
    EXPECT_EQ(menu.E().GetInput().touchCount, 0);
}

TEST_F(WindowInput, TheMouseDragsThePagesBackSlowly) {
    Menu menu;
    menu.prefs.SetInt("s", 0);
    for (int i = 0; i < 15; ++i) Frame(menu.E());
    // Window pixels: the window is half the logical screen. A slow drag of two thirds of a
    // page to the left settles on the next page; dragged back, on the first again.
    Frame(menu.E(), {Mouse(SDL_MOUSEBUTTONDOWN, 500, 620)});
    for (int x = 480; x >= 140; x -= 20) Frame(menu.E(), {Mouse(SDL_MOUSEMOTION, x, 620)});
    Frame(menu.E(), {Mouse(SDL_MOUSEBUTTONUP, 140, 620)});
    for (int i = 0; i < 30; ++i) Frame(menu.E());
    EXPECT_EQ(menu.pager->CurrentPage(), 1);
    Frame(menu.E(), {Mouse(SDL_MOUSEBUTTONDOWN, 100, 620)});
    for (int x = 120; x <= 460; x += 20) Frame(menu.E(), {Mouse(SDL_MOUSEMOTION, x, 620)});
    Frame(menu.E(), {Mouse(SDL_MOUSEBUTTONUP, 460, 620)});
    for (int i = 0; i < 30; ++i) Frame(menu.E());
    EXPECT_EQ(menu.pager->CurrentPage(), 0);
}

TEST_F(WindowInput, TheWheelScrollsTheListUnderTheMouse) {
    Engine engine{EngineConfig{}};
    ScrollView* list = nullptr;
    engine.RegisterScene("List", [&](Scene& s) {
        GameObject& ui = s.CreateObject("UI");
        ui.AddComponent<TapRouter>();
        GameObject& v = s.CreateObject("View", &ui.GetTransform());
        list = &v.AddComponent<ScrollView>();
        list->size = {1080.0f, 800.0f};
        list->horizontal = false;
        GameObject& content = s.CreateObject("Content", &v.GetTransform());
        list->content = &content.GetTransform();
        list->contentSize = {1080.0f, 2000.0f};
        content.GetTransform().localPosition.y = list->MinPosition().y;
    });
    engine.SetActiveScene(*engine.LoadSceneNow("List"));
    Frame(engine);
    const float top = list->ContentPosition().y;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2;
    wheel.wheel.preciseY = -2.0f;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Frame(engine, {Mouse(SDL_MOUSEMOTION, 270, 480), wheel});
    EXPECT_NEAR(list->ContentPosition().y - top, 2.0f * list->scrollSensitivity, 0.01f) << "two notches down the list";
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // a "natural" touchpad: the same notches scroll back
    Frame(engine, {wheel});
    EXPECT_NEAR(list->ContentPosition().y, top, 0.01f);
    Frame(engine, {Mouse(SDL_MOUSEMOTION, 270, 20)});  // above the list
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Frame(engine, {wheel});
    EXPECT_NEAR(list->ContentPosition().y, top, 0.01f);
}

}  // namespace
}  // namespace lt
