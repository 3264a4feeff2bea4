/*
 * Works out the state and layout of the interface widgets: fading alphas, slider shares, button
 * calls, screen rectangles and places kept to the screen's edges. Fades store only their end
 * values and start time, and are computed from the engine's clock when read. A ScreenAnchor
 * remembers the place and size its object had at the first Apply() and derives later placements
 * from those, allowing for anchors on its parents. UiMaker builds objects on one layer, and its
 * bands are anchored as they are made.
 */
#include "platform/widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/clips.h"
#include "platform/engine.h"
#include "platform/scroll_view.h"
#include "platform/world_sprites.h"

namespace lt {

Color SpriteRenderer::EffectiveColor() const {
    if (!sharedMaterial) return color;
    const Color m = sharedMaterial->color;
    return {color.r * m.r, color.g * m.g, color.b * m.b, color.a * m.a};
}

// Outside the fade it gives the end values, and the test for zero seconds comes before the
// division. A fade from 1 to 0 over 2 seconds, started at 10, gives 0.75 at 10.5.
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
    // Has to come first, because At() reads the fields overwritten below; a fade interrupted
    // halfway goes on from the alpha it had reached.
    from_ = At(now);
    to_ = target;
    start_ = now;
    seconds_ = seconds;
}

float Graphic::Alpha() const { return alpha_.At(GetEngine().GetTime().time); }

void Graphic::CrossFadeAlpha(float target, float seconds) {
    alpha_.FadeTo(target, seconds, GetEngine().GetTime().time);
}

// An empty or reversed range counts as 0, which also avoids dividing by zero. From 0 to 3, a value
// of 1.5 gives 0.5 and a value of 4 gives 1.
float Slider::Normalized() const {
    const float span = maxValue - minValue;
    if (span <= 0.0f) return 0.0f;
    return std::clamp((value - minValue) / span, 0.0f, 1.0f);
}

void Button::Refuse() {
    if (target == nullptr || refusedOperation.empty()) return;
    GetEngine().Trace("button", (label.empty() ? operation : label) + " (refused)");
    target->CallOperation(refusedOperation, refusedArgument);
}

// Without a target and an operation of its own the button does nothing, even when alsoCalls has
// entries. The list is read after the first operation has run, so the operations must neither
// destroy this button nor change the list during the loop.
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

// Turns design pixels from the centre, y up, into screen pixels from the top-left, y down. On a
// 1000 by 2000 screen at scale 2, a widget at (50, 100) has its centre at (600, 800). The absolute
// values keep the half size positive for a mirrored widget.
ScreenRect ScreenRectOf(const Transform& transform, Vec2 size, const ScreenFit& fit) {
    const Vec3 ui = transform.Position();
    const Vec2 scale = transform.LossyScale();
    const float k = fit.Scale();
    return {{fit.size.x * 0.5f + ui.x * k, fit.size.y * 0.5f - ui.y * k},
            {std::fabs(size.x * scale.x) * 0.5f * k, std::fabs(size.y * scale.y) * 0.5f * k}};
}

// --- edges of the screen -------------------------------------------------------------------

void ScreenAnchor::Awake() { Apply(GetEngine().Fit()); }

void ScreenAnchor::Apply(const ScreenFit& fit) {
    Transform& t = Object().GetTransform();
    Image* image = Object().GetComponent<Image>();
    Button* button = Object().GetComponent<Button>();
    ScrollView* view = Object().GetComponent<ScrollView>();
    // Taken once, so that repeated calls do not add up. An object with both an image and a button
    // is based on the image's size, and both get the result.
    if (!based_) {
        based_ = true;
        basePosition_ = t.localPosition;
        baseSize_ = image != nullptr ? image->size : button != nullptr ? button->size : view != nullptr ? view->size : Vec2{};
    }
    const float up = fit.TopShift();
    const float down = fit.BottomShift();
    // What anchors around it have moved it already.
    float around = 0.0f;
    // Parents' moves already carry this object along, so they are subtracted below. Under a parent
    // moved by -40, a Bottom anchor with a shift of 40 moves by 0 itself. Parents therefore need
    // to be applied for the same screen before their children.
    for (const Transform* a = t.Parent(); a != nullptr; a = a->Parent()) {
        if (const ScreenAnchor* other = a->Object().GetComponent<ScreenAnchor>()) around += other->Moved();
    }
    const Vec2 design = fit.Design();
    float dy = 0.0f;
    Vec2 size = baseSize_;
    switch (edge) {
        case ScreenEdge::Top: dy = up; break;
        case ScreenEdge::Bottom: dy = -down; break;
        case ScreenEdge::Fill:
            size = {std::max(baseSize_.x, design.x + 2.0f), std::max(baseSize_.y, design.y + 2.0f)};
            break;
        case ScreenEdge::Stretch:
            // With 60 more above and 40 more below, the height grows by 100 and the centre rises
            // by 10, so the top edge goes up 60 and the bottom edge down 40.
            size.y += up + down;
            dy = (up - down) * 0.5f;
            break;
    }
    if (widen) size.x = std::max(baseSize_.x, design.x + 2.0f);
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // requires. Made 900 wide with a limit of 1400, it is 900, 1200 or 1400 wide on designs of
    // 800, 1200 and 1600. This replaces the width set by `widen`.
    if (widenUpTo > 0.0f) size.x = std::clamp(design.x, baseSize_.x, std::max(baseSize_.x, widenUpTo));
    moved_ = dy - around;
    t.localPosition = {basePosition_.x, basePosition_.y + moved_, basePosition_.z};
    // Other anchors only move the object, so a size set elsewhere stays as it is.
    if (edge == ScreenEdge::Fill || edge == ScreenEdge::Stretch || widen || widenUpTo > 0.0f) {
        if (image != nullptr) image->size = size;
        if (button != nullptr) button->size = size;
        if (view != nullptr) {
            // A list keeps showing what it showed from its top edge as it grows.
            if (view->vertical && view->content != nullptr) {
                // Growing from 800 to 1000 about its centre lifts the view's top edge by 100, and
                // the content rises with it. This needs the old size, so it must come before the
                // assignment below.
                view->content->localPosition.y += (size.y - view->size.y) * 0.5f;
            }
            view->size = size;
        }
    }
}

ScreenAnchor& AnchorTo(GameObject& object, ScreenEdge edge) {
    ScreenAnchor& anchor = object.AddComponent<ScreenAnchor>();
    anchor.edge = edge;
    // The edge is set by now; if the object was already placed for the default edge, this starts
    // again from the stored base.
    anchor.Apply(object.GetEngine().Fit());
    return anchor;
}

// Multiplies the alphas of the enabled panels on the object itself and on its ancestors: two at
// 0.5 give 0.25. A disabled panel counts as 1.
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

Transform* UiMaker::Band(const std::string& name, Transform* parent, ScreenEdge edge) const {
    GameObject& o = Ui(name, parent, {});
    AnchorTo(o, edge);
    return &o.GetTransform();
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

// The button keeps the plain pointer and checks it only for null, so the target must live as long
// as the button can be clicked.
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
    fade.clip.tracks = OpenTracks(fadeIn);
    return root;
}

}  // namespace lt
