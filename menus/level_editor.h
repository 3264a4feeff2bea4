// The player's own levels: the "My levels" screen (a new level from a template or from a copy
// of a level completed, the list of the levels made and opened from codes: play, edit, share,
// delete) and the editor ("Editor"), touch first: loops drawn and shaped with a finger, spots,
// flowers and stars placed on them, undo and redo, the loader's refusals shown where they
// happen, Test (a round against the computer at once), Check and Share (the level's code).
#pragma once

#include <vector>

#include "levels/level_data.h"
#include "levels/level_scene.h"

namespace lt {

class Component;
class Engine;
class GameObject;

// Registers "MyLevels" and "Editor". `shipped` are the levels of the menu order, to copy.
void RegisterEditorScenes(Engine& engine, const GameAssets& assets, std::vector<LevelData> shipped);

// A level opened from a level code joins the player's levels (once), marked as from a code.
void KeepOpenedLevel(Engine& engine, const LevelData& level);

// A component whose operation "Go" goes to the scene its argument names (the "more" page's
// ways into these screens).
Component& AddSceneGo(GameObject& object);

}  // namespace lt
