#include "levels/level_scene.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "levels/code_panel.h"
#include "levels/hint_control.h"
#include "levels/level_view.h"
#include "levels/review_control.h"
#include "levels/tutorial_screen.h"
#include "platform/audio_source.h"
#include "platform/clips.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/synth.h"
#include "platform/tap_router.h"
#include "platform/trail.h"
#include "platform/widgets.h"
#include "platform/world_sprites.h"
#include "presentation/demo_script_draw.h"
#include "presentation/palette.h"
#include "presentation/result_label.h"
#include "presentation/round_feedback.h"
#include "presentation/words.h"
#include "round/line_contacts.h"
#include "round/player_demo.h"
#include "round/turn_based_place.h"
#include "round/turn_caption.h"
#include "round/way_clone.h"
#include "scoring/round_panel.h"
#include "scoring/pause_menu.h"
#include "scoring/score_manager.h"

namespace lt {

namespace {

// World drawing order.
constexpr int kLayerBoard = -10;
constexpr int kLayerTrails = 1;
constexpr int kLayerSpots = 2;
constexpr int kLayerDots = 3;
constexpr int kLayerHeads = 4;
constexpr int kLayerPulse = 5;

constexpr float kHeadRadius = 0.1f;  // trigger radius of a line head
constexpr float kTrailCasing = 0.035f;
// Between lines that share a stretch side by side: a hairline of the board's colour.
constexpr float kLaneParting = 0.014f;

// A single-placement run is won with three round wins, and lost when black's ring fills.
constexpr int kSinglePlacementRounds = 3;

// The leaving cover fades in over this long: within the shortest wait before a scene change.
constexpr float kCoverFade = 0.3f;

// Interface layout: logical pixels of the 1080 × 1920 screen from its centre, y up. The top
// band holds the shares, the meters, the collected stars, the result rings and the level's
// title; the bottom band whose turn it is, the remaining dots and the panels. Neither reaches
// into the play area between them (levels/level_view.h), where the shape is.
constexpr float kShareRow = 872.0f;
constexpr float kMeterRow = 856.0f;
constexpr float kMeterX = 420.0f;
constexpr float kMeterSize = 150.0f;
constexpr float kStarRow = 800.0f;
constexpr float kResultRow = 665.0f;   // rings of 170, 200 at the top of their blink
constexpr float kResultX = 225.0f;
constexpr float kResultFace = 112.0f;  // the disc under a ring's number, inside its 22 wide ring
constexpr float kTitleRow = 700.0f;
constexpr float kTurnRow = -625.0f;
constexpr float kDotsRow = -800.0f;
constexpr float kHintSize = 136.0f;    // the bulb, between the remaining dots (44 CSS px and a margin)
constexpr float kHintRow = -700.0f;    // what it says
// A result panel: a margin all round inside it; the headline and the status at the left of
// its upper half and Review at the right, the controls in a row across its lower half.
constexpr Vec2 kPanelSize{1000.0f, 368.0f};  // its upper edge just clear of the play area
constexpr float kPanelMargin = 30.0f;
constexpr float kPanelRow = -960.0f + kPanelMargin + kPanelSize.y * 0.5f;  // as far from the screen's foot
constexpr float kPanelTop = kPanelSize.y * 0.5f;
constexpr float kControlHeight = 136.0f;  // 44 CSS px on a phone 360 CSS px wide, and a margin
constexpr float kUpperRow = kPanelTop - kPanelMargin - kControlHeight * 0.5f;
constexpr float kButtonRow = -kUpperRow;
constexpr Vec2 kReviewSize{200.0f, kControlHeight};
constexpr Vec2 kReviewAt{kPanelSize.x * 0.5f - kPanelMargin - kReviewSize.x * 0.5f, kUpperRow};
// The room kept inside each of a challenge's chips round its text.
constexpr float kChipPadding = 36.0f;
constexpr float kReviewLeft = kReviewAt.x - kReviewSize.x * 0.5f;
constexpr float kPanelTextX = -kPanelSize.x * 0.5f + kPanelMargin;  // where the headline and status begin
constexpr float kHeadlineRow = kUpperRow + 38.0f;
constexpr float kStatusRow = kUpperRow - 40.0f;
constexpr float kPanelTextWidth = kReviewLeft - 24.0f - kPanelTextX;
constexpr float kVersusRow = kStatusRow - 6.0f;  // a challenge's two shares, in the status's place
// The row of controls: two of them, or three on the level's panel, a gap of 20 between.
constexpr float kButtonGap = 20.0f;
constexpr float kRowWidth = kPanelSize.x - 2.0f * kPanelMargin;
constexpr Vec2 kButtonSize{(kRowWidth - kButtonGap) * 0.5f, kControlHeight};
constexpr float kButtonX = (kButtonSize.x + kButtonGap) * 0.5f;
constexpr Vec2 kNarrowButtonSize{(kRowWidth - 2.0f * kButtonGap) / 3.0f, kControlHeight};
constexpr float kNarrowButtonStep = kNarrowButtonSize.x + kButtonGap;
constexpr float kButtonLabelSize = 44.0f;
constexpr float kNarrowLabelSize = 34.0f;
constexpr float kButtonLabelInset = 40.0f;  // the least room at either end of a control's words
constexpr float kNarrowLabelInset = kControlHeight * 0.25f;  // clear of the round ends
// Above the panel, a gap away: "Challenge a friend".
constexpr float kAbovePanel = kPanelRow + kPanelTop + 24.0f;
// The review's figures: the upper edge of their card, under the collected stars.
constexpr float kReviewTop = kStarRow - 50.0f;

constexpr float kLevelEndFrame = 14.0f;  // the level-end flash's width along the screen's edges

// Panels ease in as every panel of the game does: they fade and rise into place.
constexpr float kPanelEase = kOpenTime;
constexpr float kPanelRise = 70.0f;

// The level's name in the player's language; the English one stands in for a missing one.
const std::string& TitleFor(const LevelData& level, int lang) {
    if (lang == 1 && !level.titleTr.empty()) return level.titleTr;
    return level.title.empty() ? level.key : level.title;
}

// What the way on says over its cover, in the player's language: the next level by its name,
// the level menu's next pack, or, after the last pack, the level menu.
struct WayOnWords {
    std::string caption;
    std::string title;
};

WayOnWords WayOnFor(const LevelData& level, int lang) {
    if (level.nextPack >= 1 && level.nextPack <= 2) {
        return {Say(lang, Word::NextPackCaption), Fill(Say(lang, Word::PackName), {{"n", std::to_string(level.nextPack + 1)}})};
    }
    if (level.nextPack >= 0) return {Say(lang, Word::LevelsCaption), ""};
    if (lang == 1 && !level.nextTitleTr.empty()) return {Say(lang, Word::NextLevel), level.nextTitleTr};
    return {Say(lang, Word::NextLevel), level.nextTitle};
}

// Heads come in pairs, one per slot; slot pairs of white are 0, 3 and 5 (heads 0-1, 6-7, 10-11).
bool IsWhiteHead(size_t index) {
    const size_t pair = index / 2;
    return pair == 0 || pair == 3 || pair == 5;
}

struct Builder : UiMaker {
    const LevelData& level;
    const GameAssets& assets;
    Language language;
    std::shared_ptr<Material> whiteMaterial;
    std::shared_ptr<Material> blackMaterial;
    RoundFeedback* feedback = nullptr;

    const std::string& Says(Word key) const { return Say(language, key); }

    AudioSource& Sound(GameObject& o, const char* clip) {
        AudioSource& s = o.AddComponent<AudioSource>();
        s.clipName = clip;
        if (assets.sounds) s.clip = assets.sounds->Get(clip);
        return s;
    }

    Button& UiButton(const std::string& name, Transform* parent, Vec2 at, Vec2 size, Component* target,
                     const std::string& operation, const std::string& argument, const std::string& label,
                     const std::string& icon, Color color, Color labelColor) {
        Button& b = UiMaker::UiButton(name, parent, at, size, target, operation, argument);
        b.label = label;
        b.icon = icon;
        b.color = color;
        b.labelColor = labelColor;
        return b;
    }

    // A control of a result panel: its words alone, the way on in white and the others quiet,
    // as wide as half the panel's row; larger words shrink back to keep a margin at its ends.
    Button& PanelButton(const std::string& name, Transform* parent, Vec2 at, Component* target, const std::string& operation,
                        const std::string& argument, const std::string& label, bool wayOn) {
        Button& b = UiButton(name, parent, at, kButtonSize, target, operation, argument, label, "",
                             wayOn ? palette::kWhite : palette::kButtonQuiet, wayOn ? palette::kInk : palette::kPanelText);
        b.labelSize = kButtonLabelSize;
        b.labelMaxWidth = kButtonSize.x - 2.0f * kButtonLabelInset;
        return b;
    }

    SpriteRenderer& Sprite(GameObject& o, const std::string& picture, Vec2 size, Color color, int sortingLayer) {
        SpriteRenderer& s = o.AddComponent<SpriteRenderer>();
        s.picture = picture;
        s.size = size;
        s.color = color;
        s.sortingLayer = sortingLayer;
        return s;
    }

    static AnimationClip Clip(std::string name, float length, std::vector<AnimationTrack> tracks) {
        AnimationClip c;
        c.name = std::move(name);
        c.length = length;
        c.tracks = std::move(tracks);
        return c;
    }

    // --- the world ---

    GameObject& Spot(const LevelSpot& data) {
        GameObject& o = scene.CreateObject(data.name);
        o.tag = data.tag;
        o.layer = data.layer == "Floor2" ? kLayerFloor2 : kLayerFloor;
        o.GetTransform().localPosition = data.position;
        Collider2D& box = o.AddComponent<Collider2D>();
        box.shape = ColliderShape::Box;
        box.size = data.size;
        if (data.collider3D) {
            Collider3D& c3 = o.AddComponent<Collider3D>();
            c3.size = {data.size.x, data.size.y, 0.5f};
        }
        const char* picture = data.tag == "NonPlable"        ? "spot_blocked"
                              : data.layer == "Floor2"       ? "spot_upper"
                              : data.tag == "Respawn"        ? "spot"
                                                             : "spot_other";
        const Color color = data.tag == "NonPlable" ? palette::kBlocked
                            : data.layer == "Floor2" ? palette::kSpotUpper
                                                     : palette::kSpot;
        Sprite(o, picture, {kSpotDrawSize, kSpotDrawSize}, color, kLayerSpots);
        // The keys reach every spot that takes a dot: Tab to it, Enter to place.
        KeyTarget& key = o.AddComponent<KeyTarget>();
        key.radius = kSpotDrawSize * 0.5f;
        key.reachable = [&o]() {
            const Collider2D* c = o.GetComponent<Collider2D>();
            return c != nullptr && c->IsLive() && o.tag != "NonPlable";
        };
        // Turn-based levels reveal their spots one by one; single-placement ones show them all.
        if (level.kind == LevelKind::TurnBased) o.SetActive(false);
        return o;
    }

    GameObject& Head(const std::string& name, bool white, const std::string& tag, std::vector<std::string> wayt,
                     Vec3 position, std::vector<AnimatedTrail*>& trails) {
        GameObject& o = scene.CreateObject(name);
        o.tag = tag;
        o.GetTransform().localPosition = position;
        Collider2D& c = o.AddComponent<Collider2D>();
        c.shape = ColliderShape::Circle;
        c.radius = kHeadRadius;
        AnimatedTrail& trail = o.AddComponent<AnimatedTrail>();
        trail.sortingLayer = kLayerTrails;
        trail.width = kTrailWidth;
        trail.minDistance = 0.04f;
        trail.secondsPerSegment = 0.05f;
        trail.startColor = (white ? palette::kWhiteTrail : palette::kBlackTrail).WithAlpha(0.95f);
        trail.endColor = white ? palette::kWhiteTrail : palette::kBlackTrail;
        // The board's own colour as a casing: invisible on the board, a parting where a line
        // runs over another.
        trail.outlineWidth = kTrailCasing;
        trail.outlineColor = palette::kBoardDeep;
        trail.laneGap = kLaneParting;
        trails.push_back(&trail);
        SpriteRenderer& s = Sprite(o, "head", {kHeadSize, kHeadSize}, Color{}, kLayerHeads);
        s.sharedMaterial = white ? whiteMaterial : blackMaterial;
        PlayerDemo& head = o.AddComponent<PlayerDemo>();
        head.wayt = std::move(wayt);
        head.feedback = feedback;
        o.SetActive(false);
        return o;
    }

    GameObject& Marker(const std::string& name, bool white) {
        GameObject& o = scene.CreateObject(name);
        Sprite(o, "dot", {kDotSize, kDotSize}, white ? palette::kWhite : palette::kBlack, kLayerDots);
        Sound(o, white ? "place" : "place_black").playOnEnable = true;
        o.SetActive(false);
        return o;
    }

    // The newest dot of a side flashes a widening ring, then hides itself.
    GameObject& LastDotMarker(const std::string& name, bool white) {
        GameObject& o = scene.CreateObject(name);
        Sprite(o, "pulse", {kDotSize * 1.25f, kDotSize * 1.25f}, white ? palette::kWhite : palette::kBlack, kLayerPulse);
        AnimationPlayer& a = o.AddComponent<AnimationPlayer>();
        a.playOnEnable = true;
        a.clip = Clip("pulse", 0.5f,
                      {{AnimatedProperty::Scale, {{0.0f, 0.8f}, {0.5f, 1.9f}}},
                       {AnimatedProperty::Alpha, {{0.0f, 1.0f}, {0.5f, 0.0f}}}});
        o.AddComponent<BlinkScript>();
        o.SetActive(false);
        return o;
    }

    // A result panel of the bottom band: a headline, where the run stands, and the control
    // that plays on ("Next round" or "Play again"; a code's round has no run to tell and is
    // only played again). It fades and rises into place.
    GameObject& ResultPanel(const std::string& name, Transform* parent, bool completion, ScoreManager& sm) {
        GameObject& panel = Ui(name, parent, {0.0f, kPanelRow});
        panel.AddComponent<Panel>();
        AnimationPlayer& ease = panel.AddComponent<AnimationPlayer>();
        ease.playOnEnable = true;
        ease.clip = Clip("ease", kPanelEase, OpenTracks(kPanelEase, kPanelRise));
        Transform* t = &panel.GetTransform();
        UiImage(name + "Back", t, {}, kPanelSize, palette::kPanel, ShapeKind::RoundedRect).cornerRadius = 48.0f;
        RoundPanel& words = panel.AddComponent<RoundPanel>();
        words.completion = completion;
        words.codeRound = level.codeRound.has_value();
        // The words keep to the panel's left, so its corner on the right is free for Review;
        // larger text stops short of it.
        words.headline = &UiText(name + "Headline", t, {kPanelTextX, kHeadlineRow}, "", 64.0f, palette::kPanelText, true,
                                 AlignX::Left);
        words.status = &UiText(name + "Status", t, {kPanelTextX, kStatusRow}, "", 38.0f, palette::kPanelMuted, false,
                               AlignX::Left);
        words.headline->maxWidth = words.status->maxWidth = kPanelTextWidth;
        // On the round-over panel playing on comes first; once the level is complete, the
        // next level does.
        words.playOn = &PanelButton("Again", t, {-kButtonX, kButtonRow}, &sm, "LoadScene", "RestartLvl", Says(Word::PlayAgain),
                                    !completion);
        return panel;
    }

    // On to the next level, over the cover: the two sides' lines run round a loop and meet,
    // under the next level's name (or the next pack's). It lasts the wait before that level
    // loads.
    GameObject& NextLevelTransition(Transform* parent, const WayOnWords& words) {
        GameObject& root = Ui("NextLevel", parent, {});
        root.AddComponent<Panel>();
        AnimationPlayer& fade = root.AddComponent<AnimationPlayer>();
        fade.playOnEnable = true;
        fade.clip = Clip("fade", kCoverFade, {{AnimatedProperty::Alpha, {{0.0f, 0.0f}, {kCoverFade, 1.0f, Curve::EaseInOut}}}});
        Transform* t = &root.GetTransform();
        Image& back = UiImage("NextLevelCover", t, {}, {1080.0f, 1920.0f}, palette::kBoard);
        back.picture = "cover";
        back.blocksTaps = true;
        AnchorTo(back.Object(), ScreenEdge::Fill);
        UiText("NextCaption", t, {0.0f, 330.0f}, words.caption, 44.0f, palette::kPanelText);
        if (!words.title.empty()) UiText("NextTitle", t, {0.0f, -330.0f}, words.title, 80.0f, palette::kWhite, true);
        const float diameter = 320.0f;
        UiImage("NextLoop", t, {}, {diameter, diameter}, palette::kGuide, ShapeKind::Ring).thickness = 10.0f;
        // The lines set out together, one each way round, and meet at the bottom.
        const float run = 0.3f, meet = 1.5f;
        for (const bool white : {true, false}) {
            const Color color = white ? palette::kWhite : palette::kBlack;
            const std::string side = white ? "White" : "Black";
            Image& arc = UiImage("Next" + side + "Line", t, {}, {diameter, diameter}, color, ShapeKind::Ring);
            arc.thickness = 18.0f;
            arc.fillMethod = FillMethod::Radial;
            arc.fillClockwise = white;
            arc.fillAmount = 0.0f;
            AnimationPlayer& grow = arc.Object().AddComponent<AnimationPlayer>();
            grow.playOnEnable = true;
            grow.clip = Clip("grow", meet, {{AnimatedProperty::Fill, {{0.0f, 0.0f}, {run, 0.0f}, {meet, 0.5f}}}});
            GameObject& turn = Ui("Next" + side + "Turn", t, {});
            AnimationPlayer& spin = turn.AddComponent<AnimationPlayer>();
            spin.playOnEnable = true;
            spin.clip = Clip("spin", meet, {{AnimatedProperty::Rotation, {{0.0f, 0.0f}, {run, 0.0f}, {meet, white ? -180.0f : 180.0f}}}});
            Image& head = UiImage("Next" + side + "Head", &turn.GetTransform(), {0.0f, diameter * 0.5f - 9.0f}, {44.0f, 44.0f}, color);
            head.picture = "dot";
        }
        Image& spark = UiImage("NextSpark", t, {0.0f, -diameter * 0.5f + 9.0f}, {120.0f, 120.0f}, palette::kStar.WithAlpha(0.0f));
        spark.picture = "spark";
        AnimationPlayer& flash = spark.Object().AddComponent<AnimationPlayer>();
        flash.playOnEnable = true;
        flash.clip = Clip("spark", meet + 0.4f,
                          {{AnimatedProperty::Alpha, {{0.0f, 0.0f}, {meet - 0.02f, 0.0f}, {meet, 1.0f}, {meet + 0.4f, 0.0f}}},
                           {AnimatedProperty::Scale, {{0.0f, 0.4f}, {meet, 0.4f}, {meet + 0.4f, 1.5f}}}});
        root.SetActive(false);
        return root;
    }

    // The shape's guide: every path of the level, faint, in the preview image.
    Image& Preview(Transform* parent, const Camera& camera) {
        Image& img = UiImage("Preview", parent, {0.0f, 0.0f}, {1080.0f, 1920.0f}, palette::kGuide);
        img.picture = "outline";
        img.thickness = 0.09f / camera.WorldPerPixel();
        img.sortingLayer = -1;  // behind the spots and lines
        const Vec2 cam = camera.GetTransform().Position().Xy();
        for (const LevelPath& p : level.paths) {
            std::vector<Vec2> line;
            for (const Vec3& q : p.points) {
                const Vec2 d = (q.Xy() - cam) * (1.0f / camera.WorldPerPixel());
                line.push_back({d.x, -d.y});  // image space is y down
            }
            img.outline.push_back(std::move(line));
        }
        return img;
    }
};

// The live shares: white grows from the left, black from the right.
struct ShareBars {
    Image* white;
    Image* black;
};

ShareBars BuildShareBars(Builder& b, Transform* top) {
    const Vec2 barSize{600.0f, 44.0f};
    // White's is drawn over black's: where two fills meet (the first level's tutorial races
    // them past each other), white's shows.
    Image& barBack = b.UiImage("ShareBar", top, {0.0f, kShareRow}, barSize, palette::kInk.WithAlpha(0.35f), ShapeKind::RoundedRect);
    barBack.cornerRadius = barSize.y * 0.5f;
    Image& blackShare = b.UiImage("BlackShare", top, {0.0f, kShareRow}, barSize, palette::kBlack, ShapeKind::RoundedRect);
    blackShare.cornerRadius = barSize.y * 0.5f;
    blackShare.fillMethod = FillMethod::Horizontal;
    blackShare.fillFromEnd = true;
    blackShare.fillAmount = 0.0f;
    Image& whiteShare = b.UiImage("WhiteShare", top, {0.0f, kShareRow}, barSize, palette::kWhite, ShapeKind::RoundedRect);
    whiteShare.cornerRadius = barSize.y * 0.5f;
    whiteShare.fillMethod = FillMethod::Horizontal;
    whiteShare.fillAmount = 0.0f;
    return {&whiteShare, &blackShare};
}

// The two progress meters, one ring per side, a mark per round to win.
void BuildMeters(Builder& b, Transform* top, ScoreManager& sm, int rounds) {
    auto meter = [&](const char* name, float x, Color fill) -> Slider& {
        Slider& s = b.Ui(name, top, {x, kMeterRow}).AddComponent<Slider>();
        s.size = {kMeterSize, kMeterSize};
        s.thickness = 20.0f;
        s.maxValue = static_cast<float>(rounds);
        s.ticks = rounds;
        s.fillColor = fill;
        s.backColor = palette::kInk.WithAlpha(0.3f);
        return s;
    };
    sm.procesSli = &meter("WhiteMeter", -kMeterX, palette::kWhite);
    sm.blackSli = &meter("BlackMeter", kMeterX, palette::kBlack);
}

// Whose turn, while dots are placed.
TurnCaption& BuildTurnCaption(Builder& b, Transform* top, TurnBasedPlace* turnRound) {
    Text& turnText = b.UiText("TurnCaption", top, {0.0f, kTurnRow}, "", 46.0f, palette::kWhite, true);
    TurnCaption& turn = turnText.Object().AddComponent<TurnCaption>();
    turn.text = &turnText;
    turn.turnRound = turnRound;
    turn.singleRound = turnRound == nullptr ? b.scene.FindObject("Round")->GetComponent<WayClone>() : nullptr;
    return turn;
}

// Remaining dots of each side, on a turn-based level.
struct DotsLeft {
    Image* white = nullptr;
    Image* black = nullptr;
};

DotsLeft BuildDotsLeft(Builder& b, Transform* top, TurnBasedPlace* turnRound) {
    auto preview = [&](const char* name, float x, Color color) -> Image& {
        Image& img = b.UiImage(name, top, {x, kDotsRow}, {230.0f, 70.0f}, color);
        img.picture = "dots3";
        img.fillMethod = FillMethod::Horizontal;
        img.fillAmount = static_cast<float>(b.level.turns) / 3.0f;
        return img;
    };
    Image* whiteDotsLeft = nullptr;
    Image* blackDotsLeft = nullptr;
    if (turnRound != nullptr) {
        whiteDotsLeft = &preview("WhiteDotsLeft", -300.0f, palette::kWhite);
        blackDotsLeft = &preview("BlackDotsLeft", 300.0f, palette::kBlack);
        turnRound->dPrevs.push_back(whiteDotsLeft);
        turnRound->dPrevs.push_back(blackDotsLeft);
    }
    return {whiteDotsLeft, blackDotsLeft};
}

    // The hint: a bulb between the remaining dots, the hints left on it, what it says above it
    // and the pulse it puts on the spot.
void BuildHint(Builder& b, Transform* top, TurnBasedPlace* turnRound, WayClone* singleRound) {
    GameObject& hints = b.Ui("Hints", top, {});
    HintControl& hint = hints.AddComponent<HintControl>();
    hint.level = &b.level;
    hint.turnRound = turnRound;
    hint.singleRound = singleRound;
    Button& bulb = b.UiButton("Hint", &hints.GetTransform(), {0.0f, kDotsRow}, {kHintSize, kHintSize}, &hint, "Hint", "",
                              "", "icon_hint", palette::kSpot, palette::kInk);
    bulb.cornerRadius = kHintSize * 0.5f;
    Image& badge = b.UiImage("HintBadge", &bulb.Object().GetTransform(), {48.0f, 44.0f}, {52.0f, 52.0f}, palette::kInk,
                             ShapeKind::Circle);
    hint.count = &b.UiText("HintCount", &badge.Object().GetTransform(), {0.0f, 0.0f}, "3", 32.0f, palette::kWhite, true);
    hint.button = &bulb;
    bulb.Object().SetActive(false);
    Text& hintWords = b.UiText("HintAnswer", &hints.GetTransform(), {0.0f, kHintRow}, "", 42.0f, palette::kSpot, true);
    // The longest (the hints spent) breaks onto a second line rather than leave the screen.
    hintWords.wrapWidth = 1000.0f;
    hintWords.Object().SetActive(false);
    hint.answer = &hintWords;
    // A steady ring round the spot, and a ring that widens from it again and again.
    GameObject& hintMark = b.scene.CreateObject("HintMark");
    GameObject& hintRing = b.scene.CreateObject("HintMarkRing", &hintMark.GetTransform());
    b.Sprite(hintRing, "pulse", {kDotSize * 1.6f, kDotSize * 1.6f}, palette::kWhite, kLayerPulse);
    GameObject& hintWave = b.scene.CreateObject("HintMarkWave", &hintMark.GetTransform());
    b.Sprite(hintWave, "pulse", {kDotSize * 1.6f, kDotSize * 1.6f}, palette::kWhite, kLayerPulse);
    AnimationPlayer& hintPulse = hintWave.AddComponent<AnimationPlayer>();
    hintPulse.playOnEnable = true;
    hintPulse.clip = Builder::Clip("hint", 1.1f,
                                   {{AnimatedProperty::Scale, {{0.0f, 1.0f}, {1.1f, 1.9f}}},
                                    {AnimatedProperty::Alpha, {{0.0f, 0.9f}, {1.1f, 0.0f}}}});
    hintPulse.clip.loop = true;
    hintMark.SetActive(false);
    hint.mark = &hintMark;
}

// The level-end flash: a gold frame round the game's column (the whole screen on a phone),
// inside the phone's insets, that lights up and fades as the level is won. It keeps to the
// screen's edges, clear of the play area, so it never crosses the shape nor is cut by an edge.
AnimationPlayer& BuildLevelEndFlash(Builder& b, Transform* top) {
    GameObject& frame = b.Ui("LevelEnd", top, {});
    frame.AddComponent<Panel>().alpha = 0.0f;
    const float t = kLevelEndFrame;
    const Vec2 half = kDesignScreen * 0.5f;
    auto bar = [&](const char* name, Vec2 at, Vec2 size, ScreenEdge edge) {
        Image& img = b.UiImage(name, &frame.GetTransform(), at, size, palette::kStar);
        AnchorTo(img.Object(), edge);
    };
    bar("LevelEndTop", {0.0f, half.y - t * 0.5f}, {kDesignScreen.x, t}, ScreenEdge::Top);
    bar("LevelEndBottom", {0.0f, -half.y + t * 0.5f}, {kDesignScreen.x, t}, ScreenEdge::Bottom);
    bar("LevelEndLeft", {-half.x + t * 0.5f, 0.0f}, {t, kDesignScreen.y}, ScreenEdge::Stretch);
    bar("LevelEndRight", {half.x - t * 0.5f, 0.0f}, {t, kDesignScreen.y}, ScreenEdge::Stretch);
    AnimationPlayer& endBlink = frame.AddComponent<AnimationPlayer>();
    endBlink.clip = Builder::Clip("levelend", 1.3f,
                                  {{AnimatedProperty::Alpha, {{0.0f, 0.0f}, {0.15f, 0.9f, Curve::EaseOut}, {1.3f, 0.0f, Curve::EaseIn}}}});
    return endBlink;
}

// Result rings with the shares the round ended on, each blinking for its side, and the word
// for a draw between them.
void BuildResults(Builder& b, Transform* top, ScoreManager& sm, ShareBars shares, AnimationPlayer& endBlink) {
    auto resultRing = [&](const char* name, float x, Color color, Color numberColor, AnimationPlayer*& blink) -> Image& {
        Image& ring = b.UiImage(name, top, {x, kResultRow}, {170.0f, 170.0f}, color, ShapeKind::Ring);
        ring.thickness = 22.0f;
        ring.fillMethod = FillMethod::Radial;
        ring.fillAmount = 0.0f;
        AnimationPlayer& a = ring.Object().AddComponent<AnimationPlayer>();
        a.clip = Builder::Clip("blink", 1.2f,
                               {{AnimatedProperty::Scale, {{0.0f, 1.0f}, {0.15f, 1.18f}, {0.3f, 1.0f}, {0.45f, 1.18f},
                                                           {0.6f, 1.0f}, {0.75f, 1.18f}, {0.9f, 1.0f}}}});
        blink = &a;
        // The number sits on a disc of the side's colour, in the other side's: it reads the same
        // on every shade the board takes, darkened at the end of a run included.
        Image& face = b.UiImage(std::string(name) + "Face", &ring.Object().GetTransform(), {}, {kResultFace, kResultFace},
                                color, ShapeKind::Circle);
        face.SetEnabled(false);
        Text& label = b.UiText(std::string(name) + "Label", &ring.Object().GetTransform(), {}, "", 36.0f, numberColor, true);
        ResultLabel& number = label.Object().AddComponent<ResultLabel>();
        number.source = &ring;
        number.face = &face;
        return ring;
    };
    AnimationPlayer* whiteBlink = nullptr;
    AnimationPlayer* blackBlink = nullptr;
    Image& whiteResult = resultRing("WhiteResult", -kResultX, palette::kWhite, palette::kInk, whiteBlink);
    Image& blackResult = resultRing("BlackResult", kResultX, palette::kBlack, palette::kWhite, blackBlink);
    sm.ims = {shares.white, shares.black, &whiteResult, &blackResult};
    // Between them, on a draw, the word for it.
    Text& drawText = b.UiText("DrawCaption", top, {0.0f, kResultRow}, "", 38.0f, palette::kWhite, true);
    drawText.Object().AddComponent<ResultCaption>().text = &drawText;

    sm.ResultBlink = {whiteBlink, blackBlink, &endBlink};
}

// The result panels in the bottom band, over the spent remaining-dots previews: the round's,
// and the level's once it is complete.
struct ResultPanels {
    GameObject* roundOver;
    GameObject* complete;
};

ResultPanels BuildResultPanels(Builder& b, Transform* top, ScoreManager& sm) {
    const bool hasNext = !b.level.nextScene.empty();
    const std::string menu = b.level.menuScene.empty() ? std::string("MenuLvls") : b.level.menuScene;
    GameObject& roundOver = b.ResultPanel("RoundOver", top, false, sm);
    Button& roundLevels = b.PanelButton("Levels", &roundOver.GetTransform(), {kButtonX, kButtonRow}, &sm, "LoadScene", menu,
                                        b.Says(Word::LevelsButton), false);
    Button& roundOn = *roundOver.GetComponent<RoundPanel>()->playOn;
    roundOn.labelRow = roundLevels.labelRow = {&roundOn, &roundLevels};
    roundOver.SetActive(false);

    // Once the level is complete: play it again, back to the level menu, or on. When nothing
    // follows (past the last pack), the way on is the level menu itself.
    GameObject& complete = b.ResultPanel("LevelComplete", top, true, sm);
    Transform* completeRow = &complete.GetTransform();
    if (b.level.nextPack >= 0 || hasNext) {
        Button& again = *complete.GetComponent<RoundPanel>()->playOn;
        Button& levels = b.PanelButton("Levels", completeRow, {}, &sm, "LoadScene", menu, b.Says(Word::LevelsNarrow), false);
        // The last level of a pack leads to the level menu's page of the next pack.
        Button& next = b.level.nextPack >= 0
                           ? b.PanelButton("Next", completeRow, {}, &sm, "LoadNextPack", std::to_string(std::min(b.level.nextPack, 3)),
                                           b.Says(Word::NextNarrow), true)
                           : b.PanelButton("Next", completeRow, {}, &sm, "LoadNext", b.level.nextScene, b.Says(Word::NextNarrow), true);
        float x = -kNarrowButtonStep;
        // The three labels match in size, the longest's size with larger text.
        again.labelRow = levels.labelRow = next.labelRow = {&again, &levels, &next};
        for (Button* control : {&again, &levels, &next}) {
            control->size = kNarrowButtonSize;
            control->labelSize = kNarrowLabelSize;
            control->labelMaxWidth = kNarrowButtonSize.x - 2.0f * kNarrowLabelInset;
            control->GetTransform().localPosition = {x, kButtonRow, 0.0f};
            x += kNarrowButtonStep;
        }
    } else {
        Button& levels = b.PanelButton("Levels", completeRow, {kButtonX, kButtonRow}, &sm, "LoadScene", menu, b.Says(Word::LevelsButton), true);
        Button& again = *complete.GetComponent<RoundPanel>()->playOn;
        again.labelRow = levels.labelRow = {&again, &levels};
    }
    complete.SetActive(false);
    return {&roundOver, &complete};
}

    // The review: "Review" on both result panels; the numbered dots, the strong white's
    // choices and a line of figures per white dot over the finished board.
void BuildReview(Builder& b, Transform* band, Transform* upperBand, Transform* root, ResultPanels panels) {
    GameObject& reviews = b.Ui("Reviews", band, {});
    ReviewControl& review = reviews.AddComponent<ReviewControl>();
    review.level = &b.level;
    GameObject& reviewOverlay = b.Ui("Review", upperBand, {});
    reviewOverlay.AddComponent<Panel>();  // one alpha for its card and its lines
    AnimationPlayer& reviewIn = reviewOverlay.AddComponent<AnimationPlayer>();
    reviewIn.playOnEnable = true;
    reviewIn.clip = Builder::Clip("review_in", kOpenTime, OpenTracks(kOpenTime, 40.0f));
    // In the top band, in the result rings' place (the share bar above still tells the
    // shares), growing downward to hold its lines: it never lies over the board's spots.
    review.stripTop = kReviewTop;
    review.back = &b.UiImage("ReviewBack", &reviewOverlay.GetTransform(), {0.0f, kReviewTop}, {kPanelSize.x, 120.0f},
                             palette::kPanel.WithAlpha(1.0f), ShapeKind::RoundedRect);
    review.back->cornerRadius = 40.0f;
    review.lines = &b.UiText("ReviewLines", &reviewOverlay.GetTransform(), {0.0f, kReviewTop}, "", 34.0f,
                             palette::kPanelText, true);
    review.lines->maxWidth = kRowWidth;
    reviewOverlay.SetActive(false);
    review.overlay = &reviewOverlay;
    // The marks go on the board where it is drawn: on the interface's root, which no band
    // moves; they fade in and out with the figures, and do not rise.
    GameObject& marks = b.Ui("ReviewMarks", root, {});
    marks.AddComponent<Panel>();
    AnimationPlayer& marksIn = marks.AddComponent<AnimationPlayer>();
    marksIn.playOnEnable = true;
    marksIn.clip = Builder::Clip("review_in", kOpenTime, OpenTracks(kOpenTime, 0.0f));
    marks.SetActive(false);
    review.marks = &marks;
    for (GameObject* panel : {panels.roundOver, panels.complete}) {
        Button& control = b.UiButton("ReviewButton", &panel->GetTransform(), kReviewAt, kReviewSize, &review,
                                     "Review", "", b.Says(Word::Review), "", palette::kButtonQuiet, palette::kPanelText);
        control.labelSize = 32.0f;
        control.labelMaxWidth = kReviewSize.x - kReviewSize.y * 0.5f;  // clear of its round ends
        control.Object().SetActive(false);
        review.controls.push_back(&control);
    }
}

// The codes of the round: "Challenge a friend" over the result panels (where the review's
// figures are not), the share to beat or the daily's date in the top band, and at a challenge's
// end the friend's share and the player's side by side on the panel, in place of its status.
void BuildCodeParts(Builder& b, CodePanel& codes, Transform* upperBand, Transform* lowerBand, ResultPanels panels) {
    codes.panels = {panels.roundOver, panels.complete};
    codes.review = b.scene.FindObject("Review");
    // Centred above the panel, a gap away, where the review's figures come when asked for.
    const Vec2 challengeSize{640.0f, kControlHeight};
    Button& challenge = b.UiButton("ChallengeFriend", lowerBand, {0.0f, kAbovePanel + challengeSize.y * 0.5f}, challengeSize,
                                   &codes, "Challenge", "", b.Says(Word::ChallengeFriend), "", palette::kStar, palette::kInk);
    challenge.labelSize = 38.0f;
    challenge.labelMaxWidth = challengeSize.x - 2.0f * kButtonLabelInset;
    codes.challenge = &challenge;

    const bool isChallenge = b.level.codeRound && b.level.codeRound->challenge;
    const bool isDaily = b.level.codeRound && !b.level.codeRound->dailyDate.empty();
    GameObject& tag = b.Ui("CodeTag", upperBand, {0.0f, kResultRow});
    Image& tagBack = b.UiImage("CodeTagBack", &tag.GetTransform(), {}, {isChallenge ? 440.0f : 720.0f, 92.0f},
                               isChallenge ? palette::kStar : palette::kPanel, ShapeKind::RoundedRect);
    tagBack.cornerRadius = 46.0f;
    codes.tagText = &b.UiText("CodeTagText", &tag.GetTransform(), {}, "", isChallenge ? 44.0f : 40.0f,
                              isChallenge ? palette::kInk : palette::kPanelText, true);
    codes.tag = &tag;
    tag.SetActive(isChallenge || isDaily);

    // Side by side on both panels: the one who has the larger share is lit.
    if (isChallenge) {
        for (GameObject* panel : {panels.roundOver, panels.complete}) {
            Transform* t = &panel->GetTransform();
            if (RoundPanel* words = panel->GetComponent<RoundPanel>(); words != nullptr && words->status != nullptr) {
                words->status->Object().SetActive(false);
            }
            const std::string name = panel->Name();
            CodePanel::Versus v;
            v.root = &b.Ui(name + ".Versus", t, {});
            Transform* vt = &v.root->GetTransform();
            // From the headline's left edge, a gap between the two; each holds "Arkadaşın %100"
            // or "You 100 %" with larger text, clear of Review.
            const Vec2 friendChip{kPanelTextX + 200.0f, 400.0f}, youChip{friendChip.x + 200.0f + 20.0f + 150.0f, 300.0f};
            v.friendBack = &b.UiImage(name + ".FriendBack", vt, {friendChip.x, kVersusRow}, {friendChip.y, 76.0f},
                                      palette::kButtonQuiet, ShapeKind::RoundedRect);
            v.friendBack->cornerRadius = 38.0f;
            v.friendText = &b.UiText(name + ".Friend", vt, {friendChip.x, kVersusRow}, "", 32.0f, palette::kPanelText, true);
            v.friendText->maxWidth = friendChip.y - kChipPadding;
            v.youBack = &b.UiImage(name + ".YouBack", vt, {youChip.x, kVersusRow}, {youChip.y, 76.0f}, palette::kButtonQuiet,
                                   ShapeKind::RoundedRect);
            v.youBack->cornerRadius = 38.0f;
            v.youText = &b.UiText(name + ".You", vt, {youChip.x, kVersusRow}, "", 32.0f, palette::kPanelText, true);
            v.youText->maxWidth = youChip.y - kChipPadding;
            codes.versus.push_back(v);
        }
    }
}

// The card over the level: the challenge's code or the daily's share text, Copy, Share where
// the device has a share sheet, and Close (the back key closes it too).
void BuildCodeCard(Builder& b, CodePanel& codes) {
    GameObject& card = b.Overlay("CodeCard", "fade", 0.2f);
    card.GetComponent<AnimationPlayer>()->playOnEnable = true;
    Transform* t = &card.GetTransform();
    Image& dim = b.UiImage("CodeCardDim", t, {}, {1080.0f, 1920.0f}, palette::kInk.WithAlpha(0.6f));
    dim.blocksTaps = true;
    AnchorTo(dim.Object(), ScreenEdge::Fill);
    // From the top: the title, up to three lines of what it says (with larger text), the box of
    // the code, Copy and Share, Close; each with room for its larger text.
    b.UiImage("CodeCardBack", t, {}, {980.0f, 960.0f}, palette::kPanel.WithAlpha(1.0f), ShapeKind::RoundedRect).cornerRadius = 48.0f;
    codes.cardTitle = &b.UiText("CodeCardTitle", t, {0.0f, 400.0f}, "", 56.0f, palette::kStar, true);
    codes.cardTitle->maxWidth = 900.0f;
    Text& body = b.UiText("CodeCardBody", t, {0.0f, 262.0f}, "", 38.0f, palette::kPanelMuted);
    body.wrapWidth = 860.0f;
    codes.cardBody = &body;
    b.UiImage("CodeCardCodeBack", t, {0.0f, CodePanel::kCodeBoxY}, {900.0f, 290.0f}, palette::kBoardDeep, ShapeKind::RoundedRect).cornerRadius = 28.0f;
    Text& line = b.UiText("CodeCardLine", t, {0.0f, CodePanel::kCodeBoxY}, "", 40.0f, palette::kWhite, true);
    line.wrapWidth = 860.0f;
    codes.cardCode = &line;
    codes.cardSubline = &b.UiText("CodeCardSubline", t, {0.0f, CodePanel::kCodeBoxY - 88.0f}, "", 34.0f, palette::kPanelText);
    codes.cardSubline->maxWidth = 820.0f;
    // The daily's squares, a tenth of the board each: drawn, as the game's font has no such letters.
    GameObject& squares = b.Ui("CodeCardSquares", t, {0.0f, CodePanel::kCodeBoxY - 8.0f});
    for (int i = 0; i < 10; ++i) {
        Image& square = b.UiImage("CodeCardSquare" + std::to_string(i), &squares.GetTransform(), {-351.0f + 78.0f * static_cast<float>(i), 0.0f},
                                  {62.0f, 62.0f}, palette::kWhite, ShapeKind::RoundedRect);
        square.cornerRadius = 10.0f;
        codes.squares.push_back(&square);
    }
    codes.squareRow = &squares;
    codes.copy = &b.UiButton("CodeCopy", t, {-230.0f, -216.0f}, {420.0f, 136.0f}, &codes, "Copy", "", b.Says(Word::Copy), "",
                             palette::kWhite, palette::kInk);
    codes.share = &b.UiButton("CodeShare", t, {230.0f, -216.0f}, {420.0f, 136.0f}, &codes, "Share", "", b.Says(Word::Share), "",
                              palette::kStar, palette::kInk);
    codes.close = &b.UiButton("CodeClose", t, {0.0f, -382.0f}, {420.0f, 136.0f}, &codes, "CloseCard", "", b.Says(Word::Close), "",
                              palette::kButtonQuiet, palette::kPanelText);
    codes.card = &card;
    card.SetActive(false);
}

// The intro: the level's name swells in and fades, in the top band above the shape.
GameObject& BuildIntro(Builder& b, Transform* top, int lang) {
    GameObject& intro = b.Ui("Intro", top, {0.0f, kTitleRow});
    Panel& introPanel = intro.AddComponent<Panel>();
    introPanel.alpha = 0.0f;
    b.UiText("IntroText", &intro.GetTransform(), {}, TitleFor(b.level, lang), 88.0f, palette::kWhite, true);
    AnimationPlayer& introAnim = intro.AddComponent<AnimationPlayer>();
    introAnim.clip = Builder::Clip("intro", 1.6f,
                                   {{AnimatedProperty::Alpha, {{0.0f, 0.0f}, {0.25f, 1.0f}, {1.1f, 1.0f}, {1.6f, 0.0f}}},
                                    {AnimatedProperty::Scale, {{0.0f, 0.7f}, {0.25f, 1.0f}, {1.6f, 1.08f}}}});
    return intro;
}

    // The leaving cover takes taps from its first frame and fades in over the leaving zoom,
    // so the zoom is seen; it is opaque before the next scene comes.
GameObject& BuildLeavingCover(Builder& b, Transform* top, int lang) {
    GameObject& cover = b.Ui("Cover", top, {});
    Image& coverImage = cover.AddComponent<Image>();
    coverImage.size = {1080.0f, 1920.0f};
    coverImage.picture = "cover";
    coverImage.color = palette::kCover;
    coverImage.blocksTaps = true;
    AnchorTo(cover, ScreenEdge::Fill);
    AnimationPlayer& coverFade = cover.AddComponent<AnimationPlayer>();
    coverFade.playOnEnable = true;
    coverFade.clip = Builder::Clip("fade", kCoverFade, {{AnimatedProperty::Alpha, {{0.0f, 0.0f}, {kCoverFade, 1.0f, Curve::EaseInOut}}}});
    // What is coming, on the cover: the level's name again on a restart, the level menu's
    // title on the way there (the score manager picks one). Each fades in with the cover.
    auto coming = [&](const char* name, const std::string& words, Color color, bool shown) {
        Text& t = b.UiText(name, &cover.GetTransform(), {0.0f, 0.0f}, words, 88.0f, color, true);
        t.wrapWidth = 960.0f;
        AnimationPlayer& in = t.Object().AddComponent<AnimationPlayer>();
        in.playOnEnable = true;
        in.clip = Builder::Clip("fade", kCoverFade, {{AnimatedProperty::Alpha, {{0.0f, 0.0f}, {kCoverFade, 1.0f, Curve::EaseInOut}}}});
        t.Object().SetActive(shown);
    };
    coming("Cover.LevelTitle", TitleFor(b.level, lang), palette::kWhite, true);
    coming("Cover.MenuTitle", Say(lang, Word::Levels), palette::kInk, false);
    cover.SetActive(false);
    return cover;
}

// The pause control, at the top band's left, where the boot scene has a pause panel.
void BuildPauseControl(Builder& b, Transform* top) {
    GameObject* pauseObject = b.scene.GetEngine().Find("PauseMenu");
    PauseMenu* pause = pauseObject != nullptr ? pauseObject->GetComponent<PauseMenu>() : nullptr;
    if (pause == nullptr) return;
    Transform* band = b.Band("PauseBand", top, ScreenEdge::Top);
    // Under white's meter, in line with it and a gap below it, clear of the screen's edge.
    const float size = kControlHeight;
    const Vec2 at{-kMeterX, kMeterRow - kMeterSize * 0.5f - 24.0f - size * 0.5f};
    Button& control = b.UiButton("Pause", band, at, {size, size}, pause, "Pause", "", "",
                                 "icon_pause", palette::kInk.WithAlpha(0.35f), palette::kWhite);
    band->Object().AddComponent<PauseControl>().control = &control.Object();
}

// The introduction of a mechanic this level is the first to show, after its tutorial.
void BuildMechanicCard(Builder& b, GameObject& ui) {
    if (!b.assets.intros || !b.assets.introduces) return;
    const auto found = b.assets.introduces->find(b.level.key);
    if (found == b.assets.introduces->end()) return;
    std::vector<Vec2> examples;
    for (const Mechanic m : found->second) examples.push_back(MechanicExample(b.level, m));
    std::vector<GameObject*> tutorialParts;
    for (const char* name : {"TutorialTapGuard", "TutorialBackdrop"}) {
        if (GameObject* o = b.scene.FindObject(name)) tutorialParts.push_back(o);
    }
    AddMechanicCard(ui, found->second, examples, b.assets.intros.get(), tutorialParts);
}

}  // namespace

void DefineGameLayers(Engine& engine) {
    engine.DefineLayer(kLayerUi, "UI");
    engine.DefineLayer(kLayerFloor, "Floor");
    engine.DefineLayer(kLayerFloor2, "Floor2");
    engine.DefineLayer(kLayerEnemy, "enemy");
}

namespace {

// The standard pairing: the first head of a pair runs forward, the second backward; each
// stops at its partner's tag and at the other side's tag of the opposite direction.
void StandardHead(bool white, bool forward, const std::string& path, std::string& tag, std::vector<std::string>& wayt) {
    if (white) {
        tag = forward ? "Player" : "PlayerR";
        wayt = forward ? std::vector<std::string>{path, "PlayerR", "EnemyR"} : std::vector<std::string>{path, "Player", "Enemy"};
    } else {
        tag = forward ? "Enemy" : "EnemyR";
        wayt = forward ? std::vector<std::string>{path, "EnemyR", "PlayerR"} : std::vector<std::string>{path, "Enemy", "Player"};
    }
}

// Small, quiet answers on the board: a ring where a tap placed nothing, a spark where two
// heads met. A few of each, reused in turn.
RoundFeedback& BuildFeedback(Builder& b) {
    Scene& scene = b.scene;
    GameObject& o = scene.CreateObject("Feedback");
    RoundFeedback& feedback = o.AddComponent<RoundFeedback>();
    AudioSource& miss = b.Sound(scene.CreateObject("MissSound", &o.GetTransform()), "miss");
    miss.volume = 0.5f;
    feedback.missSound = &miss;
    AudioSource& meet = b.Sound(scene.CreateObject("MeetSound", &o.GetTransform()), "meet");
    meet.volume = 0.35f;
    feedback.meetSound = &meet;
    auto effect = [&](const std::string& name, const char* picture, float size, Color color, float length,
                      float from, float to) {
        GameObject& e = scene.CreateObject(name);
        b.Sprite(e, picture, {size, size}, color, kLayerPulse);
        AnimationPlayer& a = e.AddComponent<AnimationPlayer>();
        a.playOnEnable = true;
        a.clip = Builder::Clip(name, length,
                               {{AnimatedProperty::Scale, {{0.0f, from}, {length, to}}},
                                {AnimatedProperty::Alpha, {{0.0f, color.a}, {length, 0.0f}}}});
        e.AddComponent<BlinkScript>();
        e.SetActive(false);
        return &e;
    };
    for (int i = 0; i < 3; ++i) {
        feedback.ripples.push_back(
            effect("Ripple" + std::to_string(i), "ripple", 0.5f, palette::kWhite.WithAlpha(0.7f), 0.35f, 0.5f, 1.3f));
    }
    for (int i = 0; i < 4; ++i) {
        feedback.sparks.push_back(effect("Spark" + std::to_string(i), "spark", 0.5f, palette::kStar, 0.4f, 0.4f, 1.2f));
    }
    return feedback;
}

// What every level screen has, whatever its kind of round.
struct Screen {
    ScoreManager* sm = nullptr;
    DemoScriptDraw* view = nullptr;
    Camera* camera = nullptr;
};

Screen BuildStage(Builder& b) {
    Scene& scene = b.scene;
    const LevelData& level = b.level;
    for (const LevelPath& p : level.paths) scene.AddPath({p.name, p.points});

    // Creation order is start order: the score manager before the camera, which reads it.
    GameObject& smObject = scene.CreateObject("ScoreManager");
    ScoreManager& sm = smObject.AddComponent<ScoreManager>();
    sm.cs = level.key;
    sm.recordless = level.recordless;
    sm.fillP = level.fillP;
    sm.Ads = level.Ads;
    sm.endSW = &b.Sound(scene.CreateObject("endSW", &smObject.GetTransform()), "white");
    sm.endSB = &b.Sound(scene.CreateObject("endSB", &smObject.GetTransform()), "black");
    sm.draw = &b.Sound(scene.CreateObject("draw", &smObject.GetTransform()), "draw");

    GameObject& camObject = scene.CreateObject("Main Camera");
    camObject.tag = "MainCamera";
    camObject.GetTransform().localPosition = {0.0f, 0.0f, -10.0f};
    Camera& camera = camObject.AddComponent<Camera>();
    camera.orthographicSize = level.cameraSize;
    camera.background = palette::kBoardDeep;
    camObject.AddComponent<CamFlip>().SetEnabled(false);
    b.Sound(camObject, "shake");
    DemoScriptDraw& view = camObject.AddComponent<DemoScriptDraw>();
    sm.cam = &view;

    // The board fills the view; the camera controller stretches it to the screen.
    GameObject& board = scene.CreateObject("Background");
    const float viewH = level.cameraSize * 2.0f;
    SpriteRenderer& boardSprite = b.Sprite(board, "board", {viewH * 9.0f / 16.0f, viewH}, palette::kBoard, kLayerBoard);
    view.bgr = &board;
    view.sr = &boardSprite;
    b.feedback = &BuildFeedback(b);
    return {&sm, &view, &camera};
}

// Junctions with their waiting heads, and stars with their interface star and burst.
void BuildContacts(Builder& b, Screen& screen, Transform* ui) {
    Scene& scene = b.scene;
    const LevelData& level = b.level;
    for (const LevelJunction& j : level.junctions) {
        GameObject& o = scene.CreateObject(j.name);
        o.GetTransform().localPosition = j.position;
        Collider2D& c = o.AddComponent<Collider2D>();
        c.shape = ColliderShape::Circle;
        c.radius = j.radius;
        b.Sprite(o, "junction", {kJunctionDrawSize, kJunctionDrawSize}, palette::kJunction, kLayerSpots);
        std::vector<GameObject*> heads;
        std::vector<SpriteRenderer*> renderers;
        for (size_t i = 0; i < j.heads.size(); ++i) {
            const LevelJunctionHead& h = j.heads[i];
            GameObject& head = b.Head(j.name + ".Head" + std::to_string(i), true, h.tag, h.wayt, h.position,
                                      screen.view->AnimatedLines);
            heads.push_back(&head);
            renderers.push_back(head.GetComponent<SpriteRenderer>());
        }
        if (j.kind == "clone3") {
            Clone3& c3 = o.AddComponent<Clone3>();
            c3.lines3 = heads;
            c3.mr3 = renderers;
            c3.mts3 = b.blackMaterial;
            c3.path3 = j.path3;
            c3.entry2 = j.entry2;
        } else {
            Clone4& c4 = o.AddComponent<Clone4>();
            c4.lines4 = heads;
            c4.mr = renderers;
            c4.mts4 = b.blackMaterial;
            c4.pathf = j.pathf;
        }
    }
    const float gap = 76.0f;
    for (size_t i = 0; i < level.stars.size(); ++i) {
        const LevelStar& s = level.stars[i];
        GameObject& o = scene.CreateObject(s.name);
        o.GetTransform().localPosition = s.position;
        Collider2D& c = o.AddComponent<Collider2D>();
        c.shape = ColliderShape::Circle;
        c.radius = s.radius;
        b.Sprite(o, "star", {s.radius * kStarDrawScale, s.radius * kStarDrawScale}, palette::kStar, kLayerSpots);
        starCont& star = o.AddComponent<starCont>();
        // White's collected stars line up under the share bar.
        const float x = (static_cast<float>(i) - static_cast<float>(level.stars.size() - 1) * 0.5f) * gap;
        Image& uiStar = b.UiImage(s.name + ".Collected", ui, {x, kStarRow}, {60.0f, 60.0f}, palette::kStar);
        uiStar.picture = "star";
        AnimationPlayer& pop = uiStar.Object().AddComponent<AnimationPlayer>();
        pop.playOnEnable = true;
        pop.clip = Builder::Clip("pop", 0.35f, {{AnimatedProperty::Scale, {{0.0f, 0.2f}, {0.2f, 1.3f}, {0.35f, 1.0f}}}});
        uiStar.Object().SetActive(false);
        star.uiS = &uiStar.Object();
        GameObject& burst = scene.CreateObject(s.name + ".Burst");
        b.Sprite(burst, "burst", {0.7f, 0.7f}, palette::kStar, kLayerPulse);
        AnimationPlayer& fade = burst.AddComponent<AnimationPlayer>();
        fade.playOnEnable = true;
        fade.clip = Builder::Clip("burst", 0.6f,
                                  {{AnimatedProperty::Scale, {{0.0f, 0.5f}, {0.6f, 1.7f}}},
                                   {AnimatedProperty::Alpha, {{0.0f, 1.0f}, {0.6f, 0.0f}}}});
        burst.SetActive(false);
        star.part = &burst;
    }
}

// Head i of the round: the standard pairing, with what the level file overrides.
GameObject& RoundHead(Builder& b, Screen& screen, size_t i, bool white) {
    std::string tag;
    std::vector<std::string> wayt;
    StandardHead(white, i % 2 == 0, b.level.pathft[0], tag, wayt);
    Vec3 position{0.0f, 0.0f, 0.0f};
    if (i < b.level.heads.size()) {
        const LevelHead& o = b.level.heads[i];
        if (o.tag) tag = *o.tag;
        if (o.wayt) wayt = *o.wayt;
        if (o.position) position = *o.position;
    }
    return b.Head("Head" + std::to_string(i), white, tag, std::move(wayt), position, screen.view->AnimatedLines);
}

void BuildTurnBasedRound(Builder& b, Screen& screen) {
    Scene& scene = b.scene;
    const LevelData& level = b.level;
    GameObject& roundObject = scene.CreateObject("Round");
    TurnBasedPlace& round = roundObject.AddComponent<TurnBasedPlace>();
    round.turns = level.turns;
    round.onePlayer = level.recordless;
    round.blRand = level.blRand;
    round.pathft = level.pathft;

    round.feedback = b.feedback;
    std::map<std::string, GameObject*> spots;
    for (const LevelSpot& s : level.spots) {
        GameObject& o = b.Spot(s);
        spots[s.name] = &o;
        round.StarPosit.push_back(&o);
        screen.view->spotSprites.push_back(o.GetComponent<SpriteRenderer>());
    }
    for (const std::string& name : level.candidates) round.EDotPosit.push_back(spots.at(name));

    const size_t headCount = static_cast<size_t>(4 * level.turns);
    for (size_t i = 0; i < headCount; ++i) round.linest.push_back(&RoundHead(b, screen, i, IsWhiteHead(i)));
    static const bool kMarkerWhite[6] = {false, false, true, true, false, true};
    for (int i = 0; i < 6; ++i) round.edott.push_back(&b.Marker("Dot" + std::to_string(i), kMarkerWhite[i]));
    round.edott.push_back(&b.LastDotMarker("LastBlack", false));
    round.edott.push_back(&b.LastDotMarker("LastWhite", true));
}

void BuildSinglePlacementRound(Builder& b, Screen& screen) {
    Scene& scene = b.scene;
    const LevelData& level = b.level;
    GameObject& roundObject = scene.CreateObject("Round");
    WayClone& round = roundObject.AddComponent<WayClone>();
    round.cam3 = screen.view;
    round.pathf = level.pathft;
    round.floorMask = level.floorMask;
    round.floorMask2 = level.floorMask2;
    round.enemy = level.enemyMask;
    round.rounds = kSinglePlacementRounds;

    round.feedback = b.feedback;
    std::map<std::string, GameObject*> spots;
    for (const LevelSpot& s : level.spots) {
        spots[s.name] = &b.Spot(s);
        screen.view->spotSprites.push_back(spots[s.name]->GetComponent<SpriteRenderer>());
    }
    for (const std::string& name : level.enemySpots) round.EDotPosi.push_back(spots.at(name));
    for (size_t i = 0; i < level.starPositions.size(); ++i) {
        GameObject& anchor = scene.CreateObject("StarPosition" + std::to_string(i));
        anchor.GetTransform().localPosition = level.starPositions[i];
        round.StarPosi.push_back(&anchor.GetTransform());
    }
    // Pairs: first white, first black, second black, second white, third black.
    static const bool kPairWhite[5] = {true, false, false, true, false};
    for (size_t i = 0; i < 10; ++i) round.lines.push_back(&RoundHead(b, screen, i, kPairWhite[i / 2]));
    // Markers: black 1, black 2, white 1, white 2, black 3, and the one between two stars.
    static const bool kMarkerWhite[5] = {false, false, true, true, false};
    for (int i = 0; i < 5; ++i) {
        GameObject& m = b.Marker("Dot" + std::to_string(i), kMarkerWhite[i]);
        if (kMarkerWhite[i]) {
            AnimationPlayer& a = m.AddComponent<AnimationPlayer>();
            a.clip = Builder::Clip("place", 0.3f, {{AnimatedProperty::Scale, {{0.0f, 0.3f}, {0.18f, 1.2f}, {0.3f, 1.0f}}}});
        } else {
            // Black's dots block a tap: they answer the rays on the "enemy" layer.
            m.layer = kLayerEnemy;
            Collider3D& c = m.AddComponent<Collider3D>();
            c.size = {kDotSize, kDotSize, 0.5f};
        }
        round.edot.push_back(&m);
    }
    // A small star, so that it never reads as a spot or a dot's halo.
    GameObject& between = scene.CreateObject("Dot5");
    b.Sprite(between, "star", {kStarMarkerSize, kStarMarkerSize}, palette::kStar.WithAlpha(0.85f), kLayerDots);
    between.SetActive(false);
    round.edot.push_back(&between);
}

void BuildLevel(Scene& scene, const LevelData& level, const GameAssets& assets) {
    Engine& engine = scene.GetEngine();
    const int lang = engine.Prefs().GetInt("LangState");
    Builder b{{scene, kLayerUi}, level, assets, LanguageOfState(lang), std::make_shared<Material>(Material{"white", palette::kWhite}),
              std::make_shared<Material>(Material{"black", level.blackColor})};
    Screen screen = BuildStage(b);
    // Before the round: it seeds the round's randomness as the round starts.
    CodePanel& codes = scene.CreateObject("Codes").AddComponent<CodePanel>();
    codes.level = &b.level;
    codes.host = assets.codes;
    const bool turnBased = level.kind == LevelKind::TurnBased;
    TurnBasedPlace* turnRound = nullptr;
    if (turnBased) {
        BuildTurnBasedRound(b, screen);
        turnRound = scene.FindObject("Round")->GetComponent<TurnBasedPlace>();
    } else {
        BuildSinglePlacementRound(b, screen);
    }
    ScoreManager& sm = *screen.sm;
    DemoScriptDraw& view = *screen.view;
    Camera& camera = *screen.camera;
    const int rounds = turnBased ? level.turns : kSinglePlacementRounds;

    // --- the interface ---
    GameObject& ui = b.Ui("Interface", nullptr, {});
    ui.AddComponent<TapRouter>().clickSound = &b.Sound(b.Ui("Click", &ui.GetTransform(), {}), "tap");
    Transform* top = &ui.GetTransform();
    view.lvlpr = &b.Preview(top, camera);
    // The bands keep to the screen's edges, each part made where it is drawn among the
    // others; the shape stays centred between them.
    auto upper = [&](const char* name) { return b.Band(name, top, ScreenEdge::Top); };
    auto lower = [&](const char* name) { return b.Band(name, top, ScreenEdge::Bottom); };
    BuildContacts(b, screen, upper("StarBand"));

    const ShareBars shares = BuildShareBars(b, upper("ShareBand"));
    BuildMeters(b, upper("MeterBand"), sm, rounds);
    TurnCaption& turn = BuildTurnCaption(b, lower("TurnBand"), turnRound);
    const DotsLeft dotsLeft = BuildDotsLeft(b, lower("DotsBand"), turnRound);
    BuildHint(b, lower("HintBand"), turnRound, turn.singleRound);
    AnimationPlayer& endBlink = BuildLevelEndFlash(b, top);
    BuildResults(b, upper("ResultBand"), sm, shares, endBlink);
    const ResultPanels panels = BuildResultPanels(b, lower("PanelBand"), sm);
    BuildReview(b, lower("ReviewBand"), upper("ReviewFiguresBand"), top, panels);
    BuildCodeParts(b, codes, upper("CodeTagBand"), lower("ChallengeBand"), panels);
    ReviewControl& review = *scene.FindObject("Reviews")->GetComponent<ReviewControl>();
    review.covered = {scene.FindObject("WhiteResult"), scene.FindObject("BlackResult"), scene.FindObject("DrawCaption"),
                      scene.FindObject("CodeTag")};
    BuildPauseControl(b, top);
    GameObject& intro = BuildIntro(b, upper("TitleBand"), lang);

    // The tutorial draws over the level screen and under the covers that leave it.
    BuildTutorial(scene, level,
                  {top, view.lvlpr, shares.white, shares.black, sm.procesSli, sm.blackSli, dotsLeft.white, dotsLeft.black,
                   &turn.Object(), &camera});

    BuildMechanicCard(b, ui);

    GameObject& cover = BuildLeavingCover(b, top, lang);
    BuildCodeCard(b, codes);

    // On to the next level, drawn over the cover.
    GameObject& nextLevel = b.NextLevelTransition(top, WayOnFor(level, lang));

    sm.CItems = {&cover, panels.complete, &intro, &nextLevel, panels.roundOver};
}

}  // namespace

void RegisterLevelScene(Engine& engine, const LevelData& level, const GameAssets& assets) {
    // The scene keeps its own copy: level data outlive the loader's.
    auto data = std::make_shared<const LevelData>(level);
    engine.RegisterScene(level.scene, [data, assets](Scene& scene) {
        BuildLevel(scene, *data, assets);
    });
}

void RegisterLevelScenes(Engine& engine, std::vector<LevelData> levels, const GameAssets& assets) {
    for (size_t i = 0; i < levels.size(); ++i) {
        levels[i].nextScene = i + 1 < levels.size() ? levels[i + 1].scene : std::string();
        levels[i].nextTitle = i + 1 < levels.size() ? levels[i + 1].title : std::string();
        levels[i].nextTitleTr = i + 1 < levels.size() ? levels[i + 1].titleTr : std::string();
        RegisterLevelScene(engine, levels[i], assets);
    }
}

std::vector<Mechanic> MechanicsOf(const LevelData& level) {
    std::vector<Mechanic> m;
    auto anySpot = [&](auto&& test) { return std::any_of(level.spots.begin(), level.spots.end(), test); };
    if (anySpot([](const LevelSpot& s) { return s.tag == "NonPlable"; })) m.push_back(Mechanic::CrossedSpots);
    if (anySpot([](const LevelSpot& s) { return s.tag == "secfloor" || s.tag == "trfloor"; })) m.push_back(Mechanic::UpperFloor);
    if (!level.junctions.empty()) m.push_back(Mechanic::Junctions);
    if (!level.stars.empty()) m.push_back(Mechanic::Stars);
    if (level.kind == LevelKind::SinglePlacement) m.push_back(Mechanic::SinglePlacement);
    return m;
}

std::map<std::string, std::vector<Mechanic>> FirstAppearances(const std::vector<const LevelData*>& inMenuOrder) {
    std::map<std::string, std::vector<Mechanic>> first;
    std::set<Mechanic> met;
    for (const LevelData* level : inMenuOrder) {
        // The guided first level speaks for itself: what else it shows is introduced on the
        // next level that shows it.
        if (level == nullptr || level->tutorial == LevelTutorial::FirstLevel) continue;
        for (const Mechanic m : MechanicsOf(*level)) {
            if (met.insert(m).second) first[level->key].push_back(m);
        }
    }
    return first;
}

Vec2 MechanicExample(const LevelData& level, Mechanic m) {
    const Vec2 none{NAN, NAN};
    auto spot = [&](auto&& test) {
        for (const LevelSpot& s : level.spots) {
            if (test(s)) return s.position.Xy();
        }
        return none;
    };
    switch (m) {
        case Mechanic::CrossedSpots: return spot([](const LevelSpot& s) { return s.tag == "NonPlable"; });
        case Mechanic::UpperFloor: return spot([](const LevelSpot& s) { return s.tag == "secfloor" || s.tag == "trfloor"; });
        case Mechanic::Junctions: return level.junctions.empty() ? none : level.junctions.front().position.Xy();
        case Mechanic::Stars: return level.stars.empty() ? none : level.stars.front().position.Xy();
        case Mechanic::SinglePlacement: return none;
    }
    return none;
}

}  // namespace lt
