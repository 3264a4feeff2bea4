/*
 * Runs the level menu: it restores the stored settings and progress, answers the menu's
 * operations, and leads out to a level or to the main menu. Start fills the fields from the
 * PrefStore, and the setting methods write changes back there. Messages share one bottom text,
 * which ClearT empties after a delay. To leave, LoadLvl or LoadMain puts the scene's name in lvl,
 * and the LoadingLvl sequence swaps the scenes after a wait; until that swap begins, LoadMain can
 * still call off a level.
 */
#include "menus/mlvls.h"

#include <algorithm>
#include <charconv>

#include "menus/feedback_mail.h"
#include "menus/links.h"
#include "menus/menu_parts.h"
#include "levels/menu_order.h"
#include "platform/audio.h"
#include "platform/audio_source.h"
#include "platform/camera.h"
#include "platform/clips.h"
#include "platform/engine.h"
#include "platform/game_services.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/widgets.h"
#include "presentation/demo_script_draw.h"
#include "presentation/round_feedback.h"
#include "presentation/palette.h"
#include "presentation/words.h"
#include "scoring/achievements.h"

namespace lt {

namespace {

constexpr int kMenuFrameRate = 30;
constexpr const char* kMusicObject = "bgs(Clone)";
constexpr const char* kBottomTextName = "BotText";
// Must stay above -7: fadeIn stores this value as "Music", and Start takes a stored value below -7
// for muted music.
constexpr float kMenuMusicDb = -6.0f;
constexpr float kLevelMusicDb = -9.0f;
// Fades never start below this level, so a fade in from -80 dB does not spend its first seconds on
// steps nobody hears.
constexpr float kFadeFloorDb = -35.0f;
constexpr float kFadeOutEndDb = -40.0f;
constexpr float kMusicOffDb = -80.0f;
constexpr float kQuitWindow = 1.55f;
constexpr float kMessageTime = 2.0f;
// The time between choosing a scene and the swap, in which LoadMain can still turn a level start
// back.
constexpr float kLeaveWait = 1.85f;
constexpr float kMainMenuMutedWait = 1.2f;
constexpr float kCancelFade = 0.5f;
// Slightly longer than kCancelFade, so the cover is hidden only once it has faded out.
constexpr float kCancelHide = 0.51f;
constexpr float kLevelStartPitch = 0.7f;

using menu::Show;

// Whether the object itself is switched on, whatever its parents are.
bool Shown(const GameObject* o) { return o != nullptr && o->ActiveSelf(); }

}  // namespace

// Registers each operation under its method's own name; the three with an argument receive it as
// text. "ClearT" and "Imf" are also the names passed to Invoke, so a rename here has to be made
// there too.
MLvls::MLvls() {
    RegisterOperationWithArgument("LoadLvl", [this](std::string_view level) { LoadLvl(level); });
    RegisterOperation("LoadMain", [this] { LoadMain(); });
    RegisterOperation("OpenOp", [this] { OpenOp(); });
    RegisterOperation("OpenInfo", [this] { OpenInfo(); });
    RegisterOperation("Lang", [this] { Lang(); });
    RegisterOperation("CheckSpd", [this] { CheckSpd(); });
    RegisterOperation("SfxOnf", [this] { SfxOnf(); });
    RegisterOperation("MusicOnf", [this] { MusicOnf(); });
    RegisterOperation("MultiCheck", [this] { MultiCheck(); });
    RegisterOperation("VibOnf", [this] { VibOnf(); });
    RegisterOperation("MotionOnf", [this] { MotionOnf(); });
    RegisterOperation("TextOnf", [this] { TextOnf(); });
    RegisterOperationWithArgument("Soon", [this](std::string_view str) { Soon(str); });
    RegisterOperationWithArgument("Locked", [this](std::string_view number) { Locked(number); });
    RegisterOperation("AchUI", [this] { AchUI(); });
    RegisterOperation("EmailUs", [this] { EmailUs(); });
    RegisterOperation("Rate", [this] { Rate(); });
    RegisterOperation("Tw", [this] { Tw(); });
    RegisterOperation("PromoA", [this] { PromoA(); });
    RegisterOperation("PromoB", [this] { PromoB(); });
    RegisterOperation("PromoC", [this] { PromoC(); });
    RegisterOperation("PromoD", [this] { PromoD(); });
    RegisterOperation("Credits", [this] { Credits(); });
    RegisterOperation("ClearT", [this] { ClearT(); });
    RegisterOperation("Imf", [this] { Imf(); });
}

// Makes the image opaque as well as grey, so it does not suit an image whose alpha is being faded.
void MLvls::Tint(Image* image, float grey) {
    if (image != nullptr) image->color = {grey, grey, grey, 1.0f};
}

void MLvls::SetMusic(float dB) {
    if (master != nullptr) master->SetFloat("Music", dB);
}

// Without a mixer this gives 0 dB: fadeIn then skips its loop, as 0 is already above -6, while
// fadeOut still counts down from 0 to -40, about two seconds at 20 dB a second.
float MLvls::MusicLevel() const {
    float dB = 0.0f;
    if (master != nullptr) master->GetFloat("Music", dB);
    return dB;
}

void MLvls::Start() {
    Engine& engine = GetEngine();
    PrefStore& prefs = engine.Prefs();
    engine.SetTargetFrameRate(kMenuFrameRate);
    // The stored value is a level in dB, not a flag: fadeIn leaves -6 and fadeOut leaves -80, so
    // the limit of -7 tells them apart.
    mmuted = prefs.GetInt("Music") < -7;

    // The music plays on from the last visit, playing or silent; otherwise it starts here.
    if (GameObject* music = engine.Find(kMusicObject)) {
        bgmObject_ = music;
        bgm = music->GetComponent<AudioSource>();
    } else {
        // The new object gets the same name that Find looks for, so the next Start finds it
        // instead of making a second one.
        GameObject& made = engine.Instantiate(bgmTemplate, Object().GetScene(), kMusicObject);
        made.GetTransform().SetPosition(GetTransform().Position());
        made.GetTransform().SetRotation(GetTransform().Rotation());
        bgmObject_ = &made;
        bgm = made.GetComponent<AudioSource>();
        if (!mmuted && bgm != nullptr) bgm->Play();
    }

    lang = prefs.GetInt("LangState");
    gspd = prefs.GetInt("SpeedState");
    multipMode = prefs.GetInt("Multi") != 0;
    ssfx = prefs.GetInt("sfx");

    Tint(ImageAt(1), ssfx != 0 ? 0.8f : 0.55f);
    Tint(ImageAt(2), mmuted ? 0.75f : 0.55f);
    Tint(ImageAt(3), multipMode ? 0.42f : 0.75f);
    // Off, and not to be switched on, where the device does not vibrate.
    const bool canVibrate = engine.GetHandheld().CanVibrate();
    // The stored value is inverted: 0 means vibration is on and 1 means off.
    vibrt = canVibrate && prefs.GetInt(kVibrationKey) == 0;
    ShowMotion(prefs.GetInt(kReduceMotionKey) != 0);
    if (vibB != nullptr) vibB->interactable = canVibrate;
    Tint(ImageAt(4), vibrt ? 0.55f : 0.8f);

    if (!mmuted) SetMusic(kMenuMusicDb);
    if (master != nullptr) master->SetFloat("sfxs", static_cast<float>(ssfx));

    // Has to come before the loop below and before OpenOnAPlayablePage, which both read comstates.
    for (size_t i = 0; i < comstates.size(); ++i) comstates[i] = i < comst.size() ? prefs.GetInt(comst[i]) : 0;
    // A completed level opens the one after it and moves the marker there.
    for (size_t i = 0; i < comstates.size(); ++i) {
        // A state above 2 counts as completed. The loop must run upwards: with levels 1 and 2
        // completed, the first pass moves the marker from 1 to 2, and the second hides it there
        // and shows it on 3.
        if (comstates[i] <= 2) continue;
        if (i < NextLvlDots.size()) Show(NextLvlDots[i], false);
        if (i < lvlimages.size()) Show(lvlimages[i], true);
        if (i + 1 < Buttons.size() && Buttons[i + 1] != nullptr) Buttons[i + 1]->interactable = true;
        if (i + 1 < NextLvlDots.size()) Show(NextLvlDots[i + 1], true);
    }
    OpenOnAPlayablePage();

    // A stored 0 means no language has been chosen yet, so the device decides. Lang turns anything
    // but 1 into 1, so calling it here stores Turkish and swaps the texts.
    if (lang == 0) {
        if (engine.GetDevice().LanguageIsTurkish()) {
            Lang();
        } else {
            lang = 2;
            prefs.SetInt("LangState", 2);
        }
    } else if (lang == 2) {
        Show(supp, true);
    } else if (lang == 1) {
        CheckLang();
    }
    if (gspd == 1 && spdtxt != nullptr) spdtxt->text = Say(lang, Word::SpeedDouble);
    FindBText();

    // The pack achievements, now if the player is signed in, or after a sign-in that works.
    GameServices& services = engine.Services();
    if (services.IsSignedIn()) {
        CompPCheck();
    } else {
        // The menu may be gone when the sign-in completes.
        services.SignIn([this, alive = LifeToken()](bool ok) {
            if (ok && !alive.expired()) CompPCheck();
        });
    }
}

// --- achievements --------------------------------------------------------------------------

void MLvls::CompPCheck() { ReportPackAchievements(GetEngine(), comstates); }

void MLvls::AchUI() {
    GameServices& services = GetEngine().Services();
    if (!services.Available()) {
        // Nothing to sign in to: the cup says so rather than click in silence.
        ShowMessage(Say(lang == 1 ? lt::Language::Turkish : lt::Language::English, Word::AchievementsUnavailable));
        return;
    }
    if (!services.IsSignedIn()) services.SignIn({});
    CompPCheck();
    services.ShowAchievementsUI();
}

void MLvls::FindBText() {
    if (BText == nullptr) BText = GetEngine().Find(kBottomTextName);
}

// --- settings ------------------------------------------------------------------------------

void MLvls::Lang() {
    PrefStore& prefs = GetEngine().Prefs();
    // Toggles from the stored value: 1 becomes 2, and anything else, 0 included, becomes 1.
    lang = prefs.GetInt("LangState") == 1 ? 2 : 1;
    prefs.SetInt("LangState", lang);
    CheckLang();
    // The hint of where Turkish is goes once the game is Turkish.
    if (lang == 1) Show(supp, false);
}

// Texts and strings are paired by index, so txts and both lists must keep the same order. The
// shorter one sets the end, empty places in txts are skipped, and a lang other than 1 or 2 leaves
// the texts as they are.
void MLvls::CheckLang() {
    const std::vector<std::string>* strings = lang == 1 ? &strgsTr : lang == 2 ? &strgsEng : nullptr;
    if (strings == nullptr) return;
    for (size_t i = 0; i < txts.size() && i < strings->size(); ++i) {
        if (txts[i] != nullptr) txts[i]->text = (*strings)[i];
    }
}

void MLvls::CheckSpd() {
    PrefStore& prefs = GetEngine().Prefs();
    gspd = prefs.GetInt("SpeedState") == 0 ? 1 : 0;
    prefs.SetInt("SpeedState", gspd);
    if (spdtxt != nullptr) spdtxt->text = Say(lang, gspd == 1 ? Word::SpeedDouble : Word::SpeedNormal);
}

void MLvls::SfxOnf() {
    PrefStore& prefs = GetEngine().Prefs();
    // The stored number is itself the mixer level: 0 dB is on and -80 dB is off, which is why it
    // goes to "sfxs" unconverted.
    ssfx = prefs.GetInt("sfx") == 0 ? -80 : 0;
    prefs.SetInt("sfx", ssfx);
    if (master != nullptr) master->SetFloat("sfxs", static_cast<float>(ssfx));
    Tint(ImageAt(1), ssfx == -80 ? 0.8f : 0.55f);
}

void MLvls::MusicOnf() {
    // A fade still under way is stopped first, or two would drive the mixer level in opposite
    // directions. The new one starts from the level reached so far, and mmuted, set as a fade
    // begins, makes a second tap reverse the first.
    StopAllSequences();
    StartSequence(mmuted ? fadeIn() : fadeOut());
}

void MLvls::MultiCheck() {
    PrefStore& prefs = GetEngine().Prefs();
    prefs.SetInt("Multi", multipMode ? 0 : 1);
    multipMode = !multipMode;
    Tint(ImageAt(3), multipMode ? 0.4f : 0.75f);
    if (lang == 1 || lang == 2) {
        const lt::Language l = lang == 1 ? lt::Language::Turkish : lt::Language::English;
        ShowMessage(Say(l, multipMode ? Word::TwoPlayerMode : Word::SinglePlayerMode));
    } else {
        // With neither language set, the current text is shown again.
        ShowMessage(bottomTxt != nullptr ? bottomTxt->text : std::string());
    }
}

void MLvls::VibOnf() {
    Engine& engine = GetEngine();
    if (!engine.GetHandheld().CanVibrate()) return;
    vibrt = !vibrt;
    engine.Prefs().SetInt(kVibrationKey, vibrt ? 0 : 1);
    Tint(ImageAt(4), vibrt ? 0.55f : 0.8f);
    // Switched on, it says so the way it will: under the finger.
    if (vibrt) Buzz(engine, TapAnswer::Placed);
}

void MLvls::MotionOnf() {
    PrefStore& prefs = GetEngine().Prefs();
    const bool reduce = prefs.GetInt(kReduceMotionKey) == 0;
    prefs.SetInt(kReduceMotionKey, reduce ? 1 : 0);
    ShowMotion(reduce);
}

void MLvls::TextOnf() {
    PrefStore& prefs = GetEngine().Prefs();
    // Only stores the choice; no text is resized here.
    prefs.SetInt(kLargerTextKey, prefs.GetInt(kLargerTextKey) != 0 ? 0 : 1);
}

void MLvls::ShowMotion(bool reduce) {
    if (motionOn != nullptr) motionOn->SetActive(reduce);
    if (motionOff != nullptr) motionOff->SetActive(!reduce);
}

void MLvls::Soon(std::string_view str) {
    // The Turkish message is complete in itself and ignores str, while the English one has the
    // name filled in.
    if (lang == 1) ShowMessage(Say(lt::Language::Turkish, Word::ComingSoon));
    else if (lang == 2) ShowMessage(Fill(Say(lt::Language::English, Word::ComingSoon), {{"name", std::string(str)}}));
    else ShowMessage(bottomTxt != nullptr ? bottomTxt->text : std::string());
}

// A stored page whose levels are all locked (a next-pack exit before the pack was reached,
// a save from elsewhere) would open on nothing to play: the menu opens on the page of the
// next level to play instead. Its pages read "s" when they start, after this.
void MLvls::OpenOnAPlayablePage() {
    PrefStore& prefs = GetEngine().Prefs();
    const int stored = prefs.GetInt("s");
    // Page p covers the indices from p * kLevelsPerPack up to the next page's first, cut off at
    // the end of comstates.
    const size_t first = static_cast<size_t>(std::max(0, stored)) * kLevelsPerPack;
    if (stored < 0 || first >= comstates.size()) return;  // the "more" page, or none
    const size_t end = std::min(comstates.size(), first + kLevelsPerPack);
    // The first level is always open; any other is open once the one before it is completed.
    for (size_t i = first; i < end; ++i) {
        if (i == 0 || comstates[i - 1] > 2) return;
    }
    // Finds the first level not yet completed. If all are, next equals the size, and the minimum
    // below brings it back to the last level's page. The size cannot be 0 here, since the check on
    // first has already returned for an empty comstates.
    size_t next = 0;
    while (next < comstates.size() && comstates[next] > 2) ++next;
    const int page = static_cast<int>(std::min(next, comstates.size() - 1) / kLevelsPerPack);
    prefs.SetInt("s", page);
}

// A locked level's tile, tapped: it shakes, and the message names the level that opens the
// way to it (the nearest playable one before it).
void MLvls::Locked(std::string_view number) {
    size_t index = 0;
    for (const char c : number) {
        // Testing index before it is multiplied keeps a long row of digits from overflowing it.
        // Anything but digits is ignored, and an empty number leaves index at 0, which returns
        // below.
        if (c < '0' || c > '9' || index > Buttons.size()) return;
        index = index * 10 + static_cast<size_t>(c - '0');
    }
    if (index == 0 || index > Buttons.size()) return;
    Button* tile = Buttons[index - 1];
    if (tile == nullptr || tile->interactable) return;
    if (auto* shake = tile->Object().GetComponent<AnimationPlayer>()) shake->Play();
    // open is a level number, counted from 1, so its tile is Buttons[open - 1]. With levels 1 to 4
    // playable and 7 tapped, it starts at 6, passes 6 and 5, and stops at 4, the level the message
    // names.
    size_t open = index - 1;
    while (open > 0 && (Buttons[open - 1] == nullptr || !Buttons[open - 1]->interactable)) --open;
    if (open == 0) return;
    ShowMessage(Fill(Say(lang, Word::CompleteFirst), {{"n", std::to_string(open)}}));
}

void MLvls::ShowMessage(const std::string& text) {
    FindBText();
    Show(BText, false);
    // Drops the timer of an earlier message. Without this, a message shown 1.5 seconds after
    // another would be wiped by the first one's timer after only half a second, instead of staying
    // its full two.
    CancelInvoke("ClearT");
    if (bottomTxt != nullptr) bottomTxt->text = text;
    Show(BText, true);
    GetEngine().Announce(text);
    Invoke("ClearT", kMessageTime);
}

// --- outside the game ----------------------------------------------------------------------

void MLvls::EmailUs() {
    const Device& device = GetEngine().GetDevice();
    GetEngine().OpenAddress(FeedbackMailLink(Links::kFeedbackMail, device.model, device.osName));
}

// Opens a social page, as Tw does; the store pages belong to the four Promo methods.
void MLvls::Rate() { GetEngine().OpenAddress(Links::kSocialPage1); }
void MLvls::Tw() { GetEngine().OpenAddress(Links::kSocialPage2); }
void MLvls::PromoA() { GetEngine().OpenAddress(Links::kStorePages[0]); }
void MLvls::PromoB() { GetEngine().OpenAddress(Links::kStorePages[1]); }
void MLvls::PromoC() { GetEngine().OpenAddress(Links::kStorePages[2]); }
void MLvls::PromoD() { GetEngine().OpenAddress(Links::kStorePages[3]); }
void MLvls::Credits() { GetEngine().OpenAddress(Links::kCreditPage); }

// --- music ---------------------------------------------------------------------------------

Sequence MLvls::fadeIn() {
    Engine& engine = GetEngine();
    mmuted = false;
    Tint(ImageAt(2), 0.55f);
    if (bgm != nullptr) bgm->Play();
    float t = MusicLevel();
    // From -80 dB the fade starts at -35 and climbs 20 dB a second, reaching -6 after about 1.45
    // seconds.
    if (t <= kFadeFloorDb) t = kFadeFloorDb;
    while (t < kMenuMusicDb) {
        t += 20.0f * engine.GetTime().deltaTime;
        SetMusic(t);
        co_await NextFrame();
    }
    SetMusic(kMenuMusicDb);
    // Stored only when the fade has run to its end; a fade stopped halfway leaves the old value.
    engine.Prefs().SetInt("Music", static_cast<int>(kMenuMusicDb));
}

Sequence MLvls::fadeOut() {
    Engine& engine = GetEngine();
    mmuted = true;
    Tint(ImageAt(2), 0.75f);
    float t = MusicLevel();
    // The floor lies above the end level, so even from silence the loop runs down from -35 to -40
    // before the music stops.
    if (t <= kFadeFloorDb) t = kFadeFloorDb;
    while (t > kFadeOutEndDb) {
        t -= 20.0f * engine.GetTime().deltaTime;
        SetMusic(t);
        co_await NextFrame();
    }
    if (bgm != nullptr) bgm->Stop();
    SetMusic(kMusicOffDb);
    engine.Prefs().SetInt("Music", static_cast<int>(kMusicOffDb));
}

// --- panels --------------------------------------------------------------------------------

void MLvls::OpenOp() {
    // A toggle: an open panel fades and is then hidden, a closed one appears at once.
    if (Shown(opP)) StartSequence(fadeOp());
    else Show(opP, true);
}

void MLvls::OpenInfo() {
    if (Shown(InfP)) StartSequence(fadeInf());
    else Show(InfP, true);
}

Sequence MLvls::fadeOp() { return FadePanel(opP); }
Sequence MLvls::fadeInf() { return FadePanel(InfP); }

// Takes 3 off the alpha each second, so a full panel is gone in about a third of a second. An
// object without a Panel is hidden at once, and a null one is left to Show.
Sequence MLvls::FadePanel(GameObject* panelObject) {
    Panel* panel = panelObject != nullptr ? panelObject->GetComponent<Panel>() : nullptr;
    if (panel != nullptr) {
        while (panel->alpha > 0.0f) {
            panel->alpha -= 3.0f * GetEngine().GetTime().deltaTime;
            co_await NextFrame();
        }
    }
    Show(panelObject, false);
}

// --- the bottom message and the back key ---------------------------------------------------

void MLvls::Update() {
    if (!GetEngine().BackPressFor(Object().GetScene())) return;
    // Back closes the innermost thing first: the info panel over the options, then the options,
    // and only then the menu itself. CheckExit must come after LoadMain, whose CancelInvoke would
    // otherwise drop the ClearT that resets count.
    if (!Shown(opP)) LoadMain();
    else if (Shown(InfP)) OpenInfo();
    else OpenOp();
    count += 1.0f;
    CheckExit();
}

// The first press brings count to 1 and shows the hint. A second within 1.55 seconds brings it to
// 2 and quits; later than that, ClearT has put count back to 0 and the press is a first one again.
void MLvls::CheckExit() {
    FindBText();
    Invoke("ClearT", kQuitWindow);
    if (count <= 1.0f) {
        Show(BText, true);
        if (bottomTxt != nullptr && (lang == 1 || lang == 2)) {
            bottomTxt->text = Say(lang == 1 ? lt::Language::Turkish : lt::Language::English, Word::PressAgainToQuit);
        }
    } else if (count >= 1.1f) {
        GetEngine().Trace("app", "quit");
        GetEngine().Quit();
    }
}

void MLvls::ClearT() {
    FindBText();
    if (bottomTxt != nullptr) bottomTxt->text.clear();
    count = 0.0f;
    Show(BText, false);
}

// --- leaving -------------------------------------------------------------------------------

void MLvls::LoadLvl(std::string_view level) {
    // Copied, because LoadingLvl reads the name long after this call has returned.
    lvl = std::string(level);
    if (lvlnotxt != nullptr) {
        const auto caption = levelCaptions.find(level);
        lvlnotxt->text = caption != levelCaptions.end() ? caption->second : lvl;
    }
    // A start that was called off leaves the cover at alpha 0, so it is made opaque again before
    // it is shown.
    if (Image* cover = ImageAt(0)) cover->color.a = 1.0f;
    Show(mainTitle, false);
    Show(imag, true);
    // Besides showing the number, this tells LoadMain that a level start is under way and can be
    // called off.
    Show(lvlno, true);
    if (!mmuted) SetMusic(kLevelMusicDb);
    if (lvlstarts != nullptr) {
        lvlstarts->pitch = kLevelStartPitch;
        lvlstarts->Play();
    }
    PrefStore& prefs = GetEngine().Prefs();
    prefs.SetInt("From", 1);
    prefs.SetInt("RRow", 0);
    prefs.SetFloat("csb", 0.0f);
    StartSequence(LoadingLvl());
}

void MLvls::LoadMain() {
    if (swapping_) return;  // too late to turn back: the swap finishes
    StopAllSequences();
    CancelInvoke();
    // A level is about to start: stopping the sequences has already ended its wait, so the cover
    // only has to fade away. lvlno is hidden right away, so the next call leaves for the main
    // menu. Imf is invoked after CancelInvoke, which would have removed it.
    if (Shown(lvlno)) {
        StartSequence(FadeCover(0.0f, kCancelFade));
        Invoke("Imf", kCancelHide);
        Show(lvlno, false);
        return;
    }
    lvl = "Main";
    if (Image* cover = ImageAt(0)) cover->color.a = 1.0f;
    Show(mainTitle, true);  // the cover says what is coming
    Show(imag, true);
    // The message of the back key stays legible on the main menu's board, as it is there.
    if (bottomTxt != nullptr) bottomTxt->color = palette::kWhite;
    StartSequence(fadeMOut());
}

void MLvls::Imf() { Show(imag, false); }

// The minimum makes the last step land exactly on the target: from 1 to 0 in 0.5 seconds, alpha is
// 0.5 at 0.25 seconds and 0 at 0.52, not below. With seconds at 0 the loop never runs and alpha
// stays as it was.
Sequence MLvls::FadeCover(float to, float seconds) {
    Image* cover = ImageAt(0);
    if (cover == nullptr) co_return;
    const float from = cover->color.a;
    float t = 0.0f;
    while (t < seconds) {
        co_await NextFrame();
        t += GetEngine().GetTime().deltaTime;
        cover->color.a = from + (to - from) * std::min(1.0f, t / seconds);
    }
}

Sequence MLvls::fadeMOut() {
    Engine& engine = GetEngine();
    if (mmuted) {
        // Roughly as long as the audible fade, which takes about 1.13 seconds from -6 to -40 at 30
        // dB a second.
        co_await Wait(kMainMenuMutedWait);
    } else {
        float t = MusicLevel();
        if (t <= kFadeFloorDb) t = kFadeFloorDb;
        while (t > kFadeOutEndDb) {
            t -= 30.0f * engine.GetTime().deltaTime;
            SetMusic(t);
            co_await NextFrame();
        }
        if (bgm != nullptr) bgm->Stop();
        // The source has stopped, so raising the level is not heard, and the mixer is left ready
        // for music started later.
        SetMusic(kMenuMusicDb);
    }
    // The level menu's music ends here, on the way to the main menu; a level start does not pass
    // through this sequence. Both pointers are cleared because they refer to the destroyed object.
    if (bgmObject_ != nullptr) {
        engine.Destroy(*bgmObject_);
        bgmObject_ = nullptr;
        bgm = nullptr;
    }
    StartSequence(LoadingLvl());
}

Sequence MLvls::LoadingLvl() {
    Engine& engine = GetEngine();
    co_await Wait(kLeaveWait);
    // Checked before the camera is destroyed and swapping_ is set, so a failed start leaves the
    // menu whole and usable.
    if (!engine.HasScene(lvl)) {
        // Nothing to go to: stay in the menu rather than unload it into nothing.
        Log::Error("MLvls: no scene named \"" + lvl + "\" to load");
        Show(lvlno, false);
        Show(imag, false);
        co_return;
    }
    swapping_ = true;
    // Fetched before LoadScene, so the camera removed is the one already here and not one the new
    // scene brings.
    if (Camera* cam = engine.MainCamera()) {
        cam->Object().SetActive(false);
        engine.Destroy(cam->Object());
    }
    engine.LoadScene(lvl);
    const Scene* leaving = engine.ActiveScene();
    // The name is copied before the wait, so nothing depends on the Scene pointer a frame later.
    const std::string leavingName = leaving != nullptr ? leaving->Name() : std::string();
    co_await NextFrame();
    if (Scene* next = engine.FindScene(lvl)) engine.SetActiveScene(*next);
    // Comes last: the new scene is already active, and nothing of this object is used once its own
    // scene is unloaded.
    if (!leavingName.empty()) engine.UnloadScene(leavingName);
}

}  // namespace lt
