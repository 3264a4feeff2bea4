/*
 * Builds a scene that lists the levels as buttons and carries the player from it into the chosen
 * one. The registered builder reads the preferences on each load, so language and progress are
 * current each time. A tap on an open level reaches Choose, which resets the run's preferences and
 * starts Swap to exchange the scenes over several steps. Update separately handles quitting by a
 * double back press.
 */
#include "app/level_picker.h"

#include <memory>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "presentation/palette.h"

namespace lt {

LevelPicker::LevelPicker() {
    // The level buttons name this operation and pass the scene name as its argument.
    RegisterOperationWithArgument("Choose", [this](std::string_view scene) { Choose(scene); });
}

// The back key: a first press asks for a second, which quits.
void LevelPicker::Update() {
    Engine& engine = GetEngine();
    const double now = engine.GetTime().time;
    if (engine.GetInput().backDown) {
        // A press at 10.0 opens a window until 11.55: another at 11.0 quits, while one at 12.0
        // only asks again.
        if (now < hintUntil_) {
            engine.Quit();
            return;
        }
        hintUntil_ = now + 1.55;
    }
    // Set every frame, so the hint also disappears by itself when the window ends.
    if (hint != nullptr) hint->Object().SetActive(now < hintUntil_);
}

void LevelPicker::Choose(std::string_view scene) {
    // The buttons stay up while Swap waits for its frame, and a second tap would start a second
    // change. The flag is not reset, because this scene is on its way out.
    if (leaving_) return;
    leaving_ = true;
    // A level chosen from the list starts a new run: empty meters, a broken streak.
    PrefStore& prefs = GetEngine().Prefs();
    prefs.SetInt("From", 1);
    prefs.SetInt("RRow", 0);
    prefs.SetFloat("csb", 0.0f);
    // Swap owns a copy of the name, because the view's text may be gone when the sequence resumes
    // after its wait.
    StartSequence(Swap(std::string(scene)));
}

// The game's scene change: load the next scene beside this one, make it active, unload this.
Sequence LevelPicker::Swap(std::string scene) {
    Engine& engine = GetEngine();
    const std::string self = Object().GetScene().Name();
    engine.LoadScene(scene);
    co_await NextFrame();
    if (Scene* next = engine.FindScene(scene)) engine.SetActiveScene(*next);
    // Last, because it takes away the scene that this component and its sequence belong to.
    engine.UnloadScene(self);
}

void RegisterLevelPicker(Engine& engine, const std::vector<LevelData>& levels) {
    // The builder runs long after this function returns, and possibly more than once, so it shares
    // ownership of a copy instead of referring to the caller's vector.
    auto list = std::make_shared<const std::vector<LevelData>>(levels);
    engine.RegisterScene("MenuLvls", [list](Scene& scene) {
        PrefStore& prefs = scene.GetEngine().Prefs();
        const bool turkish = prefs.GetInt("LangState") == 1;
        scene.GetEngine().SetTargetFrameRate(30);

        GameObject& cam = scene.CreateObject("Main Camera");
        cam.tag = "MainCamera";
        cam.GetTransform().localPosition = {0.0f, 0.0f, -10.0f};
        cam.AddComponent<Camera>().background = palette::kBoardDeep;

        GameObject& root = scene.CreateObject("Interface");
        root.AddComponent<TapRouter>();
        LevelPicker& picker = root.AddComponent<LevelPicker>();
        GameObject& title = scene.CreateObject("Title", &root.GetTransform());
        title.GetTransform().localPosition = {0.0f, 700.0f, 0.0f};
        Text& t = title.AddComponent<Text>();
        t.text = turkish ? "Bölümler" : "Levels";
        t.fontSize = 96.0f;
        t.bold = true;
        t.color = palette::kWhite;

        GameObject& hintObject = scene.CreateObject("QuitHint", &root.GetTransform());
        hintObject.GetTransform().localPosition = {0.0f, -800.0f, 0.0f};
        Text& hint = hintObject.AddComponent<Text>();
        hint.text = turkish ? "\u00e7\u0131kmak i\u00e7in tekrar bas" : "press again to quit";
        hint.fontSize = 48.0f;
        hint.color = palette::kWhite.WithAlpha(0.85f);
        hintObject.SetActive(false);
        picker.hint = &hint;

        // Two columns, top to bottom: room for 18 levels above the quit hint.
        bool unlocked = true;  // a level opens once the one before it is completed
        int index = 0;
        for (const LevelData& level : *list) {
            const bool done = prefs.GetInt(level.key) > 2;
            GameObject& o = scene.CreateObject(level.scene, &root.GetTransform());
            const float x = index % 2 == 0 ? -235.0f : 235.0f;
            // Integer division gives both levels of a pair the same row: indexes 0 and 1 sit at y
            // 470, left and right, and index 2 starts the next row at 305.
            const float y = 470.0f - 165.0f * static_cast<float>(index / 2);
            ++index;
            o.GetTransform().localPosition = {x, y, 0.0f};
            Button& b = o.AddComponent<Button>();
            b.size = {440.0f, 135.0f};
            b.label = (level.title.empty() ? level.key : level.title) + (done ? "  \u2713" : "");
            b.color = unlocked ? palette::kWhite : palette::kBoardLight.WithAlpha(0.5f);
            b.labelColor = palette::kInk;
            // A locked level stays in the list, dimmed, but its button gets no target, so a tap on
            // it chooses nothing.
            if (unlocked) {
                b.target = &picker;
                b.operation = "Choose";
                b.argument = level.scene;
            }
            // Only the level just before counts. With the first done and the second not, the
            // second is open and the third locked; a third that is done anyway would still open
            // the fourth.
            unlocked = done;
        }
    });
}

}  // namespace lt
