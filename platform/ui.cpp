/*
 * Turns taps, drags and the wheel into calls on widgets, fits widgets to the screen's edges, plays
 * animation clips and builds widgets from code. Hit tests walk the object tree in drawing order
 * and let the last hit win, so what is seen on top is what gets touched. A TapRouter serves its
 * own scene: a press records the ids of a button and of the scroll views under it, later frames
 * look those ids up again, and the press ends as a click, a refusal or a drag. Anchors and clips
 * both remember a base pose once and work from it, so repeated runs do not add up.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/audio_source.h"
#include "platform/engine.h"
#include "platform/scroll_view.h"

namespace lt {

Color SpriteRenderer::EffectiveColor() const {
    if (!sharedMaterial) return color;
    const Color m = sharedMaterial->color;
    return {color.r * m.r, color.g * m.g, color.b * m.b, color.a * m.a};
}

float FadeAlpha::At(double now) const {
    // Tested first, so that a fade of no length gives its target and never reaches the division. A
    // fade from 1 to 0 over 0.5 seconds that began at 10.0 gives 0.8 at 10.1.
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
    // Read before the other fields change, since At works from them: a fade that interrupts
    // another goes on from the alpha shown now instead of jumping.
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
    // An empty or reversed range reads as 0 rather than dividing by it. From 1 to 5, a value of 2
    // gives 0.25.
    if (span <= 0.0f) return 0.0f;
    return std::clamp((value - minValue) / span, 0.0f, 1.0f);
}

void Button::Refuse() {
    // Whether the button is interactable is not tested here; TapRouter::Update does that before it
    // calls.
    if (target == nullptr || refusedOperation.empty()) return;
    GetEngine().Trace("button", (label.empty() ? operation : label) + " (refused)");
    target->CallOperation(refusedOperation, refusedArgument);
}

void Button::Click() {
    // Without an operation of its own the button does nothing, and the further calls in alsoCalls
    // are not made either.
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

ScreenRect ScreenRectOf(const Transform& transform, Vec2 size, const ScreenFit& fit) {
    // Layout positions count from the screen's centre with y up, the result from the top left with
    // y down. On an 800 by 600 screen at scale 2, a 40 by 20 widget at (50, 100) gets centre (500,
    // 100) and half size (40, 20). A negative scale mirrors a widget, so its size is taken without
    // the sign.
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
    // The laid-out place and size are taken on the first call only; every later call starts from
    // them, so a new fit replaces the old shift instead of adding to it. The base size comes from
    // the first of image, button and view that the object has.
    if (!based_) {
        based_ = true;
        basePosition_ = t.localPosition;
        baseSize_ = image != nullptr ? image->size : button != nullptr ? button->size : view != nullptr ? view->size : Vec2{};
    }
    const float up = fit.TopShift();
    const float down = fit.BottomShift();
    // What anchors around it have moved it already.
    float around = 0.0f;
    // Moved() is what the outer anchor's latest Apply gave, so outer anchors have to be applied
    // before the ones inside them.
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
            // Fill and widen only ever enlarge: a widget laid out larger than the design keeps its
            // own size.
            size = {std::max(baseSize_.x, design.x + 2.0f), std::max(baseSize_.y, design.y + 2.0f)};
            break;
        case ScreenEdge::Stretch:
            // With 30 up and 10 down the height grows by 40 and the centre rises by 10, which puts
            // the top edge 30 higher and the bottom edge 10 lower.
            size.y += up + down;
            dy = (up - down) * 0.5f;
            break;
    }
    if (widen) size.x = std::max(baseSize_.x, design.x + 2.0f);
    // Inside a band that has already moved up by 30, a child on the same edge gets 30 - 30 = 0 and
    // simply rides along with its parent.
    moved_ = dy - around;
    t.localPosition = {basePosition_.x, basePosition_.y + moved_, basePosition_.z};
    if (edge == ScreenEdge::Fill || edge == ScreenEdge::Stretch || widen) {
        if (image != nullptr) image->size = size;
        if (button != nullptr) button->size = size;
        if (view != nullptr) {
            // A list keeps showing what it showed from its top edge as it grows.
            if (view->vertical && view->content != nullptr) {
                // Half the growth, because the view grows about its centre and its top edge moves
                // by half. This has to come before the view's size is replaced; when the size is
                // unchanged the difference is 0 and the scrolled position stays.
                view->content->localPosition.y += (size.y - view->size.y) * 0.5f;
            }
            view->size = size;
        }
    }
}

ScreenAnchor& AnchorTo(GameObject& object, ScreenEdge edge) {
    ScreenAnchor& anchor = object.AddComponent<ScreenAnchor>();
    anchor.edge = edge;
    anchor.Apply(object.GetEngine().Fit());
    return anchor;
}

float GroupAlpha(const Transform& transform) {
    float alpha = 1.0f;
    // Starts at the object itself and goes up to the root, multiplying: a panel at 0.5 inside
    // another at 0.5 gives 0.25. A disabled panel leaves the alpha as it is.
    for (const Transform* t = &transform; t != nullptr; t = t->Parent()) {
        if (const Panel* p = t->Object().GetComponent<Panel>(); p != nullptr && p->Enabled()) alpha *= p->alpha;
    }
    return alpha;
}

namespace {

// The last live overlay that takes taps, in scene order, or null.
const Transform* TapTakingOverlay(const Engine& engine) {
    const Transform* found = nullptr;
    auto scene = [&](const Scene& s) {
        // Only root objects are looked at, so a panel marked as overlay deeper in the tree does
        // not count here.
        for (const GameObject* root : s.RootObjects()) {
            const Panel* p = root->GetComponent<Panel>();
            if (p != nullptr && p->overlay && p->blocksTaps && p->IsLive()) found = &root->GetTransform();
        }
    };
    for (int i = 0; i < engine.SceneCount(); ++i) scene(engine.SceneAt(i));
    // Walked last, as the renderer does, so an overlay kept alive across scenes wins over those of
    // the other scenes.
    scene(engine.KeepAliveScene());
    return found;
}

// A live scroll view that clips, on this object, and does not hold the point: nothing of
// its content can be touched there.
bool ClippedAway(const GameObject& o, Vec2 screen) {
    const ScrollView* view = o.GetComponent<ScrollView>();
    return view != nullptr && view->IsLive() && view->clip && !view->ViewRect().Contains(screen);
}

// The topmost live button under the point, or null; `blocked` says whether something that
// takes taps lies under it.
Button* ButtonUnder(const Engine& engine, Vec2 screen, bool& blocked, const Scene* only, Button** top = nullptr) {
    blocked = false;
    Button* found = nullptr;
    Button* topmost = nullptr;
    // Hands `topmost` to the caller on whichever return is taken. It holds a reference, so the
    // value written is the one at the end of the walk, and it must be declared after `topmost` to
    // be destroyed before it.
    struct Give {
        Button** out;
        Button*& value;
        ~Give() {
            if (out != nullptr) *out = value;
        }
    } give{top, topmost};
    // Depth first, an object before its children, as the tree is drawn; each hit overwrites the
    // one before. An inactive object, or a clipping view that does not hold the point, ends the
    // walk for its whole branch.
    auto visit = [&](auto&& self, const Transform& t) -> void {
        const GameObject& o = t.Object();
        if (!o.ActiveInHierarchy() || ClippedAway(o, screen)) return;
        for (const auto& c : o.Components()) {
            if (!c->IsLive()) continue;
            if (auto* b = dynamic_cast<Button*>(c.get())) {
                if (ScreenRectOf(t, b->size, engine.Fit()).Contains(screen)) {
                    // A button that is not interactable still covers what lies beneath it: `found`
                    // becomes null while `topmost` names it, which is how a refused tap is told
                    // from a tap on nothing.
                    found = b->interactable ? b : nullptr;  // later in the hierarchy is drawn on top
                    topmost = b;
                    blocked = true;
                }
            } else if (auto* img = dynamic_cast<Image*>(c.get())) {
                if (img->blocksTaps && ScreenRectOf(t, img->size, engine.Fit()).Contains(screen)) {
                    found = nullptr;
                    topmost = nullptr;
                    blocked = true;
                }
            } else if (auto* panel = dynamic_cast<Panel*>(c.get())) {
                // No rectangle is tested: such a panel takes taps over the whole screen, and only
                // what is visited after it can still be found.
                if (panel->blocksTaps) {
                    found = nullptr;
                    topmost = nullptr;
                    blocked = true;
                }
            }
        }
        for (const Transform* child : t.Children()) self(self, *child);
    };
    auto scene = [&](const Scene& s) {
        for (const GameObject* root : s.RootObjects()) visit(visit, root->GetTransform());
    };
    if (const Transform* overlay = TapTakingOverlay(engine)) {
        // Only the overlay's own buttons, and only through its own scene's router.
        if (only != nullptr && only != &overlay->Object().GetScene()) {
            blocked = true;
            return nullptr;
        }
        visit(visit, *overlay);
        blocked = true;
        return found;
    }
    if (only != nullptr) {
        scene(*only);
        return found;
    }
    for (int i = 0; i < engine.SceneCount(); ++i) scene(engine.SceneAt(i));
    scene(engine.KeepAliveScene());
    return found;
}

}  // namespace

bool TapRouter::OverInterface(const Engine& engine, Vec2 screen) {
    bool blocked = false;
    // A null scene means all scenes are searched, not just one router's own.
    ButtonUnder(engine, screen, blocked, nullptr);
    return blocked;
}

bool TapRouter::InsideClips(const Transform& transform, Vec2 screen) {
    // Begins at the parent, so a clip on the object itself is not asked about, only those around
    // it.
    for (const Transform* t = transform.Parent(); t != nullptr; t = t->Parent()) {
        if (ClippedAway(t->Object(), screen)) return false;
    }
    return true;
}

std::vector<ScrollView*> TapRouter::ViewsUnder(const Engine& engine, Vec2 screen, const Scene& scene) {
    // As a tap would find it: of the views, buttons and things that take taps under the point,
    // the last in drawing order is on top, and the drag goes to the views around it.
    std::vector<ScrollView*> path;
    std::vector<ScrollView*> found;
    const ScreenFit screenSize = engine.Fit();
    auto visit = [&](auto&& self, const Transform& t) -> void {
        const GameObject& o = t.Object();
        if (!o.ActiveInHierarchy() || ClippedAway(o, screen)) return;
        ScrollView* own = o.GetComponent<ScrollView>();
        if (own != nullptr && !own->IsLive()) own = nullptr;
        // `path` holds the live views from the root down to this object. The matching pop comes
        // after the children, and the early return above leaves before the push, so the two stay
        // paired.
        if (own != nullptr) path.push_back(own);
        bool hit = own != nullptr && own->ViewRect().Contains(screen);
        for (const auto& c : o.Components()) {
            if (!c->IsLive()) continue;
            if (const auto* b = dynamic_cast<const Button*>(c.get())) {
                hit |= ScreenRectOf(t, b->size, screenSize).Contains(screen);
            } else if (const auto* img = dynamic_cast<const Image*>(c.get())) {
                hit |= img->blocksTaps && ScreenRectOf(t, img->size, screenSize).Contains(screen);
            } else if (const auto* panel = dynamic_cast<const Panel*>(c.get())) {
                hit |= panel->blocksTaps;
            }
        }
        // A copy of the whole path, outermost view first, which is why callers read the result
        // backwards to get the innermost. A button lying over a list but not inside it copies a
        // path without that list, so the list does not scroll through it.
        if (hit) found = path;
        for (const Transform* child : t.Children()) self(self, *child);
        if (own != nullptr) path.pop_back();
    };
    if (const Transform* overlay = TapTakingOverlay(engine)) {
        if (&overlay->Object().GetScene() != &scene) return {};
        visit(visit, *overlay);
        return found;
    }
    for (const GameObject* root : scene.RootObjects()) visit(visit, root->GetTransform());
    return found;
}

namespace {

ScrollView* FindView(const Scene& scene, uint64_t objectId) {
    if (objectId == 0) return nullptr;
    for (const auto& o : scene.Objects()) {
        if (o->Id() != objectId) continue;
        ScrollView* view = o->GetComponent<ScrollView>();
        // A view that is there but not live counts as gone.
        return view != nullptr && view->IsLive() ? view : nullptr;
    }
    return nullptr;
}

// Every drag handler of the view's object, in component order.
template <class F>
void ForEachDragHandler(ScrollView& view, F&& f) {
    for (const auto& c : view.Object().Components()) {
        if (auto* h = dynamic_cast<DragHandler*>(c.get()); h != nullptr && c->IsLive()) f(*h);
    }
}

}  // namespace

ScrollView* TapRouter::DragTarget() const { return FindView(Object().GetScene(), dragView_); }

void TapRouter::EndDrag(Vec2 at) {
    // If the view has gone or is no longer live, nobody is told and the drag is just forgotten.
    if (ScrollView* view = DragTarget()) {
        const PointerDrag drag{pressAt_, at, at - lastAt_};
        ForEachDragHandler(*view, [&](DragHandler& h) { h.OnEndDrag(drag); });
    }
    dragView_ = 0;
}

void TapRouter::OnDisable() {
    // The handlers get their end of drag even when the router is switched off in mid-drag.
    // Clearing the rest keeps a release that arrives after enabling again from clicking an old
    // button.
    if (dragView_ != 0) EndDrag(lastAt_);
    pressPending_ = false;
    SetPressed(pressed_, false);
    pressed_ = 0;
    refused_ = 0;
}

// The button is found by its id among the scene's objects: it may have gone meanwhile.
void TapRouter::SetPressed(uint64_t id, bool pressed) {
    if (id == 0) return;
    for (const auto& o : Object().GetScene().Objects()) {
        for (const auto& c : o->Components()) {
            if (c->Id() != id) continue;
            if (auto* b = dynamic_cast<Button*>(c.get())) b->SetPressed(pressed);
            return;
        }
    }
}

void TapRouter::Update() {
    const Input& input = GetEngine().GetInput();
    const Scene& own = Object().GetScene();
    bool blocked = false;
    // Press, movement and release are handled in this order within one frame, so a tap whose press
    // and release arrive together still clicks.
    if (input.pointerDown) {
        if (dragView_ != 0) EndDrag(lastAt_);  // a press without the release before it
        SetPressed(pressed_, false);
        Button* top = nullptr;
        const Button* b = ButtonUnder(GetEngine(), input.pointerPosition, blocked, &own, &top);
        // Ids are kept rather than pointers, because objects can be destroyed between the press
        // and the release.
        pressed_ = b != nullptr ? b->Id() : 0;
        // Set only when no button could be pressed, so one press never leaves both pressed_ and
        // refused_ set.
        refused_ = b == nullptr && top != nullptr && !top->refusedOperation.empty() ? top->Id() : 0;
        SetPressed(pressed_, true);
        pressAt_ = lastAt_ = input.pointerPosition;
        pressViews_.clear();
        for (const ScrollView* v : ViewsUnder(GetEngine(), input.pointerPosition, own)) pressViews_.push_back(v->Object().Id());
        pressPending_ = !pressViews_.empty();
    }

    // The finger's movement first, then its release, as they happened.
    const Vec2 at = input.pointerPosition;
    const bool moving = input.pointerHeld || input.pointerUp;
    // Below the threshold the press can still become a click. If the finger is released in the
    // very frame that crosses it, the drag begins here and ends further down, and no click
    // follows.
    if (moving && pressPending_ && !input.pointerDown && Length(at - pressAt_) >= kDragThreshold) {
        pressPending_ = false;
        // The innermost view that scrolls along the drag's main direction takes it; failing
        // that, the innermost view.
        const Vec2 moved = at - pressAt_;
        const bool sideways = std::fabs(moved.x) > std::fabs(moved.y);
        ScrollView* chosen = nullptr;
        // Read from the back, innermost first. A movement of (12, -5) is sideways, so a vertical
        // list inside a view that scrolls horizontally is passed over and the outer view takes the
        // drag.
        for (auto id = pressViews_.rbegin(); id != pressViews_.rend() && chosen == nullptr; ++id) {
            ScrollView* v = FindView(own, *id);
            if (v != nullptr && (sideways ? v->ScrollsHorizontally() : v->ScrollsVertically())) chosen = v;
        }
        for (auto id = pressViews_.rbegin(); id != pressViews_.rend() && chosen == nullptr; ++id) chosen = FindView(own, *id);
        if (chosen != nullptr) {
            dragView_ = chosen->Object().Id();
            SetPressed(pressed_, false);
            pressed_ = 0;  // a drag is not a tap
            refused_ = 0;
            // lastAt_ is still the place of the press, so this first step holds the whole movement
            // so far and the content catches up with the finger.
            const PointerDrag drag{pressAt_, at, at - lastAt_};
            // All handlers hear of the beginning before any of them gets a movement.
            ForEachDragHandler(*chosen, [&](DragHandler& h) { h.OnBeginDrag(drag); });
            ForEachDragHandler(*chosen, [&](DragHandler& h) { h.OnDrag(drag); });
            lastAt_ = at;
        }
    } else if (moving && dragView_ != 0 && !(at == lastAt_)) {
        if (ScrollView* view = DragTarget()) {
            const PointerDrag drag{pressAt_, at, at - lastAt_};
            ForEachDragHandler(*view, [&](DragHandler& h) { h.OnDrag(drag); });
        } else {
            dragView_ = 0;  // the view went away under the finger
        }
        lastAt_ = at;
    }

    // The pressed look follows the finger: off the button it goes, back on it comes again.
    if (pressed_ != 0 && input.pointerHeld && !input.pointerDown && !input.pointerUp) {
        const Button* b = ButtonUnder(GetEngine(), at, blocked, &own);
        SetPressed(pressed_, b != nullptr && b->Id() == pressed_);
    }

    if (input.pointerUp) {
        pressPending_ = false;
        if (dragView_ != 0) EndDrag(at);
        SetPressed(pressed_, false);
        if (pressed_ != 0) {
            // Looked up again at the point of release: sliding off the button cancels the tap, and
            // so does something that has come to lie over it.
            Button* b = ButtonUnder(GetEngine(), at, blocked, &own);
            const bool same = b != nullptr && b->Id() == pressed_;
            // Cleared before the click runs, so that whatever the click sets off finds no press
            // still pending.
            pressed_ = 0;
            if (same) {
                if (clickSound != nullptr) clickSound->Play();
                b->Click();
            }
        }
        if (refused_ != 0) {
            Button* top = nullptr;
            ButtonUnder(GetEngine(), at, blocked, &own, &top);
            // A button that has become interactable since the press is neither refused nor
            // clicked; that takes a new press.
            const bool same = top != nullptr && top->Id() == refused_ && !top->interactable;
            refused_ = 0;
            if (same) top->Refuse();
        }
    }

    if (input.wheel != 0.0f) {
        const std::vector<ScrollView*> views = ViewsUnder(GetEngine(), at, own);
        // The innermost view that scrolls vertically gets the wheel, and only that one; views that
        // scroll only sideways are passed over.
        for (auto v = views.rbegin(); v != views.rend(); ++v) {
            if ((*v)->ScrollsVertically()) {
                (*v)->OnScroll(input.wheel);
                break;
            }
        }
    }
}

void EnsureTapRouter(Scene& scene) {
    // Makes calling this again harmless: a scene that has a router keeps it and gets no second
    // one, which would answer each tap twice.
    for (const auto& o : scene.Objects()) {
        if (o->GetComponent<TapRouter>() != nullptr) return;
    }
    scene.CreateObject("TapRouter").AddComponent<TapRouter>();
}

// --- animation ---------------------------------------------------------------------------

float Evaluate(const AnimationTrack& track, float time) {
    const auto& k = track.keys;
    if (k.empty()) return 0.0f;
    // Outside the keys the nearest end's value holds, which leaves the loop only times between two
    // keys. Keys are taken to be in order of time: with (0, 0) and (0.2, 1), time 0.05 gives 0.25.
    if (time <= k.front().time) return k.front().value;
    if (time >= k.back().time) return k.back().value;
    for (size_t i = 1; i < k.size(); ++i) {
        if (time <= k[i].time) {
            const float span = k[i].time - k[i - 1].time;
            const float t = span > 0.0f ? (time - k[i - 1].time) / span : 1.0f;
            return k[i - 1].value + (k[i].value - k[i - 1].value) * t;
        }
    }
    return k.back().value;
}

void AnimationPlayer::Awake() {
    const Transform& t = GetTransform();
    // Tracks are applied on top of this pose. It is read once, so an object moved by other code
    // later is put back around this place by a position track.
    basePosition_ = t.localPosition;
    baseScale_ = t.localScale;
    baseRotation_ = t.localRotation;
}

void AnimationPlayer::OnEnable() {
    if (playOnEnable) Play();
}

void AnimationPlayer::Play() {
    playing_ = true;
    time_ = 0.0f;
    // Puts the first key's values on the object at once, without waiting for the next Update.
    Apply(0.0f);
}

// Leaves the object as the last applied time set it; the base pose is not restored.
void AnimationPlayer::Stop() { playing_ = false; }

void AnimationPlayer::Update() {
    if (!playing_) return;
    time_ += GetEngine().GetTime().deltaTime;
    if (time_ >= clip.length) {
        // A loop carries the overshoot over: 0.6 in a clip of 0.5 goes on at 0.1. A clip without
        // length cannot loop, since fmod by 0 gives no number, so it ends at once.
        if (clip.loop && clip.length > 0.0f) {
            time_ = std::fmod(time_, clip.length);
        } else {
            // Set to exactly the length, so the Apply below lands on the end of the clip however
            // long the last frame was.
            time_ = clip.length;
            playing_ = false;
        }
    }
    Apply(time_);
}

void AnimationPlayer::Apply(float t) {
    Transform& tr = GetTransform();
    // Scale values multiply the base, position and rotation values are added to it, and fill and
    // alpha replace what was there. Tracks run in order, so the later of two on one property wins.
    for (const AnimationTrack& track : clip.tracks) {
        const float v = Evaluate(track, t);
        switch (track.property) {
            case AnimatedProperty::Scale:
                tr.localScale = {baseScale_.x * v, baseScale_.y * v, baseScale_.z};
                break;
            case AnimatedProperty::ScaleX: tr.localScale.x = baseScale_.x * v; break;
            case AnimatedProperty::ScaleY: tr.localScale.y = baseScale_.y * v; break;
            case AnimatedProperty::PositionX: tr.localPosition.x = basePosition_.x + v; break;
            case AnimatedProperty::PositionY: tr.localPosition.y = basePosition_.y + v; break;
            case AnimatedProperty::Rotation: tr.localRotation = baseRotation_ + v; break;
            case AnimatedProperty::Fill:
                if (auto* img = Object().GetComponent<Image>()) img->fillAmount = std::clamp(v, 0.0f, 1.0f);
                break;
            case AnimatedProperty::Alpha: {
                GameObject& o = Object();
                // Only the first kind found is changed. A panel comes first because its alpha
                // fades everything under it, not just one widget.
                if (auto* p = o.GetComponent<Panel>()) {
                    p->alpha = v;
                } else if (auto* img = o.GetComponent<Image>()) {
                    img->color.a = v;
                } else if (auto* text = o.GetComponent<Text>()) {
                    text->color.a = v;
                } else if (auto* sprite = o.GetComponent<SpriteRenderer>()) {
                    sprite->color.a = v;
                }
                break;
            }
        }
    }
}

}  // namespace lt

namespace lt {

GameObject& UiMaker::Ui(const std::string& name, Transform* parent, Vec2 at) const {
    GameObject& o = scene.CreateObject(name, parent);
    o.layer = layer;
    o.GetTransform().localPosition = {at.x, at.y, 0.0f};
    return o;
}

Transform* UiMaker::Band(const std::string& name, Transform* parent, ScreenEdge edge) const {
    GameObject& o = Ui(name, parent, {});
    // The band has no widget of its own, so only its place changes. Children placed under it move
    // along, and an anchor on one of them subtracts the band's shift.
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
    // Made without a parent, because overlays are looked for among the root objects only.
    GameObject& root = scene.CreateObject(name);
    root.layer = layer;
    Panel& panel = root.AddComponent<Panel>();
    panel.overlay = true;
    panel.blocksTaps = true;
    AnimationPlayer& fade = root.AddComponent<AnimationPlayer>();
    fade.clip.name = fadeName;
    fade.clip.length = fadeIn;
    // The alpha track acts on the panel added above, so the whole overlay fades in together, from
    // 0 to 1 over `fadeIn` seconds.
    fade.clip.tracks = {{AnimatedProperty::Alpha, {{0.0f, 0.0f}, {fadeIn, 1.0f}}}};
    return root;
}

}  // namespace lt
