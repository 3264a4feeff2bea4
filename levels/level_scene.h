// Builds level scenes: the level-screen template (camera, board, meters, panels, sounds)
// made in code, instanced together with a level file's spots, paths and heads.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "levels/level_data.h"
#include "tutorials/mechanic_card.h"

namespace lt {

class Engine;
class SoundBank;

// What every level scene shares: the synthesised sounds, and the introductions of the
// board's mechanics (which level introduces which, and which were seen).
class CodeHost;

struct GameAssets {
    std::shared_ptr<const SoundBank> sounds;  // may be null: silent scenes
    std::shared_ptr<IntroFlags> intros;       // null: no introductions (a level played alone)
    std::shared_ptr<const std::map<std::string, std::vector<Mechanic>>> introduces;  // by level key
    CodeHost* codes = nullptr;  // null: no codes (a level played alone); the rounds are not seeded anew
};

// The mechanics a level shows, in the order their cards come.
std::vector<Mechanic> MechanicsOf(const LevelData& level);
// For each level of a menu order, the mechanics it is the first to show (the guided first
// level aside: its tutorial is not interrupted, and the next level showing them introduces them).
std::map<std::string, std::vector<Mechanic>> FirstAppearances(const std::vector<const LevelData*>& inMenuOrder);
// A point of the level that shows the mechanic (a crossed spot, a second-floor spot, a
// junction, a star), in world units; NaN where there is none.
Vec2 MechanicExample(const LevelData& level, Mechanic m);

// The layers the game's objects use ("Floor", "Floor2", "enemy", "UI").
void DefineGameLayers(Engine& engine);

// Registers the level as a scene of the engine, named by its `scene` field.
void RegisterLevelScene(Engine& engine, const LevelData& level, const GameAssets& assets);
// Registers every level, each leading on to the next one in the list.
void RegisterLevelScenes(Engine& engine, std::vector<LevelData> levels, const GameAssets& assets);

// Layer numbers.
inline constexpr int kLayerFloor = 8;
inline constexpr int kLayerFloor2 = 9;
inline constexpr int kLayerEnemy = 10;
inline constexpr int kLayerUi = 5;

}  // namespace lt
