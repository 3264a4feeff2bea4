/*
 * Runs the main menu from its first title to the arrival of the level menu. A timed reveal shows
 * the texts, then an idle decoration repeats until StartGame begins the opening: a sequence
 * switches on the moving lines and the colour blend, and the first line to reach its target covers
 * the screen and swaps the scenes. The flag prsd[0], set by the first press, also shuts off the
 * daily round and code entry. Buttons and delayed calls reach methods by the names registered in
 * the constructors, so a renamed operation must change in both places.
 */
#include "menus/main_script.h"

#include <algorithm>
#include <cmath>

#include "menus/menu_parts.h"
#include "platform/audio.h"
#include "platform/audio_source.h"
#include "platform/clipboard.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/widgets.h"
#include "presentation/demo_script_draw.h"
#include "presentation/words.h"
#include "scoring/code_host.h"
#include "levels/challenge_code.h"

namespace lt {

namespace {

constexpr float kRevealStep = 0.1f;
constexpr float kRevealRest = 2.0f;
constexpr float kIdleRepeat = 10.0f;
constexpr float kButtonFade = 0.4f;
constexpr float kOpeningWait = 1.0f;
constexpr float kBlendWait = 0.8f;
constexpr float kBlendStep = 0.02f;
// Counted from the press, like the waits in Upp: 1.0 + 0.8 = 1.8 s, so the music is due as the
// colour blend begins.
constexpr float kMusicDelay = 1.8f;
constexpr float kMessageTime = 2.0f;
// Long enough to read a line about a code that did not open.
constexpr float kRefusalTime = 4.0f;
constexpr float kCoverDelay = 1.3f;
// Longer than the cover's 0.35 s fade-in, so the cover is opaque before the camera goes.
constexpr float kSwapWait = 0.5f;

using menu::At;
using menu::Show;

}  // namespace

MainScript::MainScript() {
    RegisterOperation("StartGame", [this] { StartGame(); });
    RegisterOperation("DotsA", [this] { DotsA(); });
    RegisterOperation("ClearT", [this] { ClearT(); });
    RegisterOperation("ClearNote", [this] { ClearNote(); });
    RegisterOperation("Daily", [this] { Daily(); });
    RegisterOperation("EnterCode", [this] { EnterCode(); });
}

void MainScript::SetMixer(const char* name, float dB) {
    if (mmaster != nullptr) mmaster->SetFloat(name, dB);
}

void MainScript::Start() {
    PrefStore& prefs = GetEngine().Prefs();
    ml = prefs.GetInt("Music");
    sfx = prefs.GetInt("sfx");
    SetMixer("sfxs", static_cast<float>(sfx));
    StartSequence(DotLMainPlace());
    lang = prefs.GetInt("LangState");
}

Sequence MainScript::DotLMainPlace() {
    // Seven texts at 0.1 s steps are nominally out by 0.6 s, before Upp can hide txts[6], at least
    // 1.0 s after a press; a slower reveal could show it again.
    while (st < static_cast<int>(txts.size())) {
        Show(txts[static_cast<size_t>(st)], true);
        ++st;
        co_await Wait(kRevealStep);
    }
    co_await Wait(kRevealRest);
    // A press during the rest has already set rendr, and the decoration must not start behind the
    // opening.
    if (cam2 != nullptr && !cam2->rendr) DotsA();
}

// The idle decoration: shown anew, it plays again from its start.
void MainScript::DotsA() {
    if (GameObject* deco = At(mlines, 2)) {
        deco->SetActive(false);
        deco->SetActive(true);
    }
    Invoke("DotsA", kIdleRepeat);
}

void MainScript::StartGame() {
    SetMixer("Music", static_cast<float>(ml));
    // Every game started from the main menu begins with one player.
    GetEngine().Prefs().SetInt("Multi", 0);
    if (gpb != nullptr) StartSequence(FadeGpb());
    CancelInvoke("DotsA");
    // Further presses stop here: they repeat the mixer, player and fade steps above, while the
    // opening and the music start once.
    if (prsd[0]) return;
    prsd[0] = true;
    if (cam2 != nullptr) cam2->rendr = true;
    StartSequence(Upp());
    if (ml >= -6 && bgmu != nullptr) bgmu->PlayDelayed(kMusicDelay);
}

// The start control's picture fades out; a second press fades it again from where it is.
Sequence MainScript::FadeGpb() {
    Image* image = gpb;
    const float from = image->color.a;
    float t = 0.0f;
    // The alpha test skips a picture that has already faded out. From alpha 1, 0.1 s into the fade
    // gives 1 - 0.1 / 0.4 = 0.75.
    while (t < kButtonFade && image->color.a > 0.0f) {
        co_await NextFrame();
        t += GetEngine().GetTime().deltaTime;
        image->color.a = from * std::max(0.0f, 1.0f - t / kButtonFade);
    }
    image->color.a = 0.0f;
}

Sequence MainScript::Upp() {
    co_await Wait(kOpeningWait);
    Show(At(mlines, 1), true);
    Show(At(mlines, 0), true);
    Show(At(txts, 6), false);
    Show(At(mlines, 3), false);
    co_await Wait(kBlendWait);
    prsd[1] = true;
}

void MainScript::Update() {
    if (prsd[1]) {
        if (drk.size() > 2 && drk[2] != nullptr) drk[2]->color = Mix(drk[2]->color, blacc, kBlendStep);
        if (!drk.empty() && drk[0] != nullptr) drk[0]->color = Mix(drk[0]->color, bluec, kBlendStep);
    }
    if (GetEngine().BackPressFor(Object().GetScene())) {
        count += 1.0f;
        // The first press opens a 2 s window, after which ClearT sets count back to 0: a second
        // press at 1.5 s makes count 2 and quits, while one at 2.5 s is a first press again.
        Invoke("ClearT", kMessageTime);
        CheckExit();
    }
}

void MainScript::CheckExit() {
    if (count <= 1.0f) {
        Show(BText, true);
        if (bottomTxt != nullptr && (lang == 0 || lang == 2 || lang == 1)) {
            bottomTxt->text = Say(lang == 1 ? Language::Turkish : Language::English, Word::PressAgainToQuit);
        }
    } else if (count >= 1.1f) {
        GetEngine().Trace("app", "quit");
        GetEngine().Quit();
    }
}

// There is no default case, so a compiler can warn about an unhandled new CodeProblem; None ends
// at the general refusal.
Word RefusalOf(CodeProblem problem) {
    switch (problem) {
        case CodeProblem::NotACode: return Word::CodeNotACode;
        case CodeProblem::CutShort: return Word::CodeCutShort;
        case CodeProblem::Mistyped: return Word::CodeMistyped;
        case CodeProblem::OtherGameVersion: return Word::CodeOtherGame;
        case CodeProblem::UnknownLevel: return Word::CodeUnknownLevel;
        case CodeProblem::OtherLevelVersion: return Word::CodeOtherLevel;
        case CodeProblem::LevelRefused:
        case CodeProblem::BadTaps: return Word::CodeBrokenLevel;
        case CodeProblem::None: break;
    }
    return Word::CodeRefused;
}

void MainScript::ShowRefusal(Word why) {
    const std::string& says = Say(lang == 1 ? Language::Turkish : Language::English, why);
    if (codeNote == nullptr) {
        // A menu without the code controls: the line at the bottom.
        Show(BText, true);
        if (bottomTxt != nullptr) bottomTxt->text = says;
    } else {
        codeNote->text = says;
        Show(&codeNote->Object(), true);
        Show(tapHint, false);
    }
    // Replaces the pending clear, so a newer refusal gets its full time: shown at 0 s and again at
    // 3 s, the note goes at 7 s, not at 4 s.
    CancelInvoke("ClearNote");
    Invoke("ClearNote", kRefusalTime);
}

void MainScript::ClearNote() {
    if (codeNote != nullptr) {
        codeNote->text.clear();
        Show(&codeNote->Object(), false);
        Show(tapHint, true);
    }
    // A count above 0 means the line holds the quit message, which ClearT removes.
    if (bottomTxt != nullptr && count <= 0.0f) {
        bottomTxt->text.clear();
        Show(BText, false);
    }
}

void MainScript::Daily() {
    if (codes == nullptr || prsd[0]) return;
    SetMixer("Music", static_cast<float>(ml));
    std::string why;
    if (!codes->OpenDaily(why)) Log::Warning("Daily: " + why);
}

void MainScript::EnterCode() {
    if (codes == nullptr || prsd[0]) return;
    // The answer may come in a later frame (a browser asks first); by then the menu may be gone.
    std::weak_ptr<const void> alive = LifeToken();
    const std::string ask = Say(lang == 1 ? Language::Turkish : Language::English, Word::PasteCode);
    GetEngine().GetClipboard().Read(ask, [this, alive](const std::string& text) {
        if (alive.expired()) return;
        OpenPasted(text);
    });
}

// Expects codes to be set; EnterCode checks that before it asks for the clipboard.
void MainScript::OpenPasted(const std::string& pasted) {
    // The code alone: spaces and line breaks around it go, and a link gives its code.
    const size_t first = pasted.find_first_not_of(" \t\r\n");
    const size_t last = pasted.find_last_not_of(" \t\r\n");
    std::string text = first == std::string::npos ? std::string() : pasted.substr(first, last - first + 1);
    // The part from the hash on is tried as a link; if that yields no code, the whole text goes on
    // to OpenCode, which decides.
    if (const size_t hash = text.find("#c="); hash != std::string::npos) {
        if (const std::optional<std::string> linked = CodeOfLinkFragment(text.substr(hash))) text = *linked;
    }
    if (text.empty()) {
        ShowRefusal(Word::ClipboardEmpty);
        return;
    }
    GetEngine().Trace("code", "entered");
    SetMixer("Music", static_cast<float>(ml));
    std::string why;
    if (!codes->OpenCode(text, why)) Log::Warning("the code is refused: " + why);
}

void MainScript::ClearT() {
    Show(BText, false);
    if (bottomTxt != nullptr) bottomTxt->text.clear();
    count = 0.0f;
}

// --- the menu line --------------------------------------------------------------------------

MLineC::MLineC() {
    RegisterOperation("Image", [this] { Image(); });
}

void MLineC::Start() {
    tra = &GetTransform();
    go = true;
}

void MLineC::FixedUpdate() {
    if (!go) return;
    const float step = sp * GetEngine().GetTime().fixedDeltaTime;
    const float turn = tra->Rotation() * kPi / 180.0f;
    // The line's own up axis, from its rotation in degrees: 0 gives (0, 1), 90 gives (-1, 0). In
    // the built menu a line climbs from y -5.6 until its 0.1 radius meets the goal's edge at
    // -0.45: 5.05 units, about 1 s at speed 5.
    const Vec3 up{-std::sin(turn), std::cos(turn), 0.0f};
    tra->SetPosition(tra->Position() + up * step);
}

void MLineC::OnTriggerEnter2D(Collider2D& other) {
    go = false;
    if (other.Object().tag == waym) Invoke("Image", kCoverDelay);
}

void MLineC::Image() {
    // Both lines of the opening may reach the target; the first one to get here leads the
    // swap, so the level menu is loaded once.
    if (ima != nullptr && ima->ActiveSelf()) return;
    // Shown before the sequence starts, since its active state is what turns the second line away;
    // showing it also plays its fade-in.
    if (ima != nullptr) ima->SetActive(true);
    StartSequence(Lvls());
}

Sequence MLineC::Lvls() {
    Engine& engine = GetEngine();
    co_await Wait(kSwapWait);
    if (Camera* cam = engine.MainCamera()) {
        cam->Object().SetActive(false);
        engine.Destroy(cam->Object());
    }
    engine.LoadScene("MenuLvls");
    co_await NextFrame();
    if (Scene* next = engine.FindScene("MenuLvls")) engine.SetActiveScene(*next);
    // Comes last because this component belongs to Main: nothing that needs it may follow.
    engine.UnloadScene("Main");
}

}  // namespace lt
