// The player's own levels: the "My levels" screen (a new level from a template or from a copy
// of a level completed, the list of the levels made and opened from codes: play, edit, share,
// delete) and the editor ("Editor"), touch first: loops drawn and shaped with a finger, spots,
// flowers and stars placed on them, undo and redo, the loader's refusals shown where they
// happen, Test (a round against the computer at once), Check and Share (the level's code).
#pragma once

#include <vector>

#include "levels/level_data.h"
#include "levels/level_scene.h"
#include "platform/screen_fit.h"

namespace lt {

class Component;
class Engine;
class GameObject;

// Registers "MyLevels" and "Editor". `shipped` are the levels of the menu order, to copy.
void RegisterEditorScenes(Engine& engine, const GameAssets& assets, std::vector<LevelData> shipped);

// A level opened from a level code joins the player's levels (once), marked as from a code.
void KeepOpenedLevel(Engine& engine, const LevelData& level);

// Where the editor puts its board and its controls on a screen of this shape, in design pixels
// from the screen's centre, y up. A tall screen stacks them (the header, the hint, the board,
// the loader's words, the rows of controls at the bottom edge); a wide one (a desktop window,
// a phone on its side) puts the board on the left as tall as the screen lets it be and the
// rows of controls on the right, the words under them.
struct EditorLayout {
    bool sideBySide = false;
    Vec2 board;          // the board's centre
    float scale = 0.0f;  // design pixels a unit of the board
    Vec2 tools;          // the tool row's centre; the rows under it keep their spacing
    Vec2 hint;           // what the tool does
    Vec2 problem;        // the loader's words
    float problemWidth = 0.0f;
    float backX = 0.0f, titleX = 0.0f, undoX = 0.0f;  // the header's controls (redo beside undo)
};
EditorLayout LayOutEditor(const ScreenFit& fit);
// A point of the board on the logical screen (pixels from the top left, y down).
Vec2 EditorBoardPoint(const ScreenFit& fit, Vec2 world);

// A component whose operation "Go" goes to the scene its argument names (the "more" page's
// ways into these screens).
Component& AddSceneGo(GameObject& object);

}  // namespace lt
