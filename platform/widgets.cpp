#include "platform/widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/clips.h"
#include "platform/engine.h"
#include "platform/world_sprites.h"

namespace lt {

Color SpriteRenderer::EffectiveColor() const {
    if (!sharedMaterial) return color;
    const Color m = sharedMaterial->color;
    return {color.r * m.r, color.g * m.g, color.b * m.b, color.a * m.a};
}

float FadeAlpha::At(double now) const {
    if (seconds_ <= 0.0f || now >= start_ + seconds_) return to_;
    if (now <= start_) return from_;
    const float t = static_cast<float>((now - start_) / seconds_);
    return from_ + (to_ - from_) * t;
}

void FadeAlpha::Set(float alpha) {
    from_ = alpha;
    to_ = alpha;
    seconds_ = 0.0f;
}

void FadeAlpha::FadeTo(float target, float seconds, double now) {
    from_ = At(now);
    to_ = target;
    start_ = now;
    seconds_ = seconds;
}

float Graphic::Alpha() const { return alpha_.At(GetEngine().GetTime().time); }

void Graphic::CrossFadeAlpha(float target, float seconds) {
    alpha_.FadeTo(target, seconds, GetEngine().GetTime().time);
}

float Slider::Normalized() const {
    const float span = maxValue - minValue;
    if (span <= 0.0f) return 0.0f;
    return std::clamp((value - minValue) / span, 0.0f, 1.0f);
}

void Button::Click() {
    if (!interactable || target == nullptr || operation.empty()) return;
    GetEngine().Trace("button", label.empty() ? operation : label);
    target->CallOperation(operation, argument);
    for (const ButtonCall& call : alsoCalls) {
        if (call.target != nullptr && !call.operation.empty()) call.target->CallOperation(call.operation, call.argument);
    }
}

bool ScreenRect::Contains(Vec2 p) const {
    return std::fabs(p.x - center.x) <= halfSize.x && std::fabs(p.y - center.y) <= halfSize.y;
}

ScreenRect ScreenRectOf(const Transform& transform, Vec2 size, Vec2 screenSize) {
    const Vec3 ui = transform.Position();
    const Vec2 scale = transform.LossyScale();
    return {{screenSize.x * 0.5f + ui.x, screenSize.y * 0.5f - ui.y},
            {std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f}};
}

float GroupAlpha(const Transform& transform) {
    float alpha = 1.0f;
    for (const Transform* t = &transform; t != nullptr; t = t->Parent()) {
        if (const Panel* p = t->Object().GetComponent<Panel>(); p != nullptr && p->Enabled()) alpha *= p->alpha;
    }
    return alpha;
}

GameObject& UiMaker::Ui(const std::string& name, Transform* parent, Vec2 at) const {
    GameObject& o = scene.CreateObject(name, parent);
    o.layer = layer;
    o.GetTransform().localPosition = {at.x, at.y, 0.0f};
    return o;
}

Image& UiMaker::UiImage(const std::string& name, Transform* parent, Vec2 at, Vec2 size, Color color,
                        ShapeKind shape) const {
    Image& img = Ui(name, parent, at).AddComponent<Image>();
    img.size = size;
    img.color = color;
    img.shape = shape;
    return img;
}

Text& UiMaker::UiText(const std::string& name, Transform* parent, Vec2 at, const std::string& text, float size,
                      Color color, bool bold, AlignX align) const {
    Text& t = Ui(name, parent, at).AddComponent<Text>();
    t.text = text;
    t.fontSize = size;
    t.color = color;
    t.bold = bold;
    t.align = align;
    return t;
}

Button& UiMaker::UiButton(const std::string& name, Transform* parent, Vec2 at, Vec2 size, Component* target,
                          const std::string& operation, const std::string& argument) const {
    Button& b = Ui(name, parent, at).AddComponent<Button>();
    b.size = size;
    b.target = target;
    b.operation = operation;
    b.argument = argument;
    return b;
}

GameObject& UiMaker::Overlay(const std::string& name, const std::string& fadeName, float fadeIn) const {
    GameObject& root = scene.CreateObject(name);
    root.layer = layer;
    Panel& panel = root.AddComponent<Panel>();
    panel.overlay = true;
    panel.blocksTaps = true;
    AnimationPlayer& fade = root.AddComponent<AnimationPlayer>();
    fade.clip.name = fadeName;
    fade.clip.length = fadeIn;
    fade.clip.tracks = {{AnimatedProperty::Alpha, {{0.0f, 0.0f}, {fadeIn, 1.0f}}}};
    return root;
}

}  // namespace lt
