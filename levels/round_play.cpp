#include "levels/round_play.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "levels/level_scene.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "round/turn_based_place.h"
#include "round/way_clone.h"
#include "scoring/score_manager.h"

namespace lt {

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::White: return "white";
        case Outcome::Black: return "black";
        case Outcome::Draw: return "draw";
        case Outcome::None: return "none";
    }
    return "none";
}

namespace {

constexpr int kFramesPerSecond = 60;

// "Black 1 on S3 at (0.50, 1.00, 0.00)"
std::optional<PlacedDot> ParsePlacement(const std::string& text) {
    const size_t on = text.find(" on ");
    const size_t at = text.rfind(" at ");
    if (on == std::string::npos || at == std::string::npos || at < on) return std::nullopt;
    return PlacedDot{text.substr(0, on), text.substr(on + 4, at - on - 4)};
}

// One round on its own engine. Black is either the computer or the given spots; white is
// either the chooser or the given spots.
class Round {
public:
    Round(const LevelData& level, uint64_t seed, const std::vector<std::pair<std::string, int>>& settings = {},
          RoundScreen screen = RoundScreen::Whole)
        : level_(level), logMark_(Log::Written()) {
        // A player who has closed the stage introductions once: rounds are played, not taught.
        prefs_.SetInt("tutos", 1);
        prefs_.SetInt("tutot", 1);
        for (const auto& [key, value] : settings) prefs_.SetInt(key, value);
        EngineConfig config;
        config.seed = seed;
        config.prefs = &prefs_;
        engine_ = std::make_unique<Engine>(config);
        DefineGameLayers(*engine_);
        RegisterLevelScene(*engine_, level_, GameAssets{});
        scene_ = engine_->LoadSceneNow(level_.scene);
        if (scene_ == nullptr) return;
        engine_->SetActiveScene(*scene_);
        for (const auto& o : scene_->Objects()) {
            if (auto* r = o->GetComponent<TurnBasedPlace>()) turn_ = r;
            if (auto* r = o->GetComponent<WayClone>()) single_ = r;
            // Put away before its first frame: the interface (with the hint's bulb in it).
            if (screen == RoundScreen::BoardOnly && o->Name() == "Interface" && o->GetTransform().Parent() == nullptr) {
                o->SetActive(false);
            }
        }
        // Spots are the objects the level names, on the two floors, with a tap collider.
        for (const LevelSpot& s : level_.spots) {
            for (const auto& o : scene_->Objects()) {
                if (o->Name() == s.name && o->GetComponent<Collider2D>() != nullptr && o->tag == s.tag &&
                    spots_.find(s.name) == spots_.end()) {
                    spots_[s.name] = o.get();
                }
            }
        }
    }

    ~Round() {
        engine_.reset();
        // Every round writes a few lines; the log is left as the round found it, so a long
        // run keeps none of them and a game that thinks keeps its own.
        Log::ForgetSince(logMark_);
    }

    Engine& GetEngine() { return *engine_; }
    const TurnBasedPlace* Turn() const { return turn_; }

    std::vector<std::string> givenBlack;
    std::vector<std::string> givenWhite;
    // White's taps at given frames (a challenge's): each pressed in its frame, not when asked.
    std::vector<std::pair<int, std::string>> timedWhite;
    const WhiteChooser* chooser = nullptr;
    const std::function<void(const Engine&)>* watch = nullptr;

    RoundOutcome Play(double maxSeconds);

private:
    bool WhiteAwaited() const {
        if (turn_ != nullptr) return !turn_->Pressedt() || turn_->Secondt() || turn_->Third();
        return single_ != nullptr && (!single_->pressed || single_->second);
    }
    bool SpotUnderBlackDot(const GameObject& spot) const;
    WhiteTurn TurnView() const;
    std::optional<std::string> NextWhite();
    void TakeGivenBlackDraw();
    void GiveComputerItsSpot();

    const LevelData& level_;
    uint64_t logMark_;
    PrefStore prefs_;
    std::unique_ptr<Engine> engine_;
    Scene* scene_ = nullptr;
    TurnBasedPlace* turn_ = nullptr;
    WayClone* single_ = nullptr;
    std::map<std::string, GameObject*> spots_;
    std::vector<PlacedDot> dots_;
    size_t whiteAsked_ = 0;
};

bool Round::SpotUnderBlackDot(const GameObject& spot) const {
    if (single_ == nullptr) return false;
    const Vec3 p = spot.GetTransform().Position();
    for (const int marker : {0, 1, 4}) {
        const GameObject* dot = marker < static_cast<int>(single_->edot.size()) ? single_->edot[marker] : nullptr;
        if (dot != nullptr && dot->ActiveInHierarchy() && SqrLength(dot->GetTransform().Position() - p) < 1e-4f) {
            return true;
        }
    }
    return false;
}

WhiteTurn Round::TurnView() const {
    WhiteTurn view;
    for (const PlacedDot& d : dots_) (d.slot.rfind("Black", 0) == 0 ? view.black : view.white).push_back(d.spot);
    for (const LevelSpot& s : level_.spots) {
        const auto it = spots_.find(s.name);
        if (it == spots_.end() || s.tag == "NonPlable") continue;
        const GameObject& o = *it->second;
        if (o.ActiveInHierarchy() && !SpotUnderBlackDot(o)) view.open.push_back(s.name);
    }
    return view;
}

std::optional<std::string> Round::NextWhite() {
    if (chooser != nullptr) {
        const WhiteTurn view = TurnView();
        if (view.open.empty()) return std::nullopt;
        // A chooser may play rounds of its own to think; their score managers come and go,
        // and this round's stays the current one.
        ScoreManager* const current = ScoreManager::sm;
        std::string choice = (*chooser)(view);
        ScoreManager::sm = current;
        return choice;
    }
    if (whiteAsked_ < givenWhite.size()) return givenWhite[whiteAsked_++];
    return std::nullopt;
}

// A single-placement round draws black's three spots when it starts and places them 1.5 s
// later: the given spots take the place of the draw in between.
void Round::TakeGivenBlackDraw() {
    if (single_ == nullptr || givenBlack.size() != 3) return;
    int index[3] = {-1, -1, -1};
    for (size_t k = 0; k < 3; ++k) {
        for (size_t i = 0; i < single_->EDotPosi.size(); ++i) {
            if (single_->EDotPosi[i] != nullptr && single_->EDotPosi[i]->Name() == givenBlack[k]) index[k] = static_cast<int>(i);
        }
    }
    if (index[0] >= 0) single_->ep = index[0];
    if (index[1] >= 0) single_->ep2 = index[1];
    if (index[2] >= 0) single_->ep3 = index[2];
}

// On a turn-based level the computer draws from its list: a list of the one given spot makes
// it take that spot, at the moment and in the way it takes any spot.
void Round::GiveComputerItsSpot() {
    if (turn_ == nullptr || givenBlack.empty()) return;
    size_t placed = 0;
    for (const PlacedDot& d : dots_) placed += d.slot.rfind("Black", 0) == 0;
    if (placed >= givenBlack.size()) return;
    const auto it = spots_.find(givenBlack[placed]);
    if (it != spots_.end()) turn_->EDotPosit = {it->second};
}

RoundOutcome Round::Play(double maxSeconds) {
    RoundOutcome out;
    if (scene_ == nullptr || (turn_ == nullptr && single_ == nullptr)) {
        out.error = level_.file + ": the level scene could not be built";
        return out;
    }
    Engine& engine = *engine_;
    const float dt = 1.0f / static_cast<float>(kFramesPerSecond);
    const int maxFrames = static_cast<int>(maxSeconds * kFramesPerSecond);
    bool pressPending = false;
    Vec2 pressAt;
    bool releaseNext = false;
    size_t traceSeen = 0;
    // A tap while nothing is awaited hurries the spots' reveal, as an eager player's does.
    if (turn_ != nullptr && timedWhite.empty()) {
        pressAt = engine.ScreenSize() * 0.5f;
        pressPending = true;
    }

    size_t nextTimed = 0;
    for (int frame = 0; frame < maxFrames; ++frame) {
        Input& input = engine.GetInput();
        if (!releaseNext && nextTimed < timedWhite.size() && timedWhite[nextTimed].first <= frame) {
            const auto it = spots_.find(timedWhite[nextTimed++].second);
            const Camera* camera = engine.MainCamera();
            if (it != spots_.end() && camera != nullptr) {
                pressAt = camera->WorldToScreen(it->second->GetTransform().Position().Xy());
                pressPending = true;
            }
        }
        if (releaseNext) {
            input.Release();
            releaseNext = false;
        } else if (pressPending) {
            input.Press(pressAt);
            pressPending = false;
            releaseNext = true;
        }
        engine.Step(dt);
        if (frame == 0) TakeGivenBlackDraw();
        GiveComputerItsSpot();
        if (watch != nullptr) (*watch)(engine);

        const auto& trace = engine.TraceEvents();
        for (; traceSeen < trace.size(); ++traceSeen) {
            const TraceEvent& e = trace[traceSeen];
            if (e.kind == "place") {
                if (auto d = ParsePlacement(e.text)) dots_.push_back(*d);
            } else if (e.kind == "result" && out.result == Outcome::None) {
                out.result = e.text.rfind("white", 0) == 0   ? Outcome::White
                             : e.text.rfind("black", 0) == 0 ? Outcome::Black
                                                             : Outcome::Draw;
            }
        }
        if (out.result != Outcome::None) break;

        // The next tap, a frame after the last one was lifted.
        if (releaseNext || pressPending || !timedWhite.empty()) continue;
        if (!WhiteAwaited()) continue;
        const std::optional<std::string> spot = NextWhite();
        if (!spot) continue;
        const auto it = spots_.find(*spot);
        const Camera* camera = engine.MainCamera();
        if (it == spots_.end() || camera == nullptr) {
            out.error = level_.file + ": no spot \"" + *spot + "\" to tap";
            break;
        }
        pressAt = camera->WorldToScreen(it->second->GetTransform().Position().Xy());
        pressPending = true;
    }
    if (const ScoreManager* sm = ScoreManager::sm) {
        const double total = static_cast<double>(sm->im) + static_cast<double>(sm->imr);
        if (total > 0.0) {
            out.white = static_cast<double>(sm->im) / total;
            out.black = static_cast<double>(sm->imr) / total;
        }
    }
    out.dots = dots_;
    if (out.result == Outcome::None && out.error.empty()) {
        std::string dots;
        for (const PlacedDot& d : dots_) dots += (dots.empty() ? "" : ", ") + d.slot + " on " + d.spot;
        out.error = level_.file + ": no result after " + std::to_string(static_cast<int>(maxSeconds)) +
                    " seconds of play (" + (dots.empty() ? "no dots placed" : dots) + ")";
    }
    return out;
}

}  // namespace

RoundOutcome PlayRound(const LevelData& level, uint64_t seed, const WhiteChooser& white, RoundScreen screen) {
    Round round(level, seed, {}, screen);
    round.chooser = &white;
    return round.Play(120.0);
}

RoundOutcome PlayTimed(const LevelData& level, uint64_t seed, const std::vector<std::pair<int, std::string>>& white) {
    Round round(level, seed);
    round.timedWhite = white;
    return round.Play(120.0);
}

RoundOutcome PlayGiven(const LevelData& level, const std::vector<std::string>& black,
                       const std::vector<std::string>& white, RoundScreen screen) {
    Round round(level, 1, {}, screen);
    round.givenBlack = black;
    round.givenWhite = white;
    return round.Play(120.0);
}

RoundOutcome PlayWatched(const LevelData& level, uint64_t seed, const WhiteChooser& white,
                         const std::vector<std::pair<std::string, int>>& settings,
                         const std::function<void(const Engine&)>& frame, double maxSeconds) {
    Round round(level, seed, settings);
    round.chooser = &white;
    round.watch = &frame;
    return round.Play(maxSeconds);
}

MarkerStart BlackMarkerStart(const LevelData& level) {
    Round round(level, 1);
    MarkerStart start;
    const TurnBasedPlace* turn = round.Turn();
    if (turn != nullptr && turn->edott.size() >= 2) {
        start.black1 = turn->edott[0]->GetTransform().Position();
        start.black2 = turn->edott[1]->GetTransform().Position();
    }
    return start;
}

}  // namespace lt
