#include "menus/menu_scenes.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "ads/ad_mngr.h"
#include "ads/house_ad_card.h"
#include "levels/menu_order.h"
#include "menus/cover_lines.h"
#include "menus/level_editor.h"
#include "menus/level_grid_fit.h"
#include "menus/links.h"
#include "menus/logo.h"
#include "menus/lvl_man.h"
#include "menus/main_script.h"
#include "menus/mlvls.h"
#include "menus/save_banner.h"
#include "menus/scroll_snap_rect.h"
#include "platform/audio_source.h"
#include "platform/camera.h"
#include "platform/clips.h"
#include "platform/dates.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/recording_canvas.h"
#include "platform/scroll_view.h"
#include "platform/synth.h"
#include "platform/tap_router.h"
#include "platform/text.h"
#include "platform/trail.h"
#include "platform/widgets.h"
#include "platform/world_sprites.h"
#include "presentation/demo_script_draw.h"
#include "presentation/palette.h"
#include "presentation/words.h"
#include "scoring/achievements_screen.h"
#include "scoring/code_host.h"
#include "scoring/hint_store.h"
#include "scoring/pause_menu.h"

namespace lt {

namespace {

// The level menu's light backdrop: the grey a level's cover turns to when it leaves for
// the menu, so the way from a level into the menu reads as one slide.
const Color kMenuLight = palette::kMenuLight;
const Color kCard = palette::kCard;
const Color kMuted = palette::kMuted;
const Color kTitleBlue = Color::FromBytes(132, 206, 235);

// A locked level's button shows a lock for as long as it cannot be played.
class LockMark : public Component {
public:
    const Button* button = nullptr;
    Image* image = nullptr;
    const char* KindName() const override { return "LockMark"; }

protected:
    void LateUpdate() override {
        if (button != nullptr && image != nullptr) image->color.a = button->interactable ? 0.0f : 1.0f;
    }
};

// A switch of the options: "On" or "Off" at its row's right, in the menu's language, as the
// setting stands now (the music's as soon as it is switched, before its fade ends).
class SwitchState : public Component {
public:
    enum class Setting { SoundEffects, Music, TwoPlayers, Vibration, NoAds, LargerText };
    const MLvls* menu = nullptr;
    const AdMngr* ads = nullptr;
    Setting setting = Setting::SoundEffects;
    Text* text = nullptr;
    const char* KindName() const override { return "SwitchState"; }

protected:
    void LateUpdate() override {
        if (menu == nullptr || text == nullptr) return;
        bool on = false;
        switch (setting) {
            case Setting::SoundEffects: on = menu->SoundEffects() == 0; break;
            case Setting::Music: on = !menu->MusicMuted(); break;
            case Setting::TwoPlayers: on = menu->TwoPlayers(); break;
            case Setting::Vibration: on = menu->Vibrates(); break;
            case Setting::NoAds: on = ads != nullptr && ads->raInt != 0; break;
            case Setting::LargerText: on = TextScale(GetEngine()) > 1.0f; break;
        }
        const std::string& says = Say(menu->LanguageState(), on ? Word::SwitchOn : Word::SwitchOff);
        if (text->text != says) text->text = says;
    }
};

// The no-ads control once it is pressed: it cannot be undone in this run, so it takes no
// more taps (its state says "On").
class NoAdsMark : public Component {
public:
    const AdMngr* ads = nullptr;
    Button* button = nullptr;
    const char* KindName() const override { return "NoAdsMark"; }

protected:
    void LateUpdate() override {
        const bool on = ads != nullptr && ads->raInt != 0;
        if (button != nullptr) button->interactable = ads != nullptr && !on;
    }
};

struct MenuBuilder : UiMaker {
    const GameAssets& assets;
    Language language;

    const std::string& Say(Word id) const { return lt::Say(language, id); }

    // With a picture of the game's drawn in it, when one is named.
    Image& UiImage(const std::string& name, Transform* parent, Vec2 at, Vec2 size, Color color,
                   const std::string& picture = "", ShapeKind shape = ShapeKind::Rect) {
        Image& img = UiMaker::UiImage(name, parent, at, size, color, shape);
        img.picture = picture;
        return img;
    }

    AudioSource& Sound(GameObject& o, const char* clip) {
        AudioSource& s = o.AddComponent<AudioSource>();
        s.clipName = clip;
        if (assets.sounds) s.clip = assets.sounds->Get(clip);
        return s;
    }

    Camera& MainCamera(Color background) {
        GameObject& cam = scene.CreateObject("Main Camera");
        cam.tag = "MainCamera";
        cam.GetTransform().localPosition = {0.0f, 0.0f, -10.0f};
        Camera& c = cam.AddComponent<Camera>();
        c.background = background;
        return c;
    }

    static AnimationClip Clip(const char* name, float length, std::vector<AnimationTrack> tracks, bool loop = false) {
        AnimationClip clip;
        clip.name = name;
        clip.length = length;
        clip.loop = loop;
        clip.tracks = std::move(tracks);
        return clip;
    }
};

// --- the boot scene ----------------------------------------------------------------------

void BuildBoot(Scene& scene, const GameAssets& assets, const MenuServices& services) {
    MenuBuilder b{{scene, kLayerUi}, assets, Language::English};
    // The ad manager sits on the first root object, where the levels look for it; the
    // house card and the achievements screen lie over every scene.
    AddAdObjects(scene, services.house);
    if (services.profile != nullptr) AddAchievementsScreen(scene, *services.profile);
    AddSaveBanner(scene);
    AddPauseMenu(scene);
    // The boot scene's own camera is never the main camera, which every swap destroys.
    GameObject& cam = scene.CreateObject("Boot Camera");
    cam.GetTransform().localPosition = {0.0f, 0.0f, -10.0f};
    cam.AddComponent<Camera>().background = palette::kBoardDeep;

    // The logo lies over everything while the main menu comes up, then fades: kept alive,
    // it is drawn above whichever scene is loaded, and nothing under it takes a tap until
    // it is put away.
    GameObject& cover = b.Ui("LogoCover", nullptr, {});
    cover.AddComponent<DontDest>();
    Panel& coverPanel = cover.AddComponent<Panel>();
    coverPanel.overlay = true;
    coverPanel.blocksTaps = true;
    Image& back = b.UiImage("LogoBack", &cover.GetTransform(), {}, {1080.0f, 1920.0f}, palette::kBoardDeep, "board");
    AnchorTo(back.Object(), ScreenEdge::Fill);
    back.blocksTaps = true;
    b.UiImage("LogoMark", &cover.GetTransform(), {0.0f, 120.0f}, {520.0f, 520.0f}, palette::kWhite, "logo");
    b.UiText("LogoName", &cover.GetTransform(), {0.0f, -260.0f}, "looptrail", 110.0f, palette::kWhite, true);
    AnimationPlayer& fade = cover.AddComponent<AnimationPlayer>();
    fade.clip = MenuBuilder::Clip("logo", 0.9f, {{AnimatedProperty::Alpha, {{0.0f, 1.0f}, {0.35f, 1.0f}, {0.9f, 0.0f}}}});

    GameObject& logoObject = scene.CreateObject("Logo");
    Logo& logo = logoObject.AddComponent<Logo>();
    logo.fade = &fade;
    logo.backdrop = &back;
}

// --- the main menu -----------------------------------------------------------------------

GameObject& MenuLine(MenuBuilder& b, const std::string& name, float x, Color color, GameObject& cover) {
    GameObject& line = b.scene.CreateObject(name);
    line.GetTransform().localPosition = {x, -5.6f, 0.0f};
    SpriteRenderer& head = line.AddComponent<SpriteRenderer>();
    head.picture = "head";
    head.size = {0.34f, 0.34f};
    head.color = color;
    head.sortingLayer = 4;
    Collider2D& c = line.AddComponent<Collider2D>();
    c.shape = ColliderShape::Circle;
    c.radius = 0.1f;
    AnimatedTrail& trail = line.AddComponent<AnimatedTrail>();
    trail.width = 0.14f;
    trail.startColor = color;
    trail.endColor = color;
    trail.sortingLayer = 1;
    MLineC& m = line.AddComponent<MLineC>();
    m.waym = "MenuGoal";
    m.sp = 5.0f;
    m.ima = &cover;
    line.SetActive(false);
    return line;
}

void BuildMain(Scene& scene, const GameAssets& assets) {
    Engine& engine = scene.GetEngine();
    // Before a language is chosen, the device's: a first launch on a Turkish phone reads
    // Turkish from its first screen (the level menu stores the choice, as it always has).
    const int langState = engine.Prefs().GetInt("LangState");
    const Language language =
        langState == 0 && engine.GetDevice().LanguageIsTurkish() ? Language::Turkish : LanguageOfState(langState);
    MenuBuilder b{{scene, kLayerUi}, assets, language};
    Camera& camera = b.MainCamera(palette::kBoardDeep);
    DemoScriptDraw& view = camera.Object().AddComponent<DemoScriptDraw>();

    GameObject& background = scene.CreateObject("Background");
    SpriteRenderer& board = background.AddComponent<SpriteRenderer>();
    board.shape = ShapeKind::Rect;
    board.picture = "board";
    board.color = palette::kBoard;
    board.size = {1.0f, 1.0f};
    board.sortingLayer = -10;
    view.bgr = &background;
    view.sr = &board;

    GameObject& ui = b.Ui("Interface", nullptr, {});
    ui.AddComponent<TapRouter>().clickSound = &b.Sound(b.Ui("Click", &ui.GetTransform(), {}), "tap");
    Transform* top = &ui.GetTransform();
    MainScript& menu = ui.AddComponent<MainScript>();
    menu.cam2 = &view;
    menu.mmaster = engine.GetMixer();
    menu.bluec = kTitleBlue;
    menu.blacc = palette::kBlack;
    AudioSource& music = b.Sound(ui, "music");
    music.group = AudioGroup::Music;
    music.loop = true;
    menu.bgmu = &music;

    // The cover shown before the level menu comes: its light grey.
    GameObject& cover = b.Ui("Cover", nullptr, {});
    Image& coverImage = cover.AddComponent<Image>();
    coverImage.size = {1080.0f, 1920.0f};
    coverImage.color = kMenuLight;
    coverImage.blocksTaps = true;
    AnchorTo(cover, ScreenEdge::Fill);
    AnimationPlayer& coverIn = cover.AddComponent<AnimationPlayer>();
    coverIn.playOnEnable = true;
    coverIn.clip = MenuBuilder::Clip("cover", 0.35f, {{AnimatedProperty::Alpha, {{0.0f, 0.0f}, {0.35f, 1.0f, Curve::EaseInOut}}}});
    cover.SetActive(false);

    // The opening's lines, white and black, and the goal above that every one of them
    // reaches: a band across the whole width, deeper than a line moves in a step.
    GameObject& white = MenuLine(b, "WhiteLine", -0.9f, palette::kWhiteTrail, cover);
    GameObject& black = MenuLine(b, "BlackLine", 0.9f, palette::kBlackTrail, cover);
    view.AnimatedLines = {white.GetComponent<AnimatedTrail>(), black.GetComponent<AnimatedTrail>()};
    GameObject& goal = scene.CreateObject("MenuGoal");
    goal.tag = "MenuGoal";
    goal.GetTransform().localPosition = {0.0f, -0.45f + 10.0f, 0.0f};
    Collider2D& band = goal.AddComponent<Collider2D>();
    band.shape = ColliderShape::Box;
    band.size = {40.0f, 20.0f};

    // The idle decoration: a ring that swells out of the play control and fades.
    Image& ripple = b.UiImage("IdleRipple", top, {0.0f, -260.0f}, {330.0f, 330.0f}, palette::kWhite.WithAlpha(0.7f), "",
                              ShapeKind::Ring);
    ripple.thickness = 8.0f;
    AnimationPlayer& rippleAnim = ripple.Object().AddComponent<AnimationPlayer>();
    rippleAnim.playOnEnable = true;
    rippleAnim.clip = MenuBuilder::Clip("ripple", 1.6f,
                                        {{AnimatedProperty::Scale, {{0.0f, 1.0f}, {1.6f, 1.6f}}},
                                         {AnimatedProperty::Alpha, {{0.0f, 0.8f}, {1.6f, 0.0f}}}});
    ripple.Object().SetActive(false);

    // The logo's mark above the title; it makes way when the lines come.
    Image& mark = b.UiImage("TitleMark", top, {0.0f, 560.0f}, {300.0f, 300.0f}, palette::kWhite, "logo");

    // The texts, revealed one by one.
    Text& title1 = b.UiText("TitleLoop", top, {0.0f, 350.0f}, "loop", 190.0f, palette::kWhite, true);
    Text& title2 = b.UiText("TitleTrail", top, {0.0f, 120.0f}, "trail", 190.0f, palette::kWhite, true);
    // The game's name is its mark, far above any reading size: larger text leaves it be.
    title1.keepsSize = title2.keepsSize = true;
    Text& tagline = b.UiText("Tagline", top, {0.0f, -40.0f}, b.Say(Word::Tagline), 54.0f, palette::kPanelText);
    Image& play = b.UiImage("PlayCircle", top, {0.0f, -260.0f}, {300.0f, 300.0f}, palette::kSpot, "play");
    // The two sides, a white dot and a black one.
    GameObject& sides = b.Ui("Sides", top, {0.0f, -560.0f});
    b.UiImage("Sides.White", &sides.GetTransform(), {-45.0f, 0.0f}, {56.0f, 56.0f}, palette::kWhite, "", ShapeKind::Circle);
    b.UiImage("Sides.Black", &sides.GetTransform(), {45.0f, 0.0f}, {56.0f, 56.0f}, palette::kBlack, "", ShapeKind::Circle);
    Text& footer = b.UiText("Footer", b.Band("FooterBand", top, ScreenEdge::Bottom), {0.0f, -900.0f}, "looptrail 0.1", 34.0f, palette::kPanelText);
    // What to do, gone once the opening starts.
    GameObject& hints = b.Ui("StartHints", top, {});
    b.UiText("PlayLabel", &hints.GetTransform(), {0.0f, -485.0f}, b.Say(Word::Play), 64.0f, palette::kWhite, true);
    Text& tapHint = b.UiText("TapHint", &hints.GetTransform(), {0.0f, -810.0f}, b.Say(Word::TapToStart), 44.0f,
                             palette::kPanelText);
    tapHint.maxWidth = 1000.0f;
    // Today's daily round, and a code from the clipboard: gone with the hints once the opening starts.
    menu.codes = assets.codes;
    if (assets.codes != nullptr) {
        Button& daily = b.UiButton("Daily", &hints.GetTransform(), {-235.0f, -680.0f}, {440.0f, 136.0f}, &menu, "Daily");
        daily.label = b.Say(Word::DailyButton);
        daily.color = palette::kWhite;
        daily.labelColor = palette::kInk;
        daily.labelSize = 44.0f;
        Button& enter = b.UiButton("EnterCode", &hints.GetTransform(), {235.0f, -680.0f}, {440.0f, 136.0f}, &menu, "EnterCode");
        enter.label = b.Say(Word::EnterCode);
        enter.color = palette::kButtonQuiet;
        enter.labelColor = palette::kPanelText;
        enter.labelSize = 44.0f;
        // Today's round played: on Daily, under its name, a check and the days in a row won.
        CodeHost& host = *assets.codes;
        if (host.Records().DailyOf(DateOfDay(host.Today())) != nullptr) {
            Transform* d = &daily.Object().GetTransform();
            daily.label.clear();
            b.UiText("Daily.Label", d, {0.0f, 22.0f}, b.Say(Word::DailyButton), 44.0f, palette::kInk, true).maxWidth = 400.0f;
            const int streak = host.Records().Streak(host.Today());
            GameObject& done = b.Ui("DailyDone", d, {0.0f, -34.0f});
            b.UiImage("DailyDone.Check", &done.GetTransform(), {-170.0f, 0.0f}, {40.0f, 40.0f}, palette::kInk, "done");
            b.UiText("DailyDone.Text", &done.GetTransform(), {-138.0f, 0.0f},
                     streak > 0 ? Fill(b.Say(Word::DailyDoneStreak), {{"n", std::to_string(streak)}}) : b.Say(Word::DailyDone),
                     28.0f, palette::kInk, true, AlignX::Left)
                .maxWidth = 330.0f;
        }
        // Why a code did not open, beside the control, in place of the hint under it.
        Text& note = b.UiText("CodeNote", &hints.GetTransform(), {0.0f, -815.0f}, "", 36.0f, palette::kWhite);
        note.wrapWidth = 940.0f;
        note.Object().SetActive(false);
        menu.codeNote = &note;
        menu.tapHint = &tapHint.Object();
    }
    menu.txts = {&title1.Object(), &title2.Object(), &tagline.Object(), &play.Object(), &sides, &footer.Object(), &hints};
    for (GameObject* t : menu.txts) t->SetActive(false);
    menu.drk = {&title1, &tagline, &title2};
    menu.gpb = &play;
    menu.mlines = {&white, &black, &ripple.Object(), &mark.Object()};

    // The start control lies over the play picture.
    Button& start = b.UiButton("Start", top, {0.0f, -260.0f}, {340.0f, 340.0f}, &menu, "StartGame");
    start.color = Color{1.0f, 1.0f, 1.0f, 0.0f};

    Text& bottom = b.UiText("BotText", b.Band("BottomBand", top, ScreenEdge::Bottom), {0.0f, -820.0f}, "", 48.0f, palette::kWhite);
    menu.BText = &bottom.Object();
    menu.bottomTxt = &bottom;
    bottom.Object().SetActive(false);
    // Drawn above the menu: the cover comes last among the interface.
    cover.GetTransform().SetAsLastSibling();
}

// --- the level menu ----------------------------------------------------------------------

// The pages of the level menu sit in a view between the header and the page dots.
constexpr float kHeaderBottom = 470.0f;
constexpr float kPagesBottom = -760.0f;
constexpr float kPagesHeight = kHeaderBottom - kPagesBottom;
constexpr float kPagesY = (kHeaderBottom + kPagesBottom) * 0.5f;
constexpr int kPages = kPackCount + 1;  // the packs and "more"
// On a pack page: the strip at the top, the list of levels under it.
constexpr float kStripHeight = 105.0f;
constexpr float kListHeight = kPagesHeight - kStripHeight;
constexpr int kColumns = 4;       // on a phone; more where the screen is wider
constexpr int kMostColumns = 6;   // a whole pack in four rows
// How wide the pages grow on a tablet or in a window: six columns and their margins.
constexpr float kWidestPage = 1500.0f;
constexpr float kCellSize = 196.0f;
constexpr int kNextMarkBeats = 3;  // pulses of the next-to-play mark when the menu opens
constexpr float kCellGap = 36.0f;
constexpr float kListPaddingTop = 30.0f;
constexpr float kListPaddingBottom = 40.0f;
constexpr float kTabY = 600.0f;
// The least side of a control: 44 CSS px on a phone 360 CSS px wide is 132 logical px; a
// little more, so that rounding never takes a control under it.
constexpr float kMinTarget = 136.0f;
constexpr float kTabStep = 238.0f;
constexpr float kDotsY = -832.0f;  // the arrows (a least target tall) keep clear of the lists above them

struct LevelMenuParts {
    MLvls* menu = nullptr;
    std::vector<std::pair<Text*, Word>> texts;  // the texts that follow the language
};

Text& Translated(MenuBuilder& b, LevelMenuParts& parts, const std::string& name, Transform* parent, Vec2 at, Word id,
                 float size, Color color, bool bold = false, AlignX align = AlignX::Center) {
    Text& t = b.UiText(name, parent, at, Say(Language::English, id), size, color, bold, align);
    parts.texts.emplace_back(&t, id);
    return t;
}

// The menu comes in from the light grey the way out of a level or the main menu ends in,
// and meanwhile its pages settle on the page and places kept from the last visit.
class MenuEntrance : public Component {
public:
    Image* cover = nullptr;
    const char* KindName() const override { return "MenuEntrance"; }

protected:
    void Update() override {
        t_ += GetEngine().GetTime().deltaTime;
        const float a = t_ < kHold ? 1.0f : std::max(0.0f, 1.0f - (t_ - kHold) / kFade);
        if (cover != nullptr) cover->color.a = a;
        if (a <= 0.0f) Object().SetActive(false);
    }

private:
    static constexpr float kHold = 0.22f;
    static constexpr float kFade = 0.25f;
    float t_ = 0.0f;
};

// One pack's list of level buttons: `count` levels of the menu order from `first` on, in
// the grid `grid`; each button remembers its page and the list's place when it is chosen.
void BuildLevelGrid(MenuBuilder& b, LevelMenuParts& parts, MLvls& menu, ScrollSnapRect& pager, Transform* grid,
                    const std::vector<MenuSlot>& slots, size_t first, size_t count, int page) {
    // A level completed with a hint shows a bulb where the plain check would be.
    const HintStore hints = HintStore::Open(b.scene.GetEngine().Prefs());
    for (size_t n = 0; n < count && first + n < slots.size(); ++n) {
        const size_t i = first + n;
        const MenuSlot& slot = slots[i];
        const std::string number = std::to_string(i + 1);
        const std::string name = "Level" + number;
        if (slot.scene.empty()) {
            // A level whose file is missing keeps its place, plainly marked.
            GameObject& cell = b.Ui(name, grid, {});
            Transform* c = &cell.GetTransform();
            b.UiImage(name + ".Card", c, {}, {kCellSize, kCellSize}, kMenuLight, "", ShapeKind::RoundedRect).cornerRadius = 44.0f;
            b.UiText(name + ".Missing", c, {0.0f, 10.0f}, "?", 80.0f, kMuted, true);
            Translated(b, parts, name + ".Caption", c, {0.0f, -62.0f}, Word::Missing, 30.0f, kMuted);
            menu.Buttons.push_back(nullptr);
            menu.lvlimages.push_back(nullptr);
            menu.NextLvlDots.push_back(nullptr);
            continue;
        }
        Button& button = b.UiButton(name, grid, {}, {kCellSize, kCellSize}, &menu, "LoadLvl", slot.scene);
        button.alsoCalls.push_back({&pager, "SetPa", std::to_string(page)});
        button.label = number;
        button.color = palette::kWhite;
        button.labelColor = palette::kInk;
        button.cornerRadius = 44.0f;
        button.interactable = i == 0;  // the first level is open; the others as the progress says
        // Tapped while locked, it shakes and says which level opens it.
        button.refusedOperation = "Locked";
        button.refusedArgument = number;
        AnimationPlayer& shake = button.Object().AddComponent<AnimationPlayer>();
        shake.clip = MenuBuilder::Clip("shake", 0.36f,
                                       {{AnimatedProperty::Rotation,
                                         {{0.0f, 0.0f}, {0.06f, 7.0f}, {0.15f, -6.0f}, {0.24f, 4.0f}, {0.31f, -2.0f}, {0.36f, 0.0f}}}});
        Image& lock = b.UiImage(name + ".Lock", &button.Object().GetTransform(), {62.0f, -62.0f}, {48.0f, 48.0f},
                                palette::kTileLocked, "lock");
        LockMark& lockMark = lock.Object().AddComponent<LockMark>();
        lockMark.button = &button;
        lockMark.image = &lock;
        Image& done = b.UiImage(name + ".Done", &button.Object().GetTransform(), {66.0f, 66.0f}, {64.0f, 64.0f},
                                palette::kTileDone, hints.Helped(slot.key) ? "done_hint" : "done");
        done.Object().SetActive(false);
        Image& next = b.UiImage(name + ".Next", &button.Object().GetTransform(), {0.0f, -70.0f}, {40.0f, 40.0f},
                                palette::kTileNext, "next_mark");
        // The mark beats three times when the menu opens and then rests, so a menu left
        // open costs nothing to show.
        AnimationPlayer& pulse = next.Object().AddComponent<AnimationPlayer>();
        pulse.playOnEnable = true;
        std::vector<AnimationKey> beats;
        for (int beat = 0; beat < kNextMarkBeats; ++beat) {
            const float t = 1.2f * static_cast<float>(beat);
            beats.push_back({t, 1.0f});
            beats.push_back({t + 0.6f, 1.35f});
        }
        beats.push_back({1.2f * kNextMarkBeats, 1.0f});
        pulse.clip = MenuBuilder::Clip("pulse", 1.2f * kNextMarkBeats, {{AnimatedProperty::Scale, std::move(beats)}});
        next.Object().SetActive(i == 0);
        menu.Buttons.push_back(&button);
        menu.lvlimages.push_back(&done.Object());
        menu.NextLvlDots.push_back(&next.Object());
        menu.levelCaptions[slot.scene] = number;
    }
}

// A pack page: the strip (how far the pack has come, or its completion), and the list of
// its levels, which scrolls up and down inside the page.
void BuildPackPage(MenuBuilder& b, LevelMenuParts& parts, MLvls& menu, ScrollSnapRect& pager, Transform* page, int k,
                   const std::vector<MenuSlot>& slots) {
    const std::string id = std::to_string(k + 1);
    const size_t first = static_cast<size_t>(k) * kLevelsPerPack;
    const size_t count = first < slots.size() ? std::min<size_t>(kLevelsPerPack, slots.size() - first) : 0;

    GameObject& strip = b.Ui("Pack" + id + ".Strip", page, {0.0f, kPagesHeight * 0.5f - kStripHeight * 0.5f});
    AnchorTo(strip, ScreenEdge::Top);
    Transform* stripT = &strip.GetTransform();
    PackStrip& packStrip = strip.AddComponent<PackStrip>();
    for (size_t n = 0; n < count; ++n) packStrip.keys.push_back(slots[first + n].key);
    GameObject& progress = b.Ui("Pack" + id + ".Progress", stripT, {});
    Slider& bar = progress.AddComponent<Slider>();
    bar.look = SliderLook::Bar;
    bar.size = {600.0f, 22.0f};
    bar.fillColor = palette::kBoard;
    bar.backColor = kMuted.WithAlpha(0.25f);
    progress.GetTransform().localPosition.x = -90.0f;
    Text& progressCount = b.UiText("Pack" + id + ".Count", &progress.GetTransform(), {420.0f, 0.0f}, "", 40.0f, kMuted, true);
    packStrip.progress = &progress;
    packStrip.bar = &bar;
    packStrip.count = &progressCount;
    GameObject& completed = b.Ui("Pack" + id + ".Completed", stripT, {});
    b.UiImage("Pack" + id + ".Ribbon", &completed.GetTransform(), {}, {820.0f, 84.0f}, palette::kBoard, "",
              ShapeKind::RoundedRect)
        .cornerRadius = 42.0f;
    b.UiImage("Pack" + id + ".RibbonMark", &completed.GetTransform(), {-350.0f, 0.0f}, {56.0f, 56.0f}, palette::kSpot, "done");
    Text& label = b.UiText("Pack" + id + ".CompletedText", &completed.GetTransform(), {20.0f, 0.0f}, "", 44.0f,
                           palette::kWhite, true);
    langtr& announce = label.Object().AddComponent<langtr>();
    announce.lvlcot = &label;
    announce.packn = k + 1;
    packStrip.completed = &completed;
    completed.SetActive(false);
    progress.SetActive(false);

    GameObject& listObject = b.Ui("List" + id, page, {0.0f, -kStripHeight * 0.5f});
    ScrollView& list = listObject.AddComponent<ScrollView>();
    list.size = {1080.0f, kListHeight};
    list.horizontal = false;
    list.vertical = true;
    GameObject& grid = b.Ui("List" + id + ".Grid", &listObject.GetTransform(), {});
    GridLayout& layout = grid.AddComponent<GridLayout>();
    layout.columns = kColumns;
    layout.cellSize = {kCellSize, kCellSize};
    layout.spacing = {kCellGap, kCellGap};
    layout.paddingTop = kListPaddingTop;
    BuildLevelGrid(b, parts, menu, pager, &grid.GetTransform(), slots, first, count, k);
    if (k == kPackCount - 1 && count > 0) {
        // After the last level: the next pack, not made yet, says so when it is tapped.
        Button& more = b.UiButton("MorePacks", &grid.GetTransform(), {}, {kCellSize, kCellSize}, &menu, "Soon", "Pack 4");
        more.label = "+";
        more.color = palette::kWhite.WithAlpha(0.6f);
        more.labelColor = kMuted;
        more.cornerRadius = 44.0f;
        Translated(b, parts, "MorePacks.Caption", &more.Object().GetTransform(), {0.0f, -62.0f}, Word::MorePacksSoon,
                   30.0f, kMuted);
    }
    layout.size = {1080.0f, layout.ContentHeight() + kListPaddingBottom};
    list.content = &grid.GetTransform();
    list.contentSize = layout.size;
    grid.GetTransform().localPosition.y = list.MinPosition().y;  // the top of the list shows first
    pager.lp.push_back(&grid.GetTransform());
    // The list uses the height it gets, and the width: more columns where there is room.
    AnchorTo(listObject, ScreenEdge::Stretch).widenUpTo = kWidestPage;
    listObject.GetComponent<ScreenAnchor>()->Apply(b.scene.GetEngine().Fit());
    LevelGridFit& fit = listObject.AddComponent<LevelGridFit>();
    fit.list = &list;
    fit.grid = &layout;
    fit.fewestColumns = kColumns;
    fit.mostColumns = kMostColumns;
    fit.paddingBottom = kListPaddingBottom;
    fit.Fit();

    if (count == 0) {
        Translated(b, parts, "Pack" + id + ".Soon", page, {0.0f, 60.0f}, Word::MoreLevelsSoon, 46.0f, kMuted);
    }
}

// The "more" page's rows: all of one height and one width, a pair of half tiles exactly as
// wide as a full row, one gap between every two.
constexpr float kMoreWidth = 900.0f;
constexpr float kMoreGap = 12.0f;
constexpr float kMoreHeight = kMinTarget;
constexpr float kMoreStep = kMoreHeight + kMoreGap;
constexpr float kMoreHalf = (kMoreWidth - kMoreGap) * 0.5f;
constexpr float kMoreHalfX = (kMoreHalf + kMoreGap) * 0.5f;
constexpr float kMoreIconX = 78.0f;   // from a row's left edge, on every row and tile
constexpr float kMoreTextX = 146.0f;  // where a title starts, from that edge
constexpr float kMoreMargin = 24.0f;  // kept at a row's right

// A wide row of the "more" page: an icon, a title and an optional line under it.
Button& MoreRow(MenuBuilder& b, LevelMenuParts& parts, const std::string& name, Transform* page, float y,
                const std::string& icon, Word title, std::optional<Word> hint, const std::string& operation) {
    Button& row = b.UiButton(name, page, {0.0f, y}, {kMoreWidth, kMoreHeight}, parts.menu, operation);
    row.color = palette::kWhite;
    row.cornerRadius = 36.0f;
    Transform* r = &row.Object().GetTransform();
    const float left = -kMoreWidth * 0.5f;
    b.UiImage(name + ".Icon", r, {left + kMoreIconX, 0.0f}, {80.0f, 80.0f}, palette::kBoard, icon);
    const float textX = left + kMoreTextX;
    const float room = kMoreWidth - kMoreTextX - kMoreMargin;
    Translated(b, parts, name + ".Title", r, {textX, hint ? 24.0f : 0.0f}, title, 44.0f, palette::kInk, true,
               AlignX::Left)
        .maxWidth = room;
    if (hint) Translated(b, parts, name + ".Hint", r, {textX, -34.0f}, *hint, 34.0f, kMuted, false, AlignX::Left).maxWidth = room;
    return row;
}

// A half tile of the "more" page: an icon and a title, at the left (`side` -1) or the right.
Button& MoreTile(MenuBuilder& b, const std::string& name, Transform* page, int side, float y, Component* target,
                 const std::string& operation, const std::string& argument) {
    Button& tile = b.UiButton(name, page, {kMoreHalfX * static_cast<float>(side), y}, {kMoreHalf, kMoreHeight}, target,
                              operation, argument);
    tile.color = palette::kWhite;
    tile.cornerRadius = 36.0f;
    return tile;
}

// The "more" page: the player's own levels, a mail to us, our pages, our other games and the
// credits, from the top of the page down.
void BuildMorePage(MenuBuilder& b, LevelMenuParts& parts, Transform* page) {
    const float left = -kMoreHalf * 0.5f;
    const float room = kMoreHalf - kMoreTextX - kMoreMargin;
    float y = kPagesHeight * 0.5f - 20.0f - kMoreHeight * 0.5f;
    Component& go = AddSceneGo(b.Ui("OwnLevels", page, {}));
    const std::pair<const char*, Word> own[2] = {{"MakeLevel", Word::MakeLevel}, {"MyLevels", Word::MyLevels}};
    for (int i = 0; i < 2; ++i) {
        Button& tile = MoreTile(b, own[i].first, page, i == 0 ? -1 : 1, y, &go, "Go", i == 0 ? "Editor" : "MyLevels");
        Transform* t = &tile.Object().GetTransform();
        b.UiImage(std::string(own[i].first) + ".Icon", t, {left + kMoreIconX, 0.0f}, {72.0f, 72.0f}, palette::kBoard,
                  i == 0 ? "icon_edit" : "icon_menu");
        // With larger text it grows only as far as the tile's right edge allows.
        Translated(b, parts, std::string(own[i].first) + ".Title", t, {left + kMoreTextX, 0.0f}, own[i].second, 38.0f,
                   palette::kInk, true, AlignX::Left)
            .maxWidth = room;
    }
    y -= kMoreStep;
    MoreRow(b, parts, "EmailUs", page, y, "icon_mail", Word::WriteToUs, Word::WriteToUsHint, "EmailUs");
    y -= kMoreStep;
    MoreRow(b, parts, "FollowUs", page, y, "icon_follow", Word::FollowUs, std::nullopt, "Rate");
    y -= kMoreStep;
    MoreRow(b, parts, "OurNews", page, y, "icon_news", Word::OurNews, std::nullopt, "Tw");
    // The heading of our games, in a band of its own between the rows.
    constexpr float kHeadingBand = 96.0f;
    y -= kMoreHeight * 0.5f + kHeadingBand * 0.5f;
    Translated(b, parts, "OtherGames", page, {0.0f, y}, Word::OtherGames, 42.0f, kMuted, true).maxWidth = kMoreWidth;
    y -= kHeadingBand * 0.5f + kMoreHeight * 0.5f;
    const char* operations[4] = {"PromoA", "PromoB", "PromoC", "PromoD"};
    const Color tiles[4] = {palette::kBoard, Color::FromBytes(214, 120, 92), Color::FromBytes(120, 170, 96),
                            Color::FromBytes(132, 112, 176)};
    for (int i = 0; i < 4; ++i) {
        const float rowY = i < 2 ? y : y - kMoreStep;
        Button& tile = MoreTile(b, operations[i], page, i % 2 == 0 ? -1 : 1, rowY, parts.menu, operations[i], "");
        Transform* t = &tile.Object().GetTransform();
        b.UiImage(std::string(operations[i]) + ".Icon", t, {left + kMoreIconX, 0.0f}, {80.0f, 80.0f}, tiles[i], "game_tile");
        // A long name is set smaller so that it stays on its tile.
        const std::string title = Links::kStoreTitles[i];
        const size_t letters = CodePointCount(title);
        const float fit = room / (0.62f * static_cast<float>(std::max<size_t>(1, letters)));
        b.UiText(std::string(operations[i]) + ".Title", t, {left + kMoreTextX, 0.0f}, title, std::min(38.0f, fit), palette::kInk,
                 true, AlignX::Left)
            .maxWidth = room;
    }
    y -= 2.0f * kMoreStep;
    MoreRow(b, parts, "Credits", page, y, "icon_music", Word::CreditsLabel, Word::CreditsHint, "Credits");
    b.UiText("Version", page, {0.0f, y - kMoreHeight * 0.5f - 48.0f}, "looptrail 0.1", 32.0f, kMuted);
}

// The pages side by side in a view that snaps, the pack tabs over them, the page dots and
// arrows under them.
void BuildPages(MenuBuilder& b, LevelMenuParts& parts, MLvls& menu, Transform* top, const std::vector<MenuSlot>& slots) {
    GameObject& pagesObject = b.Ui("Pages", top, {0.0f, kPagesY});
    // The pager hears of a drag before the view moves the pages, so that it measures a swipe
    // from where the pages were when the finger went down.
    ScrollSnapRect& pager = pagesObject.AddComponent<ScrollSnapRect>();
    ScrollView& view = pagesObject.AddComponent<ScrollView>();
    view.size = {1080.0f, kPagesHeight};
    view.horizontal = true;
    view.vertical = false;
    view.inertia = false;  // the pager's own snap moves the pages once they are let go
    GameObject& content = b.Ui("Pages.Content", &pagesObject.GetTransform(), {});
    view.content = &content.GetTransform();
    view.contentSize = {1080.0f * kPages, kPagesHeight};
    // Until the pager sets them itself, the pages lie side by side from the first.
    content.GetTransform().localPosition.x = 1080.0f * (kPages - 1) * 0.5f;
    for (int k = 0; k < kPages; ++k) {
        const bool more = k == kPackCount;
        GameObject& page = b.Ui(more ? "PageMore" : "Page" + std::to_string(k + 1), &content.GetTransform(),
                                {1080.0f * (static_cast<float>(k) - (kPages - 1) * 0.5f), 0.0f});
        if (more) BuildMorePage(b, parts, &page.GetTransform());
        else BuildPackPage(b, parts, menu, pager, &page.GetTransform(), k, slots);
    }

    // As wide as the screen lets the lists grow, the pages side by side at that width.
    AnchorTo(pagesObject, ScreenEdge::Stretch).widenUpTo = kWidestPage;
    pagesObject.GetComponent<ScreenAnchor>()->Apply(b.scene.GetEngine().Fit());
    const float pageWidth = view.size.x;
    view.contentSize.x = pageWidth * kPages;
    content.GetTransform().localPosition.x = pageWidth * (kPages - 1) * 0.5f;
    for (int k = 0; k < kPages; ++k) {
        content.GetTransform().Children()[static_cast<size_t>(k)]->localPosition.x =
            pageWidth * (static_cast<float>(k) - (kPages - 1) * 0.5f);
    }

    // The tabs and the current pack: a tab snaps to its page, and every settled page
    // lights its tab.
    LvlMan& packs = top->Object().AddComponent<LvlMan>();
    Transform* const menuTop = top;
    top = b.Band("TabBand", menuTop, ScreenEdge::Top);
    Text& label = b.UiText("PackName", top, {0.0f, 722.0f}, Fill(Say(Language::English, Word::PackTab), {{"n", "1"}}), 46.0f, palette::kWhite.WithAlpha(0.8f), true);
    packs.pacText = &label;
    const char* tabPictures[kPages] = {"pack_tab_1", "pack_tab_2", "pack_tab_3", "pack_tab_more"};
    for (int k = 0; k < kPages; ++k) {
        const float x = (static_cast<float>(k) - (kPages - 1) * 0.5f) * kTabStep;
        const std::string name = k == kPackCount ? "TabMore" : "Tab" + std::to_string(k + 1);
        GameObject& tab = b.Ui(name, top, {x, kTabY});
        Image& tabImage = tab.AddComponent<Image>();
        tabImage.size = {210.0f, 92.0f};
        tabImage.picture = tabPictures[k];
        tabImage.color = Color::FromBytes(127, 127, 127, 255);
        Button& press = tab.AddComponent<Button>();
        // Taller to the finger than to the eye: 44 CSS px on a phone 360 CSS px wide.
        press.size = {tabImage.size.x, kMinTarget};
        press.color = Color{1.0f, 1.0f, 1.0f, 0.0f};
        press.target = &pager;
        press.operation = "CustomScreen";
        press.argument = std::to_string(k);
        press.alsoCalls.push_back({&packs, "Pack", std::to_string(k)});  // a tab pressed is the page chosen
        Image& marker = b.UiImage(name + ".Marker", top, {x, kTabY - 64.0f}, {64.0f, 10.0f}, palette::kSpot, "",
                                  ShapeKind::RoundedRect);
        marker.cornerRadius = 5.0f;
        marker.Object().SetActive(false);
        packs.packImgs.push_back(&tabImage);
        packs.Packs.push_back(&marker.Object());
    }
    // A swipe lights the page's tab; only a control's press stores the page ("s").
    pager.onPageChanged.push_back({&packs, "ShowPack"});

    // The page dots, with arrows to either side.
    top = b.Band("DotsBand", menuTop, ScreenEdge::Bottom);
    GameObject& dots = b.Ui("PageDots", top, {0.0f, kDotsY});
    for (int k = 0; k < kPages; ++k) {
        b.UiImage("PageDot" + std::to_string(k + 1), &dots.GetTransform(), {(static_cast<float>(k) - 1.5f) * 60.0f, 0.0f},
                  {20.0f, 20.0f}, kMuted.WithAlpha(0.6f), "page_dot");
    }
    pager.pageSelectionIcons = &dots.GetTransform();
    pager.unselectedPage = {"page_dot", {20.0f, 20.0f}, kMuted.WithAlpha(0.6f)};
    pager.selectedPage = {"page_dot", {30.0f, 30.0f}, palette::kBoard};
    Button& previous = b.UiButton("PreviousPage", top, {-300.0f, kDotsY}, {kMinTarget, kMinTarget}, &pager, "PreviousScreen");
    previous.icon = "icon_back";
    previous.color = palette::kWhite;
    previous.labelColor = palette::kBoard;
    Button& next = b.UiButton("NextPage", top, {300.0f, kDotsY}, {kMinTarget, kMinTarget}, &pager, "NextScreen");
    next.icon = "icon_forward";
    next.color = palette::kWhite;
    next.labelColor = palette::kBoard;
    // Until the pager has set up, the pages lie from the first: there is none before it.
    previous.interactable = false;
    pager.prevButton = &previous;
    pager.nextButton = &next;
}

// An option row: its label from the left, its value right-aligned at the right, both at 46.
constexpr float kOptionLabelX = -290.0f;
constexpr float kOptionValueX = 380.0f;
constexpr float kOptionText = 46.0f;
constexpr float kOptionGap = 28.0f;  // kept between the label and the value

// The widest a row's values may be drawn, in either language, with larger text (as the
// game's font sets bold letters at most).
float ValueRoom(std::initializer_list<Word> values) {
    float widest = 0.0f;
    for (const Word w : values) {
        for (const Language l : {Language::English, Language::Turkish}) {
            widest = std::max(widest, EstimateTextSize(Say(l, w), kOptionText * kLargerTextScale, FontWeight::Bold).x);
        }
    }
    return widest;
}

// A row of the options panel: a wide button with an icon (tinted by the setting), a label and
// the room its values take at the right.
Button& OptionRow(MenuBuilder& b, LevelMenuParts& parts, const std::string& name, Transform* panel, float y, Word label,
                  const std::string& icon, const std::string& operation, std::initializer_list<Word> values,
                  Image** iconOut = nullptr) {
    Button& row = b.UiButton(name, panel, {0.0f, y}, {860.0f, kMinTarget}, parts.menu, operation);
    row.color = kMenuLight;
    row.cornerRadius = 30.0f;
    Image& image = b.UiImage(name + ".Icon", &row.Object().GetTransform(), {-360.0f, 0.0f}, {76.0f, 76.0f},
                             Color{0.55f, 0.55f, 0.55f, 1.0f}, icon);
    if (iconOut != nullptr) *iconOut = &image;
    // With larger text the label keeps clear of the value at the row's right (and of the
    // row's edge where it has none); only a label too long for that is set smaller.
    const float right = values.size() == 0 ? 400.0f : kOptionValueX - ValueRoom(values) - kOptionGap;
    Translated(b, parts, name + ".Label", &row.Object().GetTransform(), {kOptionLabelX, 0.0f}, label, kOptionText,
               palette::kInk, false, AlignX::Left)
        .maxWidth = right - kOptionLabelX;
    return row;
}

// A switch the device cannot use: greyed, and a short line under its label says why.
class UnusableReason : public Component {
public:
    const Button* button = nullptr;
    Transform* label = nullptr;
    GameObject* reason = nullptr;
    const char* KindName() const override { return "UnusableReason"; }

protected:
    void LateUpdate() override {
        if (button == nullptr || label == nullptr || reason == nullptr) return;
        const bool unusable = !button->interactable;
        if (reason->ActiveSelf() != unusable) reason->SetActive(unusable);
        // The label rises to make room for the line under it.
        label->localPosition.y = unusable ? 20.0f * TextScale(GetEngine()) : 0.0f;
    }
};

GameObject& Card(MenuBuilder& b, const std::string& name, Transform* parent, float height) {
    GameObject& panel = b.Ui(name, parent, {});
    Panel& p = panel.AddComponent<Panel>();
    p.blocksTaps = true;
    // Shown again, a panel comes back to full opacity.
    AnimationPlayer& in = panel.AddComponent<AnimationPlayer>();
    in.playOnEnable = true;
    in.clip = MenuBuilder::Clip("show", kOpenTime, OpenTracks());
    AnchorTo(b.UiImage(name + ".Shade", &panel.GetTransform(), {}, {1080.0f, 1920.0f}, palette::kInk.WithAlpha(0.35f)).Object(),
             ScreenEdge::Fill);
    b.UiImage(name + ".Card", &panel.GetTransform(), {0.0f, 0.0f}, {900.0f, height}, kCard, "", ShapeKind::RoundedRect)
        .cornerRadius = 48.0f;
    panel.SetActive(false);
    return panel;
}

// The header on the board's deep colour: back to the main menu, the title, the options,
// the current pack and the tabs.
void BuildMenuHeader(MenuBuilder& b, LevelMenuParts& parts, MLvls& menu, Transform* screenTop) {
    // It keeps to the top edge; the pages under it grow with the screen.
    Transform* top = b.Band("HeaderBand", screenTop, ScreenEdge::Top);
    Image& header = b.UiImage("Header", top, {0.0f, (960.0f + kHeaderBottom) * 0.5f}, {1080.0f, 960.0f - kHeaderBottom},
                              palette::kBoardDeep);
    AnchorTo(header.Object(), ScreenEdge::Top).widen = true;
    // Up to the top edge: the header's backdrop reaches past the band's 960 where the screen does.
    Image& sky = b.UiImage("Header.Sky", top, {0.0f, 960.0f + 600.0f}, {1080.0f, 1200.0f}, palette::kBoardDeep);
    AnchorTo(sky.Object(), ScreenEdge::Top).widen = true;
    Button& back = b.UiButton("Back", top, {-430.0f, 850.0f}, {140.0f, 140.0f}, &menu, "LoadMain");
    back.icon = "icon_back";
    back.color = palette::kWhite;
    back.labelColor = palette::kInk;
    // Midway between Back and the achievements cup (which stands between it and the options),
    // with a margin each side that larger text keeps: only a title too wide for that is set smaller.
    constexpr float kBackRight = -430.0f + 70.0f, kCupLeft = 275.0f - 70.0f, kTitleMargin = 40.0f;
    Translated(b, parts, "Title", top, {(kBackRight + kCupLeft) * 0.5f, 850.0f}, Word::Levels, 74.0f, palette::kWhite, true)
        .maxWidth = kCupLeft - kBackRight - 2.0f * kTitleMargin;
    Button& options = b.UiButton("Options", top, {430.0f, 850.0f}, {140.0f, 140.0f}, &menu, "OpenOp");
    options.icon = "icon_gear";
    options.color = palette::kWhite;
    options.labelColor = palette::kInk;
    Button& achievements = b.UiButton("Achievements", top, {275.0f, 850.0f}, {140.0f, 140.0f}, &menu, "AchUI");
    achievements.icon = "icon_trophy";
    achievements.color = palette::kWhite;
    achievements.labelColor = Color::FromBytes(214, 158, 40);  // a deeper gold than the stars: it reads on white
}

// The icons of the options that the menu tints by their setting.
struct OptionIcons {
    Image* sfx = nullptr;
    Image* music = nullptr;
    Image* players = nullptr;
    Image* vibration = nullptr;
};

// The options panel: a row a setting, the no-ads control and the vibration switch.
OptionIcons BuildOptionsPanel(MenuBuilder& b, LevelMenuParts& parts, MLvls& menu, Transform* top, Engine& engine) {
    // Ten rows a little more than a control's least height apart.
    GameObject& op = Card(b, "OptionsPanel", top, 1900.0f);
    Transform* opT = &op.GetTransform();
    constexpr float kRowStep = 140.0f;
    const auto row = [](int k) { return 650.0f - kRowStep * static_cast<float>(k); };
    Translated(b, parts, "OptionsTitle", opT, {0.0f, 820.0f}, Word::Options, 64.0f, palette::kInk, true);
    Image* sfxIcon = nullptr;
    Image* musicIcon = nullptr;
    Image* playersIcon = nullptr;
    const std::initializer_list<Word> kOnOff{Word::SwitchOn, Word::SwitchOff};
    // The values sit on their rows, at the right.
    Button& language = OptionRow(b, parts, "LanguageButton", opT, row(0), Word::LanguageLabel, "icon_language", "Lang",
                                 {Word::LanguageValue});
    Translated(b, parts, "LanguageValue", &language.Object().GetTransform(), {kOptionValueX, 0.0f}, Word::LanguageValue, 46.0f,
               palette::kBoardDeep, true, AlignX::Right);
    Button& speed = OptionRow(b, parts, "SpeedButton", opT, row(1), Word::Speed, "icon_speed", "CheckSpd",
                              {Word::SpeedNormal, Word::SpeedDouble});
    menu.spdtxt = &b.UiText("SpeedValue", &speed.Object().GetTransform(), {kOptionValueX, 0.0f},
                            Say(Language::English, Word::SpeedNormal), 46.0f, palette::kBoardDeep, true, AlignX::Right);
    // The switches, all alike: the icon tinted by the setting, its state in words at the right.
    auto switchState = [&](Button& control, SwitchState::Setting setting) {
        Text& value = b.UiText(control.Object().Name() + ".State", &control.Object().GetTransform(), {kOptionValueX, 0.0f}, "", 46.0f,
                               palette::kBoardDeep, true, AlignX::Right);
        SwitchState& state = value.Object().AddComponent<SwitchState>();
        state.menu = &menu;
        state.ads = FindAdMngr(engine);
        state.setting = setting;
        state.text = &value;
    };
    switchState(OptionRow(b, parts, "SoundButton", opT, row(2), Word::SoundEffects, "icon_sound", "SfxOnf", kOnOff, &sfxIcon),
                SwitchState::Setting::SoundEffects);
    switchState(OptionRow(b, parts, "MusicButton", opT, row(3), Word::Music, "icon_music", "MusicOnf", kOnOff, &musicIcon),
                SwitchState::Setting::Music);
    switchState(OptionRow(b, parts, "PlayersButton", opT, row(4), Word::PlayersValue, "icon_players", "MultiCheck", kOnOff,
                          &playersIcon),
                SwitchState::Setting::TwoPlayers);
    OptionRow(b, parts, "InfoButton", opT, row(5), Word::HowToPlay, "icon_info", "OpenInfo", {});
    // No ads for the rest of this run: a control bound to the boot scene's ad manager.
    AdMngr* ads = FindAdMngr(engine);
    Button& noAds = OptionRow(b, parts, "NoAdsButton", opT, row(6), Word::NoAds, "icon_noads", "", kOnOff);
    noAds.target = ads;
    noAds.operation = "Noads";
    // Once pressed it says "On" for the rest of the run, like the switches, and takes no more taps.
    switchState(noAds, SwitchState::Setting::NoAds);
    NoAdsMark& mark = noAds.Object().AddComponent<NoAdsMark>();
    mark.ads = ads;
    mark.button = &noAds;
    // A phone's vibration under the finger; dead where the device has none.
    Image* vibIcon = nullptr;
    menu.vibB = &OptionRow(b, parts, "VibrationButton", opT, row(7), Word::Vibration, "icon_vibration", "VibOnf", kOnOff,
                           &vibIcon);
    switchState(*menu.vibB, SwitchState::Setting::Vibration);
    // Where it is dead, a line under its label says so.
    Transform* vibT = &menu.vibB->Object().GetTransform();
    Text& reason = Translated(b, parts, "VibrationButton.Reason", vibT, {kOptionLabelX, -34.0f}, Word::NotOnThisDevice, 32.0f,
                              kMuted, false, AlignX::Left);
    reason.maxWidth = kOptionValueX - ValueRoom(kOnOff) - kOptionGap - kOptionLabelX;
    reason.Object().SetActive(false);
    UnusableReason& why = menu.vibB->Object().AddComponent<UnusableReason>();
    why.button = menu.vibB;
    why.label = &b.scene.FindObject("VibrationButton.Label")->GetTransform();
    why.reason = &reason.Object();
    // Reduced motion: the shake stills and the zoom out of a level is a fade; it says On or Off.
    Button& motion = OptionRow(b, parts, "ReduceMotionButton", opT, row(8), Word::ReduceMotion, "icon_motion", "MotionOnf",
                              kOnOff);
    menu.motionOn = &Translated(b, parts, "ReduceMotionOn", &motion.Object().GetTransform(), {kOptionValueX, 0.0f}, Word::SwitchOn,
                                46.0f, palette::kBoardDeep, true, AlignX::Right).Object();
    menu.motionOff = &Translated(b, parts, "ReduceMotionOff", &motion.Object().GetTransform(), {kOptionValueX, 0.0f},
                                 Word::SwitchOff, 46.0f, palette::kBoardDeep, true, AlignX::Right).Object();
    // Larger text: every text a quarter larger, at once.
    switchState(OptionRow(b, parts, "LargerTextButton", opT, row(9), Word::LargerText, "icon_text", "TextOnf", kOnOff),
                SwitchState::Setting::LargerText);
    Text& supp = b.UiText("Supp", opT, {0.0f, -715.0f}, Say(Language::English, Word::OtherLanguageHint), 38.0f,
                          kMuted);
    menu.supp = &supp.Object();
    supp.Object().SetActive(false);
    Button& close = b.UiButton("CloseOptions", opT, {0.0f, -835.0f}, {420.0f, kMinTarget}, &menu, "OpenOp");
    close.color = palette::kBoard;
    close.labelColor = palette::kWhite;
    Translated(b, parts, "CloseOptions.Label", &close.Object().GetTransform(), {}, Word::Close, 46.0f, palette::kWhite, true);
    menu.opP = &op;
    return {sfxIcon, musicIcon, playersIcon, vibIcon};
}

// The info panel, opened from the options.
void BuildInfoPanel(MenuBuilder& b, LevelMenuParts& parts, MLvls& menu, Transform* top) {
    GameObject& info = Card(b, "InfoPanel", top, 900.0f);
    Transform* infoT = &info.GetTransform();
    Translated(b, parts, "InfoTitle", infoT, {0.0f, 330.0f}, Word::HowToPlay, 64.0f, palette::kInk, true);
    // The logo's white line needs the board under it to show on the light card.
    b.UiImage("InfoPicture.Board", infoT, {0.0f, 150.0f}, {264.0f, 264.0f}, palette::kBoard, "", ShapeKind::Circle);
    Image& howTo = b.UiImage("InfoPicture", infoT, {0.0f, 150.0f}, {220.0f, 220.0f}, palette::kBoard, "logo");
    (void)howTo;
    const Word lines[] = {Word::HowToPlay1, Word::HowToPlay2, Word::HowToPlay3, Word::HowToPlay4};
    for (int i = 0; i < 4; ++i) {
        Translated(b, parts, "InfoLine" + std::to_string(i + 1), infoT, {0.0f, -30.0f - 62.0f * static_cast<float>(i)},
                   lines[i], 42.0f, palette::kInk);
    }
    Button& closeInfo = b.UiButton("CloseInfo", infoT, {0.0f, -340.0f}, {420.0f, kMinTarget}, &menu, "OpenInfo");
    closeInfo.color = palette::kBoard;
    Translated(b, parts, "CloseInfo.Label", &closeInfo.Object().GetTransform(), {}, Word::Close, 46.0f, palette::kWhite,
               true);
    menu.InfP = &info;
}

// The cover while the menu is left, with the chosen level's number; it takes every tap.
Image& BuildLeavingCover(MenuBuilder& b, LevelMenuParts& parts, MLvls& menu, Transform* top) {
    GameObject& cover = b.Ui("LeavingCover", top, {});
    Image& coverImage = cover.AddComponent<Image>();
    coverImage.size = {1080.0f, 1920.0f};
    coverImage.color = kMenuLight;
    coverImage.blocksTaps = true;
    AnchorTo(cover, ScreenEdge::Fill);
    // On the way back to the main menu the cover is the main menu's board with its title, and
    // the opening's two lines run up it as they do on the way in, either side of the title and
    // of the back key's message.
    GameObject& mainTitle = b.Ui("LeavingCover.Title", &cover.GetTransform(), {});
    AnchorTo(b.UiImage("LeavingCover.Board", &mainTitle.GetTransform(), {}, {1080.0f, 1920.0f}, palette::kBoard, "board").Object(),
             ScreenEdge::Fill);
    CoverLines& run = mainTitle.AddComponent<CoverLines>();
    const struct {
        const char* name;
        float x;
        Color color;
        float delay;
    } lines[] = {{"White", -330.0f, palette::kWhiteTrail, 0.15f}, {"Black", 330.0f, palette::kBlackTrail, 0.3f}};
    for (const auto& l : lines) {
        const std::string name = std::string("LeavingCover.") + l.name;
        Image& trail = b.UiImage(name + "Trail", &mainTitle.GetTransform(), {l.x, 0.0f}, {27.0f, 0.0f}, l.color);
        Image& head = b.UiImage(name + "Head", &mainTitle.GetTransform(), {l.x, 0.0f}, {65.0f, 65.0f}, l.color, "head");
        run.lines.push_back({&trail, &head, l.delay});
    }
    b.UiText("LeavingCover.Name", &mainTitle.GetTransform(), {0.0f, 60.0f}, "looptrail", 120.0f, palette::kWhite, true);
    mainTitle.SetActive(false);
    menu.mainTitle = &mainTitle;
    cover.SetActive(false);
    menu.imag = &cover;
    GameObject& number = b.Ui("LevelNumber", top, {0.0f, 80.0f});
    Translated(b, parts, "LevelNumber.Label", &number.GetTransform(), {0.0f, 170.0f}, Word::Level, 64.0f, kMuted, true);
    menu.lvlnotxt = &b.UiText("LevelNumber.Text", &number.GetTransform(), {}, "", 260.0f, palette::kInk, true);
    number.SetActive(false);
    menu.lvlno = &number;
    return coverImage;
}

// The message line at the bottom.
void BuildBottomMessage(MenuBuilder& b, MLvls& menu, Transform* top) {
    // Sized so that the longest message ("Achievements are not available on this device")
    // keeps one line clear of the screen's edges, under the page arrows.
    Text& bottom = b.UiText("BotText", b.Band("MessageBand", top, ScreenEdge::Bottom), {0.0f, -892.0f}, "", 40.0f,
                            palette::kInk);
    bottom.wrapWidth = 1000.0f;
    menu.BText = &bottom.Object();
    menu.bottomTxt = &bottom;
    bottom.Object().SetActive(false);
}

void BuildLevelMenu(Scene& scene, const GameAssets& assets, const std::vector<MenuSlot>& slots) {
    Engine& engine = scene.GetEngine();
    MenuBuilder b{{scene, kLayerUi}, assets, Language::English};
    b.MainCamera(kMenuLight);

    GameObject& ui = b.Ui("Interface", nullptr, {});
    ui.AddComponent<TapRouter>().clickSound = &b.Sound(b.Ui("Click", &ui.GetTransform(), {}), "tap");
    Transform* top = &ui.GetTransform();
    GameObject& menuObject = b.Ui("Menu", top, {});
    MLvls& menu = menuObject.AddComponent<MLvls>();
    LevelMenuParts parts{&menu, {}};
    menu.master = engine.GetMixer();
    AudioSource& start = b.Sound(menuObject, "levelstart");
    menu.lvlstarts = &start;
    std::shared_ptr<const SoundBank> sounds = assets.sounds;
    menu.bgmTemplate = [sounds](GameObject& o) {
        AudioSource& s = o.AddComponent<AudioSource>();
        s.clipName = "music";
        if (sounds) s.clip = sounds->Get("music");
        s.group = AudioGroup::Music;
        s.loop = true;
        o.AddComponent<DontDest>();
    };

    BuildMenuHeader(b, parts, menu, top);

    for (const MenuSlot& s : slots) menu.comst.push_back(s.key);
    menu.comstates.assign(slots.size(), 0);
    BuildPages(b, parts, menu, top, slots);

    const OptionIcons icons = BuildOptionsPanel(b, parts, menu, top, engine);
    BuildInfoPanel(b, parts, menu, top);
    Image& coverImage = BuildLeavingCover(b, parts, menu, top);
    BuildBottomMessage(b, menu, top);

    GameObject& entrance = b.Ui("EnterCover", top, {});
    Image& entranceImage = entrance.AddComponent<Image>();
    entranceImage.size = {1080.0f, 1920.0f};
    entranceImage.color = kMenuLight;
    AnchorTo(entrance, ScreenEdge::Fill);
    entrance.AddComponent<MenuEntrance>().cover = &entranceImage;

    menu.images = {&coverImage, icons.sfx, icons.music, icons.players, icons.vibration};
    for (const auto& [text, id] : parts.texts) {
        menu.txts.push_back(text);
        menu.strgsEng.push_back(Say(Language::English, id));
        menu.strgsTr.push_back(Say(Language::Turkish, id));
    }
}

}  // namespace

void RegisterMenuScenes(Engine& engine, std::vector<MenuSlot> slots, const GameAssets& assets, MenuServices services) {
    engine.RegisterScene("LogoFadeR", [assets, services](Scene& scene) { BuildBoot(scene, assets, services); });
    engine.RegisterScene("Main", [assets](Scene& scene) { BuildMain(scene, assets); });
    auto shared = std::make_shared<const std::vector<MenuSlot>>(std::move(slots));
    engine.RegisterScene("MenuLvls", [assets, shared](Scene& scene) { BuildLevelMenu(scene, assets, *shared); });
}

}  // namespace lt
