/*
 * Small helpers that show, hide, fade, fill and label level-screen widgets. The At lookups turn a
 * missing entry into null, which the setters skip and the readers answer with false or 0, so calls
 * can be chained unchecked. Only Hush keeps state here, pairing its Hold with a later Release.
 */
#include "tutorials/tutorial_steps.h"

#include <string>

#include "platform/engine.h"
#include "platform/object.h"
#include "platform/widgets.h"
#include "scoring/score_manager.h"

namespace lt::tutorial {

// With three images, index 2 gives the last and index 3 gives null.
Image* At(const std::vector<Image*>& images, size_t index) {
    return index < images.size() ? images[index] : nullptr;
}

GameObject* At(const std::vector<GameObject*>& objects, size_t index) {
    return index < objects.size() ? objects[index] : nullptr;
}

void Show(GameObject* object) {
    if (object != nullptr) object->SetActive(true);
}

void Hide(GameObject* object) {
    if (object != nullptr) object->SetActive(false);
}

bool Shown(const GameObject* object) { return object != nullptr && object->ActiveInHierarchy(); }

void SetAlpha(Graphic* graphic, float alpha) {
    if (graphic != nullptr) graphic->SetAlpha(alpha);
}

void Fade(Graphic* graphic, float alpha, float seconds) {
    if (graphic != nullptr) graphic->CrossFadeAlpha(alpha, seconds);
}

void SetText(Text* text, std::string_view words) {
    // Copies the words, so the view need not outlive this call.
    if (text != nullptr) text->text = std::string(words);
}

void SetColor(Image* image, Color color) {
    if (image != nullptr) image->color = color;
}

void RaiseBackdrop(Image* backdrop) {
    if (backdrop == nullptr) return;
    // Coloured before it is activated, so the old colour never shows.
    backdrop->color = kBackdrop;
    backdrop->Object().SetActive(true);
}

void LowerBackdrop(Image* backdrop) {
    if (backdrop == nullptr) return;
    // Hidden first, so the reset to white is not seen.
    backdrop->Object().SetActive(false);
    backdrop->SetAlpha(1.0f);
    backdrop->color = Color{1.0f, 1.0f, 1.0f, 1.0f};
}

// A missing image reads the same as an empty one.
float FillOf(const Image* image) { return image != nullptr ? image->fillAmount : 0.0f; }

void SetFill(Image* image, float amount) {
    if (image != nullptr) image->fillAmount = amount;
}

float ValueOf(const Slider* slider) { return slider != nullptr ? slider->value : 0.0f; }

void SetValue(Slider* slider, float value) {
    if (slider != nullptr) slider->value = value;
}

void Hush::Hold(Engine& engine) {
    engine.GetSilence().Hold(kSilence);
    held_ = true;
}

void Hush::Release(Engine& engine) {
    // A repeated Release, or one without a Hold, stops here and leaves the engine's silence alone.
    if (!held_) return;
    held_ = false;
    engine.GetSilence().Release(kSilence);
}

bool RoundStarted() { return ScoreManager::sm != nullptr && ScoreManager::sm->started; }

}  // namespace lt::tutorial
