// A minimal level scene made in code for the score manager and level camera tests: the
// score manager with its meters, share images, panels, blinks and sounds, then the camera
// with its controller, mirror and background, and optionally a boot scene with an ad
// manager. Every test drives the engine with a fixed frame time.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/ad_mngr.h"
#include "ads/house_ad_card.h"
#include "platform/advertising.h"
#include "platform/audio_source.h"
#include "platform/camera.h"
#include "platform/clips.h"
#include "platform/engine.h"
#include "platform/game_services.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/trail.h"
#include "platform/widgets.h"
#include "platform/world_sprites.h"
#include "presentation/demo_script_draw.h"
#include "scoring/achievements.h"
#include "scoring/score_manager.h"

namespace lt::testing {

// 60 steps make one second of game time, however long the test really takes, so waits and areas
// come out the same on every run.
inline constexpr float kFrame = 1.0f / 60.0f;
// This is also the default of LevelOptions::cs, so the progress a test stores under it is what the
// score manager of the level reads.
inline constexpr const char* kLevelKey = "LvlT1";
inline constexpr const char* kLevelScene = "LevelT1";

struct LevelOptions {
    std::string cs = kLevelKey;
    float fillP = 0.1f;
    int Ads = 0;
    int pooledAmount = 0;
    bool camFlip = true;
    // When false, the rig's score manager, meters and sounds stay null and its image, item and
    // blink lists stay empty.
    bool scoreManager = true;
    float rangeMax = 3.0f;  // the meters' maximum
};

// Pointers into the level scene loaded last.
struct LevelRig {
    // The scene owns the objects; these pointers are dead once it is unloaded. A reload of the
    // level fills the rig again, so tests should read it afresh after one.
    ScoreManager* sm = nullptr;
    DemoScriptDraw* view = nullptr;
    Camera* camera = nullptr;
    CamFlip* flip = nullptr;
    AudioSource* shakeSound = nullptr;
    GameObject* bgr = nullptr;
    SpriteRenderer* sr = nullptr;
    Image* lvlpr = nullptr;
    Slider* procesSli = nullptr;
    Slider* blackSli = nullptr;
    // Tests use the lists by index, in the order BuildLevel creates them: white, black, white's
    // result, black's result here; cover, complete, intro, next level, round over for items;
    // white, black, end for blinks.
    std::vector<Image*> ims;
    std::vector<GameObject*> items;
    std::vector<AnimationPlayer*> blinks;
    AudioSource* endSW = nullptr;
    AudioSource* endSB = nullptr;
    AudioSource* draw = nullptr;
    std::vector<AnimatedTrail*> trails;
};

class LevelFixture : public ::testing::Test {
protected:
    LevelFixture() : engine(Config()) {
        Log::Clear();
        engine.SetScreenSize({1080.0f, 1920.0f});
    }
    // With the store bound to a save file.
    explicit LevelFixture(std::string savePath) : prefs(std::move(savePath)), engine(Config()) {
        Log::Clear();
        engine.SetScreenSize({1080.0f, 1920.0f});
    }

    EngineConfig Config() {
        EngineConfig c;
        c.prefs = &prefs;
        c.gameServices = &services;
        c.ads = &house;
        return c;
    }

    // The boot scene, loaded first as in the game: its first root object carries the ad
    // manager, and the house interstitial's card follows.
    AdMngr& AddBootScene() {
        engine.RegisterScene("LogoFadeR", [this](Scene& s) {
            AddAdObjects(s, &house);
            // The ad objects are made by the game's own function, so the fixture finds its two
            // components by searching. The return below relies on an ad manager being among them.
            for (const auto& o : s.Objects()) {
                if (auto* m = o->GetComponent<AdMngr>()) adManager = m;
                if (auto* c = o->GetComponent<HouseAdCard>()) card = c;
            }
        });
        engine.LoadSceneNow("LogoFadeR");
        return *adManager;
    }

    // The local profile signs in as the level menu would have it, through its own delay.
    void SignIn() {
        services.SignIn({});
        Frames(1);
        // A failed assertion leaves only this helper, not the test that called it, and it needs a
        // function returning void.
        ASSERT_TRUE(services.IsSignedIn());
    }

    void RegisterLevel(const LevelOptions& options = {}) {
        // The options are captured by copy: a restart builds the level again long after the
        // caller's object is gone.
        engine.RegisterScene(kLevelScene, [this, options](Scene& s) { BuildLevel(s, options); });
    }

    // Registers and loads the level scene and runs its first frame (every component starts).
    LevelRig& LoadLevel(const LevelOptions& options = {}) {
        RegisterLevel(options);
        Scene* scene = engine.LoadSceneNow(kLevelScene);
        // With a boot scene loaded first, the level has to be made the active one explicitly.
        engine.SetActiveScene(*scene);
        Frames(1);
        return rig;
    }

    void BuildLevel(Scene& s, const LevelOptions& options) {
        // Starting from an empty rig keeps a second load from appending to the lists, which would
        // leave dead pointers at the low indices.
        rig = LevelRig{};
        GameObject& ui = s.CreateObject("Canvas");
        if (options.scoreManager) {
            GameObject& o = s.CreateObject("ScoreManager");
            ScoreManager& sm = o.AddComponent<ScoreManager>();
            rig.sm = &sm;
            sm.cs = options.cs;
            sm.fillP = options.fillP;
            sm.Ads = options.Ads;
            sm.pooledAmount = options.pooledAmount;
            // The tags let a test tell which of the two pools an object came from.
            sm.pooledObject = [](GameObject& g) { g.tag = "PoolA"; };
            sm.pooledObjectb = [](GameObject& g) { g.tag = "PoolB"; };
            for (const char* name : {"white", "black", "whiteResult", "blackResult"}) {
                Image& im = s.CreateObject(name, &ui.GetTransform()).AddComponent<Image>();
                im.fillAmount = 0.0f;
                rig.ims.push_back(&im);
            }
            sm.ims = rig.ims;
            for (const char* name : {"cover", "complete", "intro", "nextLevel", "roundOver"}) {
                GameObject& item = s.CreateObject(name, &ui.GetTransform());
                rig.items.push_back(&item);
            }
            rig.items[0]->AddComponent<Image>().picture = "cover";
            rig.items[2]->AddComponent<AnimationPlayer>().clip.length = 1.0f;
            // The intro, index 2, is the one item left active, as its animation may play when the
            // level starts.
            for (size_t i : {0u, 1u, 3u, 4u}) rig.items[i]->SetActive(false);
            sm.CItems = rig.items;
            for (const char* name : {"whiteBlink", "blackBlink", "endBlink"}) {
                AnimationPlayer& a = s.CreateObject(name, &ui.GetTransform()).AddComponent<AnimationPlayer>();
                a.clip.length = 1.0f;
                rig.blinks.push_back(&a);
            }
            sm.ResultBlink = rig.blinks;
            rig.endSW = &s.CreateObject("endSW", &o.GetTransform()).AddComponent<AudioSource>();
            rig.endSB = &s.CreateObject("endSB", &o.GetTransform()).AddComponent<AudioSource>();
            rig.draw = &s.CreateObject("draw", &o.GetTransform()).AddComponent<AudioSource>();
            rig.endSW->clipName = "endSW";
            rig.endSB->clipName = "endSB";
            rig.draw->clipName = "draw";
            sm.endSW = rig.endSW;
            sm.endSB = rig.endSB;
            sm.draw = rig.draw;
            rig.procesSli = &s.CreateObject("procesSli", &ui.GetTransform()).AddComponent<Slider>();
            rig.blackSli = &s.CreateObject("blackSli", &ui.GetTransform()).AddComponent<Slider>();
            rig.procesSli->maxValue = options.rangeMax;
            rig.blackSli->maxValue = options.rangeMax;
            sm.procesSli = rig.procesSli;
            sm.blackSli = rig.blackSli;
        }

        // The camera after the score manager: its controller reads the progress value.
        GameObject& cam = s.CreateObject("Main Camera");
        cam.tag = "MainCamera";
        cam.GetTransform().localPosition = {0.0f, 0.0f, -10.0f};
        rig.camera = &cam.AddComponent<Camera>();
        rig.camera->orthographicSize = 5.0f;
        if (options.camFlip) {
            rig.flip = &cam.AddComponent<CamFlip>();
            rig.flip->SetEnabled(false);
        }
        rig.shakeSound = &cam.AddComponent<AudioSource>();
        rig.shakeSound->clipName = "shake";
        rig.view = &cam.AddComponent<DemoScriptDraw>();
        // Both directions are not always there: without a score manager the camera controller is
        // built alone.
        if (rig.sm != nullptr) rig.sm->cam = rig.view;

        rig.bgr = &s.CreateObject("Background");
        rig.sr = &rig.bgr->AddComponent<SpriteRenderer>();
        // An orthographic size of 5 shows a height of 10 units, so a background 4 units high needs
        // a vertical scale of 10 / 4 = 2.5 to fill it.
        rig.sr->size = {2.0f, 4.0f};
        rig.view->bgr = rig.bgr;
        rig.view->sr = rig.sr;
        rig.lvlpr = &s.CreateObject("preview", &ui.GetTransform()).AddComponent<Image>();
        rig.view->lvlpr = rig.lvlpr;

        for (int i = 0; i < 2; ++i) {
            GameObject& head = s.CreateObject("Head" + std::to_string(i));
            AnimatedTrail& trail = head.AddComponent<AnimatedTrail>();
            rig.trails.push_back(&trail);
        }
        rig.view->AnimatedLines = rig.trails;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kFrame);
    }
    // The division can land just below a whole number, and the cast cuts off the fraction; adding
    // 0.5 rounds to the nearest frame. 0.35 s gives 21 frames.
    void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }

    // Ends the round with the given areas: the lines have all stopped.
    void FinishRound(float im, float imr) {
        // The areas are written directly and no frame runs before EndCheck, so the round is
        // decided on exactly these values. The counters must be zero, or EndCheck would refuse to
        // end it.
        rig.sm->im = im;
        rig.sm->imr = imr;
        rig.sm->wco = 0;
        rig.sm->bco = 0;
        rig.sm->EndCheck();
    }

    // Returns the texts of one kind in the order they were traced, from the engine's whole life:
    // reloading the level does not start the list anew.
    std::vector<std::string> TraceTexts(const std::string& kind) const {
        std::vector<std::string> out;
        for (const TraceEvent& e : engine.TraceEvents()) {
            if (e.kind == kind) out.push_back(e.text);
        }
        return out;
    }
    bool Traced(const std::string& kind, const std::string& text) const {
        // One named copy is needed, because both iterators passed to find must come from the same
        // vector.
        const auto texts = TraceTexts(kind);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    bool Logged(const std::string& text) const {
        for (const LogLine& l : Log::Lines()) {
            // The whole line has to match; a text that merely contains the wanted one does not
            // count.
            if (l.text == text) return true;
        }
        return false;
    }

    PrefStore prefs;  // in memory unless a save file is given
    // Signed out until a test signs in; in memory, no file.
    LocalGameServices services{AchievementIdList(), "", {.signedIn = false, .signInDelay = 0.0}};
    HouseAds house;
    Engine engine;
    LevelRig rig;
    // Null until AddBootScene has run, and the same holds for the card.
    AdMngr* adManager = nullptr;
    HouseAdCard* card = nullptr;
};

}  // namespace lt::testing
