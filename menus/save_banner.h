// The banner that tells the player their progress could not be saved, and that it is saved
// again once a write works: a small card at the top of whichever scene is up, fading in and
// out on its own after a few seconds. It never takes a tap.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/kept_file.h"

namespace lt {

class GameObject;
class Image;
class Scene;
class Text;

class SaveBanner : public Component {
public:
    // The banner's overlay and its parts, made by AddSaveBanner.
    GameObject* banner = nullptr;
    Image* mark = nullptr;
    Text* headline = nullptr;  // "Progress could not be saved:"
    Text* reason = nullptr;    // "no space left"; empty for the news that saving works again
    float showFor = 4.0f;  // seconds from the start of the fade in to the end of the fade out

    const char* KindName() const override { return "SaveBanner"; }

    bool Showing() const { return showing_; }
    // The banner's words in one line: "Progress could not be saved: no space left".
    const std::string& Message() const { return message_; }

    // The words of the banner, in English or Turkish.
    static std::string FailureHeadline(bool turkish);
    static std::string FailureReason(SaveProblem problem, bool turkish);
    static std::string SavedAgainText(bool turkish);

protected:
    void Update() override;

private:
    void Show(const std::string& headline, const std::string& reason, bool failure);

    bool failing_ = false;  // the player was told that saving fails, and not yet that it works
    bool showing_ = false;
    double shownAt_ = 0.0;
    std::string message_;
};

// Adds the banner to the boot scene, whose overlays lie over every scene.
void AddSaveBanner(Scene& boot);

}  // namespace lt
