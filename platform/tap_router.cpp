#include "platform/tap_router.h"

#include <algorithm>

#include "platform/audio_source.h"
#include "platform/engine.h"
#include "platform/scroll_view.h"
#include "platform/widgets.h"

namespace lt {

namespace {

// The last live overlay that takes taps, in scene order, or null.
const Transform* TapTakingOverlay(const Engine& engine) {
    const Transform* found = nullptr;
    auto scene = [&](const Scene& s) {
        for (const GameObject* root : s.RootObjects()) {
            const Panel* p = root->GetComponent<Panel>();
            if (p != nullptr && p->overlay && p->blocksTaps && !p->closing && p->IsLive()) found = &root->GetTransform();
        }
    };
    for (int i = 0; i < engine.SceneCount(); ++i) scene(engine.SceneAt(i));
    scene(engine.KeepAliveScene());
    return found;
}

// A live scroll view that clips, on this object, and does not hold the point: nothing of
// its content can be touched there.
bool ClippedAway(const GameObject& o, Vec2 screen) {
    const ScrollView* view = o.GetComponent<ScrollView>();
    return view != nullptr && view->IsLive() && view->clip && !view->ViewRect().Contains(screen);
}

// A panel on its way out (CloseMotion): it takes no taps, and nothing of it can be pressed.
bool Closing(const GameObject& o) {
    const Panel* panel = o.GetComponent<Panel>();
    return panel != nullptr && panel->closing;
}

// The topmost live button under the point, or null; `blocked` says whether something that
// takes taps lies under it.
Button* ButtonUnder(const Engine& engine, Vec2 screen, bool& blocked, const Scene* only, Button** top = nullptr) {
    blocked = false;
    Button* found = nullptr;
    Button* topmost = nullptr;
    struct Give {
        Button** out;
        Button*& value;
        ~Give() {
            if (out != nullptr) *out = value;
        }
    } give{top, topmost};
    auto visit = [&](auto&& self, const Transform& t) -> void {
        const GameObject& o = t.Object();
        if (!o.ActiveInHierarchy() || ClippedAway(o, screen) || Closing(o)) return;
        for (const auto& c : o.Components()) {
            if (!c->IsLive()) continue;
            if (auto* b = dynamic_cast<Button*>(c.get())) {
                if (ScreenRectOf(t, b->size, engine.Fit()).Contains(screen)) {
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
    ButtonUnder(engine, screen, blocked, nullptr);
    return blocked;
}

bool TapRouter::InsideClips(const Transform& transform, Vec2 screen) {
    for (const Transform* t = transform.Parent(); t != nullptr; t = t->Parent()) {
        if (ClippedAway(t->Object(), screen)) return false;
    }
    return true;
}

const Button* TapRouter::ButtonAt(const Engine& engine, Vec2 screen) {
    bool blocked = false;
    return ButtonUnder(engine, screen, blocked, nullptr);
}

std::vector<ScrollView*> TapRouter::ViewsUnder(const Engine& engine, Vec2 screen, const Scene& scene) {
    // As a tap would find it: of the views, buttons and things that take taps under the point,
    // the last in drawing order is on top, and the drag goes to the views around it.
    std::vector<ScrollView*> path;
    std::vector<ScrollView*> found;
    const ScreenFit screenSize = engine.Fit();
    auto visit = [&](auto&& self, const Transform& t) -> void {
        const GameObject& o = t.Object();
        if (!o.ActiveInHierarchy() || ClippedAway(o, screen) || Closing(o)) return;
        ScrollView* own = o.GetComponent<ScrollView>();
        if (own != nullptr && !own->IsLive()) own = nullptr;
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
    if (ScrollView* view = DragTarget()) {
        const PointerDrag drag{pressAt_, at, at - lastAt_};
        ForEachDragHandler(*view, [&](DragHandler& h) { h.OnEndDrag(drag); });
    }
    dragView_ = 0;
}

void TapRouter::OnDisable() {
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
    if (input.pointerDown) {
        if (dragView_ != 0) EndDrag(lastAt_);  // a press without the release before it
        SetPressed(pressed_, false);
        Button* top = nullptr;
        const Button* b = ButtonUnder(GetEngine(), input.pointerPosition, blocked, &own, &top);
        pressed_ = b != nullptr ? b->Id() : 0;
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
    if (moving && pressPending_ && !input.pointerDown && Length(at - pressAt_) >= kDragThreshold) {
        pressPending_ = false;
        // The innermost view that scrolls along the drag's main direction takes it; failing
        // that, the innermost view.
        const Vec2 moved = at - pressAt_;
        const bool sideways = std::fabs(moved.x) > std::fabs(moved.y);
        ScrollView* chosen = nullptr;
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
            const PointerDrag drag{pressAt_, at, at - lastAt_};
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
            Button* b = ButtonUnder(GetEngine(), at, blocked, &own);
            const bool same = b != nullptr && b->Id() == pressed_;
            pressed_ = 0;
            if (same) {
                if (clickSound != nullptr) clickSound->Play();
                b->Click();
            }
        }
        if (refused_ != 0) {
            Button* top = nullptr;
            ButtonUnder(GetEngine(), at, blocked, &own, &top);
            const bool same = top != nullptr && top->Id() == refused_ && !top->interactable;
            refused_ = 0;
            if (same) top->Refuse();
        }
    }

    if (input.wheel != 0.0f) {
        const std::vector<ScrollView*> views = ViewsUnder(GetEngine(), at, own);
        for (auto v = views.rbegin(); v != views.rend(); ++v) {
            if ((*v)->ScrollsVertically()) {
                (*v)->OnScroll(input.wheel);
                break;
            }
        }
    }
}

void EnsureTapRouter(Scene& scene) {
    for (const auto& o : scene.Objects()) {
        if (o->GetComponent<TapRouter>() != nullptr) return;
    }
    scene.CreateObject("TapRouter").AddComponent<TapRouter>();
}

}  // namespace lt
