// A turn-based level built in code for the round tests: a camera, a score manager, spots on
// the two floors, twelve heads in slot pairs, eight markers, two previews and three paths.
// Tests describe the spots they need and drive the round with frames and taps.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio_source.h"
#include "platform/camera.h"
#include "platform/clips.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/trail.h"
#include "platform/widgets.h"
#include "platform/world_sprites.h"
#include "round/player_demo.h"
#include "round/turn_based_place.h"
#include "scoring/score_manager.h"

namespace lt::test {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFloor = 8;
constexpr int kFloor2 = 9;
constexpr int kEnemyLayer = 10;

// Paths of the level: the heads' own loop and the three that spots hand out.
inline const std::vector<std::string> kPathft{"upper", "inner", "outer"};
inline const char* const kScenePath = "main";

struct SpotDef {
    std::string name;
    Vec3 position;
    std::string tag = "Respawn";
    int layer = kFloor;
    bool candidate = true;  // in the computer's list, in the order given
};

// The scene tags and stop tags of the heads, by slot side and direction.
struct HeadDef {
    std::string tag;
    std::string stop1;
    std::string stop2;
};
inline HeadDef SceneHead(bool white, bool forward) {
    if (white) return forward ? HeadDef{"Player", "PlayerR", "EnemyR"} : HeadDef{"PlayerR", "Player", "Enemy"};
    return forward ? HeadDef{"Enemy", "EnemyR", "PlayerR"} : HeadDef{"EnemyR", "Enemy", "Player"};
}
// linest pairs: [0,1] White 3, [2,3] Black 1, [4,5] Black 3, [6,7] White 2, [8,9] Black 2, [10,11] White 1.
inline bool WhiteHead(size_t index) {
    const size_t pair = index / 2;
    return pair == 0 || pair == 3 || pair == 5;
}

// A score manager with every field a round touches, so the round can run to its end.
inline ScoreManager& AddScoreManager(Scene& s) {
    GameObject& o = s.CreateObject("ScoreManager");
    ScoreManager& sm = o.AddComponent<ScoreManager>();
    sm.cs = "LvlTest";
    sm.fillP = 0.1f;
    for (int i = 0; i < 4; ++i) {
        sm.ims.push_back(&s.CreateObject("Share" + std::to_string(i), &o.GetTransform()).AddComponent<Image>());
    }
    for (int i = 0; i < 5; ++i) {
        GameObject& item = s.CreateObject("CItem" + std::to_string(i), &o.GetTransform());
        item.AddComponent<Image>();
        item.AddComponent<AnimationPlayer>();
        item.SetActive(false);
        sm.CItems.push_back(&item);
    }
    for (int i = 0; i < 3; ++i) {
        sm.ResultBlink.push_back(
            &s.CreateObject("Blink" + std::to_string(i), &o.GetTransform()).AddComponent<AnimationPlayer>());
    }
    sm.procesSli = &s.CreateObject("procesSli", &o.GetTransform()).AddComponent<Slider>();
    sm.blackSli = &s.CreateObject("blackSli", &o.GetTransform()).AddComponent<Slider>();
    sm.procesSli->maxValue = sm.blackSli->maxValue = 3.0f;
    sm.endSW = &s.CreateObject("endSW", &o.GetTransform()).AddComponent<AudioSource>();
    sm.endSB = &s.CreateObject("endSB", &o.GetTransform()).AddComponent<AudioSource>();
    sm.draw = &s.CreateObject("draw", &o.GetTransform()).AddComponent<AudioSource>();
    return sm;
}

inline Camera& AddCamera(Scene& s) {
    GameObject& o = s.CreateObject("Main Camera");
    o.tag = "MainCamera";
    o.GetTransform().localPosition = {0.0f, 0.0f, -10.0f};
    return o.AddComponent<Camera>();
}

// An inactive head with its collider, trail and renderer.
inline GameObject& AddHead(Scene& s, const std::string& name, const HeadDef& def, const std::string& path) {
    GameObject& o = s.CreateObject(name);
    o.tag = def.tag;
    o.GetTransform().localPosition = {-20.0f, -20.0f, 0.0f};  // far from everything until placed
    Collider2D& c = o.AddComponent<Collider2D>();
    c.shape = ColliderShape::Circle;
    c.radius = 0.1f;
    o.AddComponent<AnimatedTrail>();
    o.AddComponent<SpriteRenderer>().sharedMaterial = std::make_shared<Material>(Material{"white", Color{}});
    PlayerDemo& head = o.AddComponent<PlayerDemo>();
    head.wayt = {path, def.stop1, def.stop2};
    o.SetActive(false);
    return o;
}

// A square loop through the level, one per path name, so heads have somewhere to run.
inline void AddPaths(Scene& s) {
    float r = 3.0f;
    for (const std::string& name : {std::string(kScenePath), kPathft[0], kPathft[1], kPathft[2]}) {
        s.AddPath({name, {{-r, -r, 0}, {r, -r, 0}, {r, r, 0}, {-r, r, 0}}});
        r += 0.5f;
    }
}

struct TurnLevel {
    int turns = 3;
    int blRand = 1;
    int multi = 0;      // stored "Multi"
    int speed = 0;      // stored "SpeedState"
    std::vector<SpotDef> spots;
    std::optional<Vec3> black2Marker;  // where the level puts edott[1] before any placement

    TurnLevel WithBlRand(int n) const { return With(&TurnLevel::blRand, n); }
    TurnLevel WithMulti(int m) const { return With(&TurnLevel::multi, m); }
    TurnLevel WithBlack2Marker(std::optional<Vec3> at) const { return With(&TurnLevel::black2Marker, at); }

private:
    template <class T>
    TurnLevel With(T TurnLevel::*field, T value) const {
        TurnLevel copy = *this;
        copy.*field = std::move(value);
        return copy;
    }
};

inline TurnLevel Level(int turns, std::vector<SpotDef> spots) {
    TurnLevel level;
    level.turns = turns;
    level.spots = std::move(spots);
    return level;
}

class RoundFixture : public ::testing::Test {
protected:
    RoundFixture() { Log::Clear(); }
    ~RoundFixture() override { ScoreManager::sm = nullptr; }

    void MakeEngine(uint64_t seed = 1) {
        EngineConfig config;
        config.seed = seed;
        config.prefs = &prefs;
        engine = std::make_unique<Engine>(config);
        engine->DefineLayer(kFloor, "Floor");
        engine->DefineLayer(kFloor2, "Floor2");
        engine->DefineLayer(kEnemyLayer, "enemy");
    }

    // Builds the level and loads it; the first frame has not run yet.
    void Build(const TurnLevel& level) {
        prefs.SetInt("Multi", level.multi);
        prefs.SetInt("SpeedState", level.speed);
        MakeEngine();
        engine->RegisterScene("L", [&](Scene& s) {
            AddPaths(s);
            AddCamera(s);
            score = &AddScoreManager(s);
            GameObject& roundObject = s.CreateObject("Round");
            round = &roundObject.AddComponent<TurnBasedPlace>();
            round->turns = level.turns;
            round->blRand = level.blRand;
            round->pathft = kPathft;
            for (const SpotDef& def : level.spots) {
                GameObject& o = s.CreateObject(def.name);
                o.tag = def.tag;
                o.layer = def.layer;
                o.GetTransform().localPosition = def.position;
                o.AddComponent<Collider2D>().size = {0.6f, 0.6f};
                o.SetActive(false);
                round->StarPosit.push_back(&o);
                if (def.candidate) round->EDotPosit.push_back(&o);
            }
            // As many heads as the level's count needs: 4, 8 or 12.
            const size_t heads = static_cast<size_t>(std::clamp(4 * level.turns, 4, 12));
            for (size_t i = 0; i < heads; ++i) {
                const bool white = WhiteHead(i);
                round->linest.push_back(&AddHead(s, "Head" + std::to_string(i), SceneHead(white, i % 2 == 0), kScenePath));
            }
            for (int i = 0; i < 8; ++i) {
                GameObject& marker = s.CreateObject("Marker" + std::to_string(i));
                marker.GetTransform().localPosition = {20.0f, 20.0f, 0.0f};
                marker.SetActive(false);
                round->edott.push_back(&marker);
            }
            if (level.black2Marker) round->edott[1]->GetTransform().localPosition = *level.black2Marker;
            for (const char* name : {"WhitePreview", "BlackPreview"}) {
                Image& preview = s.CreateObject(name).AddComponent<Image>();
                preview.fillAmount = 1.0f;
                round->dPrevs.push_back(&preview);
            }
        });
        engine->LoadSceneNow("L");
        ScoreManager::sm = score;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step(kFrame);
    }
    // Runs frames until the given time has passed since now.
    void RunFor(double seconds) {
        const double until = Now() + seconds - 1e-6;
        while (Now() < until) engine->Step(kFrame);
    }
    double Now() const { return engine->GetTime().time; }
    int64_t Frame() const { return engine->GetTime().frameCount; }

    Vec2 ScreenOf(Vec3 world) const { return engine->MainCamera()->WorldToScreen(world.Xy()); }
    // A press on the world point in the next frame, released in the frame after.
    void Tap(Vec3 world) {
        engine->GetInput().Press(ScreenOf(world));
        Frames(1);
        engine->GetInput().Release();
        Frames(1);
    }

    std::vector<TraceEvent> Events(const std::string& kind) const {
        std::vector<TraceEvent> out;
        for (const TraceEvent& e : engine->TraceEvents()) {
            if (e.kind == kind) out.push_back(e);
        }
        return out;
    }
    // Texts of the placements so far, in order.
    std::vector<std::string> Placements() const {
        std::vector<std::string> out;
        for (const TraceEvent& e : Events("place")) out.push_back(e.text.substr(0, e.text.find(" at ")));
        return out;
    }
    std::optional<double> TimeOf(const std::string& kind, const std::string& textStart) const {
        for (const TraceEvent& e : engine->TraceEvents()) {
            if (e.kind == kind && e.text.rfind(textStart, 0) == 0) return e.time;
        }
        return std::nullopt;
    }

    GameObject& Head(int index) const { return *round->linest[index]; }
    PlayerDemo& Demo(int index) const { return *round->linest[index]->GetComponent<PlayerDemo>(); }
    GameObject& SpotObject(const std::string& name) const {
        for (GameObject* s : round->StarPosit) {
            if (s->Name() == name) return *s;
        }
        ADD_FAILURE() << "no spot " << name;
        return *round->StarPosit.front();
    }

    PrefStore prefs;
    std::unique_ptr<Engine> engine;
    ScoreManager* score = nullptr;
    TurnBasedPlace* round = nullptr;
};

}  // namespace lt::test
