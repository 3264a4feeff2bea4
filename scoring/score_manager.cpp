#include "scoring/score_manager.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <limits>

#include "ads/ad_mngr.h"
#include "platform/audio_source.h"
#include "platform/clips.h"
#include "platform/engine.h"
#include "platform/game_services.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/widgets.h"
#include "presentation/demo_script_draw.h"
#include "scoring/achievements.h"

namespace lt {

namespace {

// Counters only grow: one at its largest value stays there rather than wrapping to negative.
int32_t OneMore(int32_t count) { return count < INT32_MAX ? count + 1 : count; }

// Shares closer than this are a draw.
constexpr float kWinMargin = 0.012f;
constexpr float kSpeed2xGrowth = 1.25f;
constexpr float kResultSoundDelay = 0.3f;
constexpr float kResultPitch = 0.8f;
constexpr float kWhiteFanfarePitch = 0.6f;
constexpr float kBlackFanfarePitch = 0.7f;
constexpr float kMeterStartDelay = 0.5f;
constexpr float kAdDelay = 2.0f;
// How long the level-complete panel is fully visible before an interstitial may cover it.
constexpr double kPanelSeenBeforeAd = 1.5;
constexpr float kExitDelay = 0.4f;
constexpr float kNextLevelDelay = 1.9f;
constexpr float kNextPackDelay = 2.2f;
constexpr float kBackKeyWindow = 1.55f;
constexpr int kCompletedBase = 3;  // stored level values from 3 up mean "completed"

constexpr const char* kMenuScene = "MenuLvls";

// Item roles in CItems.
constexpr size_t kCover = 0;
constexpr size_t kCompletePanel = 1;
constexpr size_t kIntro = 2;
constexpr size_t kNextLevel = 3;
constexpr size_t kRoundOver = 4;

// Whole meter values as the panels count them.
int Rounds(float meter) { return static_cast<int>(std::lround(meter)); }

std::string FormatFloat(float v) {
    char buf[32];
    // Whole meter values read best as "1.0"; anything else keeps its digits.
    if (v == std::floor(v) && std::fabs(v) < 1e6f) {
        std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    } else {
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    }
    return buf;
}

std::string Shares(float w, float b) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %.3f/%.3f", static_cast<double>(w), static_cast<double>(b));
    return buf;
}

// An area grows by `step` per running line and never leaves the float range: an area
// race always ends in shares that are numbers.
float Grown(float area, float step, int lines) {
    if (lines == 0) return area;
    const float next = area + step * static_cast<float>(lines);
    if (std::isfinite(next)) return next;
    return next < 0.0f ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
}

float Total(float im, float imr) {
    const double total = static_cast<double>(im) + static_cast<double>(imr);
    return static_cast<float>(std::min(total, static_cast<double>(std::numeric_limits<float>::max())));
}

void PlayResultSound(AudioSource* source, float pitch, bool setPitch) {
    if (source == nullptr) {
        Log::Warning("ScoreManager: a result sound is missing");
        return;
    }
    if (setPitch) source->pitch = pitch;
    source->PlayDelayed(kResultSoundDelay);
}

}  // namespace

thread_local ScoreManager* ScoreManager::sm = nullptr;

ScoreManager::ScoreManager() {
    RegisterOperation("MenuLvls", [this] { MenuLvls(); });
    RegisterOperation("RestartLvl", [this] { RestartLvl(); });
    RegisterOperation("ClearT", [this] { ClearT(); });
    RegisterOperation("ShowAdNxt", [this] { ShowAdNxt(); });
    RegisterOperationWithArgument("LoadScene", [this](std::string_view scn) { LoadScene(scn); });
    RegisterOperationWithArgument("LoadNext", [this](std::string_view scen) { LoadNext(scen); });
    RegisterOperationWithArgument("LoadNextPack", [this](std::string_view packn) {
        int page = 0;
        const auto [end, error] = std::from_chars(packn.data(), packn.data() + packn.size(), page);
        if (error != std::errc() || end != packn.data() + packn.size()) {
            Log::Error("ScoreManager: LoadNextPack needs a page number, got \"" + std::string(packn) + "\"");
            return;
        }
        LoadNextPack(page);
    });
}

ScoreManager::~ScoreManager() {
    // Nobody may reach a score manager whose level is gone.
    if (sm == this) sm = nullptr;
}

// --- level start ---------------------------------------------------------------------------

void ScoreManager::Start() {
    sm = this;
    Engine& engine = GetEngine();
    PrefStore& prefs = engine.Prefs();

    AdMan = FindAdMngr(engine);
    // A boot object without an ad manager is as good as none: no advertisement follows.
    Log::Info(AdMan != nullptr ? "YesADm" : "NoADm");

    if (cs.empty()) Log::Error("ScoreManager: the level has no level key; its progress cannot be told apart");
    cstv = recordless ? 0 : prefs.GetInt(cs);
    if (recordless) {
        if (blackSli != nullptr) blackSli->value = 0.0f;
    } else if (prefs.GetInt("From") == 1) {
        // A new run: completion survives, partial progress and black's meter do not.
        if (GameObject* intro = Item(kIntro)) {
            if (auto* anim = intro->GetComponent<AnimationPlayer>()) anim->Play();
        }
        StoreInt("From", 0);
        if (blackSli != nullptr) blackSli->value = 0.0f;
        cstv = cstv >= kCompletedBase ? kCompletedBase : 0;
    } else if (blackSli != nullptr) {
        blackSli->value = prefs.GetFloat("csb");
    }
    if (procesSli != nullptr) {
        procesSli->value = static_cast<float>(cstv >= kCompletedBase ? cstv - kCompletedBase : cstv);
    }
    if (procesSli == nullptr || blackSli == nullptr) Log::Warning("ScoreManager: a progress meter is missing");
    // The camera turns the view of a level played before; it starts after this.
    if (cam != nullptr) cam->cst = cstv;

    multi = !recordless && prefs.GetInt("Multi") != 0;

    FillPool(pooledObjects, pooledObject, "pooledObject");
    FillPool(pooledObjectsb, pooledObjectb, "pooledObjectb");
}

void ScoreManager::FillPool(std::vector<GameObject*>& pool, const Prefab& prefab, const char* name) {
    if (pooledAmount <= 0) return;
    if (!prefab) {
        Log::Error(std::string("ScoreManager: no template for ") + name);
        return;
    }
    for (int i = 0; i < pooledAmount; ++i) {
        GameObject& o = GetEngine().Instantiate(prefab, Object().GetScene(), name);
        o.SetActive(false);
        pool.push_back(&o);
    }
}

// --- the area race -------------------------------------------------------------------------

void ScoreManager::LateUpdate() {
    // After every update of the frame, so the counts include the lines that started or
    // stopped in it.
    const float dt = GetEngine().GetTime().deltaTime;
    im = Grown(im, dt * fillP, wco);
    imr = Grown(imr, dt * fillP, bco);

    if (GetEngine().BackPressFor(Object().GetScene())) {
        count += 1.0f;
        CheckExit();
    }

    if (adHeld_) WatchAdMoment();

    if (!started) return;
    ccc = Total(im, imr);
    if (ccc >= 1.0f) {
        ShowNormalisedShares();
    } else {
        ShowShares(im, imr);
    }
}

// Summed in double precision: two areas at the top of the float range still give shares.
void ScoreManager::ShowNormalisedShares() {
    const double total = static_cast<double>(im) + static_cast<double>(imr);
    ShowShares(static_cast<float>(im / total), static_cast<float>(imr / total));
}

void ScoreManager::ShowShares(float w, float b) {
    shareW_ = w;
    shareB_ = b;
    if (ims.size() > 0 && ims[0] != nullptr) ims[0]->fillAmount = w;
    if (ims.size() > 1 && ims[1] != nullptr) ims[1]->fillAmount = b;
}

void ScoreManager::StartCheck(int rr) {
    if (!recordless && GetEngine().Prefs().GetInt("SpeedState") == 1) fillP *= kSpeed2xGrowth;
    GetEngine().SetTargetFrameRate(60);
    // The stored progress value keeps white's meter below 3, the mark of a completed level.
    if (rr > kCompletedBase) Log::Error("ScoreManager: a level takes at most 3 round wins, got " + std::to_string(rr));
    rnd = rr;
    started = true;
    GetEngine().Trace("round", "started, " + std::to_string(rr) + " to win");
    if (cam != nullptr) {
        cam->StartFlow();
    } else {
        Log::Warning("ScoreManager: no level camera to start the trails");
    }
}

void ScoreManager::EndCheck() {
    if (!started || wco > 0 || bco > 0) return;
    // Everything a result changes ("RoundT", "Compl", the level's progress, the meters and
    // the streak) is one save: a kill leaves all of it or none of it.
    const PrefBatch result(GetEngine().Prefs());
    GetEngine().SetTargetFrameRate(30);
    started = false;
    RoundCheck();

    bool undecided = false;  // nobody gathered any area: the shares mean nothing
    if (ccc < 1.0f) {
        ccc = Total(im, imr);
        if (ccc > 0.0f) {
            ShowNormalisedShares();
        } else {
            undecided = true;
        }
    }
    const float w = shareW_;
    const float b = shareB_;
    if (!undecided && w >= b + kWinMargin) {
        GetEngine().Trace("result", "white" + Shares(w, b));
        WhiteWin(w);
    } else if (!undecided && w <= b - kWinMargin) {
        GetEngine().Trace("result", "black" + Shares(w, b));
        BlackWin(b);
    } else {
        GetEngine().Trace("result", "draw" + Shares(w, b));
        DrawResult();
    }
}

void ScoreManager::WhiteWin(float w) {
    // The outcome first: the panels shown below read it.
    {
        const float whiteMeter = ValueOf(procesSli) + 1.0f;
        const float blackMeter = ValueOf(blackSli) - 1.0f;
        const bool gives = blackMeter >= 0.0f && blackMeter + whiteMeter == static_cast<float>(rnd);
        outcome_ = {Outcome::Winner::White, Rounds(whiteMeter), Rounds(gives ? blackMeter : ValueOf(blackSli)), rnd,
                    OneMore(cstv) == rnd || cstv == rnd + 2, false};
    }
    if (Image* result = ShareImage(2)) result->fillAmount = w;
    if (AnimationPlayer* blink = Blink(0)) blink->Play();
    PlayResultSound(endSW, kResultPitch, true);

    const int old = cstv;
    cstv = OneMore(old);  // a stored value at its largest is no reason to wrap
    const bool completes = cstv == rnd || old == rnd + 2;
    if (completes) {
        if (cam != nullptr) cam->EndFlow();
        if (multi) {
            StoreInt(cs, cstv - rnd);
            Activate(kRoundOver);
        } else {
            // A first completion is one of a level not completed before, whichever round
            // controller played it and whatever round count it set: a round started
            // without one (rnd 0) completes when it finds cstv at 2, which "cstv == rnd"
            // would never count.
            if (old < kCompletedBase) ComplCheck();
            StoreInt(cs, kCompletedBase);
            if (AdMan != nullptr && Ads == 1) {
                Invoke("ShowAdNxt", kAdDelay);
            } else {
                Activate(kCompletePanel);
            }
        }
        lastAnim = true;
        fanfareDue_ = procesSli != nullptr;  // the meter that fills ends in it
    } else {
        StoreInt(cs, cstv);
        Activate(kRoundOver);
    }

    prsv = ValueOf(procesSli) + 1.0f;
    prsl = ValueOf(blackSli) - 1.0f;
    StartMeter(procesSli, true);
    if (prsl >= 0.0f && prsl + prsv == static_cast<float>(rnd)) {
        // The meters were full together: black gives one back.
        StartMeter(blackSli, false);
        StoreFloat("csb", prsl);
    }
    RowCheck();
}

void ScoreManager::BlackWin(float b) {
    {
        const float blackMeter = ValueOf(blackSli) + 1.0f;
        const float whiteMeter = ValueOf(procesSli) - 1.0f;
        const bool gives = whiteMeter >= 0.0f && whiteMeter + blackMeter == static_cast<float>(rnd);
        outcome_ = {Outcome::Winner::Black, Rounds(gives ? whiteMeter : ValueOf(procesSli)), Rounds(blackMeter), rnd,
                    false, blackMeter == static_cast<float>(rnd)};
    }
    if (Image* result = ShareImage(3)) result->fillAmount = b;
    if (AnimationPlayer* blink = Blink(1)) blink->Play();
    PlayResultSound(endSB, kResultPitch, true);

    prsv = ValueOf(blackSli) + 1.0f;
    StoreInt("RRow", 0);
    StartMeter(blackSli, true);
    prsl = ValueOf(procesSli) - 1.0f;
    if (prsl + prsv == static_cast<float>(rnd)) {
        // The meters were full together: white gives one back. A completed level keeps
        // its completion whatever happens to the meter.
        if (cstv == 0) {
            // nothing to give back
        } else if (cstv == rnd) {
            cstv = kCompletedBase;
        } else if (cstv != kCompletedBase) {
            cstv -= 1;
        }
        if (prsl >= 0.0f) StartMeter(procesSli, false);
    }
    StoreInt(cs, cstv);
    if (prsv == static_cast<float>(rnd)) {
        // Black's meter is full: the level is lost and the next round starts a new run.
        StoreFloat("csb", 0.0f);
        if (cam != nullptr) cam->EndFlow();
    } else {
        StoreFloat("csb", prsv);
    }
    Activate(kRoundOver);
}

void ScoreManager::DrawResult() {
    outcome_ = {Outcome::Winner::Draw, Rounds(ValueOf(procesSli)), Rounds(ValueOf(blackSli)), rnd, false, false};
    ShowShares(0.5f, 0.5f);
    if (Image* result = ShareImage(2)) result->fillAmount = shareW_;
    if (Image* result = ShareImage(3)) result->fillAmount = shareB_;
    Activate(kRoundOver);
    if (AnimationPlayer* blink = Blink(1)) blink->Play();
    if (AnimationPlayer* blink = Blink(0)) blink->Play();
    PlayResultSound(draw, 0.0f, false);
}

void ScoreManager::Shake() {
    if (cam != nullptr) cam->DoShake();
}

void ScoreManager::ShowAdNxt() {
    Activate(kCompletePanel);
    if (AdMan != nullptr && AdMan->raInt == 0) {
        Log::Info("AD");
        // The player sees the win first: an interstitial of ours waits for its moment.
        AdMan->cover = AdMngr::Cover::Held;
        adHeld_ = true;
        panelSeenAt_ = -1.0;
        AdMan->ShowInterstitial();
    }
}

void ScoreManager::WatchAdMoment() {
    const double now = GetEngine().GetTime().time;
    const GameObject* panel = Item(kCompletePanel);
    const AnimationPlayer* ease = panel != nullptr ? panel->GetComponent<AnimationPlayer>() : nullptr;
    const bool fullyVisible = panel != nullptr && panel->ActiveInHierarchy() &&
                              GroupAlpha(panel->GetTransform()) >= 0.999f && (ease == nullptr || !ease->IsPlaying());
    if (!fullyVisible) {
        panelSeenAt_ = -1.0;
        return;
    }
    if (panelSeenAt_ < 0.0) panelSeenAt_ = now;
    if (fanfareDue_) return;
    if (endSW != nullptr && endSW->IsPlaying()) return;
    if (now + 1e-9 < panelSeenAt_ + kPanelSeenBeforeAd) return;
    adHeld_ = false;
    AdMan->cover = AdMngr::Cover::Free;
}

void ScoreManager::PassAdMoment() {
    if (!adHeld_) return;
    adHeld_ = false;
    // The card is not shown this time; the way out acts at once.
    if (AdMan != nullptr) AdMan->cover = AdMngr::Cover::Passed;
}

// --- pools ---------------------------------------------------------------------------------

GameObject* ScoreManager::GetPooledObject() { return PooledFrom(pooledObjects, pooledObject, "pooledObject"); }

GameObject* ScoreManager::GetPooledObjectB() { return PooledFrom(pooledObjectsb, pooledObjectb, "pooledObjectb"); }

GameObject* ScoreManager::PooledFrom(std::vector<GameObject*>& pool, const Prefab& prefab, const char* name) {
    for (GameObject* o : pool) {
        if (o != nullptr && !o->IsDestroyed() && !o->ActiveInHierarchy()) return o;
    }
    if (!willGrow) return nullptr;
    if (!prefab) {
        Log::Error(std::string("ScoreManager: no template for ") + name);
        return nullptr;
    }
    GameObject& o = GetEngine().Instantiate(prefab, Object().GetScene(), name);
    pool.push_back(&o);
    return &o;
}

// --- progress meters -----------------------------------------------------------------------

void ScoreManager::StartMeter(Slider* slider, bool fill) {
    // Checked here so that no meter sequence ends in its very first step.
    if (slider == nullptr) {
        Log::Warning(fill ? "ScoreManager: no meter to fill" : "ScoreManager: no meter to drain");
        return;
    }
    StartSequence(fill ? ProsFill(slider) : ProsDec(slider));
}

Sequence ScoreManager::ProsFill(Slider* slider) {
    if (slider == nullptr) {
        Log::Warning("ScoreManager: no meter to fill");
        co_return;
    }
    co_await Wait(kMeterStartDelay);
    while (slider->value < prsv) {
        slider->value += GetEngine().GetTime().smoothDeltaTime;
        co_await NextFrame();
    }
    slider->value = prsv;
    if (prsv == static_cast<float>(rnd) && !stp) PlayFanfare();
}

void ScoreManager::PlayFanfare() {
    GetEngine().Trace("fanfare", lastAnim ? "white" : "black");
    fanfareDue_ = false;  // from here the sound itself says whether it still plays
    if (lastAnim) {
        if (endSW != nullptr) {
            endSW->pitch = kWhiteFanfarePitch;
            endSW->PlayDelayed(kResultSoundDelay);
        }
        if (Image* result = ShareImage(2)) result->fillAmount = 1.0f;
        if (AnimationPlayer* blink = Blink(0)) blink->Play();
    } else {
        if (endSB != nullptr) {
            endSB->pitch = kBlackFanfarePitch;
            endSB->PlayDelayed(kResultSoundDelay);
        }
        if (Image* result = ShareImage(3)) result->fillAmount = 1.0f;
        if (AnimationPlayer* blink = Blink(1)) blink->Play();
    }
    if (AnimationPlayer* blink = Blink(2)) blink->Play();
}

Sequence ScoreManager::ProsDec(Slider* slider) {
    if (slider == nullptr) {
        Log::Warning("ScoreManager: no meter to drain");
        co_return;
    }
    co_await Wait(kMeterStartDelay);
    while (slider->value > prsl) {
        slider->value -= GetEngine().GetTime().smoothDeltaTime;
        co_await NextFrame();
    }
    slider->value = prsl;
}

// --- achievement counters ------------------------------------------------------------------

// The counters count whether or not the player is signed in; only the reports need a
// signed-in player. Reports are fire-and-forget.

void ScoreManager::RoundCheck() {
    if (recordless) return;
    const int32_t n = OneMore(GetEngine().Prefs().GetInt("RoundT"));
    StoreInt("RoundT", n);
    if (!GetEngine().Services().IsSignedIn()) return;
    for (const char* id : ReachedThresholds(RoundThresholds(), n)) ReportAchievement(GetEngine(), id);
}

void ScoreManager::ComplCheck() {
    if (recordless) return;
    const int32_t n = OneMore(GetEngine().Prefs().GetInt("Compl"));
    StoreInt("Compl", n);
    if (!GetEngine().Services().IsSignedIn()) return;
    for (const char* id : ReachedThresholds(LevelThresholds(), n)) ReportAchievement(GetEngine(), id);
}

void ScoreManager::RowCheck() {
    if (recordless) return;
    const int32_t n = OneMore(GetEngine().Prefs().GetInt("RRow"));
    StoreInt("RRow", n);
    // A streak that passes a threshold while nobody is signed in is not reported later.
    if (!GetEngine().Services().IsSignedIn()) return;
    for (const char* id : JustReachedThreshold(StreakThresholds(), n)) ReportAchievement(GetEngine(), id);
}

// --- ways out ------------------------------------------------------------------------------

void ScoreManager::LoadScene(std::string_view scn) {
    PassAdMoment();
    CancelInvoke();
    started = false;
    level = kMenuScene;
    // An operation of ours ("MenuLvls", "RestartLvl"), or the name of the screen to go back to
    // (a level of the player's own goes back to the editor or their list of levels).
    std::string_view call = scn;
    if (!HasOperation(scn)) {
        level = std::string(scn);
        call = "MenuLvls";
    }
    if (scn == kMenuScene) CoverForMenu();
    stp = true;
    if (cam != nullptr) cam->res = true;
    Activate(kCover);
    Invoke(call, kExitDelay);
}

void ScoreManager::LoadNext(std::string_view scen) {
    PassAdMoment();
    StoreInt("From", 1);
    if (GameObject* intro = Item(kIntro)) intro->GetTransform().SetAsFirstSibling();
    stp = true;
    if (AnimationPlayer* blink = Blink(2)) blink->SetEnabled(false);
    if (cam != nullptr) cam->res = true;
    Activate(kCover);
    Activate(kNextLevel);
    level = std::string(scen);
    Invoke("MenuLvls", kNextLevelDelay);
}

void ScoreManager::LoadNextPack(int packn) {
    PassAdMoment();
    StoreInt("s", packn);
    stp = true;
    if (AnimationPlayer* blink = Blink(2)) blink->SetEnabled(false);
    if (cam != nullptr) cam->res = true;
    CoverForMenu();
    Activate(kCover);
    Activate(kNextLevel);
    level = kMenuScene;
    Invoke("MenuLvls", kNextPackDelay);
}

void ScoreManager::CoverForMenu() {
    // The level menu is light grey: the cover takes its colour so the change is seamless.
    if (GameObject* intro = Item(kIntro)) intro->GetTransform().SetAsFirstSibling();
    if (GameObject* cover = Item(kCover)) {
        if (auto* image = cover->GetComponent<Image>()) {
            image->picture.clear();
            image->color = Color::FromBytes(225, 225, 225, 255);
        }
        // It says what is coming: the level menu, not the level.
        for (Transform* child : cover->GetTransform().Children()) {
            const std::string& name = child->Object().Name();
            if (name == "Cover.LevelTitle") child->Object().SetActive(false);
            if (name == "Cover.MenuTitle") child->Object().SetActive(true);
        }
    }
}

void ScoreManager::MenuLvls() { BeginLoading(); }

void ScoreManager::RestartLvl() {
    if (const Scene* active = GetEngine().ActiveScene()) level = active->Name();
    BeginLoading();
}

void ScoreManager::BeginLoading() {
    if (!GetEngine().HasScene(level)) {
        // Stay on the level rather than unload it into nothing; the engine logs the name.
        GetEngine().LoadScene(level);
        return;
    }
    StartSequence(LoadingLvl());
}

Sequence ScoreManager::LoadingLvl() {
    Engine& engine = GetEngine();
    Scene* leaving = engine.ActiveScene();
    if (cam != nullptr) {
        // Off at once, so the next scene's camera is the only one from this frame on.
        cam->Object().SetActive(false);
        engine.Destroy(cam->Object());
        cam = nullptr;
    }
    engine.Trace("scene", "load " + level);
    engine.LoadScene(level);
    co_await NextFrame();
    engine.SetActiveScene(engine.SceneAt(engine.SceneCount() - 1));
    if (leaving != nullptr && leaving != engine.ActiveScene()) {
        engine.Trace("scene", "unload " + leaving->Name());
        engine.UnloadScene(leaving->Name());
    }
}

void ScoreManager::CheckExit() {
    Invoke("ClearT", kBackKeyWindow);
    if (count <= 1.0f) {
        LoadScene(kMenuScene);
    } else if (count >= 1.1f) {
        GetEngine().Trace("app", "quit");
        GetEngine().Quit();
    }
}

void ScoreManager::ClearT() { count = 0.0f; }

// --- helpers -------------------------------------------------------------------------------

// A recordless round keeps its records elsewhere: the store is left as it was.
void ScoreManager::StoreInt(const std::string& key, int value) {
    if (recordless) return;
    GetEngine().Prefs().SetInt(key, value);
    GetEngine().Trace("store", key + "=" + std::to_string(value));
}

void ScoreManager::StoreFloat(const std::string& key, float value) {
    if (recordless) return;
    GetEngine().Prefs().SetFloat(key, value);
    GetEngine().Trace("store", key + "=" + FormatFloat(value));
}

Image* ScoreManager::ShareImage(size_t index) const {
    if (index < ims.size() && ims[index] != nullptr) return ims[index];
    Log::Warning("ScoreManager: share image " + std::to_string(index) + " is missing");
    return nullptr;
}

GameObject* ScoreManager::Item(size_t index) const {
    if (index < CItems.size() && CItems[index] != nullptr) return CItems[index];
    Log::Warning("ScoreManager: level item " + std::to_string(index) + " is missing");
    return nullptr;
}

AnimationPlayer* ScoreManager::Blink(size_t index) const {
    if (index < ResultBlink.size() && ResultBlink[index] != nullptr) return ResultBlink[index];
    Log::Warning("ScoreManager: result blink " + std::to_string(index) + " is missing");
    return nullptr;
}

void ScoreManager::Activate(size_t item) {
    if (GameObject* o = Item(item)) o->SetActive(true);
}

float ScoreManager::ValueOf(const Slider* slider) { return slider != nullptr ? slider->value : 0.0f; }

}  // namespace lt
