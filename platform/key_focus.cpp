#include "platform/key_focus.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/draw.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace lt {

namespace {

// A control's words: its own label, then every text shown on it ("Reduce motion, Off").
std::string Spoken(const Button& b) {
    if (!b.spoken.empty()) return b.spoken;
    std::string said = b.label;
    auto visit = [&](auto&& self, const Transform& t) -> void {
        for (const Transform* child : t.Children()) {
            if (!child->Object().ActiveInHierarchy()) continue;
            if (const Text* text = child->Object().GetComponent<Text>(); text != nullptr && !text->text.empty()) {
                said += (said.empty() ? "" : ", ") + text->text;
            }
            self(self, *child);
        }
    };
    visit(visit, b.GetTransform());
    return said.empty() ? b.Object().Name() : said;
}

bool OnScreen(Vec2 p, Vec2 screen) { return p.x >= 0.0f && p.y >= 0.0f && p.x <= screen.x && p.y <= screen.y; }

}  // namespace

std::vector<FocusItem> FocusItems(const Engine& engine) {
    std::vector<FocusItem> items;
    const Vec2 screen = engine.ScreenSize();
    const Camera* camera = engine.MainCamera();
    ForEachLiveObject(engine, [&](const GameObject& o) {
        for (const auto& c : o.Components()) {
            if (!c->IsLive()) continue;
            if (const auto* b = dynamic_cast<const Button*>(c.get())) {
                if (!b->interactable) continue;
                const ScreenRect r = ScreenRectOf(o.GetTransform(), b->size, screen);
                // Only what a tap at its centre would press: nothing over it, inside its list.
                if (!OnScreen(r.center, screen) || TapRouter::ButtonAt(engine, r.center) != b) continue;
                items.push_back({o.Id(), o.Name(), r.center, r.halfSize, false, Spoken(*b)});
            } else if (const auto* k = dynamic_cast<const KeyTarget*>(c.get())) {
                if (camera == nullptr || (k->reachable && !k->reachable())) continue;
                const Vec3 p = o.GetTransform().Position();
                const Vec2 at = camera->WorldToScreen({p.x, p.y});
                if (!OnScreen(at, screen) || TapRouter::OverInterface(engine, at)) continue;
                const float r = k->radius / std::max(1e-6f, camera->WorldPerPixel());
                items.push_back({o.Id(), o.Name(), at, {r, r}, true, o.Name()});
            }
        }
    });
    // Reading order: rows of the screen from the top, each from the left.
    constexpr float kRow = 40.0f;
    std::stable_sort(items.begin(), items.end(), [](const FocusItem& a, const FocusItem& b) {
        const float ra = std::floor(a.center.y / kRow);
        const float rb = std::floor(b.center.y / kRow);
        if (ra != rb) return ra < rb;
        return a.center.x < b.center.x;
    });
    return items;
}

void KeyFocus::Step(Engine& engine) {
    Input& input = engine.GetInput();
    // Tab's steps, and the arrows' unless a screen took them.
    int step = input.focusStep;
    if (arrowsTaken_) step -= static_cast<int>(std::lround(input.arrows.x - input.arrows.y));
    arrowsTaken_ = false;
    if (releaseNext_) {
        releaseNext_ = false;
        input.pointerPosition = releaseAt_;
        input.Release();
        return;
    }
    // A finger or the mouse takes over: the ring goes until a key is used again.
    if (input.pointerDown) shown_ = false;
    if (step == 0 && !input.activate) {
        if (shown_) {
            // The focused item may have moved (a list scrolled) or gone.
            const std::vector<FocusItem> items = FocusItems(engine);
            const auto it = std::find_if(items.begin(), items.end(), [&](const FocusItem& i) { return i.id == focused_.id; });
            if (it == items.end()) shown_ = false;
            else focused_ = *it;
        }
        return;
    }
    const std::vector<FocusItem> items = FocusItems(engine);
    if (items.empty()) {
        shown_ = false;
        return;
    }
    auto it = std::find_if(items.begin(), items.end(), [&](const FocusItem& i) { return i.id == focused_.id; });
    const bool had = shown_ && it != items.end();
    if (step != 0) {
        const int n = static_cast<int>(items.size());
        int index = had ? static_cast<int>(it - items.begin()) + step : (step > 0 ? 0 : n - 1);
        index = ((index % n) + n) % n;
        focused_ = items[static_cast<size_t>(index)];
        shown_ = true;
        engine.Announce(focused_.spoken);
        // Keys typed quickly can land in one frame: Tab then Enter presses what Tab reached.
        if (!input.activate) return;
    } else if (!had) {
        // Enter with nothing focused shows where the focus starts.
        focused_ = items.front();
        shown_ = true;
        return;
    }
    if (step == 0) focused_ = *it;
    input.Press(focused_.center);
    releaseNext_ = true;
    releaseAt_ = focused_.center;
}

void KeyFocus::Draw(const Engine& engine, Canvas& canvas) const {
    (void)engine;
    if (!shown_) return;
    constexpr float kGap = 8.0f;
    constexpr float kBand = 7.0f;
    for (int band = 0; band < 2; ++band) {
        const float out = kGap + kBand * (static_cast<float>(band) + 0.5f);
        const Color color = band == 0 ? ringInner : ringColor;
        if (focused_.round) {
            canvas.StrokeCircle(focused_.center, focused_.half.x + out, kBand, color);
            continue;
        }
        const Rect box{focused_.center.x - focused_.half.x - out, focused_.center.y - focused_.half.y - out,
                       (focused_.half.x + out) * 2.0f, (focused_.half.y + out) * 2.0f};
        canvas.StrokeRoundedRect(box, std::min(box.w, box.h) * 0.25f, kBand, color);
    }
}

}  // namespace lt
