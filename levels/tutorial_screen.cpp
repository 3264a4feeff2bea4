#include "levels/tutorial_screen.h"

#include <string>
#include <vector>

#include "levels/level_scene.h"
#include "levels/level_view.h"
#include "platform/camera.h"
#include "platform/clips.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/widgets.h"
#include "platform/world_sprites.h"
#include "presentation/palette.h"
#include "presentation/words.h"
#include "tutorials/fill_echo.h"
#include "tutorials/stage_tutorial.h"
#include "tutorials/tutorial.h"

namespace lt {

namespace {

// Layout in logical pixels of the 1080 × 1920 screen from its centre, y up. The first
// level's card sits in the bottom band, under the shape it talks about; a stage's card in
// the middle of the screen, over the shape, which it does not talk about.
constexpr Vec2 kScreen{1080.0f, 1920.0f};
constexpr float kFirstCardRow = -738.0f;
constexpr Vec2 kFirstCardSize{1010.0f, 420.0f};
constexpr Vec2 kStageCardSize{920.0f, 620.0f};
constexpr Vec2 kContinueSize{540.0f, 136.0f};  // 44 CSS px tall on a phone 360 CSS px wide, and room for a larger label
constexpr float kTokenGap = 180.0f;

const std::string& ContinueLabel(int lang) { return Say(lang, Word::Continue); }

struct Maker : UiMaker {
    Image& Card(const std::string& name, Transform* parent, Vec2 size) {
        // Opaque: the spots under it would only distract from what it says.
        Image& back = UiImage(name, parent, {}, size, palette::kPanel.WithAlpha(1.0f), ShapeKind::RoundedRect);
        back.cornerRadius = 48.0f;
        return back;
    }

    // The continue control: hidden until a step shows it.
    GameObject& Continue(Transform* parent, Vec2 at, Component& target, int lang) {
        Button& b = UiButton("Continue", parent, at, kContinueSize, &target, "CloseTutoria");
        b.label = ContinueLabel(lang);
        b.icon = "icon_next";
        b.color = palette::kWhite;
        b.labelColor = palette::kInk;
        b.Object().SetActive(false);
        return b.Object();
    }

    // A ring that breathes around something the caption talks about.
    GameObject& Halo(const std::string& name, Transform* parent, Vec2 at, Vec2 size, ShapeKind shape) {
        Image& ring = UiImage(name, parent, at, size, palette::kStar, shape);
        ring.thickness = 9.0f;
        ring.cornerRadius = size.y * 0.5f;
        if (shape == ShapeKind::RoundedRect) ring.picture = "tuto_frame";
        AnimationPlayer& a = ring.Object().AddComponent<AnimationPlayer>();
        a.playOnEnable = true;
        a.clip.name = "breathe";
        a.clip.length = 1.2f;
        a.clip.loop = true;
        a.clip.tracks = {{AnimatedProperty::Scale, {{0.0f, 1.0f}, {0.6f, 1.1f}, {1.2f, 1.0f}}},
                         {AnimatedProperty::Alpha, {{0.0f, 1.0f}, {0.6f, 0.5f}, {1.2f, 1.0f}}}};
        ring.Object().SetActive(false);
        return ring.Object();
    }

    // The grey over the board. It lies behind the preview and the spots: the first of the
    // interface's drawings on the backdrop layer. While it is up it takes every tap, so no
    // dot goes down under it.
    Image& Backdrop(Transform* ui) {
        Image& back = UiImage("TutorialBackdrop", ui, {}, kScreen, palette::kWhite);
        back.sortingLayer = -1;
        back.blocksTaps = true;
        AnchorTo(back.Object(), ScreenEdge::Fill);
        back.GetTransform().SetAsFirstSibling();
        back.Object().SetActive(false);
        return back;
    }

    // Unseen: takes the board's taps from the level's start until the tutorial opens.
    GameObject& TapGuard(Transform* ui) {
        Image& guard = UiImage("TutorialTapGuard", ui, {}, kScreen, Color{0.0f, 0.0f, 0.0f, 0.0f});
        guard.blocksTaps = true;
        AnchorTo(guard.Object(), ScreenEdge::Fill);
        guard.Object().SetActive(false);
        return guard.Object();
    }
};

Vec2 PositionOf(const Slider* s) {
    if (s == nullptr) return {};
    const Vec3 p = s->GetTransform().Position();
    return {p.x, p.y};
}

Vec2 PositionOf(const Image* i) {
    if (i == nullptr) return {};
    const Vec3 p = i->GetTransform().Position();
    return {p.x, p.y};
}

// Where the round's lines run: the path of the heads, and the sample nearest the first spot
// on it that can be taken, or its first sample.
struct RaceTrack {
    const LevelPath* path = nullptr;
    size_t start = 0;
};

RaceTrack TrackOf(const LevelData& level) {
    RaceTrack track;
    for (const LevelPath& p : level.paths) {
        if (!level.pathft.empty() && p.name == level.pathft[0]) track.path = &p;
    }
    if (track.path == nullptr || track.path->points.empty()) return {};
    for (const LevelSpot& spot : level.spots) {
        if (spot.tag == "NonPlable") continue;
        size_t best = 0;
        float nearest = 1e30f;
        for (size_t i = 0; i < track.path->points.size(); ++i) {
            const float d = Distance(track.path->points[i], spot.position);
            if (d < nearest) {
                nearest = d;
                best = i;
            }
        }
        if (nearest <= 0.2f) {
            track.start = best;
            break;
        }
    }
    return track;
}

// A dot's two lines, one each way round the path from a sample, half the loop each: as the
// fill grows, they cover that share of the loop. In the preview's pixels, y down.
std::vector<std::vector<Vec2>> TwoWays(const RaceTrack& track, size_t from, const Camera& camera) {
    const std::vector<Vec3>& pts = track.path->points;
    const size_t n = pts.size();
    const float k = 1.0f / camera.WorldPerPixel();
    const Vec3 cam = camera.GetTransform().Position();
    auto pixel = [&](size_t i) {
        const Vec3 q = pts[i % n];
        return Vec2{(q.x - cam.x) * k, -(q.y - cam.y) * k};
    };
    std::vector<Vec2> forward, backward;
    for (size_t s = 0; s <= n / 2; ++s) {
        forward.push_back(pixel(from + s));
        backward.push_back(pixel(from + n - s));
    }
    return {forward, backward};
}

// The area race on the shape: a white line and a black line run out both ways from half a
// loop apart, in step with the share bar's fills; white's, drawn over black's, ends ahead.
// They hang under the preview, so they turn and mirror with the view. Their group stays
// hidden until the tutorial's second step shows it, and the tutorial hides it again when it
// closes: after that the share bar follows the round, and the shape must show only the lines
// the two sides play.
GameObject* BuildRace(Maker& m, const LevelData& level, const LevelScreenParts& parts) {
    const RaceTrack track = TrackOf(level);
    if (track.path == nullptr || parts.preview == nullptr || parts.camera == nullptr) return nullptr;
    GameObject& race = m.Ui("TutoRace", &parts.preview->GetTransform(), {});
    FillEcho& white = race.AddComponent<FillEcho>();
    FillEcho& black = race.AddComponent<FillEcho>();
    auto line = [&](const char* name, size_t from, Color color, Image* share, FillEcho& echo) {
        Image& img = m.UiImage(name, &race.GetTransform(), {}, kScreen, color);
        img.picture = "outline";
        img.outline = TwoWays(track, from, *parts.camera);
        img.thickness = kTrailWidth / parts.camera->WorldPerPixel();
        img.fillMethod = FillMethod::Along;
        img.fillAmount = 0.0f;
        img.sortingLayer = parts.preview->sortingLayer;
        echo.source = share;
        echo.echoes = {&img};
    };
    line("TutoBlackLine", track.start + track.path->points.size() / 2, palette::kBlackTrail, parts.blackShare, black);
    line("TutoWhiteLine", track.start, palette::kWhiteTrail, parts.whiteShare, white);
    race.SetActive(false);
    return &race;
}

void BuildFirstLevelTutorial(Maker& m, const LevelData& level, const LevelScreenParts& parts, int lang) {
    Image& backdrop = m.Backdrop(parts.ui);
    GameObject& guard = m.TapGuard(parts.ui);

    GameObject& root = m.Ui("Tutorial", parts.ui, {});
    Tutorial& tutorial = root.AddComponent<Tutorial>();
    tutorial.cs = level.key;
    tutorial.tapGuard = &guard;
    Transform* top = &root.GetTransform();
    tutorial.race = BuildRace(m, level, parts);

    // The caption card in the bottom band, with the continue control.
    GameObject& card = m.Ui("TutoCard", top, {0.0f, kFirstCardRow});
    Transform* c = &card.GetTransform();
    m.Card("TutoCardBack", c, kFirstCardSize);
    Text& caption = m.UiText("TutoCaption", c, {0.0f, 20.0f}, "", 46.0f, palette::kWhite, true);
    caption.wrapWidth = kFirstCardSize.x - 100.0f;
    GameObject& next = m.Continue(c, {0.0f, -kFirstCardSize.y * 0.5f + 80.0f}, tutorial, lang);
    card.SetActive(false);

    // The first step's legend, at the top of the card: a spot, a dot put on it, the dot's
    // two lines.
    GameObject& legend = m.Ui("TutoLegend", top, {0.0f, kFirstCardRow + kFirstCardSize.y * 0.5f - 68.0f});
    Image& legendPicture = m.UiImage("TutoLegendPicture", &legend.GetTransform(), {}, {600.0f, 104.0f}, palette::kWhite);
    legendPicture.picture = "tuto_legend";
    legend.SetActive(false);

    // The third step points at the white ring.
    GameObject& ringHalo = m.Halo("TutoRingHalo", top, PositionOf(parts.whiteMeter), {186.0f, 186.0f}, ShapeKind::Ring);

    tutorial.bimas = {&backdrop,      parts.whiteShare,    parts.blackShare,   parts.preview,
                      &legendPicture, parts.whiteDotsLeft, parts.blackDotsLeft};
    tutorial.blues = parts.whiteMeter;
    tutorial.tutos = {&ringHalo, &card, &next, parts.turnCaption, &legend};
    tutorial.ttext = &caption;
}

// A win to make: a white disc with the cup, and the glow it wears while the ring fills for it.
GameObject& WinToken(Maker& m, Transform* parent, int index, Vec2 at, Image*& glow) {
    GameObject& token = m.Ui("TutoWin" + std::to_string(index), parent, at);
    Transform* t = &token.GetTransform();
    glow = &m.UiImage("TutoWinGlow" + std::to_string(index), t, {}, {168.0f, 168.0f}, palette::kStar, ShapeKind::Ring);
    glow->thickness = 12.0f;
    m.UiImage("TutoWinDisc" + std::to_string(index), t, {}, {128.0f, 128.0f}, palette::kWhite, ShapeKind::Circle);
    Image& cup = m.UiImage("TutoWinCup" + std::to_string(index), t, {}, {92.0f, 92.0f}, palette::kInk);
    cup.picture = "icon_trophy";
    AnimationPlayer& pop = token.AddComponent<AnimationPlayer>();
    pop.playOnEnable = true;
    pop.clip.name = "pop";
    pop.clip.length = 0.3f;
    pop.clip.tracks = {{AnimatedProperty::Scale, {{0.0f, 0.4f}, {0.18f, 1.12f}, {0.3f, 1.0f}}}};
    token.SetActive(false);
    return token;
}

void BuildStageTutorial(Maker& m, int stage, const LevelScreenParts& parts, int lang) {
    Image& backdrop = m.Backdrop(parts.ui);
    GameObject& guard = m.TapGuard(parts.ui);

    GameObject& root = m.Ui("Tutorial", parts.ui, {});
    StageTutorial& tutorial = stage == 3 ? static_cast<StageTutorial&>(root.AddComponent<TutoThird>())
                                         : static_cast<StageTutorial&>(root.AddComponent<TutoSec>());
    tutorial.tapGuard = &guard;
    Transform* top = &root.GetTransform();

    // The card: the dots to place, and later the wins to make.
    GameObject& card = m.Ui("TutoCard", top, {});
    Transform* c = &card.GetTransform();
    m.Card("TutoCardBack", c, kStageCardSize);
    Text& dots = m.UiText("TutoDots", c, {0.0f, 40.0f}, "", 62.0f, palette::kWhite, true);
    // The remaining-dots picture of the bottom band, showing this stage's dots, centred.
    const float dotsWidth = 330.0f;
    const float shown = static_cast<float>(stage) / 3.0f;
    Image& dotsPicture = m.UiImage("TutoDotsPicture", c, {dotsWidth * (1.0f - shown) * 0.5f, -85.0f},
                                   {dotsWidth, 100.0f}, palette::kWhite);
    dotsPicture.picture = "dots3";
    dotsPicture.fillMethod = FillMethod::Horizontal;
    dotsPicture.fillAmount = shown;
    GameObject& next = m.Continue(c, {0.0f, -kStageCardSize.y * 0.5f + 90.0f}, tutorial, lang);
    card.SetActive(false);

    // The stage's name, then the wins: it pops in each time it is shown.
    GameObject& title = m.Ui("TutoTitle", top, {0.0f, kStageCardSize.y * 0.5f - 105.0f});
    Text& titleText = m.UiText("TutoTitleText", &title.GetTransform(), {}, "", 88.0f, palette::kStar, true);
    titleText.wrapWidth = kStageCardSize.x - 50.0f;
    AnimationPlayer& pop = title.AddComponent<AnimationPlayer>();
    pop.playOnEnable = true;
    pop.clip.name = "pop";
    pop.clip.length = 0.3f;
    pop.clip.tracks = {{AnimatedProperty::Scale, {{0.0f, 0.6f}, {0.18f, 1.08f}, {0.3f, 1.0f}}}};
    title.SetActive(false);

    // The first step points at the remaining dots of the bottom band.
    GameObject& dotsHalo = m.Halo("TutoDotsHalo", top, PositionOf(parts.whiteDotsLeft), {290.0f, 112.0f},
                                  ShapeKind::RoundedRect);

    // The second step: one token a win, and the white ring that fills for them, pointed at
    // from the first win on.
    GameObject& firstWin = m.Ui("TutoFirstWin", top, {});
    std::vector<GameObject*> tokens;
    std::vector<Image*> glows;
    for (int i = 0; i < stage; ++i) {
        const float x = (static_cast<float>(i) - static_cast<float>(stage - 1) * 0.5f) * kTokenGap;
        Image* glow = nullptr;
        tokens.push_back(&WinToken(m, i == 0 ? &firstWin.GetTransform() : top, i + 1, {x, -85.0f}, glow));
        glows.push_back(glow);
    }
    tokens.front()->SetActive(true);  // it comes and goes with its group
    m.Halo("TutoRingHalo", &firstWin.GetTransform(), PositionOf(parts.whiteMeter), {186.0f, 186.0f}, ShapeKind::Ring)
        .SetActive(true);
    firstWin.SetActive(false);

    tutorial.bimas = {&backdrop, glows.front(), glows.back(), &dotsPicture};
    tutorial.tutos = {&dotsHalo, &card, &next, parts.turnCaption, &title, &firstWin, tokens.back()};
    if (stage == 3) {
        tutorial.bimas.push_back(glows[1]);
        tutorial.tutos.push_back(tokens[1]);
    }
    tutorial.blues = parts.whiteMeter;
    tutorial.bla = parts.blackMeter;
    tutorial.ttext = &titleText;
    tutorial.ttext2 = &dots;
}

}  // namespace

void BuildTutorial(Scene& scene, const LevelData& level, const LevelScreenParts& parts) {
    if (level.tutorial == LevelTutorial::None) return;
    Maker m{{scene, kLayerUi}};
    const int lang = scene.GetEngine().Prefs().GetInt("LangState");
    switch (level.tutorial) {
        case LevelTutorial::FirstLevel: BuildFirstLevelTutorial(m, level, parts, lang); break;
        case LevelTutorial::Stage2: BuildStageTutorial(m, 2, parts, lang); break;
        case LevelTutorial::Stage3: BuildStageTutorial(m, 3, parts, lang); break;
        case LevelTutorial::None: break;
    }
}

}  // namespace lt
