// Drawing of the widgets and shapes. Filled in with the drawing layer.
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/trail.h"
#include "platform/ui.h"

namespace lt {

Vec2 DrawContext::WorldToScreen(Vec2 world) const { return camera != nullptr ? camera->WorldToScreen(world) : world; }

float DrawContext::WorldToPixels(float worldLength) const {
    const float k = camera != nullptr ? camera->WorldPerPixel() : 1.0f;
    return k > 0.0f ? worldLength / k : worldLength;
}

void SpriteRenderer::Draw(Canvas&, const DrawContext&) const {}
void Image::Draw(Canvas&, const DrawContext&) const {}
void Text::Draw(Canvas&, const DrawContext&) const {}
void Slider::Draw(Canvas&, const DrawContext&) const {}
void Button::Draw(Canvas&, const DrawContext&) const {}
void AnimatedTrail::Draw(Canvas&, const DrawContext&) const {}
void Renderer::Draw(const Engine&, Canvas&) {}

}  // namespace lt
