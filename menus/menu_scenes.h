// The menu scenes, built by templates like the level scenes: the boot scene "LogoFadeR",
// the main menu "Main" and the level menu "MenuLvls".
#pragma once

#include <string>
#include <vector>

#include "levels/level_scene.h"

namespace lt {

class Engine;
class HouseAds;
class LocalGameServices;

// One place of the level menu, in menu order.
struct MenuSlot {
    std::string key;
    std::string scene;   // empty: the level's file is missing or was refused
};

// What the boot scene shows of the game's own services; either may be null (a vendor's
// platform draws its own screens).
struct MenuServices {
    HouseAds* house = nullptr;             // the house interstitial's card
    LocalGameServices* profile = nullptr;  // the local achievements screen
};

// Registers "LogoFadeR", "Main" and "MenuLvls".
void RegisterMenuScenes(Engine& engine, std::vector<MenuSlot> slots, const GameAssets& assets,
                        MenuServices services = {});

}  // namespace lt
