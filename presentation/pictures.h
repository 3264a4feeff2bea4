#pragma once

namespace lt {

// Registers the game's named drawings (board, spots, dots, stars, icons) with the renderer.
void RegisterGamePictures();

}  // namespace lt
