/*
 * Holds a level still under a panel and lets it go again in one of three ways. The scene in held_
 * is the whole state: Pause sets it together with the engine's hold and mute, and Close undoes all
 * three. Resume, Restart and Levels go through Close, the last two before asking the score manager
 * to load. PauseControl separately decides each frame whether the level's own pause button shows,
 * and AddPauseMenu builds the panel and wires its buttons.
 */
#include "scoring/pause_menu.h"

#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "presentation/words.h"
#include "presentation/palette.h"
#include "scoring/score_manager.h"

namespace lt {

namespace {

constexpr const char* kSilence = "paused";  // the one mute's reason while the panel is up
constexpr float kFadeIn = kOpenTime;

}  // namespace

PauseMenu::PauseMenu() {
    // The buttons made in AddPauseMenu call these by name, so a name changed here must change
    // there too.
    RegisterOperation("Pause", [this] { Pause(); });
    RegisterOperation("Resume", [this] { Resume(); });
    RegisterOperation("Restart", [this] { Restart(); });
    RegisterOperation("Levels", [this] { Levels(); });
}

void PauseMenu::Pause() {
    ScoreManager* sm = ScoreManager::sm;
    // A second Pause while one is held, or one during the way out, does nothing, so each hold and
    // mute is matched by one release.
    if (held_ != nullptr || sm == nullptr || sm->Stp()) return;
    Engine& engine = GetEngine();
    held_ = &sm->Object().GetScene();
    engine.HoldScene(*held_, true);
    engine.GetSilence().Hold(kSilence);
    // Read at every opening, so the words follow a language chosen since the last one.
    const int lang = engine.Prefs().GetInt("LangState");
    if (title != nullptr) title->text = Say(lang, Word::Paused);
    if (resume != nullptr) resume->label = Say(lang, Word::Resume);
    if (restart != nullptr) restart->label = Say(lang, Word::RestartLevel);
    if (levels != nullptr) levels->label = Say(lang, Word::LevelsButton);
    if (panel != nullptr) {
        panel->SetActive(true);
        if (auto* fade = panel->GetComponent<AnimationPlayer>()) fade->Play();
    }
    engine.Trace("screen", "pause opened");
}

Scene* PauseMenu::Close() {
    Scene* level = held_;
    if (level == nullptr) return nullptr;
    // Cleared first, and the scene returned as proof that the panel was open: a second tap gets
    // null, and Restart or Levels then does nothing.
    held_ = nullptr;
    Engine& engine = GetEngine();
    engine.HoldScene(*level, false);
    engine.GetSilence().Release(kSilence);
    if (panel != nullptr) CloseEased(*panel);
    engine.Trace("screen", "pause closed");
    return level;
}

void PauseMenu::Resume() { Close(); }

void PauseMenu::Restart() {
    // The level must run again before LoadScene, which leaves through a delayed call that a held
    // scene would keep waiting.
    if (Close() == nullptr || ScoreManager::sm == nullptr) return;
    ScoreManager& sm = *ScoreManager::sm;
    if (sm.RoundOutcome().winner == ScoreManager::Outcome::Winner::None) {
        PrefStore& prefs = GetEngine().Prefs();
        // With "From" at 1 the level's next Start drops partial progress but keeps completion: a
        // stored 2 becomes 0, a stored 4 becomes 3. A decided round has already stored its result,
        // so nothing is changed for it.
        prefs.SetInt("From", 1);
        prefs.SetInt("RRow", 0);
        prefs.SetFloat("csb", 0.0f);
    }
    sm.LoadScene("RestartLvl");
}

void PauseMenu::Levels() {
    if (Close() == nullptr || ScoreManager::sm == nullptr) return;
    ScoreManager::sm->LoadScene("MenuLvls");
}

void PauseMenu::Update() {
    if (held_ == nullptr) return;
    // The level it held went (a test swapping games, a quit): nothing is left to let go.
    if (ScoreManager::sm == nullptr || &ScoreManager::sm->Object().GetScene() != held_) {
        held_ = nullptr;
        GetEngine().GetSilence().Release(kSilence);
        if (panel != nullptr) panel->SetActive(false);
        return;
    }
    // The press is taken, so the one that closes the panel does not also reach the score manager,
    // which would leave the level.
    if (GetEngine().GetInput().TakeBack()) Resume();
}

void PauseMenu::OnDestroy() {
    // The mute belongs to the engine and would outlast this component if it were not released
    // here.
    if (held_ != nullptr) GetEngine().GetSilence().Release(kSilence);
    held_ = nullptr;
}

void PauseControl::Start() {
    for (const char* name : {"TutorialBackdrop", "TutorialTapGuard", "MechanicCard"}) {
        // Looked up once: a level without one of these objects just has fewer covers, and one
        // created later under such a name is not noticed.
        if (const GameObject* o = Object().GetScene().FindObject(name)) covers_.push_back(o);
    }
}

void PauseControl::LateUpdate() {
    const ScoreManager* sm = ScoreManager::sm;
    // While one level replaces another, the score manager may belong to the other scene; its state
    // must not show this scene's control.
    bool shown = sm != nullptr && &sm->Object().GetScene() == &Object().GetScene() && !sm->Stp() &&
                 sm->RoundOutcome().winner == ScoreManager::Outcome::Winner::None;
    for (const GameObject* cover : covers_) shown = shown && !cover->ActiveInHierarchy();
    if (control != nullptr && control->ActiveSelf() != shown) control->SetActive(shown);
}

void AddPauseMenu(Scene& boot) {
    const UiMaker make{boot};
    EnsureTapRouter(boot);
    GameObject& controller = boot.CreateObject("PauseMenu");
    PauseMenu& menu = controller.AddComponent<PauseMenu>();

    GameObject& panel = make.Overlay("PausePanel", "pause_in", kFadeIn);
    Transform* root = &panel.GetTransform();
    Image& shade = make.UiImage("PausePanel.Shade", root, {}, {1080.0f, 1920.0f}, palette::kInk.WithAlpha(0.6f));
    shade.blocksTaps = true;
    AnchorTo(shade.Object(), ScreenEdge::Fill);
    make.UiImage("PausePanel.Card", root, {0.0f, 0.0f}, {760.0f, 700.0f}, palette::kPanel.WithAlpha(1.0f), ShapeKind::RoundedRect)
        .cornerRadius = 48.0f;
    menu.title = &make.UiText("PausePanel.Title", root, {0.0f, 240.0f}, "", 64.0f, palette::kPanelText, true);
    auto control = [&](const char* name, float y, const char* operation, const char* icon, Color color, Color ink) {
        // As tall as the least a finger needs (44 CSS px on a phone 360 wide).
        Button& b = make.UiButton(name, root, {0.0f, y}, {640.0f, 136.0f}, &menu, operation);
        b.icon = icon;
        b.color = color;
        b.labelColor = ink;
        return &b;
    };
    // Rows 150 apart and 136 tall leave gaps of 14. On a width of 1080, 44 px of 360 come to 132,
    // so 136 is just enough.
    menu.resume = control("Resume", 80.0f, "Resume", "icon_next", palette::kWhite, palette::kInk);
    menu.restart = control("RestartLevel", -70.0f, "Restart", "icon_restart", palette::kButtonQuiet, palette::kPanelText);
    menu.levels = control("PauseLevels", -220.0f, "Levels", "icon_menu", palette::kButtonQuiet, palette::kPanelText);
    menu.panel = &panel;
    // Hidden only once it is fully built; Pause is what shows it.
    panel.SetActive(false);
}

}  // namespace lt
