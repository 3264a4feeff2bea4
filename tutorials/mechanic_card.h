// Introductions of the board's mechanics, where each first appears in the menu order: crossed
// spots, the upper floor, junctions, stars, single placement. A level that is the first to
// show one opens a one-card introduction of it in the style of the stage introductions: the
// board dimmed, a ring on the level's own example of it, one line and a control that closes
// it. Each is shown once; that it was seen is kept in a small file beside the save (the
// preference store holds the game's own keys only). While a card is up it takes every tap,
// so no dot goes down under it, and a back press closes it and is used up there. It waits
// for a tutorial of the level to close first.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace lt {

class Button;
class GameObject;
class Image;
class Text;

enum class Mechanic { CrossedSpots, UpperFloor, Junctions, Stars, SinglePlacement };

// Its name in the seen-file.
const char* MechanicName(Mechanic m);
// The card's line, in the stored language (1 Turkish, anything else English).
const std::string& MechanicLine(Mechanic m, int langState);
// Which introductions were seen: a file beside the save ("prefs.intros.json" beside
// "prefs.json"), written whole through platform/files.h; without a save, in memory only.
class IntroFlags {
public:
    explicit IntroFlags(std::string path);
    static std::string PathBeside(const std::string& prefsPath);
    bool Seen(const std::string& name) const { return seen_.count(name) != 0; }
    void MarkSeen(const std::string& name);

private:
    std::string path_;
    std::set<std::string> seen_;
};

class MechanicCard : public Component {
public:
    IntroFlags* flags = nullptr;
    std::vector<Mechanic> mechanics;    // the ones this level introduces, in order
    std::vector<Vec2> examples;         // world points, one per mechanic (NaN: none)
    GameObject* card = nullptr;         // the backdrop, ring, line and control
    Image* ring = nullptr;
    Text* line = nullptr;
    Button* close = nullptr;
    // Up while it shows: the level's tutorial, when it has one, comes first.
    std::vector<GameObject*> waitFor;

    const char* KindName() const override { return "MechanicCard"; }
    MechanicCard();
    void Close();
    bool IsOpen() const { return open_; }

protected:
    void Update() override;

private:
    void Open(size_t index);

    bool open_ = false;
    size_t current_ = 0;
    double readyAt_ = -1.0;
};

// Adds the card under the level's interface root, for the mechanics the level introduces and
// their examples on the board (world points; NaN where there is none to point at).
void AddMechanicCard(GameObject& interfaceRoot, const std::vector<Mechanic>& introduces, const std::vector<Vec2>& examples,
                     IntroFlags* flags, std::vector<GameObject*> waitFor);

}  // namespace lt
