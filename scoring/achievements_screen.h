// The achievements screen of the local player profile: the game draws it itself, over
// everything, when the profile is asked to show its achievements (the level menu's
// achievements control). All sixteen, each with its name and one-line description, locked
// or unlocked with the date of the first unlock. The back control and the back key close
// it; a back press that closes it is used up there.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/component.h"

namespace lt {

class Button;
class GameObject;
class Image;
class LocalGameServices;
class Scene;
class ScrollView;
class Text;
class Transform;

class AchievementsScreen : public Component {
public:
    explicit AchievementsScreen(LocalGameServices& services);

    struct Row {
        Image* icon = nullptr;
        Text* name = nullptr;
        Text* description = nullptr;
        Text* state = nullptr;  // the date of the unlock, or "Locked"
        Transform* place = nullptr;  // the row, in the list
        Image* band = nullptr;       // every other row's shade
    };

    // Made by AddAchievementsScreen.
    GameObject* screen = nullptr;
    Text* title = nullptr;
    Text* summary = nullptr;
    Text* profile = nullptr;
    std::vector<Row> rows;  // in the order of the achievement table
    ScrollView* list = nullptr;  // between the header and Back: it scrolls where they do not all fit
    Button* backButton = nullptr;

    const char* KindName() const override { return "AchievementsScreen"; }

    bool IsOpen() const { return open_; }
    // Places the rows for the text size now, the list at its top.
    void Lay();
    void Close();

protected:
    void Update() override;

private:
    void Open();
    void Fill();

    LocalGameServices& services_;
    bool open_ = false;
    size_t shownUnlocks_ = 0;
    bool shownSignedIn_ = false;
    bool shownTurkish_ = false;
    float shownScale_ = 1.0f;
};

// A short banner at the top of the screen when an achievement unlocks in play
// ("Achievement unlocked: First pack"), one at a time; it takes no taps.
class AchievementBanner : public Component {
public:
    static constexpr float kShown = 2.6f;  // seconds, its ease in and out included
    explicit AchievementBanner(LocalGameServices& services);
    GameObject* banner = nullptr;
    Text* text = nullptr;
    const char* KindName() const override { return "AchievementBanner"; }

protected:
    void Start() override;
    void Update() override;

private:
    LocalGameServices& services_;
    std::set<std::string> known_;
    std::vector<std::string> waiting_;
    double hideAt_ = 0.0;
};

// "2025-03-14T09:26:53Z" as the screen shows it: "14 Mar 2025", or "14 Mart 2025" in
// Turkish. A time that is not of that form is shown as it is.
std::string UnlockDate(const std::string& utc, bool turkish);

// Adds the screen to the boot scene, where it outlives every other scene.
void AddAchievementsScreen(Scene& boot, LocalGameServices& services);

}  // namespace lt
