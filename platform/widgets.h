// Interface widgets: the data the game sets, drawn by the renderer. Screen widgets sit in
// design pixels from the screen centre, y up (their transform's position, relative to the
// parent), drawn at the design column's scale (screen_fit.h). UiMaker makes them, and the layout queries say where they are on the screen.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/render.h"
#include "platform/screen_fit.h"
#include "platform/world_sprites.h"

namespace lt {

class Engine;
class Scene;

// Along: an outline picture draws each of its lines from its first point for the fill's
// share of the line's length (a line that runs out along a path).
enum class FillMethod { None, Horizontal, Vertical, Radial, Along };

// A widget's own alpha, apart from its colour's: set at once, or cross-faded to a value over
// seconds of the game's clock. The fade is worked out when the alpha is read, so a fading
// widget costs nothing per frame and shows the same alpha at the same time in every run.
class FadeAlpha {
public:
    float At(double now) const;
    void Set(float alpha);
    // From the alpha shown now to `target`, over `seconds` (0 or less: at once).
    void FadeTo(float target, float seconds, double now);

private:
    float from_ = 1.0f;
    float to_ = 1.0f;
    double start_ = 0.0;
    float seconds_ = 0.0f;
};

// A screen widget with a fading alpha (images and texts). The alpha multiplies the colour's.
class Graphic : public Drawable {
public:
    Graphic() { space = DrawSpace::Screen; }
    float Alpha() const;
    void SetAlpha(float alpha) { alpha_.Set(alpha); }
    void CrossFadeAlpha(float target, float seconds);

protected:
    // The colour as drawn now: the colour's alpha times the widget's.
    Color Shown(Color color) const { return color.WithAlpha(color.a * Alpha()); }

private:
    FadeAlpha alpha_;
};

// A screen image: a plain or rounded rectangle, a circle or ring, or a named picture,
// tinted, with an optional fill amount (share bars, remaining-dots previews).
class Image : public Graphic {
public:
    ShapeKind shape = ShapeKind::Rect;
    Vec2 size{100.0f, 100.0f};
    float cornerRadius = 0.0f;
    float thickness = 10.0f;           // ring width
    Color color;
    std::string picture;               // empty: no picture, the plain shape in `color`
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;           // 0..1
    bool fillClockwise = true;
    bool fillFromEnd = false;          // horizontal fills grow from the right, vertical from the top
    std::vector<std::vector<Vec2>> outline;  // picture "outline": polylines in local pixels
    bool blocksTaps = false;           // takes every tap that lands on it

    const char* KindName() const override { return "Image"; }
    void Draw(Canvas& canvas, const DrawContext& context) const override;
};

// The stored switch of larger text: 1 on. Every text and every button's label is drawn
// this many times its size while it is on (a wrapping text keeps its width and takes more lines).
inline constexpr const char* kLargerTextKey = "LargerText";
inline constexpr float kLargerTextScale = 1.25f;
// 1, or kLargerTextScale while the player's larger text is on.
float TextScale(const Engine& engine);

class Text : public Graphic {
public:
    std::string text;
    float fontSize = 48.0f;
    Color color;
    AlignX align = AlignX::Center;
    bool bold = false;
    // Above 0: the text breaks between words onto as many lines as keep it this wide.
    float wrapWidth = 0.0f;

    // The text as drawn: broken into lines when it is wider than wrapWidth.
    std::string Lines(Canvas& canvas) const;
    // Above 0: as wide as the text may grow with the player's larger text; a text that would
    // be wider is drawn at the largest size that keeps it this wide, never below fontSize.
    float maxWidth = 0.0f;
    // A wordmark, drawn at its own size whatever the player's text size.
    bool keepsSize = false;

    // The size it is drawn at: fontSize, larger with the player's larger text (measured with
    // `canvas` against maxWidth; without one, the full larger size).
    float DrawnSize(Canvas* canvas = nullptr) const;

    const char* KindName() const override { return "Text"; }
    void Draw(Canvas& canvas, const DrawContext& context) const override;
};

enum class SliderLook { Ring, Bar };

// A progress meter. Fractional values are allowed while it glides.
class Slider : public Drawable {
public:
    Slider() { space = DrawSpace::Screen; }
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float value = 0.0f;
    SliderLook look = SliderLook::Ring;
    Vec2 size{120.0f, 120.0f};
    float thickness = 16.0f;
    Color fillColor;
    Color backColor{1.0f, 1.0f, 1.0f, 0.25f};
    int ticks = 0;                     // marks between whole units (a ring of 3 rounds shows 3)

    const char* KindName() const override { return "Slider"; }
    float Normalized() const;
    void Draw(Canvas& canvas, const DrawContext& context) const override;
};

// A group of widgets with one alpha; a panel that blocks taps takes every tap on the screen.
// An overlay panel on a root object (an advertisement, the achievements screen) is drawn
// over the interface of every scene; while it is live and blocks taps, its own buttons are
// the only ones a tap can reach.
class Panel : public Component {
public:
    float alpha = 1.0f;
    bool blocksTaps = false;
    bool overlay = false;
    bool closing = false;  // on its way out (CloseMotion): it takes no taps and none of its buttons is pressed
    const char* KindName() const override { return "Panel"; }
};

// One operation a button calls, with its optional argument.
struct ButtonCall {
    Component* target = nullptr;
    std::string operation;
    std::string argument;
};

// A tappable rectangle bound to an operation of a component, with an optional argument;
// `alsoCalls` are called after it, in order, on the same click.
class Button : public Drawable {
public:
    Button() { space = DrawSpace::Screen; }
    Vec2 size{300.0f, 120.0f};
    Component* target = nullptr;
    std::string operation;
    std::string argument;
    std::vector<ButtonCall> alsoCalls;
    std::string label;
    // What a screen reader says of it in place of its label, where the label alone does not say
    // it (a picture's control, a figure, a control of one row among many); empty: the label
    // and the texts on it.
    std::string spoken;
    std::string icon;                  // a named icon of the game ("restart", "next", "menu")
    float labelSize = 0.0f;            // the label's font size in pixels; 0: 0.36 of the height
    // Above 0: as wide as the label may grow with the player's larger text; a label that would
    // be wider is drawn at the largest size that keeps it this wide, never below labelSize.
    float labelMaxWidth = 0.0f;
    // The other controls of its row (alive as long as it is): its label is drawn at the
    // smallest size any of theirs takes, so that a row's words match.
    std::vector<const Button*> labelRow;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    Color labelColor{0.1f, 0.1f, 0.12f, 1.0f};
    // A button that is not interactable still takes the taps on it but does nothing, and
    // is drawn faded; a tap on it calls `refusedOperation` of the target, when there is one
    // (a locked level says why).
    bool interactable = true;
    std::string refusedOperation;
    std::string refusedArgument;
    float cornerRadius = -1.0f;        // negative: fully rounded ends

    const char* KindName() const override { return "Button"; }
    void Click();
    void Refuse();
    // A finger is on it (it went down on it and has not slid off): drawn darkened, and a
    // release now clicks it. Set by the scene's tap router.
    bool Pressed() const { return pressed_; }
    void SetPressed(bool pressed) { pressed_ = pressed; }
    void Draw(Canvas& canvas, const DrawContext& context) const override;
    // Where its icon and its label are drawn, in its own pixels from its centre, and the
    // label's size (larger with the player's larger text).
    float IconX() const { return label.empty() ? 0.0f : -size.x * 0.5f + size.y * 0.55f; }
    float IconSize() const { return size.y * 0.5f; }
    float LabelX() const { return icon.empty() ? 0.0f : size.y * 0.25f; }
    // (Measured with `measure` against labelMaxWidth; without one, the full larger size.)
    float LabelPixels(Canvas* measure = nullptr) const;

private:
    float OwnLabelPixels(Canvas* measure) const;
    bool pressed_ = false;
};

// Where a widget keeps on a screen of any shape (ScreenAnchor, below).
enum class ScreenEdge { Top, Bottom, Fill, Stretch };

// Makes the widgets of a scene's interface: each one an object of its own at a position
// from its parent, on the maker's layer.
struct UiMaker {
    Scene& scene;
    int layer = 0;

    GameObject& Ui(const std::string& name, Transform* parent, Vec2 at) const;
    Image& UiImage(const std::string& name, Transform* parent, Vec2 at, Vec2 size, Color color,
                   ShapeKind shape = ShapeKind::Rect) const;
    Text& UiText(const std::string& name, Transform* parent, Vec2 at, const std::string& text, float size,
                 Color color, bool bold = false, AlignX align = AlignX::Center) const;
    Button& UiButton(const std::string& name, Transform* parent, Vec2 at, Vec2 size, Component* target,
                     const std::string& operation, const std::string& argument = "") const;
    // An empty widget that keeps what is made under it to an edge of the screen (a band's
    // part); made where its children should be drawn among their siblings.
    Transform* Band(const std::string& name, Transform* parent, ScreenEdge edge) const;
    // A root drawn over every scene that takes every tap while it is up, fading in over
    // `fadeIn` seconds each time it is shown (its animation is named `fadeName`).
    GameObject& Overlay(const std::string& name, const std::string& fadeName, float fadeIn) const;
};

// Screen-space layout queries (centre and size in logical screen pixels). Widgets are laid
// out in design pixels on the design column (screen_fit.h), drawn at its scale.
struct ScreenRect {
    Vec2 center;
    Vec2 halfSize;
    bool Contains(Vec2 p) const;
};
ScreenRect ScreenRectOf(const Transform& transform, Vec2 size, const ScreenFit& fit);

// Keeps a widget to an edge of the screen whatever its shape: Top and Bottom move it with
// that edge (inside the insets), Fill makes the image, button or scroll view on its object
// cover the whole screen, and Stretch grows one of them along with the space between the
// bands (a list that uses the height it gets). Anchor a parent of what animates its place.
class ScreenAnchor : public Component {
public:
    ScreenEdge edge = ScreenEdge::Top;
    // Top and Bottom: the image or button on the object also spans the whole width (a
    // header's backdrop).
    bool widen = false;
    // Above 0: the image, button or scroll view on the object also grows across with the
    // screen, from the width it was made with up to this many design pixels (a list that uses
    // the width it gets on a tablet or in a window).
    float widenUpTo = 0.0f;
    const char* KindName() const override { return "ScreenAnchor"; }
    // How far it has moved its object from where it was made, in design pixels.
    float Moved() const { return moved_; }
    // Places the object for this screen, from the place and size it was made with.
    void Apply(const ScreenFit& fit);

protected:
    void Awake() override;

private:
    bool based_ = false;
    Vec3 basePosition_;
    Vec2 baseSize_;
    float moved_ = 0.0f;
};

// Adds an anchor to the object and applies it for the engine's screen now.
ScreenAnchor& AnchorTo(GameObject& object, ScreenEdge edge);
float GroupAlpha(const Transform& transform);

}  // namespace lt
