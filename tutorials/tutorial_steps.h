// What the tutorials do to the level screen, one small step at a time. Every step takes
// what the scene gave it and does nothing where the scene left a gap, so a level screen
// without one of the pictures still shows the rest of its tutorial.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace lt {

class Component;
class Engine;
class GameObject;
class Graphic;
class Image;
class Slider;
class Text;

namespace tutorial {

// The reason the tutorials hold the one mute while they talk over the board.
inline constexpr const char* kSilence = "tutorial";

// The grey a tutorial lays over the board.
inline const Color kBackdrop = Color::FromBytes(141, 141, 141);

Image* At(const std::vector<Image*>& images, size_t index);
GameObject* At(const std::vector<GameObject*>& objects, size_t index);

void Show(GameObject* object);
void Hide(GameObject* object);
bool Shown(const GameObject* object);
void SetAlpha(Graphic* graphic, float alpha);
void Fade(Graphic* graphic, float alpha, float seconds);
void SetText(Text* text, std::string_view words);
void SetColor(Image* image, Color color);
// The backdrop's object comes up in the tutorial's grey.
void RaiseBackdrop(Image* backdrop);
// It goes, and is left as the scene made it, in white, for a later tutorial.
void LowerBackdrop(Image* backdrop);
float FillOf(const Image* image);
void SetFill(Image* image, float amount);
float ValueOf(const Slider* slider);
void SetValue(Slider* slider, float value);

// The tutorial's hold on the one mute; released by whoever ends it, at the latest when the
// level is left.
class Hush {
public:
    void Hold(Engine& engine);
    void Release(Engine& engine);
    bool Held() const { return held_; }

private:
    bool held_ = false;
};

// True when the level's round is already running (the current score manager says so).
bool RoundStarted();

}  // namespace tutorial
}  // namespace lt
