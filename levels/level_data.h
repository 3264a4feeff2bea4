// A level as read from its file: plain data, checked by the loader before any scene is
// built from it (see docs/levels.md for the file format).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"

namespace lt {

enum class LevelKind { TurnBased, SinglePlacement };

// The tutorial a level carries: the guided first level, or the introduction of a stage.
enum class LevelTutorial { None, FirstLevel, Stage2, Stage3 };

struct LevelPath {
    std::string name;
    std::vector<Vec3> controlPoints;
    bool smooth = false;      // a closed Catmull-Rom curve through the control points
    float spacing = 0.1f;     // distance between sampled points of a smooth path
    std::vector<Vec3> points; // the sampled closed polyline the lines follow
};

struct LevelSpot {
    std::string name;
    Vec3 position;
    std::string tag = "Respawn";
    std::string layer = "Floor";
    Vec2 size{0.6f, 0.6f};    // box collider while dots are placed (1 × 1 once the round runs)
    bool collider3D = false;  // single-placement levels tap through 3D colliders
};

// Anything a head of the level may override; unset fields keep the standard pairing.
struct LevelHead {
    std::optional<std::string> tag;
    std::optional<std::vector<std::string>> wayt;
    std::optional<Vec3> position;
};

struct LevelJunctionHead {
    std::string tag;
    std::vector<std::string> wayt;  // path, stop tag, stop tag
    Vec3 position;
};

// A branch junction (kind "clone3") or a two-way junction (kind "clone4").
struct LevelJunction {
    std::string name;
    std::string kind;
    Vec3 position;
    float radius = 0.15f;
    std::vector<LevelJunctionHead> heads;  // the waiting heads, in order
    std::vector<std::string> path3;        // clone3
    bool entry2 = false;                   // clone3 single-head mode
    std::string pathf;                     // clone4
};

struct LevelStar {
    std::string name;
    Vec3 position;
    float radius = 0.18f;
};

struct LevelData {
    std::string file;          // where it was read from, for messages
    uint32_t contentHash = 0;  // of everything read from the file (levels/level_code.h)
    LevelKind kind = LevelKind::TurnBased;
    std::string key;           // the stored key of the level's progress
    std::string scene;         // the scene name (defaults to the key)
    std::string title;         // shown when the level starts, in English
    std::string titleTr;       // and in Turkish
    std::string nextScene;     // the level after this one in menu order (not in the file)
    std::string nextTitle;     // and its title, shown on the way there (not in the file)
    std::string nextTitleTr;   // and that title in Turkish, where it has one (not in the file)
    int nextPack = -1;         // a level that ends a pack: the level menu's page of the next one
    // A round opened from a code, a challenge or the daily (not in the file): one player at
    // the standard speed, from a fresh start, and nothing of it goes into the store. Such a
    // round is played without its tutorial.
    bool recordless = false;
    // The scene the round's "Levels" controls go back to (not in the file): a level of the
    // player's own goes back to the editor or their list; empty for the level menu.
    std::string menuScene;
    // A level of the player's own (a menuScene of its own) once the editor's check has cleared
    // it to be shared, as it stands (not in the file): its level code, which the round's
    // challenge carries. Before that, its rounds make no challenge: a friend could not open one.
    std::string ownLevelCode;
    // What kind of code round it is (not in the file), for its own panels and records.
    struct CodeRound {
        uint32_t seed = 0;          // the round's randomness starts from it, each time it starts
        std::string levelCode;      // opened from a level code: its challenges carry it
        std::string dailyDate;      // the daily round of this UTC day ("2027-01-03")
        bool challenge = false;     // a friend's challenge
        double shareToBeat = 0.0;   // the friend's share of that round, 0 to 1
        std::string friendResult;   // "white", "black" or "draw": how the friend's round ended
    };
    std::optional<CodeRound> codeRound;
    float cameraSize = 5.0f;
    int turns = 1;
    int blRand = 1;
    float fillP = 0.1f;
    int Ads = 0;
    LevelTutorial tutorial = LevelTutorial::None;
    std::vector<std::string> pathft;
    std::vector<LevelPath> paths;
    std::vector<LevelSpot> spots;            // reveal order
    std::vector<std::string> candidates;     // spot names, the computer's list in order
    std::vector<LevelHead> heads;            // overrides by head index
    std::vector<LevelJunction> junctions;
    std::vector<LevelStar> stars;
    Color blackColor = Color::FromBytes(30, 30, 38);  // the black side's material
    // Single-placement levels.
    std::vector<Vec3> starPositions;         // StarPosi
    std::vector<std::string> enemySpots;     // EDotPosi, spot names
    int floorMask = 0;
    int floorMask2 = 0;
    int enemyMask = 0;
};

// Keys the store uses for settings and counters: a level key must be none of them.
const std::vector<std::string>& FixedStoreKeys();

}  // namespace lt
