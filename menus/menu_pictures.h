// The menus' own drawings: the logo, the level menu's marks and the settings icons.
#pragma once

namespace lt {

// Registers them with Pictures; call once at start-up, after RegisterGamePictures.
void RegisterMenuPictures();

}  // namespace lt
