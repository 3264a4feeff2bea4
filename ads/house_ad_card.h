// The house interstitial as the player sees it: a full-screen card of ours over the
// level-complete panel, with a tip about the game or the next pack. A shown ad waits for
// its moment (the ad manager's cover, which the level frees once its win has been seen
// and heard); a moment that passes puts the ad back unseen. The close control appears
// after a moment; the back key closes the card at any time and is used up there. While
// the card is up, taps reach only the card; the game clock runs on. Tips come in turn,
// and the last one shown is stored ("AdTip"), so the same tip never comes twice in a row,
// not even across two runs of the game.
#pragma once

#include <vector>

#include "platform/component.h"

namespace lt {

class Button;
class GameObject;
class HouseAds;
class Image;
class Scene;
class Text;

class HouseAdCard : public Component {
public:
    explicit HouseAdCard(HouseAds& ads);

    // The card's overlay and its parts, made by AddAdObjects.
    GameObject* card = nullptr;
    Text* header = nullptr;
    Text* title = nullptr;
    Text* body = nullptr;
    Image* picture = nullptr;
    Text* hint = nullptr;
    Button* closeButton = nullptr;
    float closeDelay = 2.0f;  // seconds before the close control appears

    const char* KindName() const override { return "HouseAdCard"; }

    bool IsOpen() const { return open_; }
    void Close();

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void AwaitMoment();
    void Open();
    void Hide();
    void ShowHint(int secondsLeft);

    HouseAds& ads_;
    bool open_ = false;
    bool turkish_ = false;  // the language of the card open, read when it opens
    double openedAt_ = 0.0;
    int shownSeconds_ = -1;
};

// Adds the boot scene's advertising objects: first the ad manager (it must sit on the
// scene's first root object, where the levels look for it), then, for the house
// interstitial, its card. Call it before anything else is made in the boot scene.
void AddAdObjects(Scene& boot, HouseAds* house);

}  // namespace lt
