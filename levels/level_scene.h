// Builds level scenes: the level-screen template (camera, board, meters, panels, sounds)
// made in code, instanced together with a level file's spots, paths and heads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "levels/level_data.h"

namespace lt {

class Engine;
class SoundBank;

// What every level scene shares: the synthesised sounds.
struct GameAssets {
    std::shared_ptr<const SoundBank> sounds;  // may be null: silent scenes
};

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
