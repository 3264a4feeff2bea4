// A level being made in the game's editor: what a level file holds, in the terms a player
// edits it in (loops drawn as points, spots of each kind, flowers, stars, dots a side, a
// title), the steps that change it, each of which can be undone and redone, and the level
// file and code it makes. Plain data and no screen: the editor's screens (menus/) draw it
// and turn touches into its steps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "levels/level_loader.h"
#include "platform/math.h"

namespace lt {

// What a loop is to the lines. The main loop is the one plain spots' lines run; a spot of the
// third path runs that loop ("trfloor"), a spot of the second path runs its loop ("secfloor");
// a flower's loop is run only by the lines a flower releases.
enum class DraftLoopRole { Main, ThirdPath, SecondPath, Flower };

// Plain ("Respawn"), crossed ("NonPlable": it cannot be taken), upper floor ("secfloor" on
// "Floor2": its lines run the main loop over the first floor's), and the spots of the third
// and second paths ("trfloor", "secfloor").
enum class DraftSpotKind { Plain, Crossed, Upper, ThirdPath, SecondPath };

struct DraftLoop {
    std::vector<Vec2> points;  // the control points, in order round the loop
    bool smooth = true;        // a curve through the points, or straight sides between them
    DraftLoopRole role = DraftLoopRole::Flower;
    bool upper = false;        // the upper floor: spots placed on it are upper-floor spots
    bool operator==(const DraftLoop&) const = default;
};

struct DraftSpot {
    Vec2 pos;
    DraftSpotKind kind = DraftSpotKind::Plain;
    bool operator==(const DraftSpot&) const = default;
};

// A flower's stem: the first line to reach it releases two more, one each way round `loop`.
struct DraftJunction {
    Vec2 pos;
    int loop = 0;
    bool operator==(const DraftJunction&) const = default;
};

struct DraftStar {
    Vec2 pos;
    bool operator==(const DraftStar&) const = default;
};

struct LevelDraft {
    std::string title;
    int dots = 2;  // dots a side, 1 to 3; 0 for single placement
    std::vector<DraftLoop> loops;
    std::vector<DraftSpot> spots;  // in reveal order
    std::vector<DraftJunction> junctions;
    std::vector<DraftStar> stars;
    bool operator==(const LevelDraft&) const = default;

    // The loop of a role; the main loop is the first loop when none is marked so.
    std::optional<int> LoopOf(DraftLoopRole role) const;
};

// Limits the editor keeps to, inside the loader's own.
inline constexpr size_t kMaxDraftLoops = 8;
inline constexpr size_t kMaxDraftLoopPoints = 64;
inline constexpr size_t kMaxDraftSpots = 24;
inline constexpr size_t kMaxDraftJunctions = 8;
inline constexpr size_t kMaxDraftStars = 8;
inline constexpr size_t kMaxDraftTitleBytes = 64;
// Coordinates the editor keeps within: a little past the farthest the view can show.
inline constexpr float kDraftReach = 4.0f;

enum class DraftTemplate { Empty, Circle, RoundedSquare, Oval, Heart };
LevelDraft DraftFromTemplate(DraftTemplate which);
// A copy of a level to start from: its loops, spots, flowers, stars, dots and title (the
// Turkish one for a Turkish player). What the editor does not make (gates, heads of its own,
// second-floor flowers) is left out.
enum class DraftTitle { English, Turkish };
LevelDraft DraftFromLevel(const LevelData& level, DraftTitle title = DraftTitle::English);
// A title as a draft keeps it: valid UTF-8, cut at a whole letter to kMaxDraftTitleBytes.
std::string DraftTitleText(const std::string& title);

// A freehand stroke, smoothed into a loop of evenly spaced control points on a curve. Nothing
// for a stroke too short or too small to be a loop.
std::optional<std::vector<Vec2>> SmoothStroke(const std::vector<Vec2>& stroke);

// Where a level file's field of a draft's level lies in the draft: the thing a loader's
// message is about, to show it at its place.
enum class DraftPart { Level, Loop, Spot, Junction, Star };
struct DraftPlace {
    DraftPart part = DraftPart::Level;
    int index = -1;
    bool operator==(const DraftPlace&) const = default;
};
DraftPlace PlaceOfField(const std::string& field);

// The level file of a draft, under the stored key `key` (a level of the player's own).
std::string DraftLevelText(const LevelDraft& draft, const std::string& key);

// What the loader makes of a draft: the level, or its refusal in the loader's own words with
// the place in the draft it is about.
struct DraftLoad {
    std::string text;  // the level file
    LevelLoad load;
    DraftPlace place;  // of the refusal
    std::string message;  // the loader's message (without the file and the field)
};
DraftLoad LoadDraft(const LevelDraft& draft, const std::string& key, const std::string& name);

// The draft's own text (the editor's work file keeps drafts so) and back; what cannot be read
// is refused with a reason.
std::string DraftJson(const LevelDraft& draft);
std::optional<LevelDraft> DraftFromJson(const std::string& text, std::string& why);

// The nearest point on a loop's drawn curve, and how far it is.
struct LoopHit {
    int loop = -1;
    Vec2 at;
    float distance = 1e9f;
};
LoopHit NearestLoop(const LevelDraft& draft, Vec2 p, int except = -1);
// The curve a loop is drawn as (the loader's sampling of its path).
std::vector<Vec2> LoopCurve(const DraftLoop& loop);

// A level being made, with its steps undone and redone. Each step returns false, changing
// nothing and keeping no step, when it cannot be taken (an index out of range, a loop that
// would lose its third point, a place outside the editor's reach).
class DraftEditor {
public:
    static constexpr size_t kUndoSteps = 200;

    explicit DraftEditor(LevelDraft draft = {});

    const LevelDraft& Draft() const { return draft_; }
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    bool Undo();
    bool Redo();
    // Steps taken since the editor began (undone ones taken off): it changes with each.
    uint64_t Revision() const { return revision_; }

    // Loops.
    bool AddLoop(std::vector<Vec2> points, bool smooth = true);
    bool DrawLoop(const std::vector<Vec2>& stroke);  // freehand
    bool RemoveLoop(int loop);
    bool AddPoint(int loop, int after, Vec2 at);  // a point after point `after`
    bool MovePoint(int loop, int point, Vec2 to);
    bool RemovePoint(int loop, int point);
    // Moving and scaling a loop takes the spots, flowers and stars on it along.
    bool MoveLoop(int loop, Vec2 by);
    bool ScaleLoop(int loop, float factor);
    bool SetLoopRole(int loop, DraftLoopRole role);
    bool SetLoopUpper(int loop, bool upper);
    bool SetLoopSmooth(int loop, bool smooth);

    // Spots, flowers and stars.
    bool PlaceSpot(Vec2 at, DraftSpotKind kind);
    bool MoveSpot(int spot, Vec2 to);
    bool SetSpotKind(int spot, DraftSpotKind kind);
    bool RemoveSpot(int spot);
    bool PlaceJunction(Vec2 at, int loop);
    bool MoveJunction(int junction, Vec2 to);
    bool RemoveJunction(int junction);
    bool PlaceStar(Vec2 at);
    bool MoveStar(int star, Vec2 to);
    bool RemoveStar(int star);

    // The level as a whole.
    bool SetDots(int dots);  // 1 to 3, or 0 for single placement
    bool SetTitle(const std::string& title);
    // Starts again from another draft (a template), as one step.
    bool Replace(const LevelDraft& draft);

private:
    // Takes a step: `change` edits a copy of the draft; a change that leaves it as it was, or
    // refuses, keeps no step.
    template <typename F>
    bool Step(F change);

    LevelDraft draft_;
    std::vector<LevelDraft> undo_;
    std::vector<LevelDraft> redo_;
    uint64_t revision_ = 0;
};

// What a spot of a kind is called in the level file: its tag and layer.
const char* SpotTag(DraftSpotKind kind);
const char* SpotLayer(DraftSpotKind kind);

}  // namespace lt
