// The tutorials of the level screen, built by the level-screen template onto the levels
// whose file names one ("tutorial" in docs/levels.md). A tutorial talks about the screen's
// own pictures, so the template hands it the parts it shows, points at or puts aside.
#pragma once

#include "levels/level_data.h"

namespace lt {

class Camera;
class GameObject;
class Image;
class Scene;
class Slider;
class Transform;

struct LevelScreenParts {
    Transform* ui = nullptr;            // the interface's root
    Image* preview = nullptr;           // the shape's preview
    Image* whiteShare = nullptr;        // the share bar's two fills
    Image* blackShare = nullptr;
    Slider* whiteMeter = nullptr;       // the two progress rings
    Slider* blackMeter = nullptr;
    Image* whiteDotsLeft = nullptr;     // the remaining-dots previews (turn-based levels)
    Image* blackDotsLeft = nullptr;
    GameObject* turnCaption = nullptr;  // whose turn it is: put aside while a tutorial talks
    const Camera* camera = nullptr;     // the level's camera, as the preview was drawn with it
};

// Builds the level's tutorial, if its file names one. Call it after the interface's
// pictures and before the panels, which must draw over it. The backdrop goes behind the
// preview and the spots, so that the shape and the interface stay in sight on the grey.
void BuildTutorial(Scene& scene, const LevelData& level, const LevelScreenParts& parts);

}  // namespace lt
