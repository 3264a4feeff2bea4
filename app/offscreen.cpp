#include "app/offscreen.h"


#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "app/cli.h"
#include "app/game.h"
#include "app/report.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/dates.h"
#include "platform/draw.h"
#include "platform/engine.h"
#include "platform/game_services.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scroll_view.h"
#include "platform/text.h"
#include "platform/widgets.h"
#include "platform/world_sprites.h"
#include "scoring/score_manager.h"

namespace lt {

namespace {


// Slack in seconds for comparing summed frame times with scripted times, and the least span a
// glide is divided by.
constexpr double kEpsilon = 1e-9;

// Rounded to a whole number of steps; divided, not multiplied, so 24.333 stays 24.333.
double Round(double v, double step) { return std::round(v / step) / std::round(1.0 / step); }
// Rounds to the millisecond but still returns seconds: 1.23456 gives 1.235.
double Ms(double seconds) { return Round(seconds, 0.001); }

// One thing the finger or the back key does in one frame.
struct Action {
    enum class Kind { Press, Move, Release, Back, PressButton, Wheel, FocusNext, FocusPrevious, Activate, Arrow, EditKey } kind;
    double time;
    Vec2 at;
    // Set for PressButton and for the Release that belongs to it, so the pair can be dropped
    // together when no such button is found.
    std::string name;
    float notches = 0.0f;
};

ReportJson RectJson(Vec2 center, Vec2 half) {
    return ReportJson::array({Round(center.x - half.x, 0.1), Round(center.y - half.y, 0.1), Round(half.x * 2.0f, 0.1),
                                Round(half.y * 2.0f, 0.1)});
}

// Returns the first live button on an object of that name, or null. An object with the name but
// without a live button is passed over, and neither `interactable` nor visibility is asked; the
// press entry reports those.
Button* FindButton(const Engine& engine, const std::string& name) {
    Button* found = nullptr;
    ForEachLiveObject(engine, [&](const GameObject& o) {
        if (found != nullptr || o.Name() != name) return;
        if (auto* b = o.GetComponent<Button>(); b != nullptr && b->IsLive()) found = b;
    });
    return found;
}

// What a button says: its own label, or the first text drawn on it.
std::string LabelOf(const Button& b) {
    if (!b.label.empty()) return b.label;
    const Text* text = b.Object().GetComponentInChildren<Text>();
    return text != nullptr ? text->text : std::string();
}

// Addresses the game opens are kept for the report ("opened"), never handed to the system.
class KeptAddresses : public AddressOpener {
public:
    // Does nothing, since the report takes the addresses from the engine's "open" trace events.
    void Open(const std::string& /*address*/) override {}
};

class Recorder {
public:
    Recorder(Engine& engine, Mixer& mixer) : engine_(engine), mixer_(mixer) {}

    void Poll() {
        const double t = Ms(engine_.GetTime().time);
        // Scenes are told apart by themselves, not by name: a level restarted is a new load of
        // the same name, and its load, active and unload are each recorded.
        std::vector<LoadedScene> loaded;
        for (int i = 0; i < engine_.SceneCount(); ++i) loaded.push_back({&engine_.SceneAt(i), engine_.SceneAt(i).Name()});
        for (const LoadedScene& s : loaded_) {
            if (std::find(loaded.begin(), loaded.end(), s) == loaded.end()) Scene(t, "unloaded", s.name);
        }
        for (const LoadedScene& s : loaded) {
            if (std::find(loaded_.begin(), loaded_.end(), s) == loaded_.end()) Scene(t, "loaded", s.name);
        }
        loaded_ = loaded;
        const lt::Scene* active = engine_.ActiveScene();
        if (!activeSeen_ || active != active_) {
            activeSeen_ = true;
            active_ = active;
            Scene(t, "active", active != nullptr ? active->Name() : "");
        }
        if (engine_.GetTime().targetFrameRate != fps_) {
            fps_ = engine_.GetTime().targetFrameRate;
            frameRates_.push_back({{"time", t}, {"fps", fps_}});
        }
        for (const char* group : {"Music", "sfxs"}) {
            float dB = 0.0f;
            mixer_.GetFloat(group, dB);
            const double rounded = Round(dB, 0.01);
            auto& last = group[0] == 'M' ? music_ : sfx_;
            if (!last || *last != rounded) {
                last = rounded;
                mixerLevels_.push_back({{"time", t}, {"group", group}, {"dB", rounded}});
            }
        }
        // Where the keys' focus went: each item it reached, once per arrival.
        const FocusItem* focus = engine_.GetKeyFocus().Focused();
        const std::string focusName = focus != nullptr ? focus->name : "";
        if (focusName != focusName_) {
            focusName_ = focusName;
            if (!focusName.empty()) focuses_.push_back({{"time", t}, {"name", focusName}});
        }
        std::string reasons;
        for (const std::string& r : engine_.GetSilence().Reasons()) reasons += (reasons.empty() ? "" : ",") + r;
        if (!silence_ || *silence_ != reasons) {
            silence_ = reasons;
            silences_.push_back({{"time", t}, {"silent", !reasons.empty()}, {"reasons", reasons}});
        }
    }

    void Scene(double t, const char* event, const std::string& name) {
        scenes_.push_back({{"time", t}, {"event", event}, {"scene", name}});
    }

    ReportJson scenes_ = ReportJson::array();
    ReportJson frameRates_ = ReportJson::array();
    ReportJson mixerLevels_ = ReportJson::array();
    ReportJson silences_ = ReportJson::array();
    ReportJson focuses_ = ReportJson::array();

private:
    Engine& engine_;
    Mixer& mixer_;
    struct LoadedScene {
        const lt::Scene* scene;
        std::string name;
        bool operator==(const LoadedScene&) const = default;
    };
    std::vector<LoadedScene> loaded_;
    const lt::Scene* active_ = nullptr;
    bool activeSeen_ = false;
    int fps_ = -1;
    std::optional<double> music_;
    std::optional<double> sfx_;
    std::optional<std::string> silence_;
    std::string focusName_;
};

// The box of the screen that the rectangle covers, within every clipping view around it.
Rect ShownBox(const Transform& t, const ScreenRect& r, const ScreenFit& fit) {
    const Vec2 screen = fit.size;
    Rect box{r.center.x - r.halfSize.x, r.center.y - r.halfSize.y, r.halfSize.x * 2.0f, r.halfSize.y * 2.0f};
    box = Canvas::Intersection(box, Rect{0.0f, 0.0f, screen.x, screen.y});
    for (const Transform* p = t.Parent(); p != nullptr && box.w > 0.0f && box.h > 0.0f; p = p->Parent()) {
        const ScrollView* view = p->Object().GetComponent<ScrollView>();
        if (view == nullptr || !view->IsLive() || !view->clip) continue;
        const ScreenRect v = ScreenRectOf(*p, view->size, fit);
        box = Canvas::Intersection(box, Rect{v.center.x - v.halfSize.x, v.center.y - v.halfSize.y, v.halfSize.x * 2.0f,
                                             v.halfSize.y * 2.0f});
    }
    return box;
}

// Whether any of the rectangle shows: on the screen and inside every clipping view around it.
bool OnScreen(const Transform& t, const ScreenRect& r, const ScreenFit& fit) {
    const Rect box = ShownBox(t, r, fit);
    return box.w > 0.0f && box.h > 0.0f;
}

// A cover: an image that takes taps, fills the whole screen as a plain rectangle (the game's
// covers fill their rectangle, a picture of theirs included) and is drawn opaque now, its
// panels' alpha included. Whatever is drawn before it in a frame cannot be seen.
bool IsCover(const Image& image, const ScreenFit& fit) {
    const Vec2 screen = fit.size;
    if (!image.blocksTaps || image.shape != ShapeKind::Rect || image.fillMethod != FillMethod::None) return false;
    const Transform& t = image.GetTransform();
    if (image.color.a * image.Alpha() * GroupAlpha(t) < 0.999f) return false;
    const Rect box = ShownBox(t, ScreenRectOf(t, image.size, fit), fit);
    constexpr float kSlack = 0.5f;  // of a logical pixel
    return box.x <= kSlack && box.y <= kSlack && box.x + box.w >= screen.x - kSlack && box.y + box.h >= screen.y - kSlack;
}

// The interface in the order the renderer draws it (Renderer::Draw): the backdrop layers of
// every tree that is no overlay, then the rest of those trees, then each overlay whole; a
// subtree under a panel drawn with no alpha is not drawn. Says which drawables a cover drawn
// later hides.
class DrawOrder {
public:
    explicit DrawOrder(const Engine& engine) : screen_(engine.Fit()) {
        std::vector<const Transform*> roots;
        for (int i = 0; i < engine.SceneCount(); ++i) {
            for (const Transform* root : engine.SceneAt(i).RootTransforms()) roots.push_back(root);
        }
        for (const Transform* root : engine.KeepAliveScene().RootTransforms()) roots.push_back(root);
        for (const bool backdrop : {true, false}) {
            for (const Transform* root : roots) {
                if (!IsOverlay(*root)) Walk(*root, backdrop);
            }
        }
        for (const Transform* root : roots) {
            if (!IsOverlay(*root)) continue;
            if (root->Object().ActiveInHierarchy() && root->Object().GetComponent<Panel>()->blocksTaps) {
                tapOverlay_ = place_.size();
            }
            Walk(*root, true);
            Walk(*root, false);
        }
    }

    // Whether a cover is drawn after the drawable in this frame.
    bool Covered(const Drawable& d) const {
        // Comparing with the last cover is enough, as places only grow: with a cover at 7, place 4
        // is hidden, while the cover itself and place 9 are not. A drawable without a place, such
        // as one of another draw space, counts as not covered.
        const auto it = place_.find(&d);
        return it != place_.end() && lastCover_ && it->second < *lastCover_;
    }

    // Whether something drawn after the drawable takes the taps at the point: an overlay
    // that takes every tap (the house card, the achievements screen), a panel that takes
    // taps (the options), or an image that takes taps over it.
    bool TapsTakenAbove(const Drawable& d, Vec2 point) const {
        const auto it = place_.find(&d);
        if (it == place_.end()) return false;
        if (tapOverlay_ && it->second < *tapOverlay_) return true;
        return std::any_of(blockers_.begin(), blockers_.end(),
                           [&](const Blocker& b) { return b.place > it->second && b.rect.Contains(point); });
    }

private:
    static bool IsOverlay(const Transform& root) {
        const Panel* panel = root.Object().GetComponent<Panel>();
        return panel != nullptr && panel->overlay && panel->Enabled();
    }

    void Walk(const Transform& t, bool backdrop) {
        const GameObject& o = t.Object();
        if (!o.ActiveInHierarchy()) return;
        const Panel* panel = o.GetComponent<Panel>();
        if (panel != nullptr && panel->Enabled() && panel->alpha <= 0.0f) return;
        // A panel that takes taps takes every tap: whatever was drawn before it is behind it.
        if (!backdrop && panel != nullptr && panel->IsLive() && panel->blocksTaps && !panel->overlay) {
            blockers_.push_back({place_.size(), ScreenRect{screen_.size * 0.5f, screen_.size * 0.5f}});
        }
        for (const auto& c : o.Components()) {
            const auto* d = dynamic_cast<const Drawable*>(c.get());
            if (d == nullptr || d->space != DrawSpace::Screen || !d->IsLive() || (d->sortingLayer < 0) != backdrop) continue;
            const size_t place = place_.size();
            place_[d] = place;
            if (const auto* image = dynamic_cast<const Image*>(d); image != nullptr && image->blocksTaps) {
                if (IsCover(*image, screen_)) lastCover_ = place;
                blockers_.push_back({place, ScreenRectOf(image->GetTransform(), image->size, screen_)});
            }
        }
        for (const Transform* child : t.Children()) Walk(*child, backdrop);
    }

    struct Blocker {
        size_t place;
        ScreenRect rect;
    };

    ScreenFit screen_;
    std::unordered_map<const Drawable*, size_t> place_;
    std::optional<size_t> lastCover_;
    std::optional<size_t> tapOverlay_;  // where the last overlay that takes every tap begins
    std::vector<Blocker> blockers_;
};

// Whether any of the rectangle shows: on the screen, inside every clipping view around it,
// and under no cover.
bool Shown(const Drawable& d, const ScreenRect& r, const ScreenFit& screen, const DrawOrder& order) {
    return OnScreen(d.GetTransform(), r, screen) && !order.Covered(d);
}

std::deque<Action> Script(const OffscreenOptions& o) {
    std::vector<Action> actions;
    for (const OffscreenTap& t : o.taps) {
        actions.push_back({Action::Kind::Press, t.time, t.at, ""});
        actions.push_back({Action::Kind::Release, t.time, t.at, ""});
    }
    for (const OffscreenDrag& d : o.drags) {
        actions.push_back({Action::Kind::Press, d.from, d.start, ""});
        actions.push_back({Action::Kind::Move, d.from, d.start, ""});  // glides until the release
        actions.push_back({Action::Kind::Release, d.to, d.end, ""});
    }
    for (const OffscreenPress& p : o.presses) {
        actions.push_back({Action::Kind::PressButton, p.time, {}, p.name});
        actions.push_back({Action::Kind::Release, p.time, {}, p.name});
    }
    for (const double b : o.backs) actions.push_back({Action::Kind::Back, b, {}, ""});
    for (const OffscreenKey& k : o.keys) {
        using K = OffscreenKey::Kind;
        // An arrow as its direction; an editing key by its name.
        if (k.kind == K::Right || k.kind == K::Left || k.kind == K::Up || k.kind == K::Down) {
            const Vec2 dir = k.kind == K::Right ? Vec2{1.0f, 0.0f}
                             : k.kind == K::Left ? Vec2{-1.0f, 0.0f}
                             : k.kind == K::Up   ? Vec2{0.0f, 1.0f}
                                                 : Vec2{0.0f, -1.0f};
            actions.push_back({Action::Kind::Arrow, k.time, dir, ""});
            continue;
        }
        if (k.kind == K::Delete || k.kind == K::Undo || k.kind == K::Redo) {
            actions.push_back({Action::Kind::EditKey, k.time, {}, k.kind == K::Delete ? "delete" : k.kind == K::Undo ? "undo" : "redo"});
            continue;
        }
        const Action::Kind kind = k.kind == OffscreenKey::Kind::Next       ? Action::Kind::FocusNext
                                  : k.kind == OffscreenKey::Kind::Previous ? Action::Kind::FocusPrevious
                                  : k.kind == OffscreenKey::Kind::Activate ? Action::Kind::Activate
                                                                           : Action::Kind::Back;
        actions.push_back({kind, k.time, {}, ""});
    }
    for (const OffscreenWheel& w : o.wheels) actions.push_back({Action::Kind::Wheel, w.time, w.at, "", w.notches});
    std::stable_sort(actions.begin(), actions.end(), [](const Action& a, const Action& b) { return a.time < b.time; });
    return {actions.begin(), actions.end()};
}

}  // namespace

std::optional<OffscreenKey::Kind> OffscreenKeyNamed(const std::string& name) {
    using K = OffscreenKey::Kind;
    static const std::pair<const char*, K> kKeys[] = {
        {"tab", K::Next},       {"shift-tab", K::Previous}, {"enter", K::Activate},   {"space", K::Activate},
        {"escape", K::Back},    {"right", K::Right},        {"left", K::Left},        {"up", K::Up},
        {"down", K::Down},      {"delete", K::Delete},      {"ctrl-z", K::Undo},      {"ctrl-shift-z", K::Redo},
        {"ctrl-y", K::Redo}};
    for (const auto& [key, kind] : kKeys) {
        if (name == key) return kind;
    }
    return std::nullopt;
}

ReportJson ScreenContents(const Engine& engine, Canvas* measure) {
    ReportJson buttons = ReportJson::array();
    ReportJson texts = ReportJson::array();
    const ScreenFit screen = engine.Fit();
    const DrawOrder order(engine);
    ForEachLiveObject(engine, [&](const GameObject& o) {
        const Transform& t = o.GetTransform();
        for (const auto& c : o.Components()) {
            if (!c->IsLive()) continue;
            if (const auto* b = dynamic_cast<const Button*>(c.get())) {
                const ScreenRect r = ScreenRectOf(t, b->size, screen);
                buttons.push_back({{"name", o.Name()},
                                   {"label", LabelOf(*b)},
                                   {"rect", RectJson(r.center, r.halfSize)},
                                   {"interactable", b->interactable},
                                   {"visible", Shown(*b, r, screen, order)}});
                // Drawn, but its taps go to a card or panel over it.
                if (order.TapsTakenAbove(*b, r.center)) buttons.back()["inactive"] = true;
                // Its own label and icon, where they are drawn on it.
                if (b->size.x > 0.0f && b->size.y > 0.0f) {
                    const float f = r.halfSize.x * 2.0f / b->size.x;  // its pixels to logical ones
                    if (!b->label.empty() && measure != nullptr) {
                        const Vec2 m = measure->MeasureText(b->label, b->LabelPixels(measure), FontWeight::Bold);
                        buttons.back()["labelRect"] = RectJson({r.center.x + b->LabelX() * f, r.center.y}, m * (0.5f * f));
                    }
                    if (!b->icon.empty()) {
                        const float half = b->IconSize() * 0.5f * f;
                        buttons.back()["iconRect"] = RectJson({r.center.x + b->IconX() * f, r.center.y}, {half, half});
                    }
                }
                // Cut by the list it scrolls in: the part of it that shows.
                const Rect shown = ShownBox(t, r, screen);
                const float fullWidth = r.halfSize.x * 2.0f, fullHeight = r.halfSize.y * 2.0f;
                if (shown.w > 0.0f && shown.h > 0.0f && (shown.w < fullWidth - 0.5f || shown.h < fullHeight - 0.5f)) {
                    buttons.back()["shown"] = ReportJson::array(
                        {Round(shown.x, 0.1), Round(shown.y, 0.1), Round(shown.w, 0.1), Round(shown.h, 0.1)});
                }
            } else if (const auto* text = dynamic_cast<const Text*>(c.get())) {
                if (text->text.empty() || text->color.a * text->Alpha() * GroupAlpha(t) <= 0.01f) continue;
                const FontWeight weight = text->bold ? FontWeight::Bold : FontWeight::Regular;
                const float pixels = text->DrawnSize(measure);
                const Vec2 size = measure != nullptr
                                      ? measure->MeasureText(text->Lines(*measure), pixels, weight)
                                      : Vec2{0.55f * pixels * static_cast<float>(CodePointCount(text->text)), 1.2f * pixels};
                const Vec2 scale = t.LossyScale();
                const float k = screen.Scale();  // design pixels to logical ones
                Vec2 half{std::fabs(size.x * scale.x) * 0.5f * k, std::fabs(size.y * scale.y) * 0.5f * k};
                ScreenRect r = ScreenRectOf(t, {}, screen);
                if (text->align == AlignX::Left) r.center.x += half.x;
                if (text->align == AlignX::Right) r.center.x -= half.x;
                r.halfSize = half;
                // Another page's, scrolled out of its list, or under a cover.
                if (!Shown(*text, r, screen, order)) continue;
                // How it is drawn: the size on the logical screen, the weight and the colour
                // with every alpha over it; on a button that cannot be pressed, disabled.
                const Color ink = text->color;
                const float alpha = ink.a * text->Alpha() * GroupAlpha(t);
                const auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
                texts.push_back({{"name", o.Name()},
                                 {"text", text->text},
                                 {"rect", RectJson(r.center, half)},
                                 {"size", Round(pixels * std::fabs(scale.y), 0.1)},
                                 {"bold", text->bold},
                                 {"color", ReportJson::array({byte(ink.r), byte(ink.g), byte(ink.b), byte(alpha)})}});
                for (const Transform* p = &t; p != nullptr; p = p->Parent()) {
                    const Button* owner = p->Object().GetComponent<Button>();
                    if (owner == nullptr || !owner->IsLive()) continue;
                    if (!owner->interactable) texts.back()["disabled"] = true;
                    break;
                }
                if (order.TapsTakenAbove(*text, r.center)) texts.back()["inactive"] = true;
                // A label of a button's own: drawn on it.
                for (const Transform* p = t.Parent(); p != nullptr; p = p->Parent()) {
                    if (p->Object().GetComponent<Button>() != nullptr) {
                        texts.back()["of"] = p->Object().Name();
                        break;
                    }
                }
            }
        }
    });
    return {{"buttons", buttons}, {"texts", texts}};
}

namespace {

// What the game of an offscreen run is made with: its store, its mixer without a device and
// the opener that keeps the addresses it is asked to open.
GameConfig OffscreenConfig(const OffscreenOptions& options, PrefStore& prefs, Mixer& mixer, KeptAddresses& opener,
                           MemoryClipboard& clipboard) {
    GameConfig config;
    config.clipboard = &clipboard;
    if (options.today) config.today = DayOfDateText(*options.today);
    config.profile.signInFails = options.services == OffscreenServices::SignedOut;
    config.withoutGameServices = options.services == OffscreenServices::Failing;
    config.houseAds.fill = options.ads;
    config.opener = &opener;
    config.prefs = &prefs;
    config.mixer = &mixer;
    config.seed = options.seed;
    config.device = {options.deviceModel, options.osName, options.language};
    config.levelDir = options.levelDir;
    config.menuOrderFile = options.menuOrderFile;
    return config;
}

// The script's finger, wheel and back key, fed to the engine's input frame by frame: one
// change of the finger a frame, as a real touch screen reports them, and a drag's glide.
class ScriptedInput {
public:
    explicit ScriptedInput(const OffscreenOptions& options) : options_(options), actions_(Script(options)) {}

    // Everything due by the end of the frame that starts now (after the finger changed once
    // already this frame, the next change waits a frame).
    void Feed(Engine& engine, double frameEnd, bool fingerChanged = false) {
        Input& input = engine.GetInput();
        while (!actions_.empty() && actions_.front().time <= frameEnd + kEpsilon) {
            Action& a = actions_.front();
            if (a.kind == Action::Kind::Back) {
                input.backDown = true;
                actions_.pop_front();
                continue;
            }
            if (a.kind == Action::Kind::FocusNext || a.kind == Action::Kind::FocusPrevious) {
                input.focusStep += a.kind == Action::Kind::FocusNext ? 1 : -1;
                actions_.pop_front();
                continue;
            }
            if (a.kind == Action::Kind::Arrow) {
                // Right and down step the focus on, left and up back, as the window's keys do.
                input.focusStep += static_cast<int>(a.at.x - a.at.y);
                input.arrows = input.arrows + a.at;
                actions_.pop_front();
                continue;
            }
            if (a.kind == Action::Kind::EditKey) {
                (a.name == "delete" ? input.deleteDown : a.name == "undo" ? input.undoDown : input.redoDown) = true;
                actions_.pop_front();
                continue;
            }
            if (a.kind == Action::Kind::Activate) {
                // A press of Enter is a change of the finger: the focus taps with it.
                if (fingerChanged || input.pointerHeld) break;
                fingerChanged = true;
                input.activate = true;
                actions_.pop_front();
                continue;
            }
            if (a.kind == Action::Kind::Wheel) {
                // The mouse moves there (a finger that is down stays where it is) and turns the wheel.
                if (!input.pointerHeld) input.pointerPosition = a.at;
                input.wheel += a.notches;
                actions_.pop_front();
                continue;
            }
            if (fingerChanged) break;
            fingerChanged = true;
            switch (a.kind) {
                case Action::Kind::Press: input.Press(a.at); break;
                case Action::Kind::PressButton: PressButton(engine, a, frameEnd); break;
                case Action::Kind::Move:
                    StartGlide(engine, a);
                    fingerChanged = false;  // the glide itself is not a change of the finger
                    break;
                case Action::Kind::Release:
                    if (gliding_) {
                        input.pointerPosition = glide_.end;
                        gliding_ = false;
                    }
                    input.Release();
                    break;
                case Action::Kind::Back:
                case Action::Kind::Wheel:
                case Action::Kind::FocusNext:
                case Action::Kind::FocusPrevious:
                case Action::Kind::Activate:
                case Action::Kind::Arrow:
                case Action::Kind::EditKey: break;
            }
            actions_.pop_front();
        }
        if (gliding_ && input.pointerHeld && !input.pointerUp) {
            const double span = std::max(kEpsilon, glide_.to - dragStart_);
            const float k = static_cast<float>(std::clamp((frameEnd - dragStart_) / span, 0.0, 1.0));
            input.pointerPosition = dragFrom_ + (glide_.end - dragFrom_) * k;
        }
    }

    ReportJson presses = ReportJson::array();

private:
    // A button pressed by its name, where the screen shows it; the report says what it found.
    void PressButton(Engine& engine, const Action& a, double frameEnd) {
        Input& input = engine.GetInput();
        Button* b = FindButton(engine, a.name);
        ReportJson entry{{"time", Ms(frameEnd)}, {"name", a.name}, {"found", b != nullptr}};
        if (b != nullptr) {
            const ScreenRect r = ScreenRectOf(b->GetTransform(), b->size, engine.Fit());
            entry["at"] = ReportJson::array({Round(r.center.x, 0.1), Round(r.center.y, 0.1)});
            entry["interactable"] = b->interactable;
            const DrawOrder order(engine);
            entry["visible"] = Shown(*b, r, engine.Fit(), order);
            if (order.TapsTakenAbove(*b, r.center)) entry["inactive"] = true;
            input.Press(r.center);
        } else {
            Log::Warning("offscreen: no live button named \"" + a.name + "\" to press");
            // Its release goes too (the press is the front of the script still).
            if (actions_.size() > 1 && actions_[1].kind == Action::Kind::Release && actions_[1].name == a.name) {
                actions_.erase(actions_.begin() + 1);
            }
        }
        presses.push_back(entry);
    }

    // A drag's finger, down at its start, glides to its end over its time.
    void StartGlide(Engine& engine, const Action& a) {
        const auto drag = std::find_if(options_.drags.begin(), options_.drags.end(), [&](const OffscreenDrag& d) {
            return d.from == a.time && d.start.x == a.at.x && d.start.y == a.at.y;
        });
        if (drag == options_.drags.end()) return;
        gliding_ = true;
        glide_ = *drag;
        dragFrom_ = a.at;
        dragStart_ = engine.GetTime().time;
    }

    const OffscreenOptions& options_;
    std::deque<Action> actions_;
    // A drag in progress: where it goes and when it ends.
    bool gliding_ = false;
    OffscreenDrag glide_;
    Vec2 dragFrom_;
    double dragStart_ = 0.0;
};

// The round of --code: opened as the main menu shows, a challenge's own taps pressed on its
// spots in frames of 1/60 s from there (in the first frame that reaches them, whatever the frame
// rate) unless the script taps, and what the round placed and how it ended in the report.
class ScriptedCodeRound {
public:
    explicit ScriptedCodeRound(const OffscreenOptions& options) : options_(options), pending_(options.code.has_value()) {}

    // Opens the code once the main menu is up.
    void OpenWhenMenuShows(Game& game) {
        Engine& engine = game.GetEngine();
        if (!pending_ || engine.ActiveScene() == nullptr || engine.ActiveScene()->Name() != "Main") return;
        pending_ = false;
        report_["code"] = *options_.code;
        std::string why;
        const bool opened = game.OpenCode(*options_.code, why);
        report_["opened"] = opened;
        if (!opened) {
            report_["error"] = why;
            Log::Warning("the code is refused: " + why);
            return;
        }
        const Game::CodeRound& round = *game.OpenedRound();
        report_["seed"] = round.seed;
        if (round.challenge && options_.taps.empty() && options_.drags.empty()) taps_ = round.challenge->taps;
        frame_ = 0;
        traceFrom_ = engine.TraceEvents().size();
        start_ = engine.GetTime().time;
    }

    // A challenge's own round is replayed as the headless runner plays it, in steps of 1/60 s.
    int FrameRate(const Engine& engine) const { return taps_.empty() ? engine.GetTime().targetFrameRate : 60; }

    // The challenge's finger for this frame; true when it changed.
    bool Feed(Game& game) {
        Engine& engine = game.GetEngine();
        Input& input = engine.GetInput();
        if (fingerDown_) {
            input.Release();
            fingerDown_ = false;
            return true;
        }
        if (next_ >= taps_.size() || taps_[next_].frame / 60.0 > engine.GetTime().time - start_ + kEpsilon) return false;
        const ChallengeTap& t = taps_[next_++];
        const LevelData* level = game.OpenedLevel();
        const Camera* cam = engine.MainCamera();
        if (level == nullptr || cam == nullptr || t.spot >= static_cast<int>(level->spots.size())) return false;
        const GameObject* spot = engine.ActiveScene()->FindObject(level->spots[static_cast<size_t>(t.spot)].name);
        if (spot == nullptr) return false;
        input.Press(cam->WorldToScreen(spot->GetTransform().Position().Xy()));
        fingerDown_ = true;
        return true;
    }

    // After each frame of the round: the shares as they stand.
    void AfterStep() {
        if (frame_ < 0) return;
        ++frame_;
        const ScoreManager* sm = ScoreManager::sm;
        if (sm != nullptr && sm->ims.size() >= 2 && sm->ims[0] != nullptr && sm->ims[1] != nullptr) {
            report_["shares"] = {{"white", Round(sm->ims[0]->fillAmount, 1e-6)}, {"black", Round(sm->ims[1]->fillAmount, 1e-6)}};
        }
    }

    // What the round placed, in seconds from the code's first frame, and how it ended.
    void WriteReport(ReportJson& r, const Engine& engine) {
        if (!options_.code) return;
        if (frame_ >= 0) {
            ReportJson placements = ReportJson::array();
            for (size_t i = traceFrom_; i < engine.TraceEvents().size(); ++i) {
                const TraceEvent& e = engine.TraceEvents()[i];
                if (e.kind == "place") placements.push_back({{"time", Ms(e.time - start_)}, {"text", e.text}});
                if (e.kind == "result" && !report_.contains("result")) report_["result"] = e.text;
            }
            report_["placements"] = placements;
        }
        r["code"] = report_;
    }

private:
    const OffscreenOptions& options_;
    bool pending_ = false;
    ReportJson report_;
    std::vector<ChallengeTap> taps_;
    size_t next_ = 0;
    int frame_ = -1;
    bool fingerDown_ = false;
    size_t traceFrom_ = 0;
    double start_ = 0.0;
};

// What the run's report says besides its shots: the scenes, the mixer, what was heard,
// pressed and opened, the game services and the advertising, the store and the log.
void WriteReport(ReportJson& r, const OffscreenOptions& options, Game& game, const Recorder& recorder,
                 const PrefStore& prefs, const ReportJson& presses) {
    Engine& engine = game.GetEngine();
    r["until"] = Ms(options.until);
    r["seed"] = options.seed;
    r["levelProblems"] = game.Problems();
    r["scenes"] = recorder.scenes_;
    r["frameRate"] = recorder.frameRates_;
    r["mixer"] = recorder.mixerLevels_;
    r["silence"] = recorder.silences_;
    r["focus"] = recorder.focuses_;
    // What was heard, pressed and opened; what the game services were told and answered, and
    // what the advertising did.
    ReportJson sounds = ReportJson::array();
    ReportJson clicks = ReportJson::array();
    ReportJson opened = ReportJson::array();
    ReportJson achievements = ReportJson::array();
    ReportJson ads = ReportJson::array();
    ReportJson screens = ReportJson::array();
    ReportJson hints = ReportJson::array();    // the strong white's answers given as hints
    ReportJson reviews = ReportJson::array();  // a round's review: each white dot and the best
    for (const TraceEvent& e : engine.TraceEvents()) {
        if (e.kind == "sound") sounds.push_back(TimedEvent(e, Ms, "sound"));
        else if (e.kind == "button") clicks.push_back(TimedEvent(e, Ms, "button"));
        else if (e.kind == "open") opened.push_back(TimedEvent(e, Ms, "address"));
        else if (e.kind == "achievement") achievements.push_back(AchievementEvent(e, Ms));
        else if (e.kind == "ad") ads.push_back(TimedEvent(e, Ms, "event"));
        else if (e.kind == "screen") screens.push_back(TimedEvent(e, Ms, "event"));
        else if (e.kind == "hint") hints.push_back(TimedEvent(e, Ms, "hint"));
        else if (e.kind == "review") reviews.push_back(TimedEvent(e, Ms, "review"));
    }
    r["sounds"] = sounds;
    r["clicks"] = clicks;
    r["achievements"] = achievements;
    r["ads"] = ads;
    r["screens"] = screens;
    r["hints"] = hints;
    r["reviews"] = reviews;
    // The local profile's unlocked achievements (their times are the wall clock's).
    ReportJson unlocked = ReportJson::array();
    if (const LocalGameServices* profile = game.Profile()) {
        for (const auto& [id, unlock] : profile->Unlocked()) unlocked.push_back(id);
    }
    r["unlocked"] = unlocked;
    r["opened"] = opened;
    r["presses"] = presses;
    r["prefs"] = StoredValues(prefs, [](double v) { return Round(v, 1e-6); });
    r["log"] = LogReport();
    r["quit"] = engine.QuitRequested();
    if (engine.QuitRequested()) r["quitTime"] = Ms(engine.GetTime().time);
    r["endTime"] = Ms(engine.GetTime().time);
}

}  // namespace

OffscreenResult RunOffscreen(const OffscreenOptions& options, FrameSink* sink) {
    OffscreenResult result;
    Log::Clear();
    std::unique_ptr<PrefStore> prefs =
        options.prefsFile ? std::make_unique<PrefStore>(*options.prefsFile) : std::make_unique<PrefStore>();
    if (!cli::ApplySettings(options.sets, *prefs, result.error)) {
        result.exitCode = 2;
        return result;
    }
    Mixer mixer;  // no device: the engine advances it on the game's clock
    KeptAddresses opener;
    MemoryClipboard clipboard;
    if (options.clipboard) clipboard.Write(*options.clipboard);
    std::string error;
    std::unique_ptr<Game> game = Game::Create(OffscreenConfig(options, *prefs, mixer, opener, clipboard), error);
    if (!game) {
        result.exitCode = 3;
        result.error = error;
        return result;
    }
    Engine& engine = game->GetEngine();
    // Laid out for the picture's shape, whether or not pictures are drawn.
    engine.SetScreenSize(LogicalScreenFor({static_cast<float>(options.width), static_cast<float>(options.height)}));
    engine.SetSafeArea(options.safeArea);
    engine.SetScriptedClock(true);
    Recorder recorder(engine, mixer);
    game->Boot();
    recorder.Poll();

    ScriptedInput input(options);
    ScriptedCodeRound codeRound(options);
    std::vector<OffscreenShot> shots = options.shots;
    std::stable_sort(shots.begin(), shots.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    ReportJson shotList = ReportJson::array();
    while (!engine.QuitRequested() && engine.GetTime().time + kEpsilon < options.until) {
        codeRound.OpenWhenMenuShows(*game);
        const float dt = 1.0f / static_cast<float>(std::max(1, codeRound.FrameRate(engine)));
        const bool codeFinger = codeRound.Feed(*game);
        input.Feed(engine, engine.GetTime().time + dt, codeFinger);
        engine.Step(dt);
        recorder.Poll();
        codeRound.AfterStep();
        while (!shots.empty() && shots.front().time <= engine.GetTime().time + kEpsilon) {
            const OffscreenShot shot = shots.front();
            shots.erase(shots.begin());
            ReportJson entry{{"time", Ms(engine.GetTime().time)}, {"file", shot.file}};
            entry["screen"] = ReportJson::array({engine.ScreenSize().x, engine.ScreenSize().y});
            if (const FocusItem* focus = engine.GetKeyFocus().Focused()) {
                entry["focus"] = {{"name", focus->name}, {"rect", RectJson(focus->center, focus->half)}};
            }
            const ReportJson contents = ScreenContents(engine, sink != nullptr ? sink->MeasuringCanvas() : nullptr);
            entry["buttons"] = contents["buttons"];
            entry["texts"] = contents["texts"];
            if (sink != nullptr && !sink->Write(engine, shot.file, &error)) {
                result.exitCode = 1;
                // The writer's own words name the file already.
                result.error = error.empty() ? "cannot write " + shot.file : error;
                return result;
            }
            shotList.push_back(entry);
        }
    }

    WriteReport(result.report, options, *game, recorder, *prefs, input.presses);
    result.report["shots"] = shotList;
    codeRound.WriteReport(result.report, engine);
    result.report["clipboard"] = clipboard.Text();
    // What the code rounds kept: the daily results and the streak, the codes opened.
    ReportJson dailies = ReportJson::array();
    for (const auto& [date, d] : game->Records().Dailies()) {
        dailies.push_back({{"date", date},
                           {"result", d.outcome == DailyOutcome::Won ? "won" : d.outcome == DailyOutcome::Lost ? "lost" : "draw"},
                           {"share", Round(d.share, 1e-6)},
                           {"code", d.code}});
    }
    result.report["records"] = {{"dailies", dailies}, {"streak", game->Records().Streak(game->Today())}, {"opened", game->Records().Opened()}};
    ReportJson codeEvents = ReportJson::array();
    for (const TraceEvent& e : engine.TraceEvents()) {
        if (e.kind == "challenge" || e.kind == "daily" || e.kind == "clipboard" || e.kind == "code" || e.kind == "place" || e.kind == "result" || (e.kind == "round" && e.text.rfind("seed ", 0) == 0)) {
            codeEvents.push_back({{"time", Ms(e.time)}, {"kind", e.kind}, {"text", e.text}});
        }
    }
    result.report["codeEvents"] = codeEvents;
    return result;
}

}  // namespace lt
