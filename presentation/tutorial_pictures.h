#pragma once

namespace lt {

// Registers the tutorials' drawings with Pictures; call once at start-up, after
// RegisterGamePictures (they draw the game's own spot and dot).
void RegisterTutorialPictures();

}  // namespace lt
