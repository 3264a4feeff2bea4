/*
 * Plays one round of a level at a fixed frame length until a result has settled or the time limit
 * passes, and returns a JSON report with an exit code. RunSim turns a level file, a code or a day
 * into a level and adjusted options; RunRound prepares the store and hands all three to a Session.
 * The Session's loop moves a scripted finger, steps the engine, then reads the engine's trace.
 * That trace is the shared record from which the strong white, the challenge code and the report
 * are worked out, so the report must be built while the engine still exists.
 */
#include "app/sim.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>

#include "ads/ad_mngr.h"
#include "ads/house_ad_card.h"
#include "app/cli.h"
#include "app/report.h"
#include "app/scripted_finger.h"
#include "levels/daily_round.h"
#include "levels/level_code.h"
#include "levels/level_dir.h"
#include "levels/level_loader.h"
#include "levels/level_scene.h"
#include "levels/level_view.h"
#include "levels/white_search.h"
#include "platform/advertising.h"
#include "platform/engine.h"
#include "platform/game_services.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/tap_router.h"
#include "platform/widgets.h"
#include "presentation/demo_script_draw.h"
#include "round/turn_based_place.h"
#include "round/way_clone.h"
#include "scoring/achievements.h"
#include "scoring/score_manager.h"
#include "scoring/stored_keys.h"

namespace lt {

namespace {


// Six decimals, so 0.12345678 becomes 0.123457. The shared report helpers are given this same
// function, which keeps all times and stored floats of the report rounded alike.
double Round6(double v) { return std::round(v * 1e6) / 1e6; }

// One "place" line of the trace, cut into its parts. The slot starts with the side's name, which
// is how the sides are told apart, and the position stays text because it is only copied into the
// report.
struct Placement {
    std::string slot;
    std::string spot;
    std::string position;
    double time;
};

// "Black 1 on S3 at (0.50, 1.00, 0.00)"
std::optional<Placement> ParsePlacement(const TraceEvent& e) {
    // The first " on " and the last " at " are the cuts. In the example above they stand at 7 and
    // 13, so the spot is the 13 - 7 - 4 = 2 characters from 11, "S3". Text without both marks, or
    // with them the wrong way round, gives no placement.
    const size_t on = e.text.find(" on ");
    const size_t at = e.text.rfind(" at ");
    if (on == std::string::npos || at == std::string::npos || at < on) return std::nullopt;
    return Placement{e.text.substr(0, on), e.text.substr(on + 4, at - on - 4), e.text.substr(at + 4), e.time};
}

// Holds the state of one round, from the services to the report. Options, level and store are
// references, so the caller must keep all three alive until the Session is gone.
class Session {
public:
    // The random automatic player draws from a generator of its own, seeded from the round's seed
    // (seed 1 gives 7936). Its choices repeat from run to run and take no numbers from the
    // engine's generator, which would change the round being played.
    Session(const SimOptions& options, const LevelData& level, PrefStore& prefs)
        : options_(options), level_(level), prefs_(prefs), choiceRandom_(options.seed * 7919u + 17u) {}

    // Where this round's lines begin in the log (Log::Written() when it began).
    uint64_t logMark = 0;

    SimResult Run();

private:
    GameObject* ChooseSpot(AutoPolicy policy, bool white);
    GameObject* BestWhiteSpot();
    std::vector<GameObject*> TappableSpots() const;
    bool WhiteAwaited() const;
    bool BlackAwaited() const;
    ReportJson Report(const ScoreManager* sm, double resultTime, const std::string& result) const;
    ReportJson ChallengeReport() const;
    // White's placements of this round, by spot and frame, as a challenge records them.
    void NoteWhitePlacement(const TraceEvent& e, int frame);
    GameObject* SpotNamed(const std::string& name) const;
    ReportJson ViewReport() const;

    void SetUpServices(EngineConfig& config);
    void SetUpBootScene(Engine& engine);
    // The player closes the house card a moment after its close control shows.
    bool CloseTapDue(double now);
    // Whether something over the board (a tutorial) takes the taps meant for its spots.
    bool BoardCovered() const;

    const SimOptions& options_;
    const LevelData& level_;
    PrefStore& prefs_;
    Random choiceRandom_;
    // Declared before the engine: the services outlive it.
    std::unique_ptr<GameServices> services_;
    std::unique_ptr<HouseAds> house_;
    // Found in the boot scene and not owned here; stays null in a run without house ads.
    HouseAdCard* card_ = nullptr;
    // Time of the first check that saw the card open, or -1 while it is closed.
    double cardOpenedAt_ = -1.0;
    std::unique_ptr<Engine> engine_;
    std::optional<StrongTable> strongTable_;
    std::unique_ptr<WhiteSearch> strong_;  // made at the strong white's first turn
    TurnBasedPlace* turnRound_ = nullptr;
    WayClone* singleRound_ = nullptr;
    Scene* scene_ = nullptr;
    ReportJson view_;
    std::vector<ChallengeTap> whiteTaps_;
};

// Keeps the index of the spot in level_.spots, not its name, since that is what a challenge tap
// holds. Events of another kind, black's placements and text that cannot be parsed are passed
// over.
void Session::NoteWhitePlacement(const TraceEvent& e, int frame) {
    if (e.kind != "place" || e.text.rfind("White", 0) != 0) return;
    const std::optional<Placement> p = ParsePlacement(e);
    if (!p) return;
    for (size_t i = 0; i < level_.spots.size(); ++i) {
        if (level_.spots[i].name == p->spot) whiteTaps_.push_back({static_cast<int>(i), frame});
    }
}

// Only an object active right now counts. Null therefore also means that the spot exists but is
// hidden, and Run then drops the challenge tap meant for it.
GameObject* Session::SpotNamed(const std::string& name) const {
    for (const auto& o : scene_->Objects()) {
        if (o->Name() == name && o->ActiveInHierarchy()) return o.get();
    }
    return nullptr;
}

// The round as a challenge a friend can play: its code, or null where the round cannot be one
// (no white dot, a seed beyond 32 bits, a second player).
ReportJson Session::ChallengeReport() const {
    // The seed is narrowed to 32 bits below, so a larger one has to be refused first: 4294967296
    // would otherwise become 0 and the code would describe another round.
    if (whiteTaps_.empty() || options_.seed > 0xFFFFFFFFull || prefs_.GetInt("Multi") != 0) return nullptr;
    Challenge c;
    c.key = level_.key;
    c.contentHash = level_.contentHash;
    c.seed = static_cast<uint32_t>(options_.seed);
    c.taps = whiteTaps_;
    c.levelCode = options_.levelCode;
    const ChallengeCodeMade made = MakeChallengeCode(c);
    if (made.code.empty()) return nullptr;
    return made.code;
}

// A turn-based round decides alone when there is one. In either kind white is awaited until the
// first press is noted, and again while a flag for a later dot is up. With no round object in the
// scene the answer is false.
bool Session::WhiteAwaited() const {
    if (turnRound_ != nullptr) return !turnRound_->Pressedt() || turnRound_->Secondt() || turnRound_->Third();
    return singleRound_ != nullptr && (!singleRound_->pressed || singleRound_->second);
}

// Only a turn-based round can wait for black here. In the other kind this stays false, so
// options_.autoBlack has no effect there.
bool Session::BlackAwaited() const {
    return turnRound_ != nullptr && (turnRound_->MBlack1() || turnRound_->MBlack2() || turnRound_->MBlack3());
}

// Spots a finger can take now: revealed and free, not blocked, not under a black dot.
std::vector<GameObject*> Session::TappableSpots() const {
    // The order of this list matters, because AutoPolicy::First and several fallbacks take its
    // front. It is the order of StarPosit in a turn-based round, and the order of the scene's
    // objects otherwise.
    std::vector<GameObject*> out;
    if (turnRound_ != nullptr) {
        for (GameObject* s : turnRound_->StarPosit) {
            if (s != nullptr && s->ActiveInHierarchy() && s->tag != "NonPlable") out.push_back(s);
        }
        return out;
    }
    if (singleRound_ == nullptr) return out;
    for (const auto& o : scene_->Objects()) {
        if (!o->ActiveInHierarchy() || o->GetComponent<Collider3D>() == nullptr) continue;
        if (o->layer != kLayerFloor && o->layer != kLayerFloor2) continue;
        const Vec3 p = o->GetTransform().Position();
        bool taken = false;
        for (GameObject* dot : singleRound_->edot) {
            // The limit is on the squared distance, so a dot closer than 0.01 units takes the
            // spot: 0.005 away gives 0.000025 and counts, 0.02 away gives 0.0004 and does not.
            if (dot != nullptr && dot->ActiveInHierarchy() && SqrLength(dot->GetTransform().Position() - p) < 1e-4f) taken = true;
        }
        if (!taken) out.push_back(o.get());
    }
    return out;
}

// Null means that nothing can be tapped now; Run adds no tap then and asks again after the next
// frame. The search behind Best is white's only, so black with that policy gets the first spot.
GameObject* Session::ChooseSpot(AutoPolicy policy, bool white) {
    const std::vector<GameObject*> spots = TappableSpots();
    if (spots.empty()) return nullptr;
    switch (policy) {
        case AutoPolicy::First: return spots.front();
        case AutoPolicy::Random: return spots[static_cast<size_t>(choiceRandom_.Range(0, static_cast<int>(spots.size())))];
        case AutoPolicy::Best: return white ? BestWhiteSpot() : spots.front();
    }
    return spots.front();
}

// The strong white's spot (levels/white_search.h) for the board as it stands: the dots
// placed so far and the spots a finger can take, nothing of the round's random numbers.
GameObject* Session::BestWhiteSpot() {
    // ChooseSpot has already returned on an empty list, and nothing changes in between, so the
    // front taken as a fallback at the end exists.
    const std::vector<GameObject*> spots = TappableSpots();
    WhiteTurn turn;
    for (const TraceEvent& e : engine_->TraceEvents()) {
        if (e.kind != "place") continue;
        // The board is rebuilt from the trace at each call. A slot starting with "Black" goes to
        // black and any other to white, so "Black 1 on S3 at ..." adds S3 to black's spots.
        if (auto p = ParsePlacement(e)) (p->slot.rfind("Black", 0) == 0 ? turn.black : turn.white).push_back(p->spot);
    }
    // Walking the level's spots on the outside puts the open names in the level's order, whatever
    // order the scene has them in. The search for an existing entry keeps a name from being listed
    // twice.
    for (const LevelSpot& s : level_.spots) {
        for (GameObject* o : spots) {
            if (o->Name() == s.name && std::find(turn.open.begin(), turn.open.end(), s.name) == turn.open.end()) {
                turn.open.push_back(s.name);
            }
        }
    }
    // Made once and then used for each later turn of the round. The search is handed a pointer to
    // the table, or null when none was loaded, which is why the table sits in a member and not in
    // a local variable.
    if (!strong_) {
        // The answers worked out ahead, when the level ships them for this very file.
        strongTable_ = LoadStrongTable(level_).table;
        strong_ = std::make_unique<WhiteSearch>(level_, strongTable_ ? &*strongTable_ : nullptr);
    }
    // The answer is a name and has to be matched back to an object a finger can take. If none
    // matches, the first tappable spot is played, so the turn is not lost.
    const std::string choice = strong_->Choose(turn);
    for (GameObject* o : spots) {
        if (o->Name() == choice) return o;
    }
    return spots.front();
}

// The engine is given plain pointers while services_ and house_ keep the ownership.
// ServicesMode::Failing leaves the first null and AdsMode::None the second, and the nulls are
// passed on as they are. A null house_ also means no boot scene and no waiting for ads at the end
// of Run.
void Session::SetUpServices(EngineConfig& config) {
    if (options_.services != ServicesMode::Failing) {
        LocalProfileOptions profile;
        profile.signedIn = options_.services == ServicesMode::SignedIn;
        const std::string file = options_.prefsFile ? LocalGameServices::PathBeside(*options_.prefsFile) : "";
        services_ = std::make_unique<LocalGameServices>(AchievementIdList(), file, profile);
    }
    if (options_.ads != AdsMode::None) {
        HouseAdOptions house;
        // AdsMode::Loads needs no line of its own: it keeps the fill that HouseAdOptions starts
        // with.
        if (options_.ads == AdsMode::Fails) house.fill = HouseAdOptions::Fill::Fails;
        if (options_.ads == AdsMode::Never) house.fill = HouseAdOptions::Fill::NeverLoads;
        house_ = std::make_unique<HouseAds>(house);
    }
    config.gameServices = services_.get();
    config.ads = house_.get();
}

// The boot scene as the game has it: the ad manager on its first root object, so that a
// completion takes the ad path.
void Session::SetUpBootScene(Engine& engine) {
    if (house_ == nullptr) return;
    engine.RegisterScene("LogoFadeR", [this](Scene& s) { AddAdObjects(s, house_.get()); });
    Scene* boot = engine.LoadSceneNow("LogoFadeR");
    for (const auto& o : boot->Objects()) {
        if (auto* c = o->GetComponent<HouseAdCard>()) card_ = c;
        if (auto* m = o->GetComponent<AdMngr>(); m != nullptr && options_.noads) m->Noads();
    }
}

// The delay counts from the first check that finds the card open, and the close control must be
// active as well. A card seen open at 10.0 with a delay of 1.5 is due from 11.5, or later if the
// control is still hidden. It stays due until the card closes, so the press is repeated if the
// first one does not close it. The small margin absorbs rounding in the summed frame times.
bool Session::CloseTapDue(double now) {
    if (card_ == nullptr || !card_->IsOpen()) {
        cardOpenedAt_ = -1.0;
        return false;
    }
    if (cardOpenedAt_ < 0.0) cardOpenedAt_ = now;
    return card_->closeButton != nullptr && card_->closeButton->Object().ActiveInHierarchy() &&
           now + 1e-9 >= cardOpenedAt_ + options_.closeAdAfter;
}

// A player waits while a tutorial covers the board: a finger on a free spot would not reach it.
bool Session::BoardCovered() const {
    // The first tappable spot stands for the whole board. With no spot or no camera the board
    // counts as uncovered, which does no harm without spots, because ChooseSpot then finds nothing
    // to tap.
    const std::vector<GameObject*> spots = TappableSpots();
    const Camera* cam = engine_->MainCamera();
    if (spots.empty() || cam == nullptr) return false;
    return TapRouter::OverInterface(*engine_, cam->WorldToScreen(spots.front()->GetTransform().Position().Xy()));
}

// Sets up services, engine, boot scene and level scene in that order, then runs frames until the
// round is over. Exit code 3 means that the level scene could not be built, and there is no report
// then; 4 means that no result came in time, and the report is still filled in with what happened.
SimResult Session::Run() {
    SimResult result;
    EngineConfig config;
    config.seed = options_.seed;
    config.prefs = &prefs_;
    SetUpServices(config);
    engine_ = std::make_unique<Engine>(config);
    Engine& engine = *engine_;
    SetUpBootScene(engine);
    DefineGameLayers(engine);
    RegisterLevelScene(engine, level_, GameAssets{});
    // The round's randomness starts from its seed as the level starts, as in the game, so a
    // challenge of this round plays the same computer moves wherever it is opened.
    engine.GetRandom().Seed(options_.seed);
    // Loaded straight after the seeding, so numbers drawn while the engine and the boot scene were
    // set up cannot shift those the level draws.
    Scene* scene = engine.LoadSceneNow(level_.scene);
    if (scene == nullptr) {
        result.exitCode = 3;
        result.error = level_.file + ": the level scene could not be built";
        return result;
    }
    engine.SetActiveScene(*scene);

    scene_ = scene;
    ScriptedFinger finger(options_.taps);
    for (const auto& o : scene->Objects()) {
        if (auto* r = o->GetComponent<TurnBasedPlace>()) turnRound_ = r;
        if (auto* r = o->GetComponent<WayClone>()) singleRound_ = r;
        // The player presses a tutorial's continue control a moment after each step shows it.
        if (auto* b = o->GetComponent<Button>(); b != nullptr && b->operation == "CloseTutoria") {
            finger.SetContinue(b, options_.continueAfter);
        }
        // A view is forced only when a turn or a mirror was asked for; otherwise the controller
        // keeps its own choice. A turn is passed in steps of 45 degrees, so 135 becomes 3, and a
        // mirror alone goes with 0.
        if (auto* v = o->GetComponent<DemoScriptDraw>(); v != nullptr && (options_.turn || options_.mirror)) {
            v->forcedView = DemoScriptDraw::ViewTurn{options_.turn.value_or(0) / 45, options_.mirror};
        }
    }

    const float dt = 1.0f / static_cast<float>(options_.fps);
    double resultTime = -1.0;
    std::string resultText;
    // Index of the first trace event not yet looked at. It makes each event count once and relies
    // on the trace only growing at its end.
    size_t traceSeen = 0;
    size_t nextChallengeTap = 0;

    while (true) {
        // Lift and Press are called apart, not through Feed, because the challenge taps and the
        // ad's close tap belong between them: the finger must be free before a control can be
        // pressed, and taps must be queued before Press looks for one.
        finger.Lift(engine);
        // A challenge's taps: white's spot, in the frame it went down in.
        const double stepStart = engine.GetTime().time;
        // Challenge frames are sixtieths of a second whatever the frame rate of the run: frame 90
        // is due at 1.5 seconds. The list is read in order, so a tap waits for those before it.
        // Each is queued for the current time, which lets Press take it in this same frame if the
        // finger is free.
        while (nextChallengeTap < options_.challengeTaps.size() &&
               options_.challengeTaps[nextChallengeTap].frame / 60.0 <= stepStart + 1e-6) {
            const ChallengeTap& t = options_.challengeTaps[nextChallengeTap++];
            if (GameObject* spot = SpotNamed(level_.spots[static_cast<size_t>(t.spot)].name)) {
                finger.AddPlayTap({engine.GetTime().time, spot->GetTransform().Position().Xy()});
            }
        }
        // Comes before the queued taps. When the close control is pressed, Press finds the finger
        // down and leaves the queue for a later frame.
        if (CloseTapDue(engine.GetTime().time)) finger.PressControl(engine, *card_->closeButton);
        finger.Press(engine, dt);
        engine.Step(dt);
        // The camera has turned the view in the first frame.
        if (view_.is_null()) view_ = ViewReport();

        const auto& trace = engine.TraceEvents();
        for (; traceSeen < trace.size(); ++traceSeen) {
            // The frame noted is the one in which the step started, on the same clock of 60 per
            // second that the challenge taps are played by. A step that starts at 2.0 seconds
            // gives 120; taking the time after the step would replay the tap too late.
            NoteWhitePlacement(trace[traceSeen], static_cast<int>(std::lround(stepStart * 60.0)));
            // Only the first result is kept; the negative time doubles as the mark that none has
            // come yet.
            if (trace[traceSeen].kind == "result" && resultTime < 0.0) {
                resultTime = trace[traceSeen].time;
                resultText = trace[traceSeen].text;
            }
        }

        // Automatic players take their turn a moment after it comes.
        if (!finger.PlayTapWaiting() && resultTime < 0.0) {
            const bool whiteTurn = WhiteAwaited();
            const bool blackTurn = BlackAwaited();
            // White is served first if both sides are awaited. A side without a policy gets no
            // automatic tap, so its dots have to come from the script or the challenge.
            std::optional<AutoPolicy> policy = whiteTurn ? options_.autoWhite : blackTurn ? options_.autoBlack : std::nullopt;
            if ((whiteTurn || blackTurn) && policy && !BoardCovered()) {
                if (GameObject* spot = ChooseSpot(*policy, whiteTurn)) {
                    // The thinking time is put on the tap itself. Until that tap is taken,
                    // PlayTapWaiting keeps this block from choosing again, so one turn does not
                    // queue a tap in each frame.
                    finger.AddPlayTap({engine.GetTime().time + options_.thinkSeconds, spot->GetTransform().Position().Xy()});
                }
            }
        }

        const double now = engine.GetTime().time;
        // After the result, let the meters and the fanfare play out, and the ad path run to
        // its end (the card shown and closed, the next ad requested and answered).
        const ScoreManager* current = ScoreManager::sm;
        // Both halves allow for null: a round without a score manager or without house ads has
        // nothing to wait for on that side.
        const bool adPathOver = (current == nullptr || !current->IsInvoking()) && (house_ == nullptr || !house_->Busy());
        // A result at 40.0 seconds ends the run at 42.5 at the earliest, and later while the score
        // manager or the ads are still busy.
        if (resultTime >= 0.0 && now >= resultTime + 2.5 && adPathOver) break;
        if (now >= options_.maxSeconds) {
            // At the time limit a result already seen is enough, even if the wait after it is not
            // over. Without this check, ads that stay busy could keep the loop running for ever.
            if (resultTime >= 0.0) break;
            result.exitCode = 4;
            result.error = "looptrail-sim: no result after " + std::to_string(static_cast<int>(options_.maxSeconds)) +
                           " seconds of play";
            break;
        }
    }

    ScoreManager* sm = ScoreManager::sm;
    // Report reads the trace through engine_ and the meters through sm, so it has to come before
    // the engine is destroyed.
    result.report = Report(sm, resultTime, resultText);
    engine_.reset();
    return result;
}

// Outside the web build the fields appear in the order they are first assigned here, so moving a
// line changes the text of the report.
ReportJson Session::Report(const ScoreManager* sm, double resultTime, const std::string& resultText) const {
    ReportJson r;
    r["level"] = level_.key;
    std::string result = "none";
    for (const char* side : {"white", "black", "draw"}) {
        // Only the start of the result's text is compared. Text that starts with none of the three
        // words, or no result at all, leaves "none".
        if (resultText.rfind(side, 0) == 0) result = side;
    }
    r["result"] = result;
    r["im"] = sm != nullptr ? Round6(sm->im) : 0.0;
    r["imr"] = sm != nullptr ? Round6(sm->imr) : 0.0;
    double w = 0.0, b = 0.0;
    // The shares are read only when both meters are there; otherwise both are reported as 0, never
    // one real value beside a missing one.
    if (sm != nullptr && sm->ims.size() >= 2 && sm->ims[0] != nullptr && sm->ims[1] != nullptr) {
        w = sm->ims[0]->fillAmount;
        b = sm->ims[1]->fillAmount;
    }
    r["shares"] = {{"white", Round6(w)}, {"black", Round6(b)}};
    r["challenge"] = ChallengeReport();
    // -1 stands for no result, as 0 would be a valid time.
    r["resultTime"] = resultTime >= 0.0 ? Round6(resultTime) : -1.0;
    r["view"] = view_;
    ReportJson placements = ReportJson::array();
    ReportJson events = ReportJson::array();
    for (const TraceEvent& e : engine_->TraceEvents()) {
        events.push_back({{"time", Round6(e.time)}, {"kind", e.kind}, {"text", e.text}});
        if (e.kind != "place") continue;
        // A "place" event that cannot be parsed is left out of the placements but is still found
        // among the events.
        if (auto p = ParsePlacement(e)) {
            placements.push_back({{"slot", p->slot}, {"spot", p->spot}, {"position", p->position}, {"time", Round6(p->time)}});
        }
    }
    r["placements"] = placements;
    // Which side claimed which junction, and who collected which star, when.
    for (const char* kind : {"junction", "star", "tutorial"}) {
        ReportJson list = ReportJson::array();
        for (const TraceEvent& e : engine_->TraceEvents()) {
            if (e.kind == kind) list.push_back({{"time", Round6(e.time)}, {"text", e.text}});
        }
        // The field is the kind with an "s" added, so "star" events are listed under "stars". A
        // kind that did not occur still gets an empty list.
        r[std::string(kind) + "s"] = list;
    }
    // What the game services were told and answered, and what the advertising did, when.
    ReportJson achievements = ReportJson::array();
    ReportJson ads = ReportJson::array();
    for (const TraceEvent& e : engine_->TraceEvents()) {
        if (e.kind == "achievement") achievements.push_back(AchievementEvent(e, Round6));
        else if (e.kind == "ad") ads.push_back(TimedEvent(e, Round6, "event"));
    }
    r["achievements"] = achievements;
    r["ads"] = ads;
    r["events"] = events;
    r["prefs"] = StoredValues(prefs_, Round6);
    r["log"] = LogReport(logMark);
    return r;
}

// The view as the round shows it: its turn, mirror and camera size, the play area between
// the interface bands, and where every spot lands on the 1080 × 1920 screen (pixels from the
// top-left, y down), so a check can see that nothing lies outside.
ReportJson Session::ViewReport() const {
    ReportJson v;
    const Camera* camera = engine_->MainCamera();
    const DemoScriptDraw* controller = camera != nullptr ? camera->Object().GetComponent<DemoScriptDraw>() : nullptr;
    const int steps = controller != nullptr ? controller->Turns() : 0;
    // The number of steps may be negative or more than a full turn, and % keeps the sign in C++.
    // -1 gives (-1 + 8) % 8 = 7, thus 315 degrees; 10 gives 2, thus 90.
    v["turn"] = ((steps % 8 + 8) % 8) * 45;
    v["mirror"] = controller != nullptr && controller->Mirrored();
    v["size"] = camera != nullptr ? Round6(camera->orthographicSize) : 0.0;
    const Vec2 c = engine_->ScreenSize() * 0.5f;
    v["playArea"] = {{"left", c.x - kPlayHalfWidth}, {"top", c.y - kPlayHalfHeight},
                     {"right", c.x + kPlayHalfWidth}, {"bottom", c.y + kPlayHalfHeight}};
    ReportJson spots = ReportJson::array();
    for (const LevelSpot& s : level_.spots) {
        // Without a camera each spot is still listed, at a default point, so the list has the
        // level's length in either case.
        const Vec2 p = camera != nullptr ? camera->WorldToScreen(s.position.Xy()) : Vec2{};
        spots.push_back({{"name", s.name}, {"screen", {std::round(p.x * 100.0) / 100.0, std::round(p.y * 100.0) / 100.0}}});
    }
    v["spots"] = spots;
    return v;
}

}  // namespace

std::string SimUsage() {
    return "usage: looptrail-sim LEVEL_FILE|--code CODE|--daily YYYY-MM-DD [--levels DIR] [--seed N] [--players 1|2] [--speed 1|2] [--prefs FILE] "
           "[--set KEY=VALUE]... [--tap SECONDS:X,Y]... [--auto-white first|random|best] "
           "[--auto-black first|random] [--turn DEGREES] [--mirror] [--game-services signed-in|signed-out|failing] "
           "[--ads loads|fails|never|none] [--noads] [--close-ad SECONDS] [--continue-after SECONDS] [--think SECONDS] [--fps 60] "
           "[--max-seconds S]\n"
           "Times are seconds of play from 0 to 600; tap points lie from -50 to 50.\n"
           "--code plays a level code, or a challenge code: its level (from --levels DIR, or the shipped\n"
           "levels), its seed and white's taps, one player at the standard speed. The report's\n"
           "\"challenge\" is the code of the round played. --daily plays that UTC day's daily round.";
}

// Values are written into o as the arguments are read, so after a false return o may be partly
// filled and only error is of use. The table's entries refer to o and must not outlive this call.
bool ParseSimArgs(const std::vector<std::string>& args, SimOptions& o, std::string& error) {
    using cli::Option;
    using Policy = std::optional<AutoPolicy>;
    // The range is checked on 64 bits before the value is narrowed, so the limits given in the
    // table must fit an int. The generic out lets one helper fill plain fields and optional ones.
    auto whole = [](std::string_view name, int64_t min, int64_t max, auto& out) {
        return Option{name, {}, true, [name, min, max, &out](const std::string& v, std::string& e) {
                          int64_t n = 0;
                          if (!cli::ParseWholeNumber(name, v, min, max, n, e)) return false;
                          out = static_cast<int>(n);
                          return true;
                      }};
    };
    const Option table[] = {
        {"--seed", {}, true, [&o](const std::string& v, std::string& e) { return cli::ParseSeed("--seed", v, o.seed, e); }},
        cli::TextOption("--code", o.code),
        {"--daily", {}, true,
         [&o](const std::string& v, std::string& e) {
             const std::optional<int64_t> day = DayOfDateText(v);
             // The comma stores the message and makes the returned value false in one statement;
             // the returns with a message below work the same way.
             if (!day) return e = "--daily needs a date like 2027-01-03 (got " + cli::Quoted(v) + ")", false;
             o.daily = *day;
             return true;
         }},
        cli::TextOption("--levels", o.levelDir),
        whole("--players", 1, 2, o.players),
        whole("--speed", 1, 2, o.speed),
        cli::TextOption("--prefs", o.prefsFile),
        cli::SetOption(o.sets),
        {"--tap", {}, true,
         [&o](const std::string& v, std::string& e) {
             cli::Tap tap;
             if (!cli::ParseTap("--tap", v, tap, e)) return false;
             o.taps.push_back(tap);
             return true;
         }},
        cli::ChoiceOption<Policy>("--auto-white",
                                  {{"first", AutoPolicy::First}, {"random", AutoPolicy::Random}, {"best", AutoPolicy::Best}},
                                  o.autoWhite),
        cli::ChoiceOption<Policy>("--auto-black", {{"first", AutoPolicy::First}, {"random", AutoPolicy::Random}}, o.autoBlack),
        cli::ChoiceOption<ServicesMode>("--game-services",
                                        {{"signed-in", ServicesMode::SignedIn},
                                         {"signed-out", ServicesMode::SignedOut},
                                         {"failing", ServicesMode::Failing}},
                                        o.services),
        cli::ChoiceOption<AdsMode>(
            "--ads", {{"loads", AdsMode::Loads}, {"fails", AdsMode::Fails}, {"never", AdsMode::Never}, {"none", AdsMode::None}},
            o.ads),
        cli::FlagOption("--noads", o.noads),
        cli::SecondsOption("--close-ad", o.closeAdAfter),
        cli::SecondsOption("--continue-after", o.continueAfter),
        cli::SecondsOption("--think", o.thinkSeconds),
        {"--turn", {}, true,
         [&o](const std::string& v, std::string& e) {
             int64_t n = 0;
             // The range alone would let 100 through, but 100 % 45 is 10, so it is refused.
             // Whichever of the two checks fails, this message replaces the parser's.
             if (!cli::ParseWholeNumber("--turn", v, 0, 315, n, e) || n % 45 != 0) {
                 return e = "--turn must be 0, 45, 90, 135, 180, 225, 270 or 315 (got " + cli::Quoted(v) + ")", false;
             }
             o.turn = static_cast<int>(n);
             return true;
         }},
        cli::FlagOption("--mirror", o.mirror),
        whole("--fps", 10, 240, o.fps),
        {"--max-seconds", {}, true,
         [&o](const std::string& v, std::string& e) { return cli::ParseTimeLimit("--max-seconds", v, o.maxSeconds, e); }},
    };
    // The one argument that is not an option: the level file.
    auto levelFile = [&o](const std::string& a, std::string& e) {
        // An argument with two dashes that gets this far matched no entry of the table. Refusing
        // it here keeps a mistyped option from being taken for a file name.
        if (a.rfind("--", 0) == 0) return e = "unknown option " + cli::Quoted(a), false;
        if (!o.levelFile.empty()) return e = "only one level file can be played (got " + cli::Quoted(a) + " too)", false;
        o.levelFile = a;
        return true;
    };
    if (!cli::ParseOptions(args, table, levelFile, error)) return false;
    // Counts how many of the three sources were given: --code together with --daily makes 2 and is
    // refused, while a count of 0 is caught by the next check.
    if (static_cast<int>(o.code.has_value()) + static_cast<int>(o.daily.has_value()) + static_cast<int>(!o.levelFile.empty()) > 1) {
        return error = "play one of a level file, --code and --daily", false;
    }
    if (o.levelFile.empty() && !o.code && !o.daily) return error = "no level file given", false;
    return true;
}

namespace {

// The round's report carries the log's lines from `logMark` on: its own, never an earlier
// round's of the same process.
SimResult RunRound(const SimOptions& options, const LevelData& level, uint64_t logMark) {
    SimResult result;
    std::unique_ptr<PrefStore> prefs =
        options.prefsFile ? std::make_unique<PrefStore>(*options.prefsFile) : std::make_unique<PrefStore>();
    std::string error;
    // A setting that cannot be applied ends the run with exit code 2 before any engine is made.
    if (!cli::ApplySettings(options.sets, *prefs, error)) {
        result.exitCode = 2;
        result.error = "looptrail-sim: " + error;
        return result;
    }
    // Stored after the --set values, so --players 1 wins over --set Multi=1. Two players are
    // stored as 1 and one as 0; without the option the store keeps what it has. The speed below
    // works the same way.
    if (options.players) prefs->SetInt("Multi", *options.players == 2 ? 1 : 0);
    if (options.speed) prefs->SetInt("SpeedState", *options.speed == 2 ? 1 : 0);
    // What the rounds store merges with other copies of the game on the same save.
    prefs->SetMergeRule(&StoredKeyMerge);

    // Declared after the store it refers to, so it is destroyed first.
    Session session(options, level, *prefs);
    session.logMark = logMark;
    return session.Run();
}

}  // namespace

// The day is looked at first, then the code, then the file. Exit code 3 covers each case in which
// no level can be had from them.
SimResult RunSim(const SimOptions& options) {
    // The report's log starts here, so that what the level loader says is in it.
    const uint64_t logMark = Log::Written();
    if (options.daily) {
        const LevelSetLoad set = LoadLevelDir(options.levelDir.empty() ? DefaultLevelDir() : options.levelDir);
        const std::optional<DailyRound> daily = Daily(*options.daily, set.levels);
        if (!daily) {
            SimResult result;
            result.exitCode = 3;
            result.error = "looptrail-sim: no level to play as the daily round";
            return result;
        }
        // The caller's options are const, so the changes go into a copy. The daily round sets its
        // own seed, one player and the first speed, over whatever was asked for.
        SimOptions played = options;
        played.seed = daily->seed;
        played.players = 1;
        played.speed = 1;
        for (const LevelData& l : set.levels) {
            if (l.key != daily->key) continue;
            // A copy as well: the changes below hold for this round and leave the loaded set as it
            // was.
            LevelData level = l;
            level.recordless = true;
            level.tutorial = LevelTutorial::None;
            SimResult result = RunRound(played, level, logMark);
            // Added once the round is over, whatever its exit code, so it follows the round's own
            // fields where the report keeps their order.
            result.report["daily"] = {{"date", daily->date}, {"level", daily->key}, {"seed", daily->seed}};
            return result;
        }
    }
    if (options.code) {
        const LevelSetLoad set = LoadLevelDir(options.levelDir.empty() ? DefaultLevelDir() : options.levelDir);
        const CodeOpened opened = OpenCode(*options.code, set.levels);
        if (!opened.level) {
            SimResult result;
            result.exitCode = 3;
            result.error = "looptrail-sim: " + opened.error;
            return result;
        }
        SimOptions played = options;
        // Keeps the level code with the round, so that ChallengeReport can put it into the code it
        // makes. A plain level code is taken whole; a challenge hands on the one it carries, and
        // one that carries none leaves the field alone.
        if (!opened.challenge || !opened.challenge->levelCode.empty()) {
            played.levelCode = opened.challenge ? opened.challenge->levelCode : *options.code;
        }
        // In a challenge white's dots come from the recorded taps alone. An automatic white or the
        // script's own taps would put down others and the round would no longer be the one
        // recorded, so both are dropped. Options for black stay.
        if (opened.challenge) {
            played.seed = opened.challenge->seed;
            played.challengeTaps = opened.challenge->taps;
            played.players = 1;
            played.speed = 1;
            played.autoWhite.reset();
            played.taps.clear();
        }
        LevelData level = *opened.level;
        level.recordless = true;
        level.tutorial = LevelTutorial::None;
        return RunRound(played, level, logMark);
    }
    LevelLoad load = LoadLevelFile(options.levelFile);
    if (load.error) {
        SimResult result;
        result.exitCode = 3;
        result.error = load.error->Line();
        return result;
    }
    // The options and the level go on unchanged here, so a level played from its file keeps its
    // tutorial, unlike one opened by code or by day.
    return RunRound(options, *load.level, logMark);
}

// For a level already in memory. The file, code and day in the options are not looked at, and the
// level is played as given, so a caller who wants no tutorial has to clear it first.
SimResult RunSimLevel(const SimOptions& options, const LevelData& level) {
    // The report's log starts here, so that what the store says when it opens is in it.
    return RunRound(options, level, Log::Written());
}

}  // namespace lt
