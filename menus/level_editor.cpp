/*
 * Builds the two scenes in which players make levels, the list and the editor, and starts rounds
 * played on those levels. Both scenes and the watcher of such rounds share one EditorSession, made
 * at registration, which carries the store, the open draft with its steps and the records of
 * checks and rounds across scene changes. In the editor, touches and keys become calls on the
 * DraftEditor; Take writes a step that succeeded to the store, and Refresh reloads the draft and
 * sets the controls by it. Sharing passes through a check tied to the draft's revision, and later
 * to its level code. RegisterEditorScenes has to run before KeepOpenedLevel can find a session for
 * the engine.
 */
#include "menus/level_editor.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "levels/challenge_code.h"
#include "levels/code_panel.h"
#include "levels/draft_check.h"
#include "levels/level_code.h"
#include "levels/level_draft.h"
#include "levels/my_levels.h"
#include "menus/menu_parts.h"
#include "platform/audio_source.h"
#include "platform/camera.h"
#include "platform/clips.h"
#include "platform/draw.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/picture_registry.h"
#include "platform/prefs.h"
#include "platform/scroll_view.h"
#include "platform/sequence.h"
#include "platform/synth.h"
#include "platform/tap_router.h"
#include "platform/widgets.h"
#include "presentation/palette.h"
#include "presentation/words.h"
#include "scoring/score_manager.h"

namespace lt {

namespace {

// In design pixels: the side of the square buttons and the height of the wider controls.
// LayOutEditor's kRowsHalf, 68, is half of it, so the two have to change together or the rows and
// the board overlap.
constexpr float kMinTarget = 136.0f;
// Rings the place at fault on the board, colours the words about it, and also fills the button
// that confirms a deletion in the list.
const Color kProblem = Color::FromBytes(226, 92, 72);
const Color kLoopLine = palette::kWhite;
const Color kLoopFaint = palette::kWhite.WithAlpha(0.45f);
const Color kGuideLine = palette::kWhite.WithAlpha(0.16f);

// A round played on a level of the player's own, as a challenge can be made of it: the level
// as it was played (its level code), the round's seed, white's taps and white's share.
struct OwnRound {
    // Compared with the code of the draft as it stands before a challenge is made: a round played
    // before an edit that changed the code no longer matches and is left out.
    std::string levelCode;
    uint32_t seed = 0;
    std::vector<ChallengeTap> taps;
    // A fraction taken from the fill of the first score image. It is written as a percentage on
    // the challenge card and with six decimals in the log.
    double share = 0.0;
};

// What lasts between the screens: the player's levels, the one being edited with its steps.
struct EditorSession {
    // The check is handed pointers to these elements, and the list numbers its copy buttons by
    // their position here, so the vector is filled at registration and left as it is.
    std::vector<LevelData> shipped;
    GameAssets assets;
    std::unique_ptr<MyLevels> store;
    // Empty until Open fills it. LevelEditorScreen::Editor() dereferences it, so BuildEditor makes
    // sure a level is open before it adds the screen.
    std::optional<DraftEditor> editor;
    int id = 0;
    // Set by the list's Share button and taken back in the editor's Start, so one request opens
    // the sharing once and a later visit to the editor does not repeat it.
    bool shareOnOpen = false;
    // By level: the level code of the level as the check last cleared it to be shared, and the
    // last round played on it that a challenge can be made of.
    std::map<int, std::string> cleared;
    // One round a level: a later round that can make a challenge replaces the one before it.
    std::map<int, OwnRound> rounds;

    // The store is made on the first call and kept for the session, so the path of the prefs is
    // read once. With no path for the prefs there is none to put the levels beside, and the store
    // is built without one.
    MyLevels& Store(const Engine& engine) {
        if (!store) {
            const std::string& save = engine.Prefs().Path();
            store = save.empty() ? std::make_unique<MyLevels>() : std::make_unique<MyLevels>(MyLevels::PathBeside(save));
        }
        return *store;
    }
    // Opens a level of the list in the editor; its steps start from here.
    void Open(MyLevels& levels, int level) {
        // An id the store does not know changes nothing. For a known one the DraftEditor is built
        // anew from the stored draft, so the undo steps of the level edited before are gone, and
        // the draft, the id and the store's editing mark change together.
        const MyLevel* l = levels.Find(level);
        if (l == nullptr) return;
        editor.emplace(l->draft);
        id = level;
        levels.SetEditing(level);
    }
};

// Read as a scene is built and then kept by the screen, so a change of language shows on these
// screens the next time they are built.
Language LanguageOf(const Engine& engine) { return LanguageOfState(engine.Prefs().GetInt("LangState")); }

// The level code of a draft, empty for a draft the loader refuses.
std::string CodeOfDraft(const LevelDraft& draft, int id) {
    // Two refused drafts both give an empty code, so a caller that compares codes has to rule out
    // the empty one first, as Share and PlayDraft do; otherwise one unplayable draft would pass
    // for another.
    const DraftLoad load = LoadDraft(draft, MyLevels::KeyOf(id), "my level");
    if (!load.load.level) return {};
    return MakeLevelCode(load.text, "my level").code;
}

// A level without a title is named by its id: level 7 gets the untitled phrase with 7 filled in,
// in the reader's language. The draft's own title stays empty.
std::string TitleOf(const MyLevel& level, Language language) {
    return level.draft.title.empty() ? Fill(Say(language, Word::UntitledLevel), {{"n", std::to_string(level.id)}})
                                     : level.draft.title;
}

// Counts the rounds won on a level of the player's own into its own progress (the save and
// the 72 levels' achievements never hear of them), for as long as its rounds are played.
// Keeps the round as a challenge can be made of it, too.
class OwnRoundWatch : public Component {
public:
    // A shared owner: the watch lives in the keep-alive scene, beyond the screens that started the
    // round, and still writes to the session there.
    std::shared_ptr<EditorSession> session;
    int id = 0;
    // Matched with the current score manager's cs, which is how rounds of this level are told from
    // those of other levels.
    std::string key;
    std::string levelCode;  // of the level as played
    const char* KindName() const override { return "OwnRoundWatch"; }

protected:
    // Looks at the current score manager frame by frame. A finished round shows its result for
    // many frames, so counted_ and kept_ remember which manager was dealt with: the win is noted
    // once, and the challenge is taken once, when the round is over and its manager no longer says
    // started.
    void LateUpdate() override {
        const ScoreManager* sm = ScoreManager::sm;
        if (sm == nullptr || sm->cs != key) {
            // Its rounds are over once another screen has come.
            if (seen_ && ++away_ > 2) GetEngine().Destroy(Object());
            // Both are forgotten while the level is away: a later round's manager may be placed at
            // the address of an old one, and would then pass for a round already dealt with.
            counted_ = nullptr;
            kept_ = nullptr;
            return;
        }
        // The watch is made before its level's scene is up, so frames before the first match do
        // not count as away. After it, a gap of one or two frames is bridged; on the third in a
        // row away_ reaches 3 and the watch is destroyed.
        seen_ = true;
        away_ = 0;
        if (sm->RoundOutcome().winner == ScoreManager::Outcome::Winner::None) return;
        if (sm != counted_) {
            // Marked before the winner is looked at, so a round white did not win is settled as
            // well and adds nothing to the level's progress.
            counted_ = sm;
            if (sm->RoundOutcome().winner == ScoreManager::Outcome::Winner::White) session->Store(GetEngine()).NoteWin(id);
        }
        // Once the shares are in: the round's seed and white's taps, as the level screen noted
        // them for its own challenge; two players on one device make none.
        if (sm == kept_ || sm->started) return;
        // Marked before the panel is looked at: a round that can make no challenge is then passed
        // over in the frames that follow instead of being looked up again.
        kept_ = sm;
        const GameObject* codes = GetEngine().Find("Codes");
        const CodePanel* panel = codes != nullptr ? codes->GetComponent<CodePanel>() : nullptr;
        if (panel != nullptr && !panel->Taps().empty() && !sm->multi && !levelCode.empty()) {
            OwnRound round;
            round.levelCode = levelCode;
            round.seed = panel->RoundSeed();
            round.taps = panel->Taps();
            // With no score image to read, the share is 0 and the challenge is kept all the same.
            round.share = sm->ims.empty() || sm->ims[0] == nullptr ? 0.0 : sm->ims[0]->fillAmount;
            session->rounds[id] = round;
        }
    }

private:
    const ScoreManager* counted_ = nullptr;
    const ScoreManager* kept_ = nullptr;
    bool seen_ = false;
    int away_ = 0;
};

// A round of a level of the player's own: at once, against the computer, recording nothing in
// the save; its "Levels" buttons come back to `back`.
bool PlayDraft(Engine& engine, std::shared_ptr<EditorSession> session, const LevelDraft& draft, const std::string& back) {
    // Returns false with nothing registered when the loader refuses the draft. On success the
    // scene "Own level" stands ready and the caller still has to go there. session->id must name
    // the level first: the level's key, the lookup of its clearance and the watch are all taken
    // from it.
    const DraftLoad load = LoadDraft(draft, MyLevels::KeyOf(session->id), "my level");
    if (!load.load.level) return false;
    // A copy, since the fields set below belong to this round and to the scene it comes back to,
    // not to the draft.
    LevelData level = *load.load.level;
    level.recordless = true;
    level.scene = "Own level";
    level.menuScene = back;
    const std::string code = MakeLevelCode(load.text, "my level").code;
    // Cleared to be shared as it stands: the round's own "Challenge a friend" carries it.
    const auto cleared = session->cleared.find(session->id);
    // An edit since the check that changes the code makes this comparison fail, so a round of the
    // edited level carries no code of its own until the level is checked again.
    if (cleared != session->cleared.end() && !code.empty() && cleared->second == code) level.ownLevelCode = code;
    GameAssets alone = session->assets;
    // Taken out of the copy; the session's assets keep their intros for later use.
    alone.intros = nullptr;
    RegisterLevelScene(engine, level, alone);
    // Placed in the keep-alive scene because the screen that starts the round is unloaded on the
    // way to it, and an object of that screen would go with it before the first round ended.
    OwnRoundWatch& watch = engine.KeepAliveScene().CreateObject("OwnRoundWatch").AddComponent<OwnRoundWatch>();
    watch.session = session;
    watch.id = session->id;
    watch.key = level.key;
    watch.levelCode = code;
    return true;
}

// Goes to another scene the way every screen does: the next one loaded beside this, made
// active the next frame, this one unloaded.
class SceneGo : public Component {
public:
    const char* KindName() const override { return "SceneGo"; }
    void Awake() override {
        RegisterOperationWithArgument("Go", [this](std::string_view scene) { Go(std::string(scene)); });
    }
    void Go(const std::string& scene) {
        // A second request while a change is under way is dropped, so a double tap loads nothing
        // twice. going_ is not set back: one SceneGo makes one change of scene.
        if (going_) return;
        going_ = true;
        StartSequence(Swap(scene));
    }

private:
    // The name is taken by value because the sequence goes on after a pause: a reference to the
    // caller's string could be left dangling by the time the next scene is looked up by it.
    Sequence Swap(std::string scene) {
        Engine& engine = GetEngine();
        // The old camera is switched off and destroyed before the load, as the scene to come
        // brings a main camera of its own and the two scenes stand side by side for a frame.
        if (Camera* cam = engine.MainCamera()) {
            cam->Object().SetActive(false);
            engine.Destroy(cam->Object());
        }
        engine.LoadScene(scene);
        const Scene* leaving = engine.ActiveScene();
        // The name is copied before the pause, so that nothing after it depends on the old scene's
        // pointer still being good.
        const std::string leavingName = leaving != nullptr ? leaving->Name() : std::string();
        co_await NextFrame();
        // If the next scene is not found, the active one is left as it was. The comparison of
        // names below keeps a change to a scene of the same name from unloading what was just
        // loaded.
        if (Scene* next = engine.FindScene(scene)) engine.SetActiveScene(*next);
        if (!leavingName.empty() && leavingName != scene) engine.UnloadScene(leavingName);
    }
    bool going_ = false;
};

// --- drawing a draft --------------------------------------------------------------------

struct BoardView {
    Vec2 centre;   // on the screen, logical pixels, y down
    float scale;   // screen pixels a world unit
    // The world's y runs up and the screen's runs down, so y changes its sign. With centre {500,
    // 800} and scale 100, the world's {1, 2} lands on {600, 600}, and ToWorld takes that back to
    // {1, 2}. The scale must not be zero, as ToWorld divides by it.
    Vec2 ToScreen(Vec2 w) const { return {centre.x + w.x * scale, centre.y - w.y * scale}; }
    Vec2 ToWorld(Vec2 s) const { return {(s.x - centre.x) / scale, (centre.y - s.y) / scale}; }
};

// The canvas is moved to the place first, so the picture can be drawn round its own origin; the
// move ends with this scope.
void DrawPicture(Canvas& canvas, const char* name, Vec2 at, float size, Color tint) {
    const ScopedTransform place(canvas, Affine2::Translation(at));
    Pictures::Draw(name, canvas, {size, size}, tint);
}

// The two path kinds look alike on the board: both take the plain tint here and the same picture
// from SpotPicture. The return after the switch serves a value outside the enum.
Color SpotTint(DraftSpotKind kind) {
    switch (kind) {
        case DraftSpotKind::Plain: return palette::kSpot;
        case DraftSpotKind::Crossed: return palette::kBlocked;
        case DraftSpotKind::Upper: return palette::kSpotUpper;
        case DraftSpotKind::ThirdPath:
        case DraftSpotKind::SecondPath: return palette::kSpot;
    }
    return palette::kSpot;
}
const char* SpotPicture(DraftSpotKind kind) {
    switch (kind) {
        case DraftSpotKind::Crossed: return "spot_blocked";
        case DraftSpotKind::Upper: return "spot_upper";
        case DraftSpotKind::ThirdPath:
        case DraftSpotKind::SecondPath: return "spot_other";
        case DraftSpotKind::Plain: break;
    }
    return "spot";
}

// The loops, spots, flowers and stars of a draft; `problem` ringed in red.
// The curves each loop is drawn as, worked out once for a draft as it stands.
using Curves = std::vector<std::vector<Vec2>>;
// The curves stay in the order of the draft's loops, which DrawDraft depends on to pair them by
// index.
Curves CurvesOf(const LevelDraft& d) {
    Curves curves;
    for (const DraftLoop& loop : d.loops) curves.push_back(LoopCurve(loop));
    return curves;
}

// Paints in layers, later ones over earlier: loops, junctions, stars, then spots, so a spot on a
// line stays visible. Sizes of the pictures follow the view's scale, but lineWidth is in screen
// pixels and has to be scaled by the caller. A problem is ringed by its part and index; a selected
// loop below 0 and no handles give a plain picture, as the thumbnails ask for.
void DrawDraft(Canvas& canvas, const LevelDraft& d, const Curves& curves, const BoardView& v, float lineWidth,
               DraftPlace problem, int selectedLoop, bool handles) {
    for (size_t i = 0; i < d.loops.size() && i < curves.size(); ++i) {
        const DraftLoop& loop = d.loops[i];
        std::vector<Vec2> line;
        for (const Vec2& p : curves[i]) line.push_back(v.ToScreen(p));
        // Fewer than two points make no line. Otherwise the first point is added again at the end,
        // which closes the ring, since the polyline is drawn as an open one.
        if (line.size() < 2) continue;
        line.push_back(line.front());
        const bool bad = problem.part == DraftPart::Loop && problem.index == static_cast<int>(i);
        const bool main = loop.role != DraftLoopRole::Flower;
        // The order of precedence is the problem's red, then the upper floor's colour, then white,
        // which is faint for a flower's loop. An upper loop at fault is therefore red.
        Color c = bad ? kProblem : main ? kLoopLine : kLoopFaint;
        if (loop.upper && !bad) c = palette::kSpotUpper;
        const float w = static_cast<int>(i) == selectedLoop && handles ? lineWidth * 1.6f : lineWidth;
        const Color colors[1] = {c};
        canvas.Polyline(line, w, colors, false);
        if (handles && static_cast<int>(i) == selectedLoop) {
            // The handles stand on the loop's own corners, which are what the player moves, and
            // not on the points of the curve drawn from them.
            for (const Vec2& p : loop.points) {
                canvas.FillCircle(v.ToScreen(p), lineWidth * 2.2f, palette::kWhite);
                canvas.StrokeCircle(v.ToScreen(p), lineWidth * 2.2f, lineWidth * 0.6f, palette::kBoardDeep);
            }
        }
    }
    // A spot is half a world unit across: at 112 pixels a unit it is 56 pixels wide, and the ring
    // round one at fault has a radius of 56 x 0.75 = 42, clear of its edge.
    const float spot = 0.5f * v.scale;
    for (size_t i = 0; i < d.junctions.size(); ++i) {
        DrawPicture(canvas, "junction", v.ToScreen(d.junctions[i].pos), 0.34f * v.scale, palette::kJunction);
        if (problem.part == DraftPart::Junction && problem.index == static_cast<int>(i)) {
            canvas.StrokeCircle(v.ToScreen(d.junctions[i].pos), 0.36f * v.scale, 5.0f, kProblem);
        }
    }
    for (size_t i = 0; i < d.stars.size(); ++i) {
        DrawPicture(canvas, "star", v.ToScreen(d.stars[i].pos), 0.44f * v.scale, palette::kStar);
        if (problem.part == DraftPart::Star && problem.index == static_cast<int>(i)) {
            canvas.StrokeCircle(v.ToScreen(d.stars[i].pos), 0.36f * v.scale, 5.0f, kProblem);
        }
    }
    for (size_t i = 0; i < d.spots.size(); ++i) {
        const DraftSpot& s = d.spots[i];
        DrawPicture(canvas, SpotPicture(s.kind), v.ToScreen(s.pos), spot, SpotTint(s.kind));
        if (problem.part == DraftPart::Spot && problem.index == static_cast<int>(i)) {
            canvas.StrokeCircle(v.ToScreen(s.pos), spot * 0.75f, 6.0f, kProblem);
        }
    }
}

// A small picture of a draft (a template's tile, a row of the list).
class DraftThumb : public Drawable {
public:
    DraftThumb() { space = DrawSpace::Screen; }
    float size = 160.0f;
    void Show(const LevelDraft& d) {
        // The draft is copied and its curves are worked out here once, so drawing costs no curve
        // work and a row's picture does not hang on the store's entry staying in place.
        draft_ = d;
        curves_ = CurvesOf(d);
    }
    const char* KindName() const override { return "DraftThumb"; }
    void Draw(Canvas& canvas, const DrawContext& context) const override {
        const Affine2 m = context.ObjectToScreen(GetTransform(), DrawSpace::Screen);
        const float s = m.UniformScale();
        const Vec2 c = m.Apply({0.0f, 0.0f});
        canvas.FillCircle(c, size * 0.5f * s, palette::kBoard);
        // The disc's radius stands for three world units. A thumbnail of size 136 at screen scale
        // 1 has a radius of 68, which gives about 22.7 pixels a unit.
        const BoardView v{c, size * 0.5f * s / 3.0f};
        DrawDraft(canvas, draft_, curves_, v, 3.0f * s, {}, -1, false);
    }

private:
    LevelDraft draft_;
    Curves curves_;
};

// --- the editor -------------------------------------------------------------------------

enum class Tool { Draw, Points, Move, Spot, Flower, Star, Erase };
// Tool's values are indexes into the two arrays below, and button i of the tool row sends i, so a
// new tool has to take the same place in the enum, both arrays and this count.
constexpr int kToolCount = 7;
const Word kToolWords[kToolCount] = {Word::ToolDraw, Word::ToolPoints, Word::ToolMove, Word::ToolSpot,
                                     Word::ToolFlower, Word::ToolStar, Word::ToolErase};
const Word kToolHints[kToolCount] = {Word::HintDraw, Word::HintPoints, Word::HintMove, Word::HintSpot,
                                     Word::HintFlower, Word::HintStar, Word::HintErase};

// Line widths on the board are multiplied by the real scale over this one, so they keep their
// proportion to the level: at 56 pixels a unit, a line of 7 is drawn 3.5 wide.
constexpr float kBoardScale = 112.0f;      // design pixels a world unit the lines are drawn for
constexpr float kGrab = 0.42f;             // how near a finger takes a point, in world units
constexpr size_t kCodeLine = 40;           // letters of a code a line
// The check's share of a frame where it runs on the game's own thread (the page): of the 33 ms
// frame at 30 a second, what the frame's own work and a step running past the slice leave
// (measured: frames up to 46 ms on a loaded machine, whose floor is 29).
constexpr double kCheckSlice = 0.026;
constexpr float kCopiedTime = 2.0f;        // how long Copy says "Copied"

// The board and the state behind its controls. BuildEditor fills the pointers, and the buttons
// call the operations registered in Awake by name. A touch runs through Begin, Drag and End and
// makes at most one step; until it is lifted, the draft stays as it was and Draw shows the change
// on a copy.
class LevelEditorScreen : public Drawable {
public:
    LevelEditorScreen() { space = DrawSpace::Screen; }
    std::shared_ptr<EditorSession> session;
    SceneGo* go = nullptr;
    Language language = Language::English;
    std::vector<Button*> tools;
    std::vector<Button*> kinds;   // the spot tool's kinds
    std::vector<Button*> roles;   // the loop's roles and its floor (points and move tools)
    std::vector<Button*> dots;
    GameObject* kindRow = nullptr;
    GameObject* loopRow = nullptr;
    Text* hint = nullptr;
    Text* problemText = nullptr;
    Text* titleLabel = nullptr;
    Button* test = nullptr;
    Button* share = nullptr;
    Button* undo = nullptr;
    Button* redo = nullptr;
    Button* titleButton = nullptr;
    GameObject* checkPanel = nullptr;
    Slider* checkBar = nullptr;
    Text* checkVerdict = nullptr;
    Text* checkText = nullptr;
    GameObject* checkCancel = nullptr;
    GameObject* checkClose = nullptr;
    GameObject* sharePanel = nullptr;
    Text* shareCode = nullptr;
    Text* shareTitle = nullptr;
    Text* shareSays = nullptr;
    Text* shareNeedsRound = nullptr;
    Button* shareChallenge = nullptr;   // the level's last round as a challenge
    Button* shareLevelCode = nullptr;   // and back to the level code
    Button* shareCopy = nullptr;
    Button* shareSend = nullptr;
    GameObject* titlePanel = nullptr;
    Text* titleTyped = nullptr;
    // What moves with the screen's shape: the rows of controls, and the header's controls.
    GameObject* controls = nullptr;
    Transform* backControl = nullptr;
    Transform* titleControl = nullptr;

    const char* KindName() const override { return "LevelEditorScreen"; }

    // Puts the board and the controls where the screen's shape has room for them; again
    // whenever the window changes shape.
    void Lay() {
        // Called in Update, but does its work when the fit has changed. The fit is noted before
        // the controls are placed, so a control assigned after that would stay where it was made
        // until the next change of shape; BuildEditor therefore calls this once its controls
        // exist.
        const ScreenFit fit = GetEngine().Fit();
        if (laidFor_ && *laidFor_ == fit) return;
        laidFor_ = fit;
        const EditorLayout l = LayOutEditor(fit);
        boardScale_ = l.scale;
        GetTransform().localPosition = {l.board.x, l.board.y, 0.0f};
        // The rows were made at their places under a tool row 330 below the column's centre.
        if (controls != nullptr) controls->GetTransform().localPosition = {l.tools.x, l.tools.y + 330.0f, 0.0f};
        if (hint != nullptr) hint->GetTransform().localPosition = {l.hint.x, l.hint.y, 0.0f};
        if (problemText != nullptr) {
            problemText->GetTransform().localPosition = {l.problem.x, l.problem.y, 0.0f};
            problemText->wrapWidth = l.problemWidth;
        }
        if (backControl != nullptr) backControl->localPosition.x = l.backX;
        if (titleControl != nullptr) titleControl->localPosition.x = l.titleX;
        if (undo != nullptr) undo->GetTransform().localPosition.x = l.undoX;
        // The same 152 between the two as where BuildEditor makes them, at 300 and 452.
        if (redo != nullptr) redo->GetTransform().localPosition.x = l.undoX + 152.0f;
    }

    void Awake() override {
        // Digits are held to the range of the tools, 0 to 6. A change of tool drops a loop half
        // tapped out and the thing picked, as both belong to the tool being left; the selected
        // loop is kept, so its corners can be worked on with the next tool.
        RegisterOperationWithArgument("Tool", [this](std::string_view a) {
            tool_ = static_cast<Tool>(std::clamp(Index(a), 0, kToolCount - 1));
            corners_.clear();
            pick_ = {};
            Refresh();
        });
        RegisterOperationWithArgument("Kind", [this](std::string_view a) { kind_ = static_cast<DraftSpotKind>(Index(a)); Refresh(); });
        // The button's index is cast straight to DraftLoopRole, so the order of roleWords in
        // BuildEditor has to follow that enum.
        RegisterOperationWithArgument("Role", [this](std::string_view a) { Take(Editor().SetLoopRole(selected_, static_cast<DraftLoopRole>(Index(a)))); });
        RegisterOperation("Upper", [this] {
            const auto& loops = Editor().Draft().loops;
            // selected_ may be -1, so it is tested here before the loop's present floor is read to
            // be turned over.
            if (selected_ >= 0 && static_cast<size_t>(selected_) < loops.size()) Take(Editor().SetLoopUpper(selected_, !loops[static_cast<size_t>(selected_)].upper));
        });
        // The two factors are inverses: once up and once down asks for the size the loop began
        // with.
        RegisterOperationWithArgument("Scale", [this](std::string_view a) { Take(Editor().ScaleLoop(selected_, a == "up" ? 1.1f : 1.0f / 1.1f)); });
        // 1 to 3 are dots a side; 0 stands for single placement, which the fourth button sends.
        RegisterOperationWithArgument("Dots", [this](std::string_view a) { Take(Editor().SetDots(Index(a))); });
        RegisterOperation("Undo", [this] { Take(Editor().Undo()); });
        RegisterOperation("Redo", [this] { Take(Editor().Redo()); });
        RegisterOperation("Test", [this] { Test(); });
        RegisterOperation("Check", [this] { StartCheck(false); });
        // The cancelled check stays in check_, so its report can still be shown. Share asks for
        // Cancelled() and starts a new check rather than take this one up.
        RegisterOperation("CancelCheck", [this] { if (check_) check_->Cancel(); CloseCheck(); });
        RegisterOperation("CloseCheck", [this] { CloseCheck(); });
        RegisterOperation("Share", [this] { Share(); });
        RegisterOperation("CloseShare", [this] { menu::Show(sharePanel, false); });
        RegisterOperation("CopyCode", [this] { CopyCode(); });
        RegisterOperation("ShowChallenge", [this] { ShowCode(true); });
        RegisterOperation("ShowLevelCode", [this] { ShowCode(false); });
        RegisterOperation("SendCode", [this] { SendCode(); });
        RegisterOperation("ClearCopied", [this] {
            if (shareCopy != nullptr) shareCopy->label = Say(language, Word::Copy);
        });
        // The typing goes on in a copy of the title. TitleDone puts it into the draft; leaving the
        // panel with the back key drops what was typed.
        RegisterOperation("Title", [this] { typed_ = Editor().Draft().title; menu::Show(titlePanel, true); Refresh(); });
        RegisterOperationWithArgument("Key", [this](std::string_view k) { Type(std::string(k)); });
        // A letter may take several bytes in UTF-8. The loop drops the trailing bytes of the form
        // 10xxxxxx, the line after it the first byte of the letter. From 41 C5 9E, an A and a
        // Turkish S with its cedilla, 9E goes in the loop and C5 after it, leaving the A.
        RegisterOperation("Backspace", [this] {
            while (!typed_.empty() && (static_cast<unsigned char>(typed_.back()) & 0xC0) == 0x80) typed_.pop_back();
            if (!typed_.empty()) typed_.pop_back();
            Refresh();
        });
        RegisterOperation("TitleDone", [this] { menu::Show(titlePanel, false); Take(Editor().SetTitle(typed_)); Refresh(); });
        RegisterOperation("Back", [this] { Leave("MyLevels"); });
    }

    void Start() override {
        // The request is taken back before Share runs. Share then goes the way its button does: to
        // the code if the level is cleared, otherwise to a check first.
        if (session->shareOnOpen) {
            session->shareOnOpen = false;
            Share();
        }
        Refresh();
    }

    // The order counts. The layout comes first, as touches are turned into board places by its
    // scale; the check gets its slice next; a back press then ends the frame's handling, so the
    // same press or a touch beside it does not also change the board.
    void Update() override {
        Engine& engine = GetEngine();
        Lay();
        if (check_ && !checkDone_) {
            // Works for about one slice and returns true when the check is finished. Until then
            // the next frame carries on, with the bar brought up to date in between.
            checkDone_ = check_->Step(kCheckSlice);
            if (checkDone_) {
                LogCheck(check_->Report());
                // Cleared as it stands: its code and its challenges may go out, from here or
                // from a round of it, until the next step changes it.
                if (SharingAllowed(check_->Report()) && checkRevision_ == Editor().Revision()) {
                    // The code is kept rather than a flag: once an edit changes the draft's code,
                    // the comparisons in Share and PlayDraft fail by themselves, and no step has
                    // to remember to take the clearance back.
                    session->cleared[session->id] = CodeOfDraft(Editor().Draft(), session->id);
                }
            }
            ShowCheck();
        }
        if (engine.GetInput().backDown) {
            engine.GetInput().TakeBack();
            if (Shown(titlePanel) || Shown(checkPanel) || Shown(sharePanel)) {
                menu::Show(titlePanel, false);
                // The panel closes but the check is not cancelled here: it goes on in later
                // frames, and a tap on Share before the next step takes it up where it is.
                CloseCheck();
                menu::Show(sharePanel, false);
            } else if (!corners_.empty() || pick_.kind != Pick::None) {
                // Escape leaves what is under way first: a loop being tapped out, a thing picked.
                corners_.clear();
                pick_ = {};
            } else {
                Leave("MyLevels");
            }
            return;
        }
        Keys(engine);
        Touch(engine.GetInput());
    }

    void Draw(Canvas& canvas, const DrawContext& context) const override {
        if (!session || !session->editor) return;
        const BoardView v = View(context);
        // The play area: everything of the level stays inside it at every turn of the view.
        std::vector<Vec2> area;
        // Nine points of an octagon, the last one equal to the first, so the outline closes while
        // the fill takes eight. 3.72 is the distance from the centre to a side, which puts the
        // corners at 3.72 / cos 22.5 degrees, about 4.03. LayOutEditor sizes the board by the same
        // 3.72; if one changes without the other, the board no longer fits its place.
        for (int k = 0; k <= 8; ++k) {
            const float a = (22.5f + 45.0f * static_cast<float>(k)) * kDegToRad;
            const float r = 3.72f / std::cos(22.5f * kDegToRad);
            area.push_back(v.ToScreen({r * std::cos(a), r * std::sin(a)}));
        }
        canvas.FillPolygon(std::span<const Vec2>(area.data(), 8), palette::kBoard);
        const Color guide[1] = {kGuideLine};
        canvas.Polyline(area, 3.0f * v.scale / kBoardScale, guide, false);
        canvas.FillCircle(v.centre, 5.0f, kGuideLine);
        // A copy, as Preview changes it to show a drag; the draft itself changes when the finger
        // is lifted.
        LevelDraft shown = session->editor->Draft();
        const bool previewed = Preview(shown);
        // Curves are kept from frame to frame and worked out again when the revision moves or the
        // number of loops differs. While a corner or a whole loop is dragged, the curves of the
        // changed copy are used instead and not kept, so a drag that ends without a step leaves
        // the kept ones right.
        if (curvesOf_ != Editor().Revision() || curves_.size() != shown.loops.size()) {
            curves_ = CurvesOf(Editor().Draft());
            curvesOf_ = Editor().Revision();
        }
        DrawDraft(canvas, shown, previewed ? CurvesOf(shown) : curves_, v, 7.0f * v.scale / kBoardScale, problem_, selected_,
                  tool_ == Tool::Points || tool_ == Tool::Move || tool_ == Tool::Erase);
        if (!corners_.empty()) {
            std::vector<Vec2> line;
            for (const Vec2& p : corners_) line.push_back(v.ToScreen(p));
            const Color c[1] = {palette::kWhite.WithAlpha(0.7f)};
            if (line.size() > 1) canvas.Polyline(line, 4.0f * v.scale / kBoardScale, c, false);
            for (size_t i = 0; i < line.size(); ++i) {
                // The first corner is drawn larger, as a tap on it closes the loop once there are
                // three.
                canvas.FillCircle(line[i], (i == 0 ? 16.0f : 10.0f) * v.scale / kBoardScale, palette::kWhite);
            }
        }
        // What the keys move, ringed as the keys' focus is, once the keys are in use.
        if (const std::optional<Vec2> at = keysInUse_ ? PickedAt(session->editor->Draft()) : std::nullopt) {
            const Vec2 c = v.ToScreen(*at);
            const float r = 0.34f * v.scale;
            // Two strokes 7 wide at radii 7 apart: the inner covers r + 2.5 to r + 9.5 and the
            // outer r + 9.5 to r + 16.5, so the dark ring and the light one meet without a gap.
            canvas.StrokeCircle(c, r + 6.0f, 7.0f, palette::kFocusInk);
            canvas.StrokeCircle(c, r + 13.0f, 7.0f, palette::kFocus);
        }
        if (stroke_.size() > 1) {
            std::vector<Vec2> line;
            for (const Vec2& p : stroke_) line.push_back(v.ToScreen(p));
            const Color c[1] = {palette::kWhite.WithAlpha(0.8f)};
            canvas.Polyline(line, 6.0f * v.scale / kBoardScale, c, false);
        }
    }

private:
    // Reads the digits and passes over other characters; an argument without digits gives 0.
    static int Index(std::string_view a) {
        int n = 0;
        for (char c : a) {
            if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
        }
        return n;
    }
    static bool Shown(const GameObject* o) { return o != nullptr && o->ActiveSelf(); }
    DraftEditor& Editor() { return *session->editor; }

    BoardView View(const DrawContext& context) const {
        const Affine2 m = context.ObjectToScreen(GetTransform(), DrawSpace::Screen);
        return {m.Apply({0.0f, 0.0f}), boardScale_ * m.UniformScale()};
    }
    // The view Draw is given, made again for input handled outside drawing. Both go through View,
    // so a finger takes hold of what is seen under it.
    BoardView ViewNow() const {
        const Engine& engine = GetEngine();
        DrawContext context;
        context.screenSize = engine.ScreenSize();
        context.fit = engine.Fit();
        return View(context);
    }

    // A step taken: kept in the work file at once, and the screen brought up to it.
    void Take(bool stepped) {
        // A step refused by the editor writes nothing and leaves the check in place, yet the
        // screen is refreshed, since the touch may have changed the selection. A step that
        // succeeded drops the check even while it runs, because it looks at the level as it was
        // before.
        if (stepped) {
            session->Store(GetEngine()).Update(session->id, Editor().Draft());
            check_.reset();
        }
        Refresh();
    }

    // --- keys on the board ---
    // What the arrow keys move and Delete removes: the thing last touched or put on the board
    // with the tool it belongs to (a corner of the picked loop, a spot, a flower, a star), or
    // with the move tool the picked loop.
    enum class Pick { None, Point, Loop, Spot, Flower, Star };
    // The index means a corner of the selected loop, or a place in the list of spots, junctions or
    // stars. For a loop, Keys goes by selected_ and not by this index.
    struct Picked {
        Pick kind = Pick::None;
        int index = -1;
    };
    static constexpr float kNudge = 0.05f;  // units of the board an arrow moves a thing by

    // Gives no place for a picked loop, which has no single one, or for an index the draft no
    // longer holds. Keys depends on the second case to drop a stale pick before it dereferences
    // the answer.
    std::optional<Vec2> PickedAt(const LevelDraft& d) const {
        const auto at = [&](const auto& list) -> std::optional<Vec2> {
            if (pick_.index < 0 || static_cast<size_t>(pick_.index) >= list.size()) return std::nullopt;
            return list[static_cast<size_t>(pick_.index)].pos;
        };
        switch (pick_.kind) {
            case Pick::Point:
                if (selected_ >= 0 && static_cast<size_t>(selected_) < d.loops.size() && pick_.index >= 0 &&
                    static_cast<size_t>(pick_.index) < d.loops[static_cast<size_t>(selected_)].points.size()) {
                    return d.loops[static_cast<size_t>(selected_)].points[static_cast<size_t>(pick_.index)];
                }
                return std::nullopt;
            case Pick::Spot: return at(d.spots);
            case Pick::Flower: return at(d.junctions);
            case Pick::Star: return at(d.stars);
            case Pick::Loop:
            case Pick::None: break;
        }
        return std::nullopt;
    }

    // Undo and redo anywhere on the editor; arrows and Delete on the thing picked; Backspace
    // in the title's keys takes the last letter.
    void Keys(Engine& engine) {
        Input& in = engine.GetInput();
        // A touch hides the ring round the picked thing; an arrow, Delete or a step of the focus
        // shows it again. When both come in one frame the keys win, being tested second.
        if (in.pointerDown) keysInUse_ = false;
        if (in.arrows.x != 0.0f || in.arrows.y != 0.0f || in.deleteDown || in.focusStep != 0) keysInUse_ = true;
        if (Shown(checkPanel) || Shown(sharePanel)) return;
        if (Shown(titlePanel)) {
            if (in.deleteDown) CallOperation("Backspace");
            return;
        }
        if (in.undoDown) {
            // Dropped before the step is undone, because the same index may name another thing
            // afterwards, and the next arrow would move that one.
            pick_ = {};
            Take(Editor().Undo());
        }
        if (in.redoDown) {
            pick_ = {};
            Take(Editor().Redo());
        }
        const LevelDraft& d = Editor().Draft();
        // PickedAt gives nothing for a loop, so a picked loop is tested by selected_ and the other
        // kinds by their place. After these two lines a pick that is left names something in the
        // draft.
        if (pick_.kind == Pick::Loop && (selected_ < 0 || static_cast<size_t>(selected_) >= d.loops.size())) pick_ = {};
        if (pick_.kind != Pick::Loop && pick_.kind != Pick::None && !PickedAt(d)) pick_ = {};
        if (pick_.kind == Pick::None) return;
        // While something is picked the arrows are claimed for it here, so that they do not also
        // carry the focus from button to button.
        engine.GetKeyFocus().TakeArrows();
        DraftEditor& e = Editor();
        if (in.arrows.x != 0.0f || in.arrows.y != 0.0f) {
            // An arrow of {1, 0} moves a spot 0.05 units to the right. A loop is given the offset,
            // the other kinds the place to go to. Spots and flowers are not passed through Snapped
            // here as a drag's end does, so the keys can set them a little off a line.
            const Vec2 by = in.arrows * kNudge;
            const Vec2 to = pick_.kind == Pick::Loop ? Vec2{} : *PickedAt(d) + by;
            switch (pick_.kind) {
                case Pick::Point: Take(e.MovePoint(selected_, pick_.index, to)); break;
                case Pick::Loop: Take(e.MoveLoop(selected_, by)); break;
                case Pick::Spot: Take(e.MoveSpot(pick_.index, to)); break;
                case Pick::Flower: Take(e.MoveJunction(pick_.index, to)); break;
                case Pick::Star: Take(e.MoveStar(pick_.index, to)); break;
                case Pick::None: break;
            }
        }
        if (in.deleteDown) {
            // The pick is copied and cleared before the removal: afterwards its index would name
            // the next thing in the list, or nothing, and a second Delete would take something
            // that was not chosen.
            const Picked gone = pick_;
            pick_ = {};
            switch (gone.kind) {
                case Pick::Point:
                    // A loop down to its three corners goes whole, as with the eraser.
                    if (d.loops[static_cast<size_t>(selected_)].points.size() <= 3) Take(e.RemoveLoop(selected_));
                    else Take(e.RemovePoint(selected_, gone.index));
                    break;
                case Pick::Loop: Take(e.RemoveLoop(selected_)); break;
                case Pick::Spot: Take(e.RemoveSpot(gone.index)); break;
                case Pick::Flower: Take(e.RemoveJunction(gone.index)); break;
                case Pick::Star: Take(e.RemoveStar(gone.index)); break;
                case Pick::None: break;
            }
        }
    }

    // --- touches on the board ---
    void Touch(const Input& in) {
        if (Shown(titlePanel) || Shown(checkPanel) || Shown(sharePanel)) return;
        const BoardView v = ViewNow();
        const Vec2 w = v.ToWorld(in.pointerPosition);
        // The reach is a square round the centre in world units, wider in its corners than the
        // octagon drawn. It is tested when a touch begins; a drag may go outside it.
        const bool onBoard = std::max(std::fabs(w.x), std::fabs(w.y)) <= kDraftReach;
        // A tap on a button lying over the board belongs to that button and must not draw under it
        // as well.
        if (in.pointerDown && onBoard && TapRouter::ButtonAt(GetEngine(), in.pointerPosition) == nullptr) {
            Begin(w);
        } else if (held_ && in.pointerHeld) {
            Drag(w);
        }
        // Tested apart from the branch above, so a tap whose down and up come in the same frame
        // still runs both Begin and End.
        if (held_ && in.pointerUp) {
            held_ = false;
            End(w);
        }
    }

    // Notes what the finger took and leaves the draft unchanged; the step is made in End. grabbed_
    // is -1 for nothing, otherwise an index whose meaning goes with the tool: a corner of the
    // selected loop, a loop, a spot, a junction or a star.
    void Begin(Vec2 w) {
        held_ = true;
        picked_ = false;
        start_ = w;
        now_ = w;
        moved_ = false;
        grabbed_ = -1;
        const LevelDraft& d = Editor().Draft();
        auto nearestOf = [&](const auto& list) {
            int best = -1;
            // The limit starts at the grab distance and shrinks to the nearest thing found, so -1
            // comes back when nothing is within 0.42 units, and the earlier of two equally near
            // things is kept.
            float bestD = kGrab;
            for (size_t i = 0; i < list.size(); ++i) {
                const float dist = Length(list[i].pos - w);
                if (dist < bestD) {
                    bestD = dist;
                    best = static_cast<int>(i);
                }
            }
            return best;
        };
        switch (tool_) {
            case Tool::Draw: stroke_ = {w}; break;
            case Tool::Points: {
                // A corner of the selected loop goes before another loop's line, so where loops
                // cross, the corners in view can still be taken.
                grabbed_ = NearestPoint(w);
                const LoopHit hit = NearestLoop(d, w);
                if (grabbed_ < 0 && hit.loop >= 0 && hit.distance < kGrab && hit.loop != selected_) {
                    // A first touch on another loop picks it, showing its corners.
                    selected_ = hit.loop;
                    // Tells End that this touch chose a loop, so lifting the finger does not also
                    // add a corner to it.
                    picked_ = true;
                }
                break;
            }
            case Tool::Move: {
                const LoopHit hit = NearestLoop(d, w);
                if (hit.loop >= 0 && hit.distance < kGrab) {
                    selected_ = hit.loop;
                    grabbed_ = hit.loop;
                }
                break;
            }
            case Tool::Spot: grabbed_ = nearestOf(d.spots); break;
            case Tool::Flower: grabbed_ = nearestOf(d.junctions); break;
            case Tool::Star: grabbed_ = nearestOf(d.stars); break;
            case Tool::Erase: break;
        }
    }

    void Drag(Vec2 w) {
        now_ = w;
        // Past 0.08 units the touch counts as a drag, and it stays one even if the finger comes
        // back to where it started. Less than that is taken as the shake of a tap.
        if (Length(now_ - start_) > 0.08f) moved_ = true;
        // Points nearer than 0.05 units to the last are left out and the stroke stops growing at
        // 2000, which bounds its size however long the finger is down. End adds the place where
        // the finger is lifted.
        if (tool_ == Tool::Draw && (stroke_.empty() || Length(stroke_.back() - w) > 0.05f) && stroke_.size() < 2000) stroke_.push_back(w);
    }

    // The draft as it would be if the finger were lifted now (what is being dragged shows there).
    bool Preview(LevelDraft& d) const {
        // Changes the caller's copy. The answer says whether a loop's shape changed, which tells
        // Draw to work out curves anew; for a dragged spot, flower or star it is false although
        // the copy was changed.
        if (!held_ || !moved_ || grabbed_ < 0) return false;
        const Vec2 by = now_ - start_;
        switch (tool_) {
            case Tool::Points:
                if (selected_ >= 0 && static_cast<size_t>(selected_) < d.loops.size() &&
                    static_cast<size_t>(grabbed_) < d.loops[static_cast<size_t>(selected_)].points.size()) {
                    d.loops[static_cast<size_t>(selected_)].points[static_cast<size_t>(grabbed_)] = now_;
                }
                break;
            case Tool::Move:
                if (static_cast<size_t>(grabbed_) < d.loops.size()) {
                    for (Vec2& p : d.loops[static_cast<size_t>(grabbed_)].points) p = p + by;
                }
                break;
            case Tool::Spot:
                if (static_cast<size_t>(grabbed_) < d.spots.size()) d.spots[static_cast<size_t>(grabbed_)].pos = Snapped(now_);
                break;
            case Tool::Flower:
                if (static_cast<size_t>(grabbed_) < d.junctions.size()) d.junctions[static_cast<size_t>(grabbed_)].pos = Snapped(now_);
                break;
            case Tool::Star:
                if (static_cast<size_t>(grabbed_) < d.stars.size()) d.stars[static_cast<size_t>(grabbed_)].pos = now_;
                break;
            default: break;
        }
        return tool_ == Tool::Points || tool_ == Tool::Move;
    }

    // A place on the nearest loop, when the finger is near one.
    Vec2 Snapped(Vec2 w) const {
        // The snap reaches 0.6 units, further than the 0.42 a grab does: a spot put 0.5 from a
        // line moves onto it, one put 0.7 away stays where the finger was.
        const LoopHit hit = NearestLoop(Editor().Draft(), w);
        return hit.loop >= 0 && hit.distance < 0.6f ? hit.at : w;
    }
    const DraftEditor& Editor() const { return *session->editor; }

    // Looks at the selected loop's corners, the ones drawn with handles. -1 means that no loop is
    // selected or that no corner is within the grab distance.
    int NearestPoint(Vec2 w) const {
        const auto& loops = Editor().Draft().loops;
        if (selected_ < 0 || static_cast<size_t>(selected_) >= loops.size()) return -1;
        int best = -1;
        float bestD = kGrab;
        const auto& pts = loops[static_cast<size_t>(selected_)].points;
        for (size_t i = 0; i < pts.size(); ++i) {
            const float dist = Length(pts[i] - w);
            if (dist < bestD) {
                bestD = dist;
                best = static_cast<int>(i);
            }
        }
        return best;
    }

    // Makes the touch into at most one step, sets what the keys will move, clears the touch's
    // state and hands the result to Take. moved_ divides a drag, which moves or draws, from a tap,
    // which adds, closes or changes a kind.
    void End(Vec2 w) {
        DraftEditor& e = Editor();
        const LevelDraft& d = e.Draft();
        bool stepped = false;
        switch (tool_) {
            case Tool::Draw:
                if (moved_) {
                    // A stroke drawn freehand also gives up the corners tapped so far, so the next
                    // tap starts a new loop.
                    stroke_.push_back(w);
                    stepped = e.DrawLoop(stroke_);
                    corners_.clear();
                } else if (corners_.size() >= 3 && Length(w - corners_.front()) < kGrab) {
                    // Corners tapped one by one, closed by a tap on the first: a smooth loop through them.
                    stepped = e.AddLoop(corners_, true);
                    corners_.clear();
                } else if (corners_.size() < kMaxDraftLoopPoints) {
                    // Reached as well by a tap on the first corner while there are fewer than
                    // three, which then adds another corner. Once the limit is reached, a tap
                    // elsewhere adds nothing and one on the first corner still closes the loop.
                    corners_.push_back(w);
                }
                // The new loop stands last in the draft. Selecting it shows its corners as soon as
                // another tool is taken.
                if (stepped) selected_ = static_cast<int>(e.Draft().loops.size()) - 1;
                stroke_.clear();
                break;
            case Tool::Points:
                if (grabbed_ >= 0 && moved_) {
                    stepped = e.MovePoint(selected_, grabbed_, w);
                } else if (grabbed_ < 0 && !picked_ && selected_ >= 0 && static_cast<size_t>(selected_) < d.loops.size()) {
                    // A tap on a side of the loop adds a corner there.
                    const auto& pts = d.loops[static_cast<size_t>(selected_)].points;
                    int after = -1;
                    float bestD = kGrab;
                    for (size_t i = 0; i < pts.size(); ++i) {
                        // The remainder joins the last corner to the first, so the closing side
                        // can be tapped like the others.
                        const Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
                        const Vec2 ab = b - a;
                        // t is how far along the side the place nearest the tap lies, held between
                        // its ends. From {0, 0} to {2, 0} with a tap at {0.5, 0.3}, t is 1 / 4,
                        // the nearest place {0.5, 0} and the distance 0.3, within the grab. The
                        // floor of 1e-6 keeps two corners on one place from dividing by zero.
                        const float t = std::clamp(Dot(w - a, ab) / std::max(1e-6f, Dot(ab, ab)), 0.0f, 1.0f);
                        const float dist = Length(a + ab * t - w);
                        if (dist < bestD) {
                            bestD = dist;
                            after = static_cast<int>(i);
                        }
                    }
                    if (after >= 0) stepped = e.AddPoint(selected_, after, w);
                    // The new corner comes after this one, so the pick below is set to the index
                    // one higher, and the arrows move the corner just added.
                    if (stepped) addedAfter_ = after;
                }
                break;
            case Tool::Move:
                if (grabbed_ >= 0 && moved_) stepped = e.MoveLoop(grabbed_, w - start_);
                break;
            case Tool::Spot:
                if (grabbed_ >= 0 && moved_) {
                    stepped = e.MoveSpot(grabbed_, Snapped(w));
                } else if (grabbed_ >= 0) {
                    // A tap on a spot turns it to the kind chosen.
                    stepped = e.SetSpotKind(grabbed_, kind_);
                } else {
                    // The place is snapped to a line, while the kind is found from the finger's
                    // own place.
                    stepped = e.PlaceSpot(Snapped(w), KindFor(w));
                }
                break;
            case Tool::Flower:
                if (grabbed_ >= 0 && moved_) {
                    stepped = e.MoveJunction(grabbed_, Snapped(w));
                } else if (grabbed_ < 0) {
                    // The flower's lines run round the nearest loop that is not the one its stem is on.
                    const LoopHit stem = NearestLoop(d, w);
                    // The stem's loop is left out of the second search. With a single loop on the
                    // board there is no petal to run round, and the tap places nothing.
                    const LoopHit petal = NearestLoop(d, w, stem.loop);
                    if (petal.loop >= 0) stepped = e.PlaceJunction(Snapped(w), petal.loop);
                }
                break;
            case Tool::Star:
                if (grabbed_ >= 0 && moved_) stepped = e.MoveStar(grabbed_, w);
                else if (grabbed_ < 0) stepped = e.PlaceStar(w);
                break;
            case Tool::Erase: stepped = Erase(w); break;
        }
        // What the keys move next: the thing this touch took or put down.
        const LevelDraft& after = e.Draft();
        // New spots, junctions and stars stand at the end of their lists, so after a step that
        // placed one the last index is the thing just put down.
        const auto last = [](size_t n) { return static_cast<int>(n) - 1; };
        switch (tool_) {
            case Tool::Points:
                pick_ = grabbed_ >= 0                     ? Picked{Pick::Point, grabbed_}
                        : stepped && addedAfter_ >= 0 ? Picked{Pick::Point, addedAfter_ + 1}
                                                      : Picked{};
                break;
            case Tool::Move: pick_ = grabbed_ >= 0 ? Picked{Pick::Loop, grabbed_} : Picked{}; break;
            case Tool::Spot:
                pick_ = grabbed_ >= 0 ? Picked{Pick::Spot, grabbed_} : stepped ? Picked{Pick::Spot, last(after.spots.size())} : Picked{};
                break;
            case Tool::Flower:
                pick_ = grabbed_ >= 0 ? Picked{Pick::Flower, grabbed_}
                        : stepped     ? Picked{Pick::Flower, last(after.junctions.size())}
                                      : Picked{};
                break;
            case Tool::Star:
                pick_ = grabbed_ >= 0 ? Picked{Pick::Star, grabbed_} : stepped ? Picked{Pick::Star, last(after.stars.size())} : Picked{};
                break;
            case Tool::Draw:
            case Tool::Erase: pick_ = {}; break;
        }
        addedAfter_ = -1;
        grabbed_ = -1;
        moved_ = false;
        Take(stepped);
    }

    DraftSpotKind KindFor(Vec2 w) const {
        // A kind chosen by the player goes before the loop's. For a plain spot the role of the
        // loop is asked before its floor: on an upper loop of the third path the spot becomes
        // ThirdPath. No distance is tested, so the nearest loop decides even for a spot placed
        // well away from it.
        if (kind_ != DraftSpotKind::Plain) return kind_;
        // A plain spot takes the kind of the loop it is put on.
        const LevelDraft& d = Editor().Draft();
        const LoopHit hit = NearestLoop(d, w);
        if (hit.loop < 0) return kind_;
        const DraftLoop& loop = d.loops[static_cast<size_t>(hit.loop)];
        if (loop.role == DraftLoopRole::ThirdPath) return DraftSpotKind::ThirdPath;
        if (loop.role == DraftLoopRole::SecondPath) return DraftSpotKind::SecondPath;
        if (loop.upper) return DraftSpotKind::Upper;
        return kind_;
    }

    bool Erase(Vec2 w) {
        DraftEditor& e = Editor();
        const LevelDraft& d = e.Draft();
        struct Hit {
            int kind = -1, index = -1;
            float distance = kGrab;
        } best;
        auto consider = [&](int kind, size_t i, Vec2 p) {
            // Kinds are 0 for spots, 1 for stars, 2 for junctions and 3 for the selected loop's
            // corners. The nearest within the grab distance wins, and of two equally near the one
            // considered first, so a spot goes before the corner it lies on.
            const float dist = Length(p - w);
            if (dist < best.distance) best = {kind, static_cast<int>(i), dist};
        };
        for (size_t i = 0; i < d.spots.size(); ++i) consider(0, i, d.spots[i].pos);
        for (size_t i = 0; i < d.stars.size(); ++i) consider(1, i, d.stars[i].pos);
        for (size_t i = 0; i < d.junctions.size(); ++i) consider(2, i, d.junctions[i].pos);
        if (selected_ >= 0 && static_cast<size_t>(selected_) < d.loops.size()) {
            const auto& pts = d.loops[static_cast<size_t>(selected_)].points;
            for (size_t i = 0; i < pts.size(); ++i) consider(3, i, pts[i]);
        }
        switch (best.kind) {
            case 0: return e.RemoveSpot(best.index);
            case 1: return e.RemoveStar(best.index);
            case 2: return e.RemoveJunction(best.index);
            case 3:
                // A loop down to its three corners goes whole.
                if (d.loops[static_cast<size_t>(selected_)].points.size() <= 3) return e.RemoveLoop(selected_);
                return e.RemovePoint(selected_, best.index);
            default: break;
        }
        const LoopHit hit = NearestLoop(d, w);
        // A line has to be hit closer than a thing does, within 0.42 x 0.6 = 0.252 units, and
        // takes two taps to remove. The first tap returns false: no step is made, but Take still
        // refreshes the screen.
        if (hit.loop >= 0 && hit.distance < kGrab * 0.6f) {
            if (selected_ == hit.loop) return e.RemoveLoop(hit.loop);
            selected_ = hit.loop;  // the first tap picks the loop, showing its corners
        }
        return false;
    }

    // --- the screen's state ---
    void Refresh() {
        if (!session || !session->editor) return;
        const LevelDraft& d = Editor().Draft();
        // An index left over from a loop that is gone falls back to the first loop, or to -1 on an
        // empty board. The reading of d.loops further down depends on this having run.
        if (selected_ < 0 || static_cast<size_t>(selected_) >= d.loops.size()) selected_ = d.loops.empty() ? -1 : 0;
        const DraftLoad load = LoadDraft(d, MyLevels::KeyOf(session->id), "my level");
        problem_ = load.place;
        std::string says;
        bool nextStep = false;  // what a level just begun needs next, said as a step rather than a fault
        if (d.loops.empty() || d.spots.empty()) {
            // The loader's place is dropped here, so a level just begun shows its next step
            // without a red ring.
            problem_ = {};
            says = Say(language, d.loops.empty() ? Word::DraftStartLoop : Word::DraftStartSpots);
            nextStep = true;
        } else if (load.load.error) {
            says = load.message;
        } else {
            problem_ = {};
            // The draft loads, but something about how it looks may still be wrong. The first such
            // problem is shown, and the next one comes up once it is mended.
            const std::vector<LevelError> seen = SightProblems(*load.load.level);
            if (!seen.empty()) {
                problem_ = PlaceOfField(seen.front().field);
                says = seen.front().message;
            }
        }
        // Goes by the loader's answer: a problem of sight is named on the screen, yet leaves Test
        // and Share usable.
        ready_ = !load.load.error;
        if (problemText != nullptr) {
            problemText->text = says.empty() ? Say(language, Word::LevelReady) : says;
            // Red where it rings a place on the board; what the level as a whole still lacks in ink.
            problemText->color = says.empty() || nextStep          ? palette::kBoardDeep
                                 : problem_.part == DraftPart::Level ? palette::kInk
                                                                     : kProblem;
        }
        if (hint != nullptr) hint->text = Say(language, kToolHints[static_cast<int>(tool_)]);
        for (size_t i = 0; i < tools.size(); ++i) Light(tools[i], static_cast<int>(i) == static_cast<int>(tool_));
        for (size_t i = 0; i < kinds.size(); ++i) Light(kinds[i], static_cast<int>(i) == static_cast<int>(kind_));
        const bool loopTool = tool_ == Tool::Points || tool_ == Tool::Move;
        menu::Show(kindRow, tool_ == Tool::Spot);
        menu::Show(loopRow, loopTool);
        const DraftLoop* loop = selected_ >= 0 ? &d.loops[static_cast<size_t>(selected_)] : nullptr;
        for (size_t i = 0; i < roles.size(); ++i) {
            // The first four buttons stand for the roles by their enum value, the fifth for the
            // upper floor. The main button also lights for the loop LoopOf gives as the main one,
            // even if that loop's own role is another.
            const bool on = loop != nullptr && (i < 4 ? static_cast<int>(loop->role) == static_cast<int>(i) ||
                                                            (i == 0 && d.LoopOf(DraftLoopRole::Main) == selected_)
                                                      : loop->upper);
            Light(roles[i], on);
            roles[i]->interactable = loop != nullptr;
        }
        // One to three dots light buttons 0 to 2; 0, single placement, lights the fourth.
        for (size_t i = 0; i < dots.size(); ++i) Light(dots[i], static_cast<int>(i) == (d.dots == 0 ? 3 : d.dots - 1));
        if (test != nullptr) test->interactable = ready_;
        if (share != nullptr) share->interactable = ready_;
        if (undo != nullptr) undo->interactable = Editor().CanUndo();
        if (redo != nullptr) redo->interactable = Editor().CanRedo();
        if (titleLabel != nullptr) {
            const MyLevel* mine = session->Store(GetEngine()).Find(session->id);
            // The title comes from the draft being edited, put in a MyLevel with the session's id
            // so that TitleOf can name an untitled one by its number. The other fields are not
            // read for that.
            titleLabel->text = mine != nullptr ? TitleOf(MyLevel{session->id, d, false, 0, false}, language) : d.title;
            if (titleButton != nullptr) titleButton->spoken = Fill(Say(language, Word::SpokenTitle), {{"name", titleLabel->text}});
        }
        // The bar stands where the next letter goes; it is added for show and is not part of
        // typed_.
        if (titleTyped != nullptr) titleTyped->text = typed_ + "|";
    }

    static void Light(Button* b, bool on) {
        if (b == nullptr) return;
        b->color = on ? palette::kBoard : palette::kWhite;
        b->labelColor = on ? palette::kWhite : palette::kInk;
    }

    void Type(const std::string& key) {
        // The limit is in bytes, not letters: a Turkish letter of two bytes counts twice. A key
        // that would pass the limit is ignored whole, so no letter is cut in half.
        if (typed_.size() + key.size() > kMaxDraftTitleBytes) return;
        // Capitals start the words; the rest are small letters, Turkish ones as Turkish has them.
        const bool capital = typed_.empty() || typed_.back() == ' ';
        std::string letter = key;
        if (!capital) {
            // These letters take two bytes, so the shift from capital to small used for A to Z
            // below cannot serve them.
            static const std::pair<const char*, const char*> smalls[] = {
                {"Ç", "ç"}, {"Ğ", "ğ"}, {"İ", "i"}, {"Ö", "ö"}, {"Ş", "ş"}, {"Ü", "ü"}};
            bool found = false;
            for (const auto& [big, small] : smalls) {
                if (key == big) {
                    letter = small;
                    found = true;
                }
            }
            if (!found && key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') {
                letter = key == "I" && language == Language::Turkish ? std::string("ı") : std::string(1, static_cast<char>(key[0] - 'A' + 'a'));
            }
        }
        typed_ += letter;
        Refresh();
    }

    void Test() {
        if (!ready_) return;
        // The screen is left once the round's scene is registered. If the loader refuses the draft
        // after all, the editor simply stays open.
        if (PlayDraft(GetEngine(), session, Editor().Draft(), "Editor")) Leave("Own level");
    }

    void StartCheck(bool thenShare) {
        // The level is loaded afresh, and the revision noted says which form of the draft the
        // report will be about. A refused draft gets no check: the panel opens as finished, with
        // the loader's words as its report.
        const DraftLoad load = LoadDraft(Editor().Draft(), MyLevels::KeyOf(session->id), "my level");
        shareAfterCheck_ = thenShare;
        checkRevision_ = Editor().Revision();
        menu::Show(checkPanel, true);
        if (!load.load.level) {
            check_.reset();
            checkDone_ = true;
            failed_ = load.message;
            ShowCheck();
            return;
        }
        failed_.clear();
        std::vector<const LevelData*> shipped;
        for (const LevelData& l : session->shipped) shipped.push_back(&l);
        check_ = std::make_unique<DraftCheck>(*load.load.level, language, std::move(shipped),
                                              GetEngine().ScriptedClock() ? DraftCheckPace::Steps : kDraftCheckPace);
        checkDone_ = false;
        ShowCheck();
    }

    void ShowCheck() {
        // Runs after each slice of the check and once more as it ends, so it may be called many
        // times with the same state. With no check at all, the bar stands full and the report
        // comes from failed_.
        const bool running = check_ && !checkDone_;
        if (checkBar != nullptr) checkBar->value = check_ ? check_->Progress() : 1.0f;
        // The two buttons lie at the same place in the panel, so exactly one of them is shown.
        menu::Show(checkCancel, running);
        menu::Show(checkClose, !running);
        if (checkText == nullptr || checkVerdict == nullptr) return;
        if (running) {
            checkVerdict->text = Fill(Say(language, Word::FairChecking),
                                      {{"n", WholePercent(check_->Progress())}});
            checkText->text.clear();
            return;
        }
        std::string verdict, says;
        if (!failed_.empty()) {
            verdict = Say(language, Word::FairProblems);
            says = failed_ + "\n";
        } else if (check_) {
            const DraftCheckReport& r = check_->Report();
            if (shareAfterCheck_ && SharingAllowed(r)) {
                // Cleared before the code's card opens: the request has been met, and a later
                // showing of the report must not open the card again.
                shareAfterCheck_ = false;
                menu::Show(checkPanel, false);
                ShowCode();
                return;
            }
            // As a finished round's card reads: the verdict, the figures, then what to mend.
            if (r.cancelled) {
                verdict = Say(language, Word::FairCancelled);
            } else if (!r.problems.empty()) {
                verdict = Say(language, Word::FairProblems);
                for (const std::string& p : r.problems) says += p + "\n";
            } else {
                verdict = Say(language, SharingAllowed(r) ? Word::FairShareable : Word::FairNotShareable);
                for (const std::string& line : r.rates) says += line + "\n";
                if (!r.barsMissed.empty() || !r.advice.empty()) says += "\n";
                for (const std::string& b : r.barsMissed) says += b + "\n";
                if (!r.barsMissed.empty() && !r.advice.empty()) says += "\n";
                for (const std::string& a : r.advice) says += a + "\n";
            }
        }
        // Reached with the request still set when the check has ended without clearing the level,
        // so the report adds why the code did not follow.
        if (shareAfterCheck_) says += "\n" + Say(language, Word::ShareRefused);
        checkVerdict->text = verdict;
        checkText->text = TopOfReport(says);
    }

    // The report's text is set centred on its place: filled out with empty lines to the most
    // a report takes, a short one starts under the verdict as a long one does.
    static std::string TopOfReport(std::string says) {
        constexpr int kReportLines = 19;
        constexpr size_t kLettersALine = 44;  // about, at the report's size and width
        int lines = 0;
        size_t from = 0;
        while (from < says.size()) {
            size_t end = says.find('\n', from);
            if (end == std::string::npos) end = says.size();
            // A paragraph counts one line and one more for every full 44 bytes: 100 bytes make 1 +
            // 2 = 3. A report of three lines is then given 16 empty ones to reach 19. The space
            // after each break keeps the added line from being an empty one at the end of the
            // text.
            lines += 1 + static_cast<int>((end - from) / kLettersALine);
            from = end + 1;
        }
        for (; lines < kReportLines; ++lines) says += "\n ";
        return says;
    }

    // The verdict in the log, in English whatever the player reads, for the runs that look.
    static void LogCheck(const DraftCheckReport& r) {
        std::string line = r.cancelled ? "cancelled" : SharingAllowed(r) ? "shareable" : "not shareable";
        for (const std::string& p : r.problems) line += "; " + p;
        if (r.measured) {
            line += "; strong white wins " + WholePercent(r.strongWin) + " %, draws " + WholePercent(r.strongDraw) +
                    " %; random white wins " + WholePercent(r.randomWin) + " %";
        }
        for (const std::string& b : r.barsMissed) line += "; " + b;
        Log::Info("Level check: " + line);
    }

    void CloseCheck() {
        // Forgets a waiting share: a check that passes after its panel was closed must not bring
        // up the code's card on its own.
        shareAfterCheck_ = false;
        menu::Show(checkPanel, false);
    }

    // Sharing waits for a check of the level as it is now, and goes only when it passes.
    void Share() {
        // Cleared by a check of the level as it stands, before a round of it was tested.
        const auto cleared = session->cleared.find(session->id);
        // This way serves a screen built again after a test round, where check_ is gone but the
        // session still knows the code that passed. The empty code is ruled out first, as a
        // refused draft also gives one.
        if (cleared != session->cleared.end() && !cleared->second.empty() &&
            cleared->second == CodeOfDraft(Editor().Draft(), session->id)) {
            ShowCode();
            return;
        }
        // A check counts when it was started on this very revision and was not cancelled. One that
        // finished without clearing the level falls through to a new check below.
        const bool current = check_ && checkRevision_ == Editor().Revision() && !check_->Cancelled();
        if (current && checkDone_ && SharingAllowed(check_->Report())) {
            ShowCode();
            return;
        }
        // A check of this very level under way: the code follows once it passes.
        if (current && !checkDone_) {
            shareAfterCheck_ = true;
            menu::Show(checkPanel, true);
            ShowCheck();
            return;
        }
        StartCheck(true);
    }

    void CopyCode() {
        if (code_.empty()) return;
        // Copies code_, the code in one piece, and not the text on the card, which is broken into
        // lines. The label changes when the clipboard took it; a refusal leaves it as it was.
        const bool done = GetEngine().GetClipboard().Write(code_);
        GetEngine().Trace("clipboard", done ? "copied" : "refused");
        if (shareCopy != nullptr && done) {
            shareCopy->label = Say(language, Word::Copied);
            // A second copy within the two seconds starts the time again; otherwise the first
            // one's timer would take "Copied" away early.
            CancelInvoke("ClearCopied");
            Invoke("ClearCopied", kCopiedTime);
        }
    }

    void SendCode() {
        if (code_.empty()) return;
        GetEngine().GetClipboard().Share(code_);
        GetEngine().Trace("clipboard", "shared");
    }

    // The card of the level's code, or of a challenge of its last round: the same level, the
    // same check before either goes out.
    void ShowCode(bool asChallenge = false) {
        // Asking for a challenge does not promise one: without a matching round, or when the
        // challenge's code cannot be made, asChallenge is turned off and the level's code is
        // shown. The buttons further down go by that flag, so they fit what the card really holds.
        const DraftLoad load = LoadDraft(Editor().Draft(), MyLevels::KeyOf(session->id), "my level");
        const LevelCodeMade made = MakeLevelCode(load.text, "my level");
        if (!made.error.empty() || !load.load.level) {
            Log::Warning("Editor: " + (made.error.empty() ? load.message : made.error));
            return;
        }
        // A round of the level as it stands, not of an earlier form of it.
        const auto played = session->rounds.find(session->id);
        // Null unless the round was played on a level with this same code, so a challenge cannot
        // pair white's old taps with a board changed since.
        const OwnRound* round = played != session->rounds.end() && played->second.levelCode == made.code ? &played->second : nullptr;
        std::string shown = made.code;
        std::string title = Say(language, Word::ShareTitle);
        std::string says = Say(language, Word::ShareHint);
        if (asChallenge && round != nullptr) {
            Challenge c;
            c.key = load.load.level->key;
            c.contentHash = load.load.level->contentHash;
            c.seed = round->seed;
            c.taps = round->taps;
            // The challenge carries the level's whole code along with its key, since a level of
            // the player's own is not among the shipped ones.
            c.levelCode = made.code;
            const ChallengeCodeMade challenge = MakeChallengeCode(c);
            if (challenge.code.empty()) {
                Log::Warning("Editor: " + challenge.error);
                asChallenge = false;
            } else {
                shown = challenge.code;
                title = Say(language, Word::ChallengeTitle);
                says = Fill(Say(language, Word::ChallengeBodyLong),
                            {{"p", WholePercent(round->share)}});
                Log::Info("Challenge code: " + shown);
                char figure[32];
                std::snprintf(figure, sizeof figure, "%.6f", round->share);
                Log::Info(std::string("Challenge share: ") + figure);
            }
        } else {
            asChallenge = false;
        }
        if (!asChallenge) Log::Info("Level code: " + made.code);
        // A code has no spaces to break at: it is set in lines of its own.
        std::string lines;
        // 100 letters come out as lines of 40, 40 and 20. The breaks are for the card; code_ keeps
        // the code without them.
        for (size_t i = 0; i < shown.size(); i += kCodeLine) lines += (i > 0 ? "\n" : "") + shown.substr(i, kCodeLine);
        if (shareCode != nullptr) shareCode->text = lines;
        if (shareTitle != nullptr) shareTitle->text = title;
        if (shareSays != nullptr) shareSays->text = says;
        code_ = shown;
        // From the level's code to its challenge and back; a level not played yet says how to make one.
        if (shareChallenge != nullptr) {
            // The button to the challenge and the one back to the level's code share one place, so
            // they are shown by turns. Without a round the first stays in view but cannot be
            // pressed, and the line saying how to make one appears.
            shareChallenge->Object().SetActive(!asChallenge);
            shareChallenge->interactable = round != nullptr;
        }
        if (shareLevelCode != nullptr) shareLevelCode->Object().SetActive(asChallenge);
        if (shareNeedsRound != nullptr) shareNeedsRound->Object().SetActive(!asChallenge && round == nullptr);
        // Copy stands alone where there is no share sheet.
        const bool canShare = GetEngine().GetClipboard().CanShare();
        if (shareSend != nullptr) shareSend->Object().SetActive(canShare);
        if (shareCopy != nullptr) {
            shareCopy->label = Say(language, Word::Copy);
            // With a share sheet, Copy moves 230 to the left to stand beside Share at 230 to the
            // right; alone it keeps the middle.
            shareCopy->GetTransform().localPosition.x = canShare ? -230.0f : 0.0f;
        }
        menu::Show(sharePanel, true);
    }

    void Leave(const std::string& scene) {
        MyLevels& store = session->Store(GetEngine());
        if (scene != "Own level") {
            // The mark is what a later run opens the editor by. It is kept on the way to a test
            // round, so a run that ends there comes back to this level, and is cleared on the way
            // to the list.
            store.SetEditing(std::nullopt);
            // A level left as empty as it began is no level of the list.
            if (Editor().Draft() == LevelDraft{}) store.Remove(session->id);
        }
        if (go != nullptr) go->Go(scene);
    }

    std::optional<ScreenFit> laidFor_;
    Picked pick_;
    bool keysInUse_ = false;  // since the last touch
    int addedAfter_ = -1;  // a corner added by this touch: after which
    float boardScale_ = kBoardScale;
    Tool tool_ = Tool::Draw;
    DraftSpotKind kind_ = DraftSpotKind::Plain;
    // An index into the draft's loops, -1 for none. It outlives a change of tool, and may be out
    // of range from a step until Refresh has run.
    int selected_ = -1;
    DraftPlace problem_;
    bool ready_ = false;
    // The finger on the board.
    bool held_ = false;
    bool moved_ = false;
    bool picked_ = false;
    int grabbed_ = -1;
    Vec2 start_, now_;
    std::vector<Vec2> stroke_;
    std::vector<Vec2> corners_;  // of a loop being tapped out, corner by corner
    // Mutable because Draw is const and fills it. It is good for the revision in curvesOf_, whose
    // first value is the largest there is, so the first draw works the curves out.
    mutable Curves curves_;      // the draft's loops as drawn, for its revision
    mutable uint64_t curvesOf_ = ~uint64_t{0};
    std::string typed_;
    std::unique_ptr<DraftCheck> check_;
    // True as well when there is no check, so Update has nothing to step.
    bool checkDone_ = true;
    bool shareAfterCheck_ = false;
    uint64_t checkRevision_ = 0;
    std::string failed_;
    std::string code_;  // the level code last shown
};

// --- building the screens -----------------------------------------------------------------

struct ScreenBuilder : UiMaker {
    Language language;
    // A reference, good for the length of one build; the session that holds the assets outlives
    // the builder.
    const GameAssets& assets;

    Button& Control(const std::string& name, Transform* parent, Vec2 at, Vec2 size, Component* target,
                    const std::string& operation, const std::string& argument, Word word, float textSize,
                    Color color = palette::kWhite, Color ink = palette::kInk) {
        Button& b = UiButton(name, parent, at, size, target, operation, argument);
        b.label = Say(language, word);
        b.labelSize = textSize;
        b.color = color;
        b.labelColor = ink;
        b.cornerRadius = 30.0f;
        return b;
    }
    Button& Icon(const std::string& name, Transform* parent, Vec2 at, Component* target, const std::string& operation,
                 const char* icon) {
        Button& b = UiButton(name, parent, at, {kMinTarget, kMinTarget}, target, operation);
        b.icon = icon;
        b.color = palette::kWhite;
        b.labelColor = palette::kInk;
        return b;
    }
    void Camera(Color background) {
        GameObject& cam = scene.CreateObject("Main Camera");
        cam.tag = "MainCamera";
        cam.GetTransform().localPosition = {0.0f, 0.0f, -10.0f};
        cam.AddComponent<lt::Camera>().background = background;
    }
    // Gives the scene its tap router with the click it plays, and the SceneGo that the screen
    // leaves by, handed back through `go`. Without sounds the source keeps the clip's name and has
    // no clip.
    Transform* Root(SceneGo** go) {
        GameObject& ui = Ui("Interface", nullptr, {});
        TapRouter& router = ui.AddComponent<TapRouter>();
        AudioSource& click = Ui("Click", &ui.GetTransform(), {}).AddComponent<AudioSource>();
        click.clipName = "tap";
        if (assets.sounds) click.clip = assets.sounds->Get("tap");
        router.clickSound = &click;
        *go = &ui.AddComponent<SceneGo>();
        return &ui.GetTransform();
    }
    // The deep header with the way back and the screen's title.
    Text& Header(Transform* top, Component* target, const std::string& backOperation, const std::string& title) {
        Transform* band = Band("HeaderBand", top, ScreenEdge::Top);
        Image& header = UiImage("Header", band, {0.0f, 880.0f}, {1080.0f, 180.0f}, palette::kBoardDeep);
        AnchorTo(header.Object(), ScreenEdge::Top).widen = true;
        // Reaches up from the header: it covers 960 to 2160 and the header 790 to 970, so they
        // overlap by 10 and no seam shows, and the dark goes on above the header on a tall screen.
        Image& sky = UiImage("Header.Sky", band, {0.0f, 960.0f + 600.0f}, {1080.0f, 1200.0f}, palette::kBoardDeep);
        AnchorTo(sky.Object(), ScreenEdge::Top).widen = true;
        Icon("Back", band, {-452.0f, 880.0f}, target, backOperation, "icon_back").spoken = Say(language, Word::SpokenBack);
        return UiText("Title", band, {0.0f, 880.0f}, title, 64.0f, palette::kWhite, true);
    }
    GameObject& Card(const std::string& name, Transform* parent, float height) {
        // A panel over the whole screen: it keeps taps from what lies beneath, shades it, and
        // starts hidden, with its opening animation played as it is enabled. What callers put on
        // it is placed from its centre, so a card 1600 high runs from 800 to -800.
        GameObject& panel = Ui(name, parent, {});
        Panel& p = panel.AddComponent<Panel>();
        p.blocksTaps = true;
        AnimationPlayer& in = panel.AddComponent<AnimationPlayer>();
        in.playOnEnable = true;
        in.clip.name = "show";
        in.clip.length = kOpenTime;
        in.clip.tracks = OpenTracks();
        AnchorTo(UiImage(name + ".Shade", &panel.GetTransform(), {}, {1080.0f, 1920.0f}, palette::kInk.WithAlpha(0.4f)).Object(),
                 ScreenEdge::Fill);
        UiImage(name + ".Card", &panel.GetTransform(), {}, {960.0f, height}, palette::kCard, ShapeKind::RoundedRect).cornerRadius = 48.0f;
        panel.SetActive(false);
        return panel;
    }
};

// Settles which level is open before anything reads it: the session's own if the store still has
// it, then the one marked in the store, then a new empty one. The controls are made next and tied
// to the screen's operations by name, and the layout comes last, when there is something to place.
void BuildEditor(Scene& scene, std::shared_ptr<EditorSession> session) {
    Engine& engine = scene.GetEngine();
    const Language language = LanguageOf(engine);
    ScreenBuilder b{{scene, kLayerUi}, language, session->assets};
    b.Camera(palette::kMenuLight);
    SceneGo* go = nullptr;
    Transform* top = b.Root(&go);
    MyLevels& store = session->Store(engine);
    // A run that ended in the middle of editing opens its level again where it was.
    if (!session->editor || store.Find(session->id) == nullptr) {
        const std::optional<int> editing = store.Editing();
        if (editing && store.Find(*editing) != nullptr) {
            session->Open(store, *editing);
        } else {
            // A full list opens its newest level rather than none.
            const std::optional<int> made = store.Add(DraftFromTemplate(DraftTemplate::Empty));
            session->Open(store, made ? *made : store.Levels().front().id);
        }
    }
    // Open sets this mark too, but it does not run when the session's level was still open, so it
    // is set here for both ways.
    store.SetEditing(session->id);

    GameObject& screenObject = b.Ui("Editor", top, {});
    LevelEditorScreen& screen = screenObject.AddComponent<LevelEditorScreen>();
    screen.session = session;
    screen.go = go;
    screen.language = language;

    Text& title = b.Header(top, &screen, "Back", "");
    // The header's own title is hidden, as the button made below takes its place. It still leads
    // to the band it was put in, where the other header controls go.
    title.Object().SetActive(false);
    Transform* band = title.Object().GetTransform().Parent();
    // Header returns the title's text and not the back button, so that one is found by its name
    // for Lay to move.
    for (Transform* child : band->Children()) {
        if (child->Object().Name() == "Back") screen.backControl = child;
    }
    Button& titleButton = b.UiButton("TitleButton", band, {-60.0f, 880.0f}, {560.0f, kMinTarget}, &screen, "Title");
    screen.titleControl = &titleButton.GetTransform();
    titleButton.color = palette::kWhite.WithAlpha(0.14f);
    titleButton.cornerRadius = 30.0f;
    screen.titleLabel = &b.UiText("TitleButton.Label", &titleButton.Object().GetTransform(), {}, "", 50.0f, palette::kWhite, true);
    screen.titleButton = &titleButton;
    screen.undo = &b.Icon("Undo", band, {300.0f, 880.0f}, &screen, "Undo", "icon_undo");
    screen.undo->spoken = Say(language, Word::SpokenUndo);
    screen.redo = &b.Icon("Redo", band, {452.0f, 880.0f}, &screen, "Redo", "icon_redo");
    screen.redo->spoken = Say(language, Word::SpokenRedo);

    // Where these go on the screen is the screen's layout's (LevelEditorScreen::Lay).
    screen.hint = &b.UiText("Hint", top, {}, "", 34.0f, palette::kMuted);
    Text& problem = b.UiText("Problem", top, {}, "", 34.0f, palette::kBoardDeep, true);
    screen.problemText = &problem;

    GameObject& controls = b.Ui("Controls", top, {});
    screen.controls = &controls;
    Transform* bottom = &controls.GetTransform();
    for (int i = 0; i < kToolCount; ++i) {
        // Seven buttons 142 wide at steps of 148 run from -444 to 444, with 6 between them; their
        // outer edges at 515 stay within the 1080 of the column.
        const float x = -444.0f + 148.0f * static_cast<float>(i);
        screen.tools.push_back(&b.Control("Tool" + std::to_string(i), bottom, {x, -330.0f}, {142.0f, kMinTarget}, &screen,
                                          "Tool", std::to_string(i), kToolWords[i], 28.0f));
    }
    // The spot tool's kinds.
    GameObject& kindRow = b.Ui("Kinds", bottom, {0.0f, -485.0f});
    // In the order of DraftSpotKind's values: the index is sent as the argument and cast to the
    // enum, and Refresh lights the button by the same number.
    const Word kindWords[5] = {Word::KindPlain, Word::KindCrossed, Word::KindUpper, Word::KindThird, Word::KindSecond};
    for (int i = 0; i < 5; ++i) {
        screen.kinds.push_back(&b.Control("Kind" + std::to_string(i), &kindRow.GetTransform(),
                                          {-416.0f + 208.0f * static_cast<float>(i), 0.0f}, {200.0f, kMinTarget}, &screen,
                                          "Kind", std::to_string(i), kindWords[i], 25.0f));
    }
    screen.kindRow = &kindRow;
    // The loop's role and floor, and its size.
    GameObject& loopRow = b.Ui("LoopRoles", bottom, {0.0f, -485.0f});
    // This row lies where the spot kinds do; Refresh shows one of them or neither, by the tool.
    // The first four words follow DraftLoopRole's values, and the fifth calls "Upper", which turns
    // the floor over instead of setting a role.
    const Word roleWords[5] = {Word::RoleMain, Word::KindThird, Word::KindSecond, Word::RoleFlower, Word::RoleUpper};
    for (int i = 0; i < 5; ++i) {
        Button& role = b.Control("Role" + std::to_string(i), &loopRow.GetTransform(),
                                 {-464.0f + 150.0f * static_cast<float>(i), 0.0f}, {146.0f, kMinTarget}, &screen,
                                 i < 4 ? "Role" : "Upper", i < 4 ? std::to_string(i) : "", roleWords[i], 27.0f);
        screen.roles.push_back(&role);
    }
    Button& smaller = b.Control("Smaller", &loopRow.GetTransform(), {285.0f, 0.0f}, {kMinTarget, kMinTarget}, &screen, "Scale",
                                "down", Word::KindPlain, 44.0f);
    smaller.label = "\u2212";
    smaller.spoken = Say(language, Word::SpokenSmaller);
    Button& larger = b.Control("Larger", &loopRow.GetTransform(), {429.0f, 0.0f}, {kMinTarget, kMinTarget}, &screen, "Scale", "up",
                               Word::KindPlain, 44.0f);
    larger.label = "+";
    larger.spoken = Say(language, Word::SpokenLarger);
    screen.loopRow = &loopRow;

    // Dots a side, or single placement.
    b.UiText("DotsLabel", bottom, {-490.0f, -640.0f}, Say(language, Word::DotsLabel), 32.0f, palette::kInk, true, AlignX::Left);
    for (int i = 0; i < 4; ++i) {
        // The last button sends 0 and is 190 wide, so it is moved 20 to the right below. The third
        // ends at 246 + 75 = 321 and the last then starts at 424 - 95 = 329, the same gap of 8 as
        // between the others.
        Button& d = b.Control("Dots" + std::to_string(i), bottom, {-70.0f + 158.0f * static_cast<float>(i), -640.0f},
                              {i < 3 ? 150.0f : 190.0f, kMinTarget}, &screen, "Dots", std::to_string(i < 3 ? i + 1 : 0),
                              Word::DotsSingle, 30.0f);
        if (i < 3) {
            d.label = std::to_string(i + 1);
            d.spoken = i == 0 ? Say(language, Word::LevelRowInfoOne)
                              : Fill(Say(language, Word::LevelRowInfo), {{"n", std::to_string(i + 1)}});
        }
        if (i == 3) d.GetTransform().localPosition.x += 20.0f;
        screen.dots.push_back(&d);
    }
    // Test, Check, Share.
    screen.test = &b.Control("Test", bottom, {-345.0f, -810.0f}, {320.0f, kMinTarget}, &screen, "Test", "", Word::TestLevel, 42.0f,
                             palette::kBoard, palette::kWhite);
    screen.test->icon = "icon_next";
    b.Control("Check", bottom, {0.0f, -810.0f}, {320.0f, kMinTarget}, &screen, "Check", "", Word::CheckLevel, 42.0f);
    screen.share = &b.Control("Share", bottom, {345.0f, -810.0f}, {320.0f, kMinTarget}, &screen, "Share", "", Word::ShareLevel, 42.0f);

    // The check's panel: a bar while it runs, then its report.
    // Tall enough for a report that misses every bar and says what to do about each.
    GameObject& check = b.Card("CheckPanel", top, 1640.0f);
    b.UiText("CheckPanel.Title", &check.GetTransform(), {0.0f, 700.0f}, Say(language, Word::CheckTitle), 60.0f, palette::kInk, true);
    GameObject& bar = b.Ui("CheckPanel.Bar", &check.GetTransform(), {0.0f, 600.0f});
    Slider& slider = bar.AddComponent<Slider>();
    slider.look = SliderLook::Bar;
    slider.size = {760.0f, 24.0f};
    slider.fillColor = palette::kBoard;
    slider.backColor = palette::kMuted.WithAlpha(0.25f);
    screen.checkBar = &slider;
    Text& verdict = b.UiText("CheckPanel.Verdict", &check.GetTransform(), {0.0f, 510.0f}, "", 44.0f, palette::kInk, true);
    verdict.wrapWidth = 820.0f;
    screen.checkVerdict = &verdict;
    Text& report = b.UiText("CheckPanel.Report", &check.GetTransform(), {0.0f, 40.0f}, "", 33.0f, palette::kInk);
    report.wrapWidth = 840.0f;
    screen.checkText = &report;
    screen.checkCancel = &b.Control("CancelCheck", &check.GetTransform(), {0.0f, -690.0f}, {420.0f, kMinTarget}, &screen,
                                    "CancelCheck", "", Word::CheckCancel, 46.0f)
                              .Object();
    screen.checkClose = &b.Control("CloseCheck", &check.GetTransform(), {0.0f, -690.0f}, {420.0f, kMinTarget}, &screen,
                                   "CloseCheck", "", Word::Close, 46.0f, palette::kBoard, palette::kWhite)
                             .Object();
    screen.checkPanel = &check;

    // The code to share: the level's, or its last round's as a challenge.
    GameObject& share = b.Card("SharePanel", top, 1600.0f);
    screen.shareTitle =
        &b.UiText("SharePanel.Title", &share.GetTransform(), {0.0f, 700.0f}, Say(language, Word::ShareTitle), 60.0f, palette::kInk, true);
    Text& shareHint = b.UiText("SharePanel.Hint", &share.GetTransform(), {0.0f, 600.0f}, Say(language, Word::ShareHint), 34.0f,
                               palette::kMuted);
    shareHint.wrapWidth = 820.0f;
    screen.shareSays = &shareHint;
    Text& code = b.UiText("SharePanel.Code", &share.GetTransform(), {0.0f, 170.0f}, "", 30.0f, palette::kInk);
    screen.shareCode = &code;
    Text& needsRound = b.UiText("SharePanel.NeedsRound", &share.GetTransform(), {0.0f, -250.0f}, Say(language, Word::ChallengeNeedsRound),
                                34.0f, palette::kMuted);
    needsRound.wrapWidth = 820.0f;
    screen.shareNeedsRound = &needsRound;
    screen.shareCopy = &b.Control("SharePanel.Copy", &share.GetTransform(), {0.0f, -400.0f}, {420.0f, kMinTarget}, &screen, "CopyCode",
                                  "", Word::Copy, 46.0f);
    screen.shareSend = &b.Control("SharePanel.Share", &share.GetTransform(), {230.0f, -400.0f}, {420.0f, kMinTarget}, &screen,
                                  "SendCode", "", Word::Share, 46.0f);
    screen.shareChallenge = &b.Control("SharePanel.Challenge", &share.GetTransform(), {0.0f, -565.0f}, {640.0f, kMinTarget}, &screen,
                                       "ShowChallenge", "", Word::ChallengeShare, 40.0f, palette::kMenuLight);
    screen.shareLevelCode = &b.Control("SharePanel.LevelCode", &share.GetTransform(), {0.0f, -565.0f}, {640.0f, kMinTarget}, &screen,
                                       "ShowLevelCode", "", Word::ShowLevelCode, 40.0f, palette::kMenuLight);
    screen.shareLevelCode->Object().SetActive(false);
    b.Control("CloseShare", &share.GetTransform(), {0.0f, -720.0f}, {420.0f, kMinTarget}, &screen, "CloseShare", "", Word::Close,
              46.0f, palette::kBoard, palette::kWhite);
    screen.sharePanel = &share;

    // The title, typed on keys of the game's own.
    // Seven keys a row, each as large as a finger needs, in the order of the player's alphabet.
    GameObject& keys = b.Card("TitlePanel", top, 1260.0f);
    b.UiText("TitlePanel.Title", &keys.GetTransform(), {0.0f, 560.0f}, Say(language, Word::TitleEntry), 50.0f, palette::kInk, true);
    screen.titleTyped = &b.UiText("TitlePanel.Typed", &keys.GetTransform(), {0.0f, 455.0f}, "", 56.0f, palette::kBoardDeep, true);
    static const char* const kEnglishOrder[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P",
                                                "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "Ç", "Ğ", "İ", "Ö", "Ş", "Ü"};
    static const char* const kTurkishOrder[] = {"A", "B", "C", "Ç", "D", "E", "F", "G", "Ğ", "H", "I", "İ", "J", "K", "L", "M",
                                                "N", "O", "Ö", "P", "Q", "R", "S", "Ş", "T", "U", "Ü", "V", "W", "X", "Y", "Z"};
    const char* const* letters = language == Language::Turkish ? kTurkishOrder : kEnglishOrder;
    // Both orders hold 32 letters, as the loop below reads that many from whichever is chosen. A
    // letter added to one needs one added to the other and a change here.
    constexpr int kLetters = 32;
    constexpr int kARow = 7;
    constexpr float kKeyStep = 136.0f;
    constexpr float kRowStep = 146.0f;
    // Slots run along the rows from the top left: slot 0 lies at {-408, 330}, slot 8 in the second
    // row and column at {-272, 184}. The 32 letters leave slots 32 to 34 free in the fifth row.
    const auto keyAt = [&](int slot) {
        return Vec2{(static_cast<float>(slot % kARow) - static_cast<float>(kARow - 1) * 0.5f) * kKeyStep,
                    330.0f - kRowStep * static_cast<float>(slot / kARow)};
    };
    for (int k = 0; k < kLetters; ++k) {
        Button& key = b.UiButton(std::string("Key.") + letters[k], &keys.GetTransform(), keyAt(k), {kMinTarget - 4.0f, kMinTarget},
                                 &screen, "Key", letters[k]);
        key.label = letters[k];
        key.labelSize = 44.0f;
        key.color = palette::kMenuLight;
        key.labelColor = palette::kInk;
        key.cornerRadius = 16.0f;
    }
    // The last row's three free places: the space, two keys wide, and the way back a letter.
    const Vec2 spaceAt = (keyAt(kLetters) + keyAt(kLetters + 1)) * 0.5f;
    // Lies midway between slots 32 and 33 and is 2 x 136 - 4 = 268 wide, so it fills both places
    // and keeps the gap the other keys have. Its argument is a blank, after which Type writes a
    // capital.
    Button& space = b.UiButton("Key.Space", &keys.GetTransform(), spaceAt, {2.0f * kKeyStep - 4.0f, kMinTarget}, &screen, "Key", " ");
    space.color = palette::kMenuLight;
    space.spoken = Say(language, Word::SpokenSpace);
    space.cornerRadius = 16.0f;
    Button& erase = b.UiButton("Key.Backspace", &keys.GetTransform(), keyAt(kLetters + 2), {kMinTarget - 4.0f, kMinTarget}, &screen,
                               "Backspace");
    erase.icon = "icon_back";
    erase.spoken = Say(language, Word::SpokenBackspace);
    erase.color = palette::kMenuLight;
    erase.labelColor = palette::kInk;
    erase.cornerRadius = 16.0f;
    b.Control("TitleDone", &keys.GetTransform(), {0.0f, -480.0f}, {420.0f, kMinTarget}, &screen, "TitleDone", "", Word::TitleDone,
              46.0f, palette::kBoard, palette::kWhite);
    screen.titlePanel = &keys;
    screen.Lay();
}

// --- "My levels" ------------------------------------------------------------------------

class MyLevelsScreen : public Component {
public:
    std::shared_ptr<EditorSession> session;
    SceneGo* go = nullptr;
    Language language = Language::English;
    GameObject* confirm = nullptr;
    Text* confirmText = nullptr;
    const char* KindName() const override { return "MyLevelsScreen"; }

    void Awake() override {
        RegisterOperationWithArgument("New", [this](std::string_view a) {
            // The template's number is the first character of the argument, held to 0 to 4; no
            // argument means the first template. When the store adds nothing, Edit gets no id and
            // the list stays open.
            const int t = a.empty() ? 0 : a[0] - '0';
            Edit(Store().Add(DraftFromTemplate(static_cast<DraftTemplate>(std::clamp(t, 0, 4)))));
        });
        RegisterOperationWithArgument("Copy", [this](std::string_view key) {
            // The button sends the key of a shipped level. The copy is a new level of the player's
            // own, with its title in the language the screen was built in.
            for (const LevelData& l : session->shipped) {
                const DraftTitle title = language == Language::Turkish ? DraftTitle::Turkish : DraftTitle::English;
                if (l.key == key) Edit(Store().Add(DraftFromLevel(l, title)));
            }
        });
        RegisterOperationWithArgument("Edit", [this](std::string_view id) { Edit(Number(id)); });
        RegisterOperationWithArgument("Share", [this](std::string_view id) {
            session->shareOnOpen = true;
            Edit(Number(id));
        });
        RegisterOperationWithArgument("Play", [this](std::string_view id) {
            const MyLevel* l = Store().Find(Number(id));
            if (l == nullptr) return;
            // Set before PlayDraft, which takes the level's key and the id for its watch from the
            // session.
            session->id = l->id;
            if (PlayDraft(GetEngine(), session, l->draft, "MyLevels")) {
                Go("Own level");
            } else {
                Edit(l->id);  // a level the game cannot play yet opens where it can be mended
            }
        });
        RegisterOperationWithArgument("Delete", [this](std::string_view id) {
            const MyLevel* l = Store().Find(Number(id));
            if (l == nullptr) return;
            // The id is kept between the question and its answer, and not the pointer, which need
            // not stay good while the panel is open.
            deleting_ = l->id;
            if (confirmText != nullptr) confirmText->text = Fill(Say(language, Word::DeleteAsk), {{"name", TitleOf(*l, language)}});
            menu::Show(confirm, true);
        });
        RegisterOperation("DeleteSure", [this] {
            Store().Remove(deleting_);
            menu::Show(confirm, false);
            // The list is made again without it.
            Go("MyLevels", true);
        });
        RegisterOperation("DeleteKeep", [this] { menu::Show(confirm, false); });
        RegisterOperation("Back", [this] { Go("MenuLvls"); });
    }

    void Update() override {
        if (GetEngine().GetInput().backDown) {
            GetEngine().GetInput().TakeBack();
            // Back first answers the question with no; a second press leaves the list.
            if (confirm != nullptr && confirm->ActiveSelf()) menu::Show(confirm, false);
            else Go("MenuLvls");
        }
    }

private:
    MyLevels& Store() { return session->Store(GetEngine()); }
    static int Number(std::string_view s) {
        int n = 0;
        for (char c : s) {
            if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
        }
        return n;
    }
    void Edit(std::optional<int> id) {
        // No id, or one the store no longer has, leaves the player in the list with the session's
        // open level unchanged.
        if (!id || Store().Find(*id) == nullptr) return;
        session->Open(Store(), *id);
        Go("Editor");
    }
    void Go(const std::string& scene, bool again = false) {
        // The rows are made once from the store, so a deletion shows after the scene is built
        // again. SceneGo cannot do this: it does not unload a scene of the same name as the one it
        // goes to.
        if (again) {
            GetEngine().UnloadScene("MyLevels");
            GetEngine().LoadScene("MyLevels");
            return;
        }
        if (go != nullptr) go->Go(scene);
    }
    int deleting_ = 0;
};

// Reads the store and the prefs once, as the scene is made. The rows' buttons carry the level's id
// as text and look the level up again when tapped, so they hold no pointer into a list that may
// change.
void BuildMyLevels(Scene& scene, std::shared_ptr<EditorSession> session) {
    Engine& engine = scene.GetEngine();
    const Language language = LanguageOf(engine);
    ScreenBuilder b{{scene, kLayerUi}, language, session->assets};
    b.Camera(palette::kMenuLight);
    SceneGo* go = nullptr;
    Transform* top = b.Root(&go);
    GameObject& screenObject = b.Ui("MyLevels", top, {});
    MyLevelsScreen& screen = screenObject.AddComponent<MyLevelsScreen>();
    screen.session = session;
    screen.go = go;
    screen.language = language;
    b.Header(top, &screen, "Back", Say(language, Word::MyLevels));
    Transform* band = b.Band("NewBand", top, ScreenEdge::Top);

    // A new level: from a template, or from a copy of a level completed.
    b.UiText("NewLevel", band, {-490.0f, 735.0f}, Say(language, Word::NewLevel), 44.0f, palette::kInk, true, AlignX::Left);
    // In the order of DraftTemplate's values: t picks the word, is sent to "New" by the button,
    // and chooses the shape drawn on the tile.
    const Word templateWords[5] = {Word::TemplateEmpty, Word::TemplateCircle, Word::TemplateSquare, Word::TemplateOval,
                                   Word::TemplateHeart};
    for (int t = 0; t < 5; ++t) {
        const float x = -416.0f + 208.0f * static_cast<float>(t);
        Button& tile = b.UiButton("Template" + std::to_string(t), band, {x, 580.0f}, {196.0f, 220.0f}, &screen, "New",
                                  std::to_string(t));
        tile.color = palette::kWhite;
        tile.cornerRadius = 36.0f;
        tile.spoken = Fill(Say(language, Word::SpokenNewLevel), {{"name", Say(language, templateWords[t])}});
        GameObject& thumbObject = b.Ui("Template" + std::to_string(t) + ".Shape", &tile.Object().GetTransform(), {0.0f, 22.0f});
        DraftThumb& thumb = thumbObject.AddComponent<DraftThumb>();
        thumb.Show(DraftFromTemplate(static_cast<DraftTemplate>(t)));
        thumb.size = 136.0f;
        b.UiText("Template" + std::to_string(t) + ".Label", &tile.Object().GetTransform(), {0.0f, -80.0f}, Say(language, templateWords[t]),
                 30.0f, palette::kInk);
    }
    const PrefStore& prefs = engine.Prefs();
    std::vector<const LevelData*> completed;
    for (const LevelData& l : session->shipped) {
        // The first seven in the shipped order are taken, which is what the row has room for:
        // their centres run from -420 to 420 in steps of 140.
        if (prefs.GetInt(l.key) > 2 && completed.size() < 7) completed.push_back(&l);
    }
    b.UiText("CopyLabel", band, {-490.0f, 420.0f}, Say(language, completed.empty() ? Word::CopyNone : Word::CopyALevel), 36.0f,
             palette::kMuted, false, AlignX::Left);
    for (size_t i = 0; i < completed.size(); ++i) {
        size_t number = 0;
        for (size_t k = 0; k < session->shipped.size(); ++k) {
            // The pointers in `completed` lead into this same vector, so comparing addresses finds
            // the level's position. Counted from 1, the third shipped level is labelled 3 even
            // when the first two are not completed.
            if (&session->shipped[k] == completed[i]) number = k + 1;
        }
        Button& copy = b.UiButton("Copy" + completed[i]->key, band, {-420.0f + 140.0f * static_cast<float>(i), 320.0f},
                                  {kMinTarget, kMinTarget}, &screen, "Copy", completed[i]->key);
        copy.label = std::to_string(number);
        copy.spoken = Fill(Say(language, Word::SpokenCopyLevel), {{"n", std::to_string(number)}});
        copy.color = palette::kWhite;
        copy.labelColor = palette::kInk;
        copy.cornerRadius = 36.0f;
    }

    // The list.
    const std::vector<MyLevel>& mine = session->Store(engine).Levels();
    constexpr float kRow = 290.0f;
    constexpr float kListTop = 230.0f;
    constexpr float kListBottom = -930.0f;
    GameObject& listObject = b.Ui("List", top, {0.0f, (kListTop + kListBottom) * 0.5f});
    ScrollView& list = listObject.AddComponent<ScrollView>();
    // From 230 down to -930 the list is 1160 high, and its object stands at the middle, -350.
    list.size = {1080.0f, kListTop - kListBottom};
    list.horizontal = false;
    list.vertical = true;
    GameObject& content = b.Ui("List.Content", &listObject.GetTransform(), {});
    // At least as high as the view, so a short list begins at the top and not in the middle: three
    // levels need 3 x 290 + 40 = 910 and get 1160, five need 1490 and scroll.
    const float contentHeight = std::max(list.size.y, kRow * static_cast<float>(mine.size()) + 40.0f);
    if (mine.empty()) {
        Text& none = b.UiText("None", &content.GetTransform(), {0.0f, 300.0f}, Say(language, Word::MyLevelsNone), 40.0f, palette::kMuted);
        none.wrapWidth = 880.0f;
    }
    for (size_t i = 0; i < mine.size(); ++i) {
        const MyLevel& l = mine[i];
        const std::string id = std::to_string(l.id);
        // Rows are counted down from the top of the content. With a height of 1160 the first lies
        // at 580 - 145 = 435 and the second 290 lower, at 145.
        const float y = contentHeight * 0.5f - kRow * (static_cast<float>(i) + 0.5f);
        GameObject& row = b.Ui("Row" + id, &content.GetTransform(), {0.0f, y});
        Transform* r = &row.GetTransform();
        b.UiImage("Row" + id + ".Card", r, {}, {1000.0f, kRow - 24.0f}, palette::kWhite, ShapeKind::RoundedRect).cornerRadius = 36.0f;
        DraftThumb& thumb = b.Ui("Row" + id + ".Shape", r, {-390.0f, 0.0f}).AddComponent<DraftThumb>();
        thumb.Show(l.draft);
        thumb.size = 200.0f;
        b.UiText("Row" + id + ".Title", r, {-270.0f, 80.0f}, TitleOf(l, language), 44.0f, palette::kInk, true, AlignX::Left);
        std::string info = l.draft.dots == 0   ? Say(language, Word::LevelRowSingle)
                           : l.draft.dots == 1 ? Say(language, Word::LevelRowInfoOne)
                                               : Fill(Say(language, Word::LevelRowInfo), {{"n", std::to_string(l.draft.dots)}});
        if (l.fromCode) info += " · " + Say(language, Word::LevelRowCode);
        if (l.completed) info += " · " + Say(language, Word::LevelRowDone);
        b.UiText("Row" + id + ".Info", r, {-270.0f, 28.0f}, info, 32.0f, palette::kMuted, false, AlignX::Left);
        // The names are the operations registered in MyLevelsScreen::Awake and go index by index
        // with the words below; a name changed in one place would leave its button without an
        // operation.
        const char* operations[4] = {"Play", "Edit", "Share", "Delete"};
        const Word words[4] = {Word::RowPlay, Word::RowEdit, Word::RowShare, Word::RowDelete};
        for (int k = 0; k < 4; ++k) {
            // Which level's: "Play: Ring".
            b.Control("Row" + id + "." + operations[k], r, {-186.0f + 192.0f * static_cast<float>(k), -62.0f}, {184.0f, kMinTarget},
                      &screen, operations[k], id, words[k], 32.0f, k == 0 ? palette::kBoard : palette::kMenuLight,
                      k == 0 ? palette::kWhite : palette::kInk)
                .spoken = Fill(Say(language, Word::SpokenRowAction), {{"action", Say(language, words[k])}, {"name", TitleOf(l, language)}});
        }
    }
    list.content = &content.GetTransform();
    list.contentSize = {1080.0f, contentHeight};
    // The lowest place the content may take shows its top rows first. It is read after the view's
    // size and the content's size are set.
    content.GetTransform().localPosition.y = list.MinPosition().y;
    AnchorTo(listObject, ScreenEdge::Stretch);

    // Deleting asks first.
    GameObject& confirm = b.Card("DeletePanel", top, 520.0f);
    Text& ask = b.UiText("DeletePanel.Ask", &confirm.GetTransform(), {0.0f, 110.0f}, "", 46.0f, palette::kInk, true);
    ask.wrapWidth = 820.0f;
    b.Control("DeleteKeep", &confirm.GetTransform(), {-210.0f, -120.0f}, {380.0f, kMinTarget}, &screen, "DeleteKeep", "",
              Word::DeleteKeep, 46.0f, palette::kMenuLight);
    b.Control("DeleteSure", &confirm.GetTransform(), {210.0f, -120.0f}, {380.0f, kMinTarget}, &screen, "DeleteSure", "",
              Word::DeleteSure, 46.0f, kProblem, palette::kWhite);
    screen.confirm = &confirm;
    screen.confirmText = &ask;
}

}  // namespace

// Lets other screens use the same way of changing scenes while the class stays private to this
// file: they call its operation "Go" by name through the Component.
Component& AddSceneGo(GameObject& object) { return object.AddComponent<SceneGo>(); }

// Works from the fit alone and keeps no state, so the same fit gives the same layout to the screen
// and to EditorBoardPoint. Places are in design pixels from the screen's centre, with y up. From
// 2200 across, the board stands beside the rows; below that they share one column.
EditorLayout LayOutEditor(const ScreenFit& fit) {
    constexpr float kBoardHalf = 3.72f;       // the play area's half width, in units of the board
    constexpr float kRowsHalf = 68.0f;        // half a row of controls
    constexpr float kLastRow = 480.0f;        // Test, Check and Share, under the tool row
    constexpr float kProblemZone = 150.0f;    // three lines of the loader's words, and room round them
    constexpr float kMargin = 48.0f;
    constexpr float kSideBySide = 2200.0f;    // design pixels across from which the board has a side to itself
    constexpr float kRowsWidth = 1080.0f;
    const Vec2 d = fit.Design();
    const float up = fit.TopShift();
    const float down = fit.BottomShift();
    // The header's lower edge, 880 less half its height of 180, moved with the top of the screen.
    const float headerBottom = 790.0f + up;
    EditorLayout l;
    if (d.x >= kSideBySide) {
        l.sideBySide = true;
        const float left = -d.x * 0.5f + kMargin;
        // Keeps room for the rows, the margin at the edge and two margins between. At 2400 across,
        // left is -1152 and right is -24, so the board may be up to 1128 wide.
        const float right = d.x * 0.5f - kMargin - kRowsWidth - 2.0f * kMargin;
        const float top = headerBottom - 30.0f;
        const float bottom = -kDesignScreen.y * 0.5f - down + kMargin;
        // The tighter of width and height decides, so the whole play area of 7.44 units fits both
        // ways.
        l.scale = std::min(right - left, top - bottom) / (2.0f * kBoardHalf);
        // The board and the rows side by side, the two together in the middle of the screen.
        const float boardWidth = 2.0f * kBoardHalf * l.scale;
        // When the height sets the scale, the pair is narrower than the screen and is centred. A
        // board 1000 wide makes 2176 with the gap and the rows, so it runs from -1088 and the rows
        // end at 1088.
        const float from = std::max(left, -(boardWidth + 2.0f * kMargin + kRowsWidth) * 0.5f);
        l.board = {from + boardWidth * 0.5f, (top + bottom) * 0.5f};
        const float rowsX = from + boardWidth + 2.0f * kMargin + kRowsWidth * 0.5f;
        // The hint over the rows, the loader's words under them, the whole centred beside the board.
        const float stackTop = 155.0f;
        const float stackBottom = kLastRow + kRowsHalf + 24.0f + kProblemZone;
        // The stack reaches 155 above the tool row and 480 + 68 + 24 + 150 = 722 below it, so the
        // row is raised by (722 - 155) / 2 = 283.5 to bring the stack's middle level with the
        // board's.
        l.tools = {rowsX, (top + bottom) * 0.5f + (stackBottom - stackTop) * 0.5f};
        l.hint = {rowsX, l.tools.y + 130.0f};
        l.problem = {rowsX, l.tools.y - kLastRow - kRowsHalf - 24.0f - kProblemZone * 0.5f};
        l.problemWidth = kRowsWidth - 80.0f;
        l.backX = -d.x * 0.5f + 110.0f;
        l.titleX = l.board.x;
        l.undoX = rowsX + 300.0f;
        return l;
    }
    // The column: the header and the hint at the top edge, the rows at the bottom edge, the
    // board between, as large as the room there and the width let it be.
    l.hint = {0.0f, 745.0f + up};
    l.tools = {0.0f, -360.0f - down};  // Test, Check and Share 50 above the edge
    const float rowsTop = l.tools.y + kRowsHalf;
    const float top = l.hint.y - 22.0f;
    const float bottom = rowsTop + kProblemZone;
    // With a design width of 1080 and no shift at either edge, top is 723 and bottom -142, which
    // leaves 865 of height against 1032 of width: the scale is 865 / 7.44, about 116. The width is
    // capped at 1400, so the board stops growing with it before the side-by-side layout begins.
    l.scale = std::min(top - bottom, std::min(d.x, 1400.0f) - kMargin) / (2.0f * kBoardHalf);
    // The board with the words right under it, the two in the middle of the room they have.
    const float boardHeight = 2.0f * kBoardHalf * l.scale;
    // Zero when the height set the scale. When the width did, half of what is over goes above the
    // board and the rest below the words.
    const float spare = top - rowsTop - boardHeight - kProblemZone;
    l.board = {0.0f, top - spare * 0.5f - boardHeight * 0.5f};
    l.problem = {0.0f, l.board.y - boardHeight * 0.5f - kProblemZone * 0.5f};
    l.problemWidth = 1000.0f;
    l.backX = -452.0f;
    l.titleX = -60.0f;
    l.undoX = 300.0f;
    return l;
}

// From board units to design pixels, then to screen pixels counted from the top left, where y runs
// down. The layout is the one Lay uses, so the point is where the editor draws that place; {0, 0}
// gives the board's centre.
Vec2 EditorBoardPoint(const ScreenFit& fit, Vec2 world) {
    const EditorLayout l = LayOutEditor(fit);
    const float k = fit.Scale();
    const Vec2 design = l.board + world * l.scale;
    return {fit.size.x * 0.5f + design.x * k, fit.size.y * 0.5f - design.y * k};
}

namespace {

// A turning arrow, for undo (turning back) and redo (mirrored).
void DrawTurnArrow(Canvas& canvas, Vec2 size, Color tint, float side) {
    const float r = std::min(size.x, size.y) * 0.3f;
    const float w = std::min(size.x, size.y) * 0.1f;
    std::vector<Vec2> arc;
    for (int i = 0; i <= 16; ++i) {
        // Seventeen points over 240 degrees, from -150 to 90. A side of -1 mirrors x, here and in
        // the head, which makes redo's arrow out of undo's; the arc is set 0.15 r off the middle
        // in y to make up for its open part.
        const float a = (-150.0f + 240.0f * static_cast<float>(i) / 16.0f) * kDegToRad;
        arc.push_back({side * r * std::cos(a), r * std::sin(a) + r * 0.15f});
    }
    const Color c[1] = {tint};
    canvas.Polyline(arc, w, c, false);
    // The head at the arc's start, pointing along it.
    const Vec2 tip = arc.front();
    const Vec2 head[3] = {{tip.x - side * w * 2.2f, tip.y - w * 0.4f}, {tip.x + side * w * 1.2f, tip.y - w * 2.4f},
                          {tip.x + side * w * 1.0f, tip.y + w * 1.8f}};
    canvas.FillPolygon(head, tint);
}

void DrawPencil(Canvas& canvas, Vec2 size, Color tint) {
    // The corners are fractions of the shorter side, measured from the picture's centre, so the
    // pencil keeps its shape in a box that is not square.
    const float k = std::min(size.x, size.y);
    const Vec2 body[4] = {{-0.22f * k, 0.30f * k}, {0.24f * k, -0.16f * k}, {0.34f * k, -0.06f * k}, {-0.12f * k, 0.40f * k}};
    canvas.FillPolygon(body, tint);
    const Vec2 tip[3] = {{-0.26f * k, 0.34f * k}, {-0.34f * k, 0.44f * k}, {-0.16f * k, 0.44f * k}};
    canvas.FillPolygon(tip, tint);
}

}  // namespace

namespace {
// The session of each engine's editor, for the levels its codes open.
std::map<const Engine*, std::weak_ptr<EditorSession>>& Sessions() {
    // Weak pointers, so this table does not keep a session alive: the scene builders own it, and
    // once they are gone the lock in KeepOpenedLevel gives nothing.
    static std::map<const Engine*, std::weak_ptr<EditorSession>> sessions;
    return sessions;
}
}  // namespace

void KeepOpenedLevel(Engine& engine, const LevelData& level) {
    // An engine whose editor scenes were not registered, or whose session is gone, keeps no level,
    // and the call does nothing.
    const auto it = Sessions().find(&engine);
    if (it == Sessions().end()) return;
    const std::shared_ptr<EditorSession> session = it->second.lock();
    if (!session) return;
    MyLevels& store = session->Store(engine);
    // Compared as a whole draft below: a kept level the player has since changed no longer
    // matches, so opening its code again adds it anew beside the changed one.
    const LevelDraft draft = DraftFromLevel(level);
    // A level opened again is the one already in the list.
    for (const MyLevel& l : store.Levels()) {
        if (l.draft == draft) return;
    }
    store.Add(draft, true);
}

void RegisterEditorScenes(Engine& engine, const GameAssets& assets, std::vector<LevelData> shipped) {
    Pictures::Register("icon_undo", [](Canvas& c, Vec2 size, Color tint) { DrawTurnArrow(c, size, tint, 1.0f); });
    Pictures::Register("icon_redo", [](Canvas& c, Vec2 size, Color tint) { DrawTurnArrow(c, size, tint, -1.0f); });
    Pictures::Register("icon_edit", DrawPencil);
    // Both builders hold this session, which is how the list and the editor work on the same open
    // level. Registering again for the same engine puts a new session in the table in place of the
    // old.
    auto session = std::make_shared<EditorSession>();
    session->shipped = std::move(shipped);
    session->assets = assets;
    engine.RegisterScene("MyLevels", [session](Scene& scene) { BuildMyLevels(scene, session); });
    engine.RegisterScene("Editor", [session](Scene& scene) { BuildEditor(scene, session); });
    Sessions()[&engine] = session;
}

}  // namespace lt
